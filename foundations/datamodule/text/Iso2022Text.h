// Reading and writing DICOM text under a Specific Character Set list: ISO 2022 code extensions
// (escape sequences designating G0 and G1 sets), the stand-alone sets, and delimiters that may
// only be recognised outside multi-byte characters.
#pragma once

#include <string>
#include <vector>

#include "foundations/core/EncodedStringList.h"
#include "foundations/datamodule/text/CharSet.h"

namespace velor::datamodule {
using CharSetList = std::vector<VemraDental::DataModule::CharSet::Enum>;

// The bytes of one value as segments tagged with their encoding. Text before the first escape
// is read with the sets value 1 designates initially; a lone code-extension term is read with
// its own G0 and G1 sets and escapes are honoured.
VemraDental::DataModule::EncodedStringList DecodeIso2022(const CharSetList& sets,
                                                         const std::string& bytes);

// Splits the bytes at every separator that stands where the G0 set is a one-byte set and not
// inside a multi-byte character; the last remainder is always a piece.
std::vector<std::string> SplitEncoded(const CharSetList& sets, const std::string& bytes,
                                      const std::string& separator);

// Writes segments one after the other under a list, designating sets with escape sequences only
// where the state changes; a segment that no set holds as a whole is written in runs, each in the
// set that holds the longest part of the rest. Characters no set holds are written as '?'.
class Iso2022Writer
{
public:
  explicit Iso2022Writer(const CharSetList& sets);

  // False when the segment held characters that no set of the list can represent (or bytes that
  // are not valid in its own encoding).
  bool Write(const EncodedString& segment);
  // The output, with the escape back to value 1's G0 set where it was left.
  std::string Finish();
  // The output without the closing escape.
  const std::string& Output() const { return output_; }

private:
  void EmitRun(VemraDental::DataModule::CharSet::Enum set, const std::string& bytes, bool force);
  bool WriteInRuns(const EncodedString& segment);

  CharSetList sets_;
  bool extensions_ = false;
  std::string initialG0_;
  std::string g0_;
  std::string g1_;
  std::string output_;
};

// The list as it is used for code extensions: a single-byte term in a list of several values
// stands for its code-extension counterpart.
CharSetList CodeExtensionList(const CharSetList& sets);
} // namespace velor::datamodule
