// The Japanese character sets that the system's C library cannot convert: JIS X 0201 (the
// 8-bit Roman and half-width katakana set), JIS X 0208 and JIS X 0212 (two-byte sets written as
// 7-bit byte pairs, as ISO 2022 escape sequences select them in DICOM texts).
#pragma once

#include <cstdint>
#include <string>

class JisCharset
{
public:
  enum class Kind
  {
    X0201,
    X0208,
    X0212
  };

  // The set named name (case-insensitive, with the usual aliases); null when it is not ours.
  static const JisCharset* Find(const std::string& name);

  Kind GetKind() const { return kind_; }

  // Bytes to code points. Invalid bytes fail unless discardInvalid drops them.
  bool Decode(const std::string& bytes, std::u32string& out, bool discardInvalid) const;
  // Code points to bytes. A character outside the set fails unless discardInvalid drops it.
  bool Encode(const std::u32string& text, std::string& out, bool discardInvalid) const;

private:
  explicit JisCharset(Kind kind) : kind_(kind) {}

  Kind kind_;
};
