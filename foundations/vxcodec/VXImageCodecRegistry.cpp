/*
 * Chooses a codec for a path and runs a load, a save or a header read on it. Searches walk the
 * codec table up to its null terminator and mostly end at the fallback entry behind it. Content
 * loads and all saves first turn the path into a format id and then look that id up, while other
 * loads take the codec found by extension directly. Exceptions raised on the way become a false
 * result.
 */
#include "foundations/vxcodec/VXImageCodecRegistry.h"

#include <algorithm>
#include <memory>
#include <new>

#include "foundations/core/Guarded.h"
#include "foundations/imaging/VXImage.h"
#include "foundations/vxcodec/Utf8FileOpen.h"

using namespace velor::vxcodec;

namespace {

// Stands in for a null lookup result; FindImageCodecById then takes the first codec with this id,
// or the fallback.
const int kUnknownFormatId = 6;

VXImageCodec* Fallback()
{
  VXImageCodec* const* table = GetImageCodecTable();
  while (*table != nullptr)
    ++table;
  // The loop stops on the null terminator, and the fallback sits one place behind it, where
  // ordinary table walks do not reach.
  return table[1];
}

char AsciiLower(char c)
{
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(const std::string& a, const char* b)
{
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i]))
      return false;
  }
  // Both strings must end together, so "tif" does not match "tiff".
  return i == a.size() && b[i] == '\0';
}

VXImageCodec* FindByExtension(const std::string& path)
{
  // The text after the last dot anywhere in the path, so a dot in a folder name counts when the
  // file name has none.
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos)
    return Fallback();
  // The dot is left out: "scan.old.BMP" gives "BMP".
  const std::string extension = path.substr(dot + 1);
  for (VXImageCodec* const* codec = GetImageCodecTable(); *codec != nullptr; ++codec) {
    const char* const* extensions = (*codec)->Extensions();
    for (; extensions != nullptr && *extensions != nullptr; ++extensions) {
      if (EqualIgnoringAsciiCase(extension, *extensions))
        return *codec;
    }
  }
  return Fallback();
}

VXImageCodec* FindByContent(const std::string& path)
{
  // One open file serves all the signature tests, which works because MatchFileSignature puts the
  // position back each time.
  UniqueFile file(FileOpenUtf8(path, "rb"));
  if (!file)
    return nullptr;
  for (VXImageCodec* const* codec = GetImageCodecTable(); *codec != nullptr; ++codec) {
    const VXImageCodecSignature* const* signatures = (*codec)->Signatures();
    for (; signatures != nullptr && *signatures != nullptr; ++signatures) {
      if (MatchFileSignature(*signatures, file.get()))
        return *codec;
    }
  }
  return nullptr;
}

} // namespace

namespace velor::vxcodec {

bool LoadImageFile(VXImage* image, const std::string& path, VXImageProgressCallback callback,
                   void* user, int flags)
{
  // The codecs' libraries and the sizes they take from a file may throw: a failed load.
  return velor::core::Guarded(false, [&] {
    VXImageCodec* codec = FindImageCodecForLoading(path, flags);
    return codec != nullptr && codec->Load(image, path, callback, user, flags);
  });
}

bool SaveImageFile(VXBuffer2D* buffer, const std::string& path, VXImageProgressCallback callback,
                   void* user, int flags)
{
  return velor::core::Guarded(false, [&] {
    VXImageCodec* codec = FindImageCodecForSaving(path);
    if (codec == nullptr)
      return false;
    // Refused before the codec runs, so a signed buffer does not touch the target file. A null
    // buffer is left for the codec to judge.
    if (buffer != nullptr && !buffer->IsUnsigned() && (flags & velor::vxcodec::kAllowSigned) == 0)
      return false;
    return codec->Save(buffer, path, callback, user, flags);
  });
}

bool ReadImageFileInfo(VXBuffer2DInfo* description, const std::string& path, int flags)
{
  return velor::core::Guarded(false, [&] {
    VXImageCodec* codec = FindImageCodecForLoading(path, flags);
    return codec != nullptr && codec->ReadInfo(description, path, flags);
  });
}

VXImageCodec* FindImageCodecForLoading(const std::string& path, int flags)
{
  // By content, an unreadable or unmatched file becomes the unknown id and still goes through the
  // id lookup. By extension, an empty path gives null at once.
  VXImageCodec* codec = (flags & velor::vxcodec::kChooseCodecByContent) != 0
                            ? FindImageCodecById(GetImageFormatIdByContent(path))
                            : FindImageCodecForFile(path, false);
  return codec != nullptr && codec->CanLoad() ? codec : nullptr;
}

VXImageCodec* FindImageCodecForSaving(const std::string& path)
{
  // Going through the id means that the first codec in the table with that id saves the file, even
  // if a later one listed the extension.
  VXImageCodec* codec = FindImageCodecById(GetImageFormatIdByExtension(path));
  return codec != nullptr && codec->CanSave() ? codec : nullptr;
}

VXImageCodec* FindImageCodecById(int id)
{
  for (VXImageCodec* const* codec = GetImageCodecTable(); *codec != nullptr; ++codec) {
    if ((*codec)->FormatId() == id)
      return *codec;
  }
  return Fallback();
}

VXImageCodec* FindImageCodecForFile(const std::string& path, bool byContent)
{
  if (path.empty())
    return nullptr;
  return byContent ? FindByContent(path) : FindByExtension(path);
}

int GetImageFormatIdByExtension(const std::string& path)
{
  VXImageCodec* codec = FindImageCodecForFile(path, false);
  return codec != nullptr ? codec->FormatId() : kUnknownFormatId;
}

int GetImageFormatIdByContent(const std::string& path)
{
  VXImageCodec* codec = FindImageCodecForFile(path, true);
  return codec != nullptr ? codec->FormatId() : kUnknownFormatId;
}

bool MatchFileSignature(const VXImageCodecSignature* signature, FILE* file)
{
  // An empty signature would match any file, so it counts as no match.
  if (signature == nullptr || file == nullptr || signature->bytes == nullptr ||
      signature->length == 0)
    return false;
  const long start = std::ftell(file);
  if (start < 0)
    return false;
  bool match = false;
  // The offset is taken from the current position, which is why the caller must have the file at
  // its start.
  if (std::fseek(file, static_cast<long>(signature->offset), SEEK_CUR) == 0) {
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[signature->length]);
    // A file that ends inside the signature gives a short read and no match.
    if (bytes && std::fread(bytes.get(), 1, signature->length, file) == signature->length)
      match = std::equal(bytes.get(), bytes.get() + signature->length, signature->bytes);
  }
  // Done after a failed read as well, since the next signature test starts from here; the seek
  // also clears the end-of-file state.
  std::fseek(file, start, SEEK_SET);
  return match;
}

} // namespace velor::vxcodec
