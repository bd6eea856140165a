/*
 * Walks folders, creates them, deletes files and reads module versions through POSIX calls, while
 * reporting failures as Windows last-error codes. WalkDirectory lists the names first, keeps those
 * the expression matches and hands each to the callback along with a filter it never asks itself.
 * Paths pass through win32::NativePath before stat or mkdir sees them.
 */
#include "acquisition/framework/FileUtils.h"

#include <cerrno>
#include <ctime>
#include <memory>
#include <regex.h>
#include <sys/stat.h>

#include "foundations/core/FileUtils.h"
#include "foundations/core/TraceLog.h"
#include "platform/win32/FileOps.h"
#include "platform/win32/FileVersion.h"
#include "platform/win32/FolderListing.h"

namespace velor::acquisition {
namespace {

// Deleter for a compiled expression: regfree releases what regcomp allocated inside the structure,
// then delete frees the structure itself. It must only run on an expression that compiled.
struct RegexFree
{
  void operator()(regex_t* expression) const
  {
    ::regfree(expression);
    delete expression;
  }
};

std::string WithoutTrailingSeparators(std::string path)
{
  // The size check keeps a lone "/" as the root; "a/b//" becomes "a/b".
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) {
    path.pop_back();
  }
  return path;
}

} // namespace

bool FileUtils::DefaultFileFilter::Accept(const std::string&, const std::string&)
{
  return true;
}

bool FileUtils::WalkDirectory(const std::string& folder, const std::string& pattern,
                              Callback& callback, FileFilter* filter, int32_t flags)
{
  // In the order Windows lists a folder: the images of one scan reach the host in that order.
  std::vector<std::string> names;
  // The list is complete before the first OnFile, so a callback may delete or add files without
  // disturbing the walk.
  if (!win32::ListFolder(folder, names)) {
    VX_TRACE(TraceLog::ERROR)
    ("WalkDirectory %s failed with last error = %d ", folder.c_str(),
     static_cast<int>(win32::GetLastError()));
    return false;
  }
  std::unique_ptr<regex_t, RegexFree> expression(new regex_t);
  if (::regcomp(expression.get(), pattern.c_str(), flags) != 0) {
    // A failed compilation leaves nothing to free.
    delete expression.release();
    VX_TRACE(TraceLog::ERROR)("WalkDirectory : bad pattern %s", pattern.c_str());
    return false;
  }
  DefaultFileFilter defaultFilter;
  FileFilter& chosen = filter ? *filter : defaultFilter;
  bool result = true;
  for (const std::string& name : names) {
    // regexec searches anywhere in the name: a pattern without "$" that looks for ".dcm" also
    // takes "a.dcm.bak".
    if (::regexec(expression.get(), name.c_str(), 0, nullptr, 0) != 0) {
      continue;
    }
    // OnFile stands left of && so that it still runs after an earlier file returned false.
    result = callback.OnFile(folder, name, chosen) && result;
  }
  return result;
}

bool FileUtils::CreateDirectory(const std::string& folder)
{
  const std::string path = WithoutTrailingSeparators(folder);
  const std::string native = win32::NativePath(path);
  struct stat status
  {
  };
  if (::stat(native.c_str(), &status) != 0) {
    // Patient images and traces live below: the folder is the owner's alone.
    if (::mkdir(native.c_str(), 0700) != 0) {
      // A missing parent is a missing path, as the system says it.
      const uint32_t error =
          errno == ENOENT ? win32::ERROR_PATH_NOT_FOUND : win32::ErrorFromErrno(errno);
      win32::SetLastError(error);
      VX_TRACE(TraceLog::ERROR)
      ("CreateDirectory %s  failed with last error = %d ", path.c_str(), static_cast<int>(error));
      return false;
    }
  }
  VX_TRACE(TraceLog::INFORMATION)("CreateDirectory %s ", path.c_str());
  return true;
}

bool FileUtils::DeleteFile(const std::string& path)
{
  return velor::core::DeleteFile(path);
}

bool FileUtils::GetFileVersion(const std::string& path, std::string& version, std::string& date)
{
  std::string text;
  if (!win32::GetFileVersionText(path, text)) {
    return false;
  }
  // An empty version text leaves the caller's version as it was, and the date is still read.
  if (!text.empty()) {
    version = text;
  }
  struct stat status
  {
  };
  if (::stat(win32::NativePath(path).c_str(), &status) != 0) {
    return false;
  }
  std::tm utc{};
  ::gmtime_r(&status.st_mtime, &utc);
  // Eight characters and the closing zero fit: 5 March 2024 gives "05/03/24".
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%d/%m/%y", &utc);
  date = buffer;
  return true;
}

} // namespace velor::acquisition
