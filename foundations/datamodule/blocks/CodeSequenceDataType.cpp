/*
 * Implements the four-part DICOM code item that the enumerated and anatomic items derive from.
 * Copying, clearing and the present flag treat the four texts as a unit, while the null and
 * present queries look at the code value alone.
 */
#include "foundations/datamodule/blocks/CodeSequenceDataType.h"

namespace VemraDental::DataModule {

CodeSequenceDataType::CodeSequenceDataType(const CodeSequenceDataType& other)
    : CodeValue(other.CodeValue), CodingSchemeDesignator(other.CodingSchemeDesignator),
      CodingSchemeVersion(other.CodingSchemeVersion), CodeMeaning(other.CodeMeaning)
{
}

CodeSequenceDataType& CodeSequenceDataType::operator=(const CodeSequenceDataType& other)
{
  if (this == &other)
    return *this;
  // The qualified call skips virtual dispatch, so assigning the base part never runs a derived
  // Clear, which could also drop modifiers.
  CodeSequenceDataType::Clear(true);
  CodeValue = other.CodeValue;
  CodingSchemeDesignator = other.CodingSchemeDesignator;
  CodingSchemeVersion = other.CodingSchemeVersion;
  CodeMeaning = other.CodeMeaning;
  return *this;
}

CodeSequenceDataType::~CodeSequenceDataType()
{
  CodeSequenceDataType::Clear(true);
}

std::string CodeSequenceDataType::ToString() const
{
  return CodeValue.ToString();
}

// With meaning "Incisor" and scheme "SRT" this gives "Incisor [SRT]"; the brackets appear even
// when the scheme is empty.
std::string CodeSequenceDataType::ToMeaningString() const
{
  return CodeMeaning.ToString() + " [" + CodingSchemeDesignator.ToString() + "]";
}

std::string CodeSequenceDataType::ToDescription() const
{
  return "'" + ToString() + "' (" + ToMeaningString() + ")";
}

// The flag is ignored here; derived overrides use it to decide whether this runs.
void CodeSequenceDataType::Clear(bool)
{
  CodeValue.Clear();
  CodingSchemeDesignator.Clear();
  CodingSchemeVersion.Clear();
  CodeMeaning.Clear();
}

void CodeSequenceDataType::SetPresent(bool b)
{
  CodeValue.SetPresent(b);
  CodingSchemeDesignator.SetPresent(b);
  CodingSchemeVersion.SetPresent(b);
  CodeMeaning.SetPresent(b);
}

} // namespace VemraDental::DataModule
