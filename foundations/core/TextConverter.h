// Converters between character sets kept open for many texts. Opening a converter loads the C
// library's module for the set (and closing the last one may unload it), which costs far more
// than converting a name; a writer that tries each character in several sets reuses them.
#pragma once

#include <memory>
#include <string>

#include "foundations/core/EncodedString.h"

class JisCharset;

namespace velor::core {

// One conversion between two named sets, from its opening to its end. Either side may be one of
// the Japanese sets of our own (JisCharset); the conversion then goes through code points. Not
// for two threads at once.
class TextConverter
{
public:
  TextConverter(const std::string& fromName, const std::string& toName, bool transliterate = false);
  ~TextConverter();
  TextConverter(const TextConverter&) = delete;
  TextConverter& operator=(const TextConverter&) = delete;

  // False when the C library has no converter between the two names.
  bool IsOpen() const { return open_; }

  // The whole text converted, the shift state flushed: false for bytes that are not valid in the
  // source or a character the target does not hold, unless discardInvalid drops them. Each call
  // starts from the initial shift state, whatever the last one left; but a UTF-16 or UTF-32
  // reader keeps the byte order of the last byte-order mark it read.
  bool Convert(const std::string& text, std::string& out, bool discardInvalid = false);

private:
  class Descriptor;

  const JisCharset* ownFrom_ = nullptr;
  const JisCharset* ownTo_ = nullptr;
  // The C library's part: the whole conversion, or the leg to or from code points beside one of
  // our own sets; none when both sides are ours.
  std::unique_ptr<Descriptor> descriptor_;
  bool open_ = false;
};

// A converter between two sets of the table (GetCharsetName), taken from the process's pool and
// held by this lease alone until it ends, when it goes back for the next lease of the same pair:
// each pair is opened once for each thread that uses it at the same time, and stays open until
// the program (or the module holding this code) is unloaded. Readers of UTF-16 and UTF-32 with a
// byte-order mark are opened for each lease (see TextConverter::Convert).
class PooledTextConverter
{
public:
  PooledTextConverter(TextEncoding from, TextEncoding to);
  ~PooledTextConverter();
  PooledTextConverter(const PooledTextConverter&) = delete;
  PooledTextConverter& operator=(const PooledTextConverter&) = delete;

  // As TextConverter::Convert without dropping anything; false too when the pair has no
  // converter.
  bool Convert(const std::string& text, std::string& out);

private:
  TextEncoding from_;
  TextEncoding to_;
  std::unique_ptr<TextConverter> converter_;
};

} // namespace velor::core
