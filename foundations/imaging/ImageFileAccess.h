#pragma once

#include <string>

#include "foundations/imaging/VXBuffer2D.h"

class VXBuffer2DInfo;
class VXImage;

namespace velor::imaging {

// How the buffer classes load, save and describe image files. Imaging knows no file format: the
// entry point of each module installs the codec table it links (the full table in the data
// source, the table without JPEG 2000 in the acquisition plug-ins). Until one is installed,
// every file operation of the buffer classes fails.
class ImageFileAccess
{
public:
  virtual ~ImageFileAccess() = default;

  virtual bool Load(VXImage* image, const std::string& path, VXImageProgressCallback callback,
                    void* user, int32_t flags) const = 0;
  virtual bool Save(VXBuffer2D* buffer, const std::string& path, VXImageProgressCallback callback,
                    void* user, int32_t flags) const = 0;
  virtual bool ReadInfo(VXBuffer2DInfo* description, const std::string& path,
                        int32_t flags) const = 0;
};

// Installs the access for the whole module (null removes it). The object must outlive every
// later file operation; installing is safe while other threads read the installed access.
void InstallImageFileAccess(const ImageFileAccess* access);
const ImageFileAccess* InstalledImageFileAccess();

} // namespace velor::imaging
