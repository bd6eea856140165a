#pragma once

#include <memory>
#include <string>

#include "platform/dcmacc/DCT_Node.h"
#include "platform/dcmacc/FileScanner.h"

namespace velor::dcmacc {

// Reads a file (Part-10 or a bare data set) into a tree whose root lists the meta group and the
// data set as one ordered list. Null for a file the toolkit cannot read or one nested too deep.
// The layout of the walk is handed back when asked for.
std::unique_ptr<DCT_Node> OpenDataSetFile(const std::string& path, FileLayout* layout = nullptr);

// Writes the tree as a Part-10 file in the transfer syntax its meta group names (explicit VR
// little endian without one). Meta values present are kept; missing ones are filled in; group
// lengths are recomputed. The file is written beside the target and renamed over it.
bool SaveDataSetFile(const DCT_Node& root, const std::string& path);

} // namespace velor::dcmacc
