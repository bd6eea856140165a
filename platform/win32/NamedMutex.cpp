#include "platform/win32/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/win32/SystemRoot.h"

namespace win32 {
namespace {

namespace fs = std::filesystem;

fs::path MutexFolder()
{
  return SystemRoot() / "run" / "mutex";
}

// Held around the test and the join, so two processes creating the same name at once never
// both see it as new: the second waits until the first holds its shared lock.
class GateLock
{
public:
  explicit GateLock(const fs::path& folder)
  {
    descriptor_ = ::open((folder / ".gate").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ >= 0)
      ::flock(descriptor_, LOCK_EX);
  }
  ~GateLock()
  {
    if (descriptor_ >= 0) {
      ::flock(descriptor_, LOCK_UN);
      ::close(descriptor_);
    }
  }
  GateLock(const GateLock&) = delete;
  GateLock& operator=(const GateLock&) = delete;
  bool Held() const { return descriptor_ >= 0; }

private:
  int descriptor_ = -1;
};

} // namespace

std::string NamedMutexFile(const std::string& name)
{
  std::string file = name.empty() ? std::string("_") : name;
  for (char& c : file) {
    if (c == '/' || c == '\\' || c == '\0')
      c = '_';
  }
  if (file == "." || file == "..")
    file = "_" + file;
  return file + ".lock";
}

std::unique_ptr<NamedMutex> NamedMutex::Create(const std::string& name, Created& created)
{
  const fs::path folder = MutexFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  GateLock gate(folder);
  if (!gate.Held())
    return nullptr;
  const fs::path file = folder / NamedMutexFile(name);
  const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0)
    return nullptr;
  // An exclusive lock is only granted when no handle anywhere holds the file.
  if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
    created = Created::New;
  } else {
    created = Created::AlreadyExists;
  }
  if (::flock(descriptor, LOCK_SH) != 0) {
    ::close(descriptor);
    return nullptr;
  }
  return std::unique_ptr<NamedMutex>(new NamedMutex(name, descriptor));
}

NamedMutex::~NamedMutex()
{
  Close();
}

bool NamedMutex::Close()
{
  if (descriptor_ < 0)
    return false;
  ::flock(descriptor_, LOCK_UN);
  ::close(descriptor_);
  descriptor_ = -1;
  return true;
}

} // namespace win32
