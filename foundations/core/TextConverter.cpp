#include "foundations/core/TextConverter.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "foundations/core/ByteOrder.h"
#include "foundations/core/JisCharset.h"

namespace velor::core {

namespace {
// The code points between our own sets and the C library's converters.
const char kCodePointSet[] = "UTF-32LE";

std::u32string CodePointsFromBytes(const std::string& bytes)
{
  std::u32string cps(bytes.size() / 4, U'\0');
  for (size_t i = 0; i < cps.size(); ++i)
    cps[i] = LoadLittle<char32_t>(bytes.data() + i * 4);
  return cps;
}

std::string BytesFromCodePoints(const std::u32string& cps)
{
  std::string bytes;
  bytes.reserve(cps.size() * 4);
  for (char32_t cp : cps)
    AppendLittle<char32_t>(bytes, cp);
  return bytes;
}
} // namespace

// One iconv descriptor, closed with its owner.
class TextConverter::Descriptor
{
public:
  Descriptor(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str()))
  {
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor()
  {
    if (IsOpen())
      iconv_close(cd_);
  }

  bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input from the initial shift state and flushes the state at the end.
  // With discardInvalid, bytes that are invalid or have no form in the target are dropped.
  bool Convert(const std::string& input, std::string& out, bool discardInvalid)
  {
    // A conversion that failed half-way may have left a shift state behind.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buffer(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    size_t written = 0;
    bool flushing = false;
    for (;;) {
      char* outPtr = buffer.data() + written;
      size_t outLeft = buffer.size() - written;
      const size_t result = flushing ? iconv(cd_, nullptr, nullptr, &outPtr, &outLeft)
                                     : iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
      const int error = errno;
      written = static_cast<size_t>(outPtr - buffer.data());
      if (result != static_cast<size_t>(-1)) {
        if (flushing)
          break;
        flushing = true;
        continue;
      }
      if (error == E2BIG) {
        buffer.resize(buffer.size() * 2);
        continue;
      }
      if (!discardInvalid || flushing)
        return false;
      if (error == EINVAL) {
        // An incomplete character at the end: drop it.
        inLeft = 0;
        flushing = true;
        continue;
      }
      if (inLeft == 0) {
        flushing = true;
        continue;
      }
      ++in;
      --inLeft;
    }
    out.assign(buffer.data(), written);
    return true;
  }

private:
  iconv_t cd_;
};

TextConverter::TextConverter(const std::string& fromName, const std::string& toName,
                             bool transliterate)
    : ownFrom_(JisCharset::Find(fromName)), ownTo_(JisCharset::Find(toName))
{
  if (ownFrom_ != nullptr && ownTo_ != nullptr) {
    open_ = true;
    return;
  }
  const std::string to = ownTo_ != nullptr ? kCodePointSet
                         : transliterate   ? toName + "//TRANSLIT"
                                           : toName;
  const std::string from = ownFrom_ != nullptr ? kCodePointSet : fromName;
  descriptor_ = std::make_unique<Descriptor>(to, from);
  open_ = descriptor_->IsOpen();
}

TextConverter::~TextConverter() = default;

bool TextConverter::Convert(const std::string& text, std::string& out, bool discardInvalid)
{
  if (!open_)
    return false;
  if (text.empty()) {
    out.clear();
    return true;
  }
  if (ownFrom_ == nullptr && ownTo_ == nullptr)
    return descriptor_->Convert(text, out, discardInvalid);
  // One of our own sets on either side: through code points.
  std::u32string cps;
  if (ownFrom_ != nullptr) {
    if (!ownFrom_->Decode(text, cps, discardInvalid))
      return false;
  } else {
    std::string bytes;
    if (!descriptor_->Convert(text, bytes, discardInvalid))
      return false;
    cps = CodePointsFromBytes(bytes);
  }
  out.clear();
  if (ownTo_ != nullptr)
    return ownTo_->Encode(cps, out, discardInvalid);
  return descriptor_->Convert(BytesFromCodePoints(cps), out, discardInvalid);
}

namespace {
// The converters not lent out, by pair. A lease takes one or opens a new one, so no converter
// is used by two threads at once.
using IdleConverters =
    std::map<std::pair<TextEncoding, TextEncoding>, std::vector<std::unique_ptr<TextConverter>>>;

// The lock is never destroyed (its destructor does nothing), and the converters go when the
// program or the module ends: a thread still converting then, while another thread exits the
// program, finds no pool and closes its own converter rather than touching freed memory.
std::mutex gPoolMutex;
IdleConverters* gIdle = nullptr; // under gPoolMutex
bool gPoolClosed = false;        // under gPoolMutex

struct PoolOwner
{
  PoolOwner() = default;
  PoolOwner(const PoolOwner&) = delete;
  PoolOwner& operator=(const PoolOwner&) = delete;
  ~PoolOwner()
  {
    IdleConverters* idle = nullptr;
    {
      const std::lock_guard<std::mutex> lock(gPoolMutex);
      idle = gIdle;
      gIdle = nullptr;
      gPoolClosed = true;
    }
    delete idle;
  }
} gPoolOwner;

std::unique_ptr<TextConverter> Take(TextEncoding from, TextEncoding to)
{
  {
    const std::lock_guard<std::mutex> lock(gPoolMutex);
    if (gIdle != nullptr) {
      std::vector<std::unique_ptr<TextConverter>>& idle = (*gIdle)[{from, to}];
      if (!idle.empty()) {
        std::unique_ptr<TextConverter> converter = std::move(idle.back());
        idle.pop_back();
        return converter;
      }
    }
  }
  return std::make_unique<TextConverter>(GetCharsetName(from), GetCharsetName(to));
}

void Give(TextEncoding from, TextEncoding to, std::unique_ptr<TextConverter> converter)
{
  // The C library's UTF-16 and UTF-32 readers keep the byte order of the last byte-order mark
  // they read, whatever a reset: a text without a mark would be read in the order of another
  // text's. Those converters serve one lease only.
  if (from == Charset::Utf16 || from == Charset::Utf32)
    return;
  const std::lock_guard<std::mutex> lock(gPoolMutex);
  if (gIdle == nullptr && !gPoolClosed)
    gIdle = new IdleConverters;
  if (gIdle != nullptr)
    (*gIdle)[{from, to}].push_back(std::move(converter));
}

// Codes outside the table stand for its first entry, as GetCharsetName takes them.
TextEncoding TableCode(TextEncoding code)
{
  return code < 0 || code >= Charset::Count ? 0 : code;
}
} // namespace

PooledTextConverter::PooledTextConverter(TextEncoding from, TextEncoding to)
    : from_(TableCode(from)), to_(TableCode(to)), converter_(Take(from_, to_))
{
}

PooledTextConverter::~PooledTextConverter()
{
  Give(from_, to_, std::move(converter_));
}

bool PooledTextConverter::Convert(const std::string& text, std::string& out)
{
  return converter_->Convert(text, out, false);
}

} // namespace velor::core
