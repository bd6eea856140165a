/*
 * Maps a modality code to its contrast filter, its mirroring and its caption by fixed tables. A
 * caller looks up the row, reads the registry value the row names, and passes that value with the
 * row to SelectFilterId. Mirroring and caption depend on the code alone and need no row.
 */
#include "twain/imageprocessing/ModalityFilterTable.h"

#include <cstddef>

namespace velor::twain {

namespace {

constexpr const char* kCeph = "Solvex\\CEPH\\FILTER";
constexpr const char* kPano = "Solvex\\PANO\\FILTER";
constexpr const char* kZep = "Solvex\\ZEP\\FILTER";
constexpr const char* kVemraDent = "Solvex\\VEMRADENT\\FILTER";

// Code 22 has its own filters for every value, yet its default is the generation-7 ENDO filter.
constexpr std::array<ModalityFilterRow, 12> kRows = {{
    {{2, 0, 0, 0}, kCeph, "Contrast", "CEPHV1", {20025, 20026, 20027, 20028}, 20025},
    {{3, 0, 0, 0}, kCeph, "Contrast", "CEPHV2", {20029, 20030, 20031, 20032}, 20029},
    {{4, 0, 0, 0}, kCeph, "Contrast", "CEPHV3", {20033, 20034, 20035, 20036}, 20033},
    {{5, 0, 0, 0}, kPano, "Contrast", "PANO", {20016, 20017, 20018, 0}, 20016},
    {{6, 0, 0, 0}, kPano, "Contrast", "PANO", {20019, 20020, 20021, 0}, 20019},
    {{11, 12, 0, 0}, kZep, "Contrast", "ZEP_5", {20001, 20002, 20003, 0}, 20002},
    {{13, 14, 17, 18}, kZep, "Contrast", "ZEP_6", {20004, 20005, 20006, 0}, 20005},
    {{15, 16, 19, 20}, kZep, "Contrast", "ZEP_7", {20007, 20008, 20009, 0}, 20008},
    {{22, 0, 0, 0}, kZep, "Contrast", "ZEP_7", {20010, 20011, 20012, 0}, 20008},
    {{30, 0, 0, 0}, kVemraDent, "CRIO", "CRIO", {20013, 20014, 20015, 0}, 20014},
    {{31, 0, 0, 0}, kVemraDent, "CRPANO", "CRPANO", {20022, 20023, 20024, 0}, 20022},
    {{32, 0, 0, 0}, kVemraDent, "CRCEPH", "CRCEPH", {20037, 20038, 20039, 20040}, 20037},
}};

} // namespace

// The result points into the constant table and stays valid for the whole run; the caller must not
// free it. Zero is refused first because it pads the code lists and would otherwise match the
// first row.
const ModalityFilterRow* FindModalityRow(int32_t code)
{
  if (code == 0)
    return nullptr;
  for (const ModalityFilterRow& row : kRows) {
    for (int32_t listed : row.codes) {
      if (listed == code)
        return &row;
    }
  }
  return nullptr;
}

// For code 5, value 1 gives 20017, while value 3 meets a 0 entry and value 4 lies outside the
// list, so both give the default 20016.
int32_t SelectFilterId(const ModalityFilterRow& row, bool present, int32_t value)
{
  if (!present || value < 0 || value >= static_cast<int32_t>(row.filters.size()))
    return row.defaultFilter;
  // Checked: one past the end would read the default filter that follows the array, which no
  // sanitizer sees and which looks like the right answer.
  const int32_t filter = row.filters.at(static_cast<size_t>(value));
  return filter != 0 ? filter : row.defaultFilter;
}

bool IsMirroredCode(int32_t code)
{
  return (code >= 11 && code <= 20) || code == 22 || code == 31;
}

// The group's number is also its index into the caption texts. Codes 11, 12 and 22 have a filter
// but no caption.
CaptionGroup CaptionGroupOf(int32_t code)
{
  switch (code) {
  case 2:
  case 3:
    return CaptionGroup::Ceph12;
  case 4:
    return CaptionGroup::Ceph3;
  case 5:
    return CaptionGroup::Pano1;
  case 6:
    return CaptionGroup::Pano2;
  case 13:
  case 17:
    return CaptionGroup::Io6a;
  case 14:
  case 18:
    return CaptionGroup::Io6b;
  case 15:
  case 19:
    return CaptionGroup::Io7a;
  case 16:
  case 20:
    return CaptionGroup::Io7b;
  case 30:
  case 31:
  case 32:
    return CaptionGroup::Cr;
  default:
    return CaptionGroup::None;
  }
}

} // namespace velor::twain
