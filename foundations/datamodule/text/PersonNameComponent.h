// The position of a component inside a person-name group.
#pragma once

namespace VemraDental::DataModule {
struct PersonNameComponent
{
  enum Enum
  {
    FamilyName = 0,
    GivenName = 1,
    MiddleName = 2,
    NamePrefix = 3,
    NameSuffix = 4
  };
};
} // namespace VemraDental::DataModule
