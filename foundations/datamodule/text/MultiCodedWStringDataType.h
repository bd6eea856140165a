// Multi-valued free text: one WStringDataType per position, read from and written to DICOM bytes
// under a Specific Character Set list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/values/MultiCodedStringDataType.h"

namespace VemraDental::DataModule {
// How many positions the index type names; pieces past them are not kept (an enumeration cannot
// hold an index beyond its values).
template <typename I>
inline constexpr size_t kPositionCount = std::numeric_limits<size_t>::max();

template <typename I>
class MultiCodedWStringDataType : public MultiCodedStringDataType<WStringDataType, I>
{
  using Base = MultiCodedStringDataType<WStringDataType, I>;

public:
  MultiCodedWStringDataType() = default;
  MultiCodedWStringDataType(const MultiCodedWStringDataType& other) = default;
  MultiCodedWStringDataType& operator=(const MultiCodedWStringDataType& other)
  {
    Base::operator=(other);
    return *this;
  }

  std::string ToDescription(const std::string& separator) const override
  {
    return ToText(separator, velor::core::Charset::Utf8);
  }
  // The text is UTF-8.
  int32_t FromString(const std::string& text, const std::string& separator) override
  {
    return FromEncodedString(MultiCharSetDataType(CharSet::IsoIr192), text, separator);
  }
  int32_t FromString(const std::string& text) override
  {
    return FromString(text, DicomValueSeparator);
  }

  // Piece i (split where the separator stands outside multi-byte characters) goes under index
  // i; empty pieces stay gaps, pieces past the index type's positions are dropped. Answers the
  // number of pieces.
  virtual int32_t FromEncodedString(const MultiCharSetDataType& characterSets,
                                    const std::string& bytes, const std::string& separator)
  {
    this->Clear();
    const std::vector<std::string> pieces =
        velor::datamodule::SplitEncoded(characterSets.ToList(), bytes, separator);
    for (size_t i = 0; i < pieces.size() && i < kPositionCount<I>; ++i)
      if (!pieces[i].empty())
        (*this)[static_cast<I>(i)].SetEncodedValue(characterSets, pieces[i]);
    return static_cast<int32_t>(pieces.size());
  }

  virtual std::string ToText(const std::string& separator, velor::core::TextEncoding encoding) const
  {
    return Join(separator,
                [encoding](const WStringDataType& element) { return element.GetText(encoding); });
  }

  virtual std::string GetEncodedValue(const MultiCharSetDataType& characterSets,
                                      const std::string& separator) const
  {
    return GetEncodedValue(characterSets, separator, nullptr);
  }

  // As above; a character no set holds is reported in error.
  std::string GetEncodedValue(const MultiCharSetDataType& characterSets,
                              const std::string& separator, DataError* error) const
  {
    return Join(separator, [&characterSets, error](const WStringDataType& element) {
      return element.GetEncodedValue(characterSets, error);
    });
  }

  bool NeedsMoreThanDefaultRepertoire() const
  {
    for (const auto& entry : this->elements_)
      if (!entry.second.IsNull() && entry.second.NeedsMoreThanDefaultRepertoire())
        return true;
    return false;
  }

private:
  // Every position up to the last index; null elements and gaps are empty positions.
  template <typename F>
  std::string Join(const std::string& separator, F text) const
  {
    std::string result;
    uint32_t previous = 0;
    for (const auto& [index, element] : this->elements_) {
      const uint32_t k = this->Position(index);
      this->AppendSeparators(result, separator, previous, k);
      if (!element.IsNull())
        result += text(element);
      previous = k;
    }
    return result;
  }
};

template <typename I>
bool DeclareCharacterSetFor(MultiCharSetDataType& list, const MultiCodedWStringDataType<I>& value)
{
  if (!list.IsNull() || !value.NeedsMoreThanDefaultRepertoire())
    return false;
  list = MultiCharSetDataType(CharSet::IsoIr192);
  return true;
}
} // namespace VemraDental::DataModule
