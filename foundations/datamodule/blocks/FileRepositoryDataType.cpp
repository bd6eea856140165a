/*
 * Creates, copies, clears and describes one entry of the file repository list. A new entry gets a
 * generated identifier at once, while a copy ends up with the identifier of its source.
 */
#include "foundations/datamodule/blocks/FileRepositoryDataType.h"

#include "foundations/datamodule/text/UIDGenerator.h"

namespace VemraDental::DataModule {
namespace {
// The list stores its yes/no fields as "TRUE"/"FALSE".
constexpr int TrueFalseStyle = 2;
} // namespace

// The copy constructor delegates here too, so a copy first generates a Guid, which the assignment
// then clears and replaces.
FileRepositoryDataType::FileRepositoryDataType()
{
  Guid.Generate(UIDKind::Destination, std::string());
  // Replaces the style 0 from the member initializers, so that the flags use the list's wording.
  Enabled = BooleanDataType(TrueFalseStyle);
  InDistributionList = BooleanDataType(TrueFalseStyle);
  XRay3DSupported = BooleanDataType(TrueFalseStyle);
}

FileRepositoryDataType& FileRepositoryDataType::operator=(const FileRepositoryDataType& other)
{
  if (this == &other)
    return *this;
  Clear();
  Guid.MergeFrom(other.Guid);
  UserName = other.UserName;
  Description = other.Description;
  Enabled = other.Enabled;
  Location = other.Location;
  InDistributionList = other.InDistributionList;
  XRay3DSupported = other.XRay3DSupported;
  return *this;
}

void FileRepositoryDataType::Clear()
{
  Guid.Clear();
  UserName.Clear();
  Description.Clear();
  Enabled.Clear();
  Location.Clear();
  InDistributionList.Clear();
  XRay3DSupported.Clear();
}

// A name of Archive and a location of /data give: Archive ('/data').
std::string FileRepositoryDataType::ToDescription() const
{
  return UserName.ToString() + " ('" + Location.ToString() + "')";
}

} // namespace VemraDental::DataModule
