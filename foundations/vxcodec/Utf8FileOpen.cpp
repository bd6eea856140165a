#include "foundations/vxcodec/Utf8FileOpen.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <new>
#include <string>

#include "platform/win32/CodePage.h"

using namespace velor::vxcodec;

namespace velor::vxcodec {

FILE* FileOpenUtf8(const std::string& path, const std::string& mode)
{
  if (path.empty() || mode.empty())
    return nullptr;
  return Utf8FileOpen(path.c_str(), mode.c_str());
}

// File names are UTF-8 on this system, so the path is opened as it stands.
FILE* Utf8FileOpen(const char* path, const char* mode)
{
  if (path == nullptr || mode == nullptr) {
    errno = ENOENT;
    return nullptr;
  }
  return std::fopen(path, mode);
}

} // namespace velor::vxcodec

std::unique_ptr<char[]> Utf8ToAnsi(const char* text)
{
  if (text == nullptr)
    return nullptr;
  const std::string codeSet = "CP" + std::to_string(win32::AnsiCodePage());
  iconv_t converter = iconv_open(codeSet.c_str(), "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1))
    return nullptr;
  size_t inLeft = std::strlen(text);
  // A single-byte code page never needs more bytes than the UTF-8 text.
  const size_t capacity = inLeft + 1;
  std::unique_ptr<char[]> result(new (std::nothrow) char[capacity]);
  if (!result) {
    iconv_close(converter);
    return nullptr;
  }
  char* in = const_cast<char*>(text);
  char* out = result.get();
  size_t outLeft = capacity - 1;
  const size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  if (done == static_cast<size_t>(-1))
    return nullptr;
  *out = '\0';
  return result;
}

namespace velor::vxcodec {

bool FileIsReadable(const std::string& path)
{
  UniqueFile file(FileOpenUtf8(path, "rb"));
  return file != nullptr;
}

} // namespace velor::vxcodec
