// Any bytes as text under a Specific Character Set: the first byte gives the length of the
// character set value ("ISO 2022 IR 87\ISO 2022 IR 13"), the rest is a value read as ISO 2022
// segments, split at the person-name delimiters and read as a person name, which is written back
// and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundations/datamodule/dataset/DataError.h"
#include "foundations/datamodule/text/Iso2022Text.h"
#include "foundations/datamodule/text/MultiCharSetDataType.h"
#include "foundations/datamodule/text/PersonNameDataType.h"
#include "testing/FuzzTarget.h"

using namespace VemraDental::DataModule;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  const size_t setsLength = data[0] < size - 1 ? data[0] : size - 1;
  const std::string setsText(reinterpret_cast<const char*>(data + 1), setsLength);
  const std::string bytes(reinterpret_cast<const char*>(data + 1 + setsLength),
                          size - 1 - setsLength);

  MultiCharSetDataType sets;
  sets.FromString(setsText);
  const velor::datamodule::CharSetList list = sets.ToList();
  velor::datamodule::DecodeIso2022(list, bytes);
  velor::datamodule::DecodeIso2022(velor::datamodule::CodeExtensionList(list), bytes);
  for (const char* separator : {"=", "^", "\\"})
    velor::datamodule::SplitEncoded(list, bytes, separator);

  PersonNameDataType name;
  name.SetEncodedValue(sets, bytes);
  name.ToText("^", "=", velor::core::Charset::Utf8);
  DataError error;
  const std::string written = name.GetEncodedValue(sets, &error);
  PersonNameDataType again;
  again.SetEncodedValue(sets, written);
  again.GetEncodedValue(sets);
  return 0;
}
