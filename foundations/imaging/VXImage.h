#pragma once

#include <cstdint>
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

  // Loads the whole image (not only its description).
  bool Load(const std::string& path, int32_t flags) override;
  virtual bool Load(const std::string& path, VXImageProgressCallback callback, void* user,
                    int32_t flags);
};
