// The location of a file repository that instances are copied to. The member names are the
// field names of the repository list.
#pragma once

#include "foundations/datamodule/text/UIDDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/BooleanDataType.h"
#include "foundations/datamodule/values/StringDataType.h"

#include <string>

namespace VemraDental::DataModule {

class FileRepositoryDataType
{
public:
  FileRepositoryDataType();
  FileRepositoryDataType(const FileRepositoryDataType& other) : FileRepositoryDataType()
  {
    *this = other;
  }
  FileRepositoryDataType& operator=(const FileRepositoryDataType& other);
  virtual ~FileRepositoryDataType() { Clear(); }

  void Clear();
  // The name, then the location in quotes and parentheses.
  std::string ToDescription() const;

  UIDDataType Guid;
  WStringDataType UserName;
  WStringDataType Description;
  BooleanDataType Enabled{0};
  StringDataType Location;
  BooleanDataType InDistributionList{0};
  BooleanDataType XRay3DSupported{0};
};

} // namespace VemraDental::DataModule
