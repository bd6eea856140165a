#pragma once

#include <memory>
#include <string>

// Named mutexes that other processes see. A name stands for a lock file in the system root's
// runtime folder ("<root>/run/mutex"); every handle keeps the file open with a shared lock, so
// the mutex exists while any process holds a handle, as a Windows named mutex does. Creating a
// handle tells whether the mutex existed already (in this process or another one).
namespace win32 {

class NamedMutex
{
public:
  enum class Created
  {
    New,           // nobody held the name: this handle made the mutex
    AlreadyExists, // another handle (any process) holds it; this handle joins it
  };

  // Null when the lock file cannot be made or opened.
  static std::unique_ptr<NamedMutex> Create(const std::string& name, Created& created);

  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Lets go of the handle; true when it was open.
  bool Close();
  const std::string& Name() const { return name_; }

private:
  NamedMutex(std::string name, int descriptor) : name_(std::move(name)), descriptor_(descriptor) {}
  std::string name_;
  int descriptor_;
};

// The lock file of a name: characters a file name cannot hold become "_".
std::string NamedMutexFile(const std::string& name);

} // namespace win32
