/*
 * Builds the module's codec table from the codec list and offers it to the buffer classes as their
 * file access. CodecTableFileAccess forwards their calls to the registry functions, which come
 * back to this table to choose a codec.
 */
#include "foundations/imaging/ImageFileAccess.h"
#include "foundations/vxcodec/VXImageCodecList.h"
#include "foundations/vxcodec/VXImageCodecRegistry.h"
#include "foundations/vxcodec/VXImageCodec_BMP.h"
#include "foundations/vxcodec/VXImageCodec_Default.h"
#include "foundations/vxcodec/VXImageCodec_LibPNG.h"
#include "foundations/vxcodec/dicom/VXImageCodec_Dicom.h"
#include "foundations/vxcodec/jpeg/VXImageCodec_LibJpeg.h"
#include "foundations/vxcodec/tiff/VXImageCodec_LibTiff.h"
#ifndef VXCODEC_WITHOUT_JPEG2000
#include "foundations/vxcodec/openjpeg/VXImageCodec_OpenJpeg2000.h"

using namespace velor::vxcodec;

#endif

namespace velor::vxcodec {

VXImageCodec* const* GetImageCodecTable()
{
  // Built on first use and kept for the life of the module; the codecs hold no state.
#define VX_DEFINE_CODEC(Class) static Class codec_##Class;
  // The list is expanded twice, first into one static object for each codec and then into their
  // addresses, so a codec added to the list enters both in the same order.
  VX_IMAGE_CODECS(VX_DEFINE_CODEC)
#undef VX_DEFINE_CODEC
  static VXImageCodec_Default fallback;
#define VX_LIST_CODEC(Class) &codec_##Class,
  // Fallback() reads the entry directly behind the null, so nothing may come between the two.
  static VXImageCodec* const table[] = {VX_IMAGE_CODECS(VX_LIST_CODEC) nullptr, &fallback};
#undef VX_LIST_CODEC
  return table;
}

namespace {

// The buffer classes' file operations through this module's codec table.
class CodecTableFileAccess final : public imaging::ImageFileAccess
{
public:
  bool Load(VXImage* image, const std::string& path, VXImageProgressCallback callback, void* user,
            int32_t flags) const override
  {
    return LoadImageFile(image, path, callback, user, flags);
  }
  bool Save(VXBuffer2D* buffer, const std::string& path, VXImageProgressCallback callback,
            void* user, int32_t flags) const override
  {
    return SaveImageFile(buffer, path, callback, user, flags);
  }
  bool ReadInfo(VXBuffer2DInfo* description, const std::string& path, int32_t flags) const override
  {
    return ReadImageFileInfo(description, path, flags);
  }
};

} // namespace

void InstallImageCodecs()
{
  // Static because its address is handed over and has to stay valid after this call.
  static const CodecTableFileAccess access;
  imaging::InstallImageFileAccess(&access);
}

} // namespace velor::vxcodec
