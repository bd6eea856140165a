// A DICOM person name: the alphabetic, ideographic and phonetic groups, each a list of
// components.
#pragma once

#include <string>

#include "foundations/datamodule/text/MultiCodedWStringDataType.h"
#include "foundations/datamodule/text/PersonNameComponent.h"

namespace VemraDental::DataModule {
// A group has five components; more in a value are not kept.
template <>
inline constexpr size_t kPositionCount<PersonNameComponent::Enum> =
    PersonNameComponent::NameSuffix + 1;

class PersonNameDataType
{
public:
  using Group = MultiCodedWStringDataType<PersonNameComponent::Enum>;

  PersonNameDataType() = default;
  PersonNameDataType(const PersonNameDataType& other) = default;
  PersonNameDataType& operator=(const PersonNameDataType& other);
  virtual ~PersonNameDataType() = default;

  // The groups; the present flag stays.
  void Clear();
  bool IsNull() const;
  bool IsPresent() const { return present_; }
  void SetPresent(bool b) { present_ = b; }

  // A shared null value when the component is absent.
  const WStringDataType& GetAlphabeticComponent(PersonNameComponent::Enum component) const;
  // Inserted as a null value when absent.
  WStringDataType& AlphabeticComponent(PersonNameComponent::Enum component);

  void SetEncodedValue(const MultiCharSetDataType& characterSets, const std::string& bytes);
  std::string GetEncodedValue(const MultiCharSetDataType& characterSets) const;
  // As above; a character no set holds is reported in error.
  std::string GetEncodedValue(const MultiCharSetDataType& characterSets, DataError* error) const;

  std::string ToText(const std::string& componentSeparator, const std::string& groupSeparator,
                     velor::core::TextEncoding encoding) const;

  bool NeedsMoreThanDefaultRepertoire() const;

  Group& Alphabetic() { return alphabetic_; }
  Group& Ideographic() { return ideographic_; }
  Group& Phonetic() { return phonetic_; }
  const Group& Alphabetic() const { return alphabetic_; }
  const Group& Ideographic() const { return ideographic_; }
  const Group& Phonetic() const { return phonetic_; }

private:
  bool present_ = false;
  Group alphabetic_;
  Group ideographic_;
  Group phonetic_;
};

bool DeclareCharacterSetFor(MultiCharSetDataType& list, const PersonNameDataType& value);
} // namespace VemraDental::DataModule
