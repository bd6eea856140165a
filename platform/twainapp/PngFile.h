#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One image to save: rows top-down, samples interleaved, 8 or 16 bits per sample (16-bit
// samples in the machine's byte order).
struct PngImage
{
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 1; // 1 grey, 3 RGB
  uint32_t bitDepth = 8; // 8 or 16
  uint32_t significantBits = 8;
  std::vector<uint8_t> pixels;
};

// Writes the image as a PNG file; false with a message in error on any failure.
bool WritePng(const std::string& path, const PngImage& image, std::string& error);
