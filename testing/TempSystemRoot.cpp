/*
 * Makes a uniquely named folder, points VELOR_SYSTEM_ROOT at it, and undoes both on destruction.
 * Each object remembers the value it found, so nested objects must end in the reverse order of
 * their creation. The variable belongs to the whole process, not to one thread.
 */
#include "testing/TempSystemRoot.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include "testing/ByteFiles.h"

namespace velor::testing {

TempSystemRoot::TempSystemRoot()
{
  // mkdtemp replaces the six X characters in place, so the template has to be a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "velor-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary folder";
    return;
  }
  path_ = pattern;
  if (const char* previous = getenv("VELOR_SYSTEM_ROOT"))
    previousRoot_ = previous;
  setenv("VELOR_SYSTEM_ROOT", path_.c_str(), 1);
}

TempSystemRoot::~TempSystemRoot()
{
  // A folder made inside another test's root gives that root back.
  if (previousRoot_)
    setenv("VELOR_SYSTEM_ROOT", previousRoot_->c_str(), 1);
  else
    unsetenv("VELOR_SYSTEM_ROOT");
  if (path_.empty())
    return;
  std::error_code error;
  // Each directory gets its owner permissions back before the iterator steps into it; remove_all
  // could not list or empty it otherwise.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, error);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(path_, error);
}

std::string TempSystemRoot::Write(const std::string& name, const std::string& bytes) const
{
  const std::string file = File(name);
  WriteFileBytes(file, bytes);
  return file;
}

} // namespace velor::testing
