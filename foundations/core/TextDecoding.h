// Texts from outside (a host's fixed-size fields, another program's records) in their own
// character set, decoded to UTF-8 keeping every character that decodes.
#pragma once

#include <string>

namespace velor::core {

enum class TextDecoding
{
  Whole,        // every byte decoded
  BytesLeftOut, // the bytes that do not decode were left out, every other character kept
  NoConverter,  // the set cannot be converted from; nothing decoded
};

// The text in the named set as well-formed UTF-8 into utf8. A byte that does not decode in the
// set (a lead byte cut off at the end of a field, a lead byte without its trail byte, a byte the
// set leaves undefined) is left out on its own: the characters around it stay as the set reads
// them. Text in UTF-8 keeps only what the Unicode standard calls well-formed: each maximal
// ill-formed subsequence (an overlong or five-byte form, an encoded surrogate, a code point past
// U+10FFFF, a lone continuation byte, a cut sequence) is left out in the same way. A byte-order
// mark at the start is dropped.
TextDecoding DecodeToUtf8(const std::string& text, const std::string& fromName, std::string& utf8);

} // namespace velor::core
