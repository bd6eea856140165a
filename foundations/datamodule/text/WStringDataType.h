// Free text with the Specific Character Set it came in: the bytes as received and the decoded
// segments, each tagged with the encoding of its bytes.
#pragma once

#include <string>

#include "foundations/core/EncodedStringList.h"
#include "foundations/datamodule/dataset/DataError.h"
#include "foundations/datamodule/text/MultiCharSetDataType.h"
#include "foundations/datamodule/values/StringDataType.h"

namespace VemraDental::DataModule {
class WStringDataType : public StringDataType
{
public:
  WStringDataType();
  WStringDataType(const std::string& utf8);
  WStringDataType(const WStringDataType& other);
  WStringDataType& operator=(const WStringDataType& other);

  void SetText(const std::string& utf8);
  void SetTextInEncoding(const std::string& text, velor::core::TextEncoding encoding);
  // Sets the value from DICOM bytes under a Specific Character Set list.
  void SetEncodedValue(const MultiCharSetDataType& characterSets, const std::string& bytes);

  // The segments in one encoding, joined; a segment that does not convert ends the text.
  std::string GetText(velor::core::TextEncoding encoding) const;
  bool TryGetText(std::string& out, velor::core::TextEncoding encoding) const;

  // The DICOM bytes under a list. A character no set of the list holds is written as '?' and,
  // when error is given, reported there.
  std::string GetEncodedValue(const MultiCharSetDataType& characterSets) const;
  std::string GetEncodedValue(const MultiCharSetDataType& characterSets, DataError* error) const;

  // Whether the text needs more than the default repertoire.
  bool NeedsMoreThanDefaultRepertoire() const;

  bool operator==(const WStringDataType& other) const;

  const EncodedStringList& GetSegments() const { return segments_; }
  const MultiCharSetDataType& GetCharacterSets() const { return characterSets_; }

protected:
  void OnClear() override;

private:
  EncodedStringList segments_;
  MultiCharSetDataType characterSets_;
  // The value text holds the bytes exactly as received under the character sets.
  bool received_ = false;
};

// Writes the segments of a value under several character sets.
class WStringDataTypeCallbackHandler : public EncodedStringList::CallbackHandler
{
public:
  WStringDataTypeCallbackHandler(std::string& output, const MultiCharSetDataType& characterSets);
  bool operator()(const EncodedString& element) override;
  // Closes the output (back to value 1's G0 set); false when a character fitted no set.
  bool Finish();

private:
  std::string& output_;
  velor::datamodule::Iso2022Writer writer_;
  bool complete_ = true;
};

// A list that declares nothing holds only the default repertoire: a text beyond it makes the
// list "ISO_IR 192". Answers whether the list was changed.
bool DeclareCharacterSetFor(MultiCharSetDataType& list, const WStringDataType& value);

// Multi-valued texts parse their pieces as UTF-8.
void ParseMultiValueElement(WStringDataType& element, const std::string& piece);
} // namespace VemraDental::DataModule
