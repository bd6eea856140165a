// DICOM code sequence items: code value, coding scheme designator and version, code meaning.
// The code value's null and present flags stand for the item.
#pragma once

#include "foundations/datamodule/blocks/AnatomicVocabularies.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/CoreMultiDataType.h"

#include <cstdint>
#include <string>

namespace VemraDental::DataModule {

class CodeSequenceDataType
{
public:
  CodeSequenceDataType() = default;
  CodeSequenceDataType(const CodeSequenceDataType& other);
  CodeSequenceDataType& operator=(const CodeSequenceDataType& other);
  virtual ~CodeSequenceDataType();

  // The code value's text.
  virtual std::string ToString() const;
  // Meaning followed by the bracketed scheme.
  virtual std::string ToMeaningString() const;
  virtual std::string ToDescription() const;
  // The four members; the argument matters only to the enumerated items.
  virtual void Clear(bool all);

  void Clear() { Clear(true); }
  void Reset() { Clear(true); }
  void SetPresent(bool b);
  bool IsNull() const { return CodeValue.IsNull(); }
  bool IsPresent() const { return CodeValue.IsPresent(); }

  WStringDataType CodeValue;
  WStringDataType CodingSchemeDesignator;
  WStringDataType CodingSchemeVersion;
  WStringDataType CodeMeaning;
};

// An item that can be filled from a value of the vocabulary T.
template <typename T>
class CodeSequenceEnumeratedDataType : public CodeSequenceDataType
{
public:
  CodeSequenceEnumeratedDataType() = default;
  explicit CodeSequenceEnumeratedDataType(const unsigned& value) { SetFromValue(value); }
  CodeSequenceEnumeratedDataType(const CodeSequenceEnumeratedDataType&) = default;
  CodeSequenceEnumeratedDataType& operator=(const CodeSequenceEnumeratedDataType&) = default;

  using CodeSequenceDataType::Clear;
  // Clear(false) keeps the entry.
  void Clear(bool all) override
  {
    if (all)
      CodeSequenceDataType::Clear(true);
  }

  // The version stays null.
  void SetFromValue(const unsigned& value)
  {
    Clear(true);
    CodeValue.SetText(T::CodeValue(value));
    CodingSchemeDesignator.SetText(T::CodingScheme(value));
    CodeMeaning.SetText(T::CodeMeaning(value));
  }
};

// An anatomic region or a tooth with the modifiers DICOM allows beside it.
template <typename T>
class AnatomicElementDataType : public CodeSequenceEnumeratedDataType<T>
{
public:
  using ModifierList =
      CoreMultiDataType<CodeSequenceEnumeratedDataType<AnatomicModifier>, unsigned>;

  AnatomicElementDataType() = default;
  explicit AnatomicElementDataType(const unsigned& value) : CodeSequenceEnumeratedDataType<T>(value)
  {
  }
  AnatomicElementDataType(const AnatomicElementDataType& other)
      : CodeSequenceEnumeratedDataType<T>(other), Modifiers(other.Modifiers)
  {
  }
  AnatomicElementDataType& operator=(const AnatomicElementDataType& other)
  {
    if (this == &other)
      return *this;
    CodeSequenceEnumeratedDataType<T>::operator=(other);
    Modifiers = other.Modifiers;
    return *this;
  }

  using CodeSequenceDataType::Clear;
  // The modifiers always go; the item only with all.
  void Clear(bool all) override
  {
    Modifiers.Clear();
    CodeSequenceEnumeratedDataType<T>::Clear(all);
  }

  ModifierList Modifiers;
};

} // namespace VemraDental::DataModule
