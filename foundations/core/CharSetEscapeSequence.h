// The ISO 2022 escape sequences that switch character sets inside a DICOM text value.
#pragma once

#include <map>
#include <string>

#include "foundations/core/EncodedString.h"
#include "foundations/core/MeyersSingleton.h"

namespace VemraDental::DataModule {
class CharSetEscapeSequence : public MeyersSingleton<CharSetEscapeSequence>
{
public:
  // The entry of an escape sequence (the sequence and the set it selects), or null.
  const EncodedString* Find(const std::string& sequence) const;
  const std::map<std::string, EncodedString>& Entries() const { return entries_; }

private:
  friend class MeyersSingleton<CharSetEscapeSequence>;
  CharSetEscapeSequence();

  std::map<std::string, EncodedString> entries_;
};
} // namespace VemraDental::DataModule

namespace velor::core {

// The entry for the escape sequence at the start of text (3 bytes, else 4), or an entry with an
// empty sequence and code 0.
const EncodedString& FindCharSetByEscapeSequence(const std::string& text);

} // namespace velor::core
