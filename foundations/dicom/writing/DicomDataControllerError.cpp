/*
 * Turns one recorded error into a line of text, finding the tag and the keyword through the
 * attribute id.
 */
#include "foundations/dicom/writing/DicomDataControllerError.h"

#include "foundations/dicomwire/dictionary/AttributeKeyword.h"
#include "foundations/dicomwire/dictionary/DicomDictionary.h"

#include <cstdio>

namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule {
std::string DicomDataControllerError::ToString(const std::string& fieldSeparator) const
{
  const DicomAttribute& entry = DicomDictionary::GetAttribute(attributeId_);
  char tag[16];
  // A 16-bit group and element give 11 characters, as in "(0028,0030)", so the buffer has room for
  // the terminator.
  std::snprintf(tag, sizeof tag, "(%04x,%04x)", entry.group, entry.element);
  std::string text = SeverityName(GetSeverity()) + fieldSeparator + tag + fieldSeparator +
                     AttributeKeyword(attributeId_) + fieldSeparator + KindName(GetKind()) +
                     fieldSeparator;
  // Without a text the line still ends with the separator after the kind.
  if (!text_.empty())
    text += "\"" + text_ + "\"";
  return text;
}
} // namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule
