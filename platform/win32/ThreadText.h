#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace win32 {

// A per-thread text of bounded length that needs no destructor. A thread_local with a
// destructor would register a thread-exit hook that keeps a loaded module from ever being
// unloaded, and the modules that use these texts are loaded and unloaded at run time.
class ThreadText
{
public:
  void Set(std::string_view text)
  {
    const size_t length = text.size() < kCapacity - 1 ? text.size() : kCapacity - 1;
    std::memcpy(text_, text.data(), length);
    text_[length] = '\0';
  }
  void Clear() { text_[0] = '\0'; }
  std::string Get() const { return std::string(text_); }

private:
  static constexpr size_t kCapacity = 1024;
  char text_[kCapacity] = {};
};

} // namespace win32
