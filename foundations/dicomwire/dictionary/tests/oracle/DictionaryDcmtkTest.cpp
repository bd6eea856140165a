// Holds every standard entry of the dictionary against DCMTK's data dictionary: tag, value
// representation, value multiplicity and the retired flag. Known differences are listed; any other
// one fails, and so does a listed difference that no longer occurs.
#include "foundations/dicomwire/dictionary/DicomDictionary.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcvr.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;

// DCMTK's names of the representations that stand for one of several.
std::string DcmtkVrName(ValueRepresentation::Enum vr)
{
  switch (vr) {
  case ValueRepresentation::XS:
    return "xs";
  case ValueRepresentation::OX:
    return "ox";
  case ValueRepresentation::SW:
    return "lt";
  default:
    return ValueRepresentationLetters(vr);
  }
}

std::string VmText(int minimum, int maximum)
{
  if (maximum == DcmVariableVM) {
    return std::to_string(minimum) + "-n";
  }
  return minimum == maximum ? std::to_string(minimum)
                            : std::to_string(minimum) + "-" + std::to_string(maximum);
}

// Ours with 2n and 3n read as n, as DCMTK keeps them.
std::string OurVmText(ValueMultiplicity::Enum vm)
{
  const ValueMultiplicityInfo& row = ValueMultiplicityRow(vm);
  return VmText(row.minimum, row.maximum < 0 ? DcmVariableVM : row.maximum);
}

std::string TagText(const DicomAttribute& entry)
{
  char text[16];
  std::snprintf(text, sizeof text, "(%04X,%04X)", entry.group, entry.element);
  return text;
}

// Each difference as "<tag> <field> <ours> <DCMTK's>".
const std::set<std::string> expectedDifferences = {
    // Retired ACR-NEMA attributes, held as UN with multiplicity 1.
    "(0008,0001) VR UN UL",
    "(0008,0010) VR UN SH",
    "(0008,0040) VR UN US",
    "(0008,0041) VR UN LO",
    "(0008,1000) VR UN AE",
    "(0008,4000) VR UN LT",
    "(0010,1050) VM 1 1-n",
    "(0010,1050) VR UN LO",
    "(0018,1240) VM 1 1-n",
    "(0018,1240) VR UN IS",
    "(0018,4000) VR UN LT",
    "(0018,5030) VR UN DS",
    "(0018,5040) VR UN DS",
    "(0020,0030) VM 1 3",
    "(0020,0030) VR UN DS",
    "(0020,0035) VM 1 6",
    "(0020,0035) VR UN DS",
    "(0020,0050) VR UN DS",
    "(0020,0070) VR UN LO",
    "(0020,0080) VM 1 1-n",
    "(0020,0080) VR UN CS",
    "(0020,1001) VR UN IS",
    "(0020,1020) VM 1 1-n",
    "(0020,1020) VR UN LO",
    "(0020,3100) VM 1 1-n",
    "(0020,3100) VR UN CS",
    "(0020,3401) VR UN CS",
    "(0020,3402) VR UN CS",
    "(0020,3403) VR UN DA",
    "(0020,3404) VR UN LO",
    "(0020,3405) VR UN TM",
    "(0020,3406) VR UN LO",
    "(0020,5000) VM 1 1-n",
    "(0020,5000) VR UN AT",
    "(0020,5002) VM 1 1-n",
    "(0020,5002) VR UN LO",
    "(0028,0005) VR UN US",
    "(0028,0040) VR UN CS",
    "(0028,0050) VM 1 1-n",
    "(0028,0050) VR UN LO",
    "(0028,0060) VR UN CS",
    "(0028,0104) VR UN xs",
    "(0028,0105) VR UN xs",
    "(0028,0200) VR UN US",
    "(0028,1080) VR UN CS",
    "(0028,1100) VM 1 3",
    "(0028,1100) VR UN xs",
    "(0028,1200) VM 1 1-n",
    "(0028,1200) VR UN lt",
    "(0028,4000) VR UN LT",
    "(4000,0010) VR UN LT",
    "(4000,4000) VR UN LT",
    "(6000,0060) VR UN CS",
    "(6000,0110) VR UN CS",
    "(6000,0200) VR UN US",
    "(6000,4000) VR UN LT",
    // DCMTK's own representations for directory offsets, pixel data and item delimiters.
    "(0004,1200) VR UL up",
    "(0004,1202) VR UL up",
    "(0004,1400) VR UL up",
    "(0004,1420) VR UL up",
    "(0004,1504) VR UL up",
    "(7FE0,0010) VR ox px",
    "(FFFE,E000) VR UN na",
    "(FFFE,E00D) VR UN na",
    "(FFFE,E0DD) VR UN na",
    // Multiplicities of current attributes as the dictionary lists them.
    "(0008,0008) VM 1-n 2-n",
    "(0018,5010) VM 3 1-n",
    "(0018,9323) VM 1 1-n",
    "(0022,0001) VM 2 1",
    "(0022,0002) VM 1 2",
    "(0022,0003) VM 2 1",
    "(0022,0004) VM 1 2",
    // Held as US: the writer stores this position as integers.
    "(0018,9430) VR US FL",
};

TEST(DicomDictionaryOracle, StandardEntriesAgreeWithDcmtk)
{
  ASSERT_TRUE(dcmDataDict.isDictionaryLoaded()) << "DCMTK found no data dictionary";
  const DcmDataDictionary& dcmtk = dcmDataDict.rdlock();
  std::set<std::string> differences;
  int compared = 0;
  int retired = 0;
  for (int32_t id = 1; id < DictionaryEntryCount; ++id) {
    const DicomAttribute& entry = DicomDictionary::GetAttribute(id);
    if (entry.group == 0x0009) {
      continue; // the maker's private group
    }
    ++compared;
    const std::string tag = TagText(entry);
    const DcmDictEntry* theirs = dcmtk.findEntry(DcmTagKey(entry.group, entry.element), nullptr);
    if (theirs == nullptr) {
      differences.insert(tag + " missing");
      continue;
    }
    // DCMTK follows a later edition, which retired more; each of ours must be retired there.
    const bool theirRetired = std::strstr(theirs->getStandardVersion(), "retired") != nullptr;
    if (entry.retired != 0 && !theirRetired) {
      differences.insert(tag + " retired 1 0");
    }
    retired += entry.retired;
    const std::string ourVr = DcmtkVrName(entry.vr);
    const std::string theirVr = DcmVR(theirs->getEVR()).getVRName();
    if (ourVr != theirVr) {
      differences.insert(tag + " VR " + ourVr + " " + theirVr);
    }
    const std::string ourVm = OurVmText(entry.vm);
    const std::string theirVm = VmText(theirs->getVMMin(), theirs->getVMMax());
    if (ourVm != theirVm) {
      differences.insert(tag + " VM " + ourVm + " " + theirVm);
    }
  }
  dcmDataDict.rdunlock();
  EXPECT_EQ(compared, 2119 - 1);
  // Every retired flag is compared on its own entry, not only their number: 90 with the
  // "Unknown" entry, which has no tag.
  EXPECT_EQ(retired, 90 - 1);

  for (const std::string& difference : differences) {
    EXPECT_TRUE(expectedDifferences.count(difference)) << "unexpected: \"" << difference << "\",";
  }
  for (const std::string& expected : expectedDifferences) {
    EXPECT_TRUE(differences.count(expected)) << "no longer differs: " << expected;
  }
}

} // namespace
