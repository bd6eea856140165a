// Values from outside (hosts, registry, XML) made fit for a DICOM element: UIDs checked, real
// calendar dates told from impossible ones, and texts whose delimiters or lengths would break
// the element repaired while keeping as much of the text as the element can hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundations/datamodule/text/MultiCharSetDataType.h"
#include "foundations/datamodule/text/PersonNameDataType.h"
#include "foundations/datamodule/text/WStringDataType.h"
#include "foundations/datamodule/text/date_time.h"
#include "foundations/dicomwire/wire/DicomVr.h"

namespace VemraDental::DataModule {

// 1 to 64 characters of digits and dots; no empty component; no leading zero in a component of
// more than one digit.
bool IsValidUid(std::string_view text);

// The date part names a day that exists (30 February does not; 29 February only in leap years).
bool IsCalendarDate(const date_time& value);

// The characters of one single text value of a DICOM element: the longest value allowed (0: no
// limit), whether that length counts characters or encoded bytes, and whether the value may hold
// line breaks (the long-text kinds).
struct TextLimit
{
  size_t maxLength = 0;
  bool multiLine = false;
  velor::dicom::VrLengthUnit unit = velor::dicom::VrLengthUnit::Bytes;
};

// Leaves out the bytes that are not well-formed UTF-8 (each maximal ill-formed subsequence),
// replaces
// "\" (the value delimiter) and control characters (C0, DEL and C1) by blanks (a multi-line value
// keeps "\", line feed, form feed and carriage return), then cuts the text on a character boundary
// until it fits: in characters, whatever bytes they take, or in its bytes under the character sets.
// Answers whether the value changed; a value whose text cannot be read is left as it is.
bool FitText(WStringDataType& value, const MultiCharSetDataType& characterSets, TextLimit limit);

// Every component of every group, as FitText treats a text: "^", "=", "\" and control characters
// inside a component become blanks, bytes that are not well-formed UTF-8 are left out; each group
// is cut to the PN length (64 characters, the "^" between components counted), dropping the
// components past the cut.
bool FitPersonName(PersonNameDataType& name, const MultiCharSetDataType& characterSets);

// The characters of a UTF-8 text.
size_t CharacterCount(std::string_view utf8);

// The longest prefix of a UTF-8 text, on a character boundary, whose measure stays within the
// limit; measure (prefix) -> size_t must grow with the prefix.
template <typename Measure>
std::string CutUtf8(const std::string& text, size_t limit, Measure measure);

namespace detail {
// The byte offsets where the characters of a UTF-8 text start, then the text's size.
std::vector<size_t> CharacterBoundaries(const std::string& text);
} // namespace detail

template <typename Measure>
std::string CutUtf8(const std::string& text, size_t limit, Measure measure)
{
  if (measure(text) <= limit)
    return text;
  const std::vector<size_t> bounds = detail::CharacterBoundaries(text);
  // The largest count of characters that fits; none always fits.
  size_t low = 0;
  size_t high = bounds.size() - 1;
  while (low < high) {
    const size_t middle = (low + high + 1) / 2;
    if (measure(text.substr(0, bounds[middle])) <= limit)
      low = middle;
    else
      high = middle - 1;
  }
  return text.substr(0, bounds[low]);
}

} // namespace VemraDental::DataModule
