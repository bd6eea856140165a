// Writing a person name of 64 characters under ISO 2022 code extensions (the alphabetic group from
// UTF-8 to the bytes of the value): a name one set holds whole, and names that need runs in
// several sets, each character tried in every set of the list. DCMTK writes no code extensions,
// so its peer is reading the same bytes back to UTF-8, selecting its converters for each value.
#include "bench/dicom/DicomBenchRows.h"
#include "foundations/datamodule/text/PersonNameDataType.h"

#include <dcmtk/dcmdata/dcspchrs.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace velor::bench::dicom {

namespace {

namespace dm = VemraDental::DataModule;

// The UTF-8 pattern repeated to the given number of characters.
std::string Characters(const std::string& pattern, size_t count)
{
  std::vector<std::string> characters;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if ((static_cast<unsigned char>(pattern[i]) & 0xC0) != 0x80)
      characters.emplace_back();
    characters.back() += pattern[i];
  }
  std::string text;
  for (size_t i = 0; i < count; ++i)
    text += characters[i % characters.size()];
  return text;
}

struct NameCase
{
  const char* row;
  const char* charsets;
  const char* dcmtkCharsets; // the same list as DCMTK's selectCharacterSet takes it
  std::string family;
  std::string given;
};

void AddNameRow(PeerTable& table, const NameCase& c)
{
  dm::MultiCharSetDataType list;
  list.FromString(c.charsets);
  auto name = std::make_shared<dm::PersonNameDataType>();
  name->AlphabeticComponent(dm::PersonNameComponent::FamilyName).SetText(c.family);
  name->AlphabeticComponent(dm::PersonNameComponent::GivenName).SetText(c.given);
  const std::string written = name->GetEncodedValue(list);
  const std::string charsets = c.dcmtkCharsets;
  const bool peer = DcmSpecificCharacterSet().selectCharacterSet(charsets).good();
  table.Add(
      c.row,
      [name, list] {
        const std::string bytes = name->GetEncodedValue(list);
        benchmark::DoNotOptimize(bytes.data());
      },
      peer ? std::function<void()>([charsets, written] {
        // Its converters selected for each value: none kept open between the calls keeps the C
        // library's modules loaded for our side.
        DcmSpecificCharacterSet converter;
        OFString utf8;
        if (converter.selectCharacterSet(charsets).bad() ||
            converter.convertString(written, utf8, "\\^=").bad())
          std::abort();
        benchmark::DoNotOptimize(utf8.c_str());
      })
           : std::function<void()>(),
      peer ? "DCMTK reading it back" : "no peer: DCMTK cannot select the list");
}

} // namespace

void AddTextRows(PeerTable& table, const DicomBenchInputs&)
{
  const std::string hangul = "\xed\x99\x8d\xea\xb8\xb8\xeb\x8f\x99 ";              // 홍길동
  const std::string kanji = "\xe5\xb1\xb1\xe7\x94\xb0\xe5\xa4\xaa\xe9\x83\x8e";    // 山田太郎
  const std::string katakana = "\xef\xbe\x94\xef\xbe\x8f\xef\xbe\x80\xef\xbe\x9e"; // ﾔﾏﾀﾞ
  const std::string cyrillic = "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xb2"; // Иванов
  const std::string thai = "\xe0\xb8\x81";                                         // ก
  const NameCase cases[] = {
      // One set holds the whole name: each component is one conversion.
      {"PN 64 chars ISO 2022 IR 149 whole", "\\ISO 2022 IR 149", "\\ISO 2022 IR 149",
       Characters(hangul, 40), Characters("Gildong ", 24)},
      // Runs: half-width katakana only in IR 13, kanji only in IR 87.
      {"PN 64 chars ISO 2022 IR 13+87 runs", "ISO 2022 IR 13\\ISO 2022 IR 87",
       "ISO 2022 IR 13\\ISO 2022 IR 87", Characters(katakana + kanji, 40),
       Characters("Tarou" + kanji, 24)},
      // Runs: Latin-1 and Cyrillic letters in one name.
      {"PN 64 chars ISO 2022 IR 100+144 runs", "ISO 2022 IR 100\\ISO 2022 IR 144",
       "ISO 2022 IR 100\\ISO 2022 IR 144", Characters("M\xc3\xbcller" + cyrillic, 40),
       Characters("Zo\xc3\xab" + cyrillic, 24)},
      // Runs with characters no set holds, written as '?'.
      {"PN 64 chars ISO 2022 IR 149 + unheld", "\\ISO 2022 IR 149", "\\ISO 2022 IR 149",
       Characters(hangul + thai, 40), Characters("Gil" + thai, 24)},
  };
  for (const NameCase& c : cases)
    AddNameRow(table, c);
}

} // namespace velor::bench::dicom
