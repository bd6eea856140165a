#pragma once

#include <cstdio>
#include <string>

#include "foundations/vxcodec/VXImageCodec.h"

class VXImage;

// Single entry point for loading, saving and describing image files. Codecs are chosen from a
// fixed table by the file name's extension (any case) or, with load flag 4, by the file's
// leading bytes; saving always goes by extension.

namespace velor::vxcodec {

bool LoadImageFile(VXImage* image, const std::string& path, VXImageProgressCallback callback,
                   void* user, int flags);
bool SaveImageFile(VXBuffer2D* buffer, const std::string& path, VXImageProgressCallback callback,
                   void* user, int flags);
bool ReadImageFileInfo(VXBuffer2DInfo* description, const std::string& path, int flags);

// Codecs able to load (save) the file, or null.
VXImageCodec* FindImageCodecForLoading(const std::string& path, int flags);
VXImageCodec* FindImageCodecForSaving(const std::string& path);
// The first codec of the table with that format id; the fallback when none has it.
VXImageCodec* FindImageCodecById(int id);
// By extension: null for an empty path, the fallback when nothing matches. By content: null for
// an empty path, an unreadable file or when no signature matches.
VXImageCodec* FindImageCodecForFile(const std::string& path, bool byContent);
// The found codec's format id, or 6 (unknown) when the lookup gives null.
int GetImageFormatIdByExtension(const std::string& path);
int GetImageFormatIdByContent(const std::string& path);
// Compares the signature with the file's bytes (file at its start); the position is restored.
bool MatchFileSignature(const VXImageCodecSignature* signature, FILE* file);

// The codec table: codecs in lookup order, a null terminator, then the fallback.
VXImageCodec* const* GetImageCodecTable();

// Makes this codec table the file access of the buffer classes (VXImage::Load, VXBuffer2D::Save,
// VXBuffer2DInfo::Load) for the whole module. A module's entry point calls it before any file
// operation; calling it again changes nothing.
void InstallImageCodecs();

} // namespace velor::vxcodec
