// A package stored as a zip file of uncompressed entries.
#pragma once

#include <string>

#include "foundations/core/PackageMap.h"

class ZipMap : public PackageMap
{
public:
  // Empties the map and reads every entry. On failure the entries read so far stay.
  bool Load(const std::string& path) override;
  // Writes the package beside the file first; only a complete package replaces the file, whose
  // previous content is kept as path + ".old". On failure the file at path is left as it was.
  bool Save(const std::string& path) override;
};
