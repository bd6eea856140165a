#include "foundations/dicom/dicomdir/ReferencedFilePath.h"

#include <string_view>
#include <system_error>

namespace velor::dicom::dicomdir {
namespace {

// A component that names one entry of the folder it is in, and no other place.
bool IsPlainComponent(std::string_view component)
{
  return !component.empty() && component != "." && component != ".." &&
         component.find_first_of(std::string_view(":\0", 2)) == std::string_view::npos;
}

} // namespace

std::optional<std::filesystem::path> ReferencedFilePath(const std::filesystem::path& folder,
                                                        const std::string& fileId)
{
  // Only the value's trailing padding is dropped; a leading separator makes the ID absolute.
  std::string_view id(fileId);
  while (!id.empty() && id.back() == ' ')
    id.remove_suffix(1);
  if (id.empty())
    return std::nullopt;

  std::filesystem::path path = folder.empty() ? std::filesystem::path(".") : folder;
  const std::filesystem::path base = path;
  for (size_t start = 0;;) {
    const size_t end = id.find_first_of("\\/", start);
    const std::string_view component =
        id.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!IsPlainComponent(component))
      return std::nullopt;
    path /= std::string(component);
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }

  // Links inside the folder may still lead out of it.
  std::error_code error;
  const std::filesystem::path resolvedBase = std::filesystem::weakly_canonical(base, error);
  if (error)
    return std::nullopt;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error)
    return std::nullopt;
  const std::filesystem::path relative = resolved.lexically_relative(resolvedBase);
  if (relative.empty() || *relative.begin() == ".." || relative == ".")
    return std::nullopt;
  return path;
}

} // namespace velor::dicom::dicomdir
