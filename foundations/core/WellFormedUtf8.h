// UTF-8 as the Unicode standard defines it well-formed: no overlong forms, no encoded surrogates
// (U+D800-U+DFFF), nothing above U+10FFFF, no five- or six-byte forms. The C library's UTF-8
// reader accepts all of these, so texts from outside are held to this rule here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velor::core {

// The bytes at the start of a text: a well-formed sequence (one character) of `length` bytes, or
// an ill-formed one whose `length` is its maximal subpart (the longest start of some well-formed
// sequence, at least one byte), which is what a reader skips before looking again.
struct Utf8Sequence
{
  size_t length = 0;
  bool wellFormed = false;
};

// The sequence at the start of text; a length of 0 only for an empty text.
Utf8Sequence NextUtf8Sequence(std::string_view text);

bool IsWellFormedUtf8(std::string_view text);

// The text with each maximal ill-formed subsequence left out, every well-formed character kept
// in place, into out; answers how many subsequences were left out.
size_t KeepWellFormedUtf8(std::string_view text, std::string& out);

} // namespace velor::core
