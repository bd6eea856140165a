#pragma once

// Process-wide encoder settings (one instance per module), read by the JPEG and TIFF encoders
// and by the data transformers. Each is atomic: a host may set one while another thread encodes.

namespace velor::vxcodec {

int GetDefaultJpegQuality();
// Quality the JPEG codec's file save always uses.
int GetJpegFileQuality();
// Compression the TIFF codec's file save always uses (2: LZW with horizontal predictor).
int GetTiffFileCompression();

int GetJpegQuality();
// Clamped to 0..100.
void SetJpegQuality(int quality);

// 1: lossless; any other value: quality-based.
int GetJpegEncodingMode();
void SetJpegEncodingMode(const int* mode);

// 0: none, 1: LZW, 2: LZW with horizontal predictor.
int GetTiffCompression();
void SetTiffCompression(const int* compression);

} // namespace velor::vxcodec
