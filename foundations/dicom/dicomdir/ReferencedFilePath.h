// Turning a directory record's Referenced File ID into a path under the DICOMDIR's folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velor::dicom::dicomdir {

// The file a Referenced File ID names under the folder, its components ("\" or "/" separated)
// joined in order. Nothing for an ID that could name a file outside the folder: an absolute ID, a
// drive, an empty, "." or ".." component, or a path that leaves the folder through a link.
std::optional<std::filesystem::path> ReferencedFilePath(const std::filesystem::path& folder,
                                                        const std::string& fileId);

} // namespace velor::dicom::dicomdir
