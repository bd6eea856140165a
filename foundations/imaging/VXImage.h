#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundations/imaging/VXImageMemory.h"

// An owned image that loads whole image files (the codec allocates the planes).
class VXImage : public VXImageMemory
{
public:
  VXImage();
  // Described; the caller allocates with Allocate (alignment).
  VXImage(int32_t width, int32_t height, uint32_t channels, uint32_t bits);
  ~VXImage() override;

  using VXImageMemory::operator=;

  // The description with planes laid out as Allocate (default alignment) lays them out, in
  // block (made with new uint8_t[], blockSize bytes) when it holds them, else in a block of
  // the image's own; block is taken in either case.
  bool AllocateInBlock(const VXBuffer2DInfo& description, std::unique_ptr<uint8_t[]> block,
                       size_t blockSize);

  // Loads the whole image (not only its description).
  bool Load(const std::string& path, int32_t flags) override;
  virtual bool Load(const std::string& path, VXImageProgressCallback callback, void* user,
                    int32_t flags);
};
