// The file operations of the buffer classes, handed to the codec registry.

#include "foundations/imaging/VXBuffer2D.h"
#include "foundations/imaging/VXBuffer2DInfo.h"
#include "foundations/imaging/VXImage.h"

#include "foundations/core/TraceLog.h"

bool VXBuffer2DInfo::Load(const std::string& path, int32_t /*flags*/)
{
  VX_TRACE(TraceLog::WARNING)("No image codec available to describe %s", path.c_str());
  return false;
}

bool VXBuffer2D::Save(const std::string& path, VXImageProgressCallback /*callback*/, void* /*user*/,
                      int32_t /*flags*/)
{
  VX_TRACE(TraceLog::WARNING)("No image codec available to save %s", path.c_str());
  return false;
}

bool VXImage::Load(const std::string& path, VXImageProgressCallback /*callback*/, void* /*user*/,
                   int32_t /*flags*/)
{
  VX_TRACE(TraceLog::WARNING)("No image codec available to load %s", path.c_str());
  return false;
}
