// DICOMDIR records: the items of patient, study and series records, and the leaf paths, which
// stay inside the DICOMDIR's folder whatever the record's file ID says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/dcmacc/tests/DcmAccTestSupport.h"

namespace velor::dcmacc::test {
namespace {

// Lets a unique_ptr close the directory handle on every way out of a test, a failed ASSERT
// included; it never calls this for a null pointer.
struct DirCloser
{
  void operator()(velor::dcmacc::DicomDirectory* directory) const { dcAccCloseDicomDir(directory); }
};
using Dir = std::unique_ptr<velor::dcmacc::DicomDirectory, DirCloser>;

// Null means that either the open or the browse failed. When the browse answers 0, the reset
// closes the handle that was already open, so a caller has only one failure to check for.
Dir Browse(const std::string& path)
{
  Dir directory(dcAccOpenDicomDir(path.c_str(), 1024));
  if (directory != nullptr && dcAccDirBrowse(directory.get(), 0, nullptr) == 0)
    directory.reset();
  return directory;
}

TEST(DirectoryRecordTest, RecordItemsHoldTheirElements)
{
  Dir directory = Browse(TestFile("dicomdirtests/DICOMDIR"));
  ASSERT_NE(directory, nullptr);
  // Each list is reached through the record above it, so the lookups must run from patient down to
  // series. Only the directory is closed by this test.
  auto* patient = dcAccListGetElementAt(dcAccDirGetPatientList(directory.get()), 0);
  auto* study = dcAccListGetElementAt(dcAccDirGetStudyList(patient), 0);
  auto* series = dcAccListGetElementAt(dcAccDirGetSeriesList(study), 0);
  const struct
  {
    DCT_Node* node;
    uint16_t group;
    uint16_t element;
    const char* text;
  } cases[] = {
      {dcAccDirGetPatientNode(patient), 0x0010, 0x0020, "77654033"},
      {dcAccDirGetStudyNode(study), 0x0008, 0x0020, "20010101"},
      {dcAccDirGetSeriesNode(series), 0x0008, 0x0060, "CR"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.node, nullptr);
    EXPECT_EQ(Text(dcAccFindNodeWithGroupElement(c.node, c.group, c.element)), c.text);
  }
  EXPECT_EQ(dcAccDirGetPatientNode(nullptr), nullptr);
  EXPECT_EQ(dcAccDirGetStudyNode(nullptr), nullptr);
  EXPECT_EQ(dcAccDirGetSeriesNode(nullptr), nullptr);
}

// The first leaf's file ID replaced by one of the same length, so the offsets still hold.
TEST(DirectoryRecordTest, LeafPathsStayInsideTheFolder)
{
  const std::vector<uint8_t> original = ReadBytes(TestFile("dicomdirtests/DICOMDIR"));
  // The space at the end pads 17 characters to the even length DICOM requires of a value, so the
  // text searched for fills 18 bytes.
  const std::string firstId = "77654033\\CR1\\6154 ";
  const auto at = std::search(original.begin(), original.end(), firstId.begin(), firstId.end());
  ASSERT_NE(at, original.end());

  const struct
  {
    const char* id;
    const char* path; // under the folder; null when refused
  } cases[] = {
      {"77654033\\CR2\\6247", "77654033/CR2/6247"},
      {"..\\..\\etc\\passwd", nullptr},
      {"\\etc\\passwd", nullptr},
      {"/etc/passwd", nullptr},
      {"C:\\etc\\passwd", nullptr},
      {"77654033\\\\CR1\\615", nullptr},
      {"77654033\\CR1\\6154\\", nullptr},
      {"77654033\\..\\CR1\\6", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::string id = c.id;
    // Padding with spaces keeps the value at 18 bytes: the 16 characters of the second case get
    // two. An ID longer than firstId would make this unsigned subtraction wrap around.
    id.append(firstId.size() - id.size(), ' ');
    std::vector<uint8_t> crafted = original;
    // The place is carried over as an offset because an iterator into the original is not valid
    // for its copy.
    std::copy(id.begin(), id.end(), crafted.begin() + (at - original.begin()));
    TempFolder folder;
    WriteBytes(folder.File("DICOMDIR"), crafted);
    Dir directory = Browse(folder.File("DICOMDIR"));
    ASSERT_NE(directory, nullptr);
    auto* patient = dcAccListGetElementAt(dcAccDirGetPatientList(directory.get()), 0);
    auto* study = dcAccListGetElementAt(dcAccDirGetStudyList(patient), 0);
    auto* series = dcAccListGetElementAt(dcAccDirGetSeriesList(study), 0);
    auto* leaf = dcAccListGetElementAt(dcAccDirGetLeafList(series), 0);
    // A refused file ID still leaves its leaf in the list; the refusal shows only as a null path.
    ASSERT_NE(leaf, nullptr);
    const char* path = dcAccDirGetLeafFullPath(leaf);
    if (c.path == nullptr)
      EXPECT_EQ(path, nullptr) << path;
    else
      EXPECT_EQ(std::string(path != nullptr ? path : ""), folder.File(c.path));
  }
}

} // namespace
} // namespace velor::dcmacc::test
