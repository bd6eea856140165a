/*
 * Checks the data set tree in two ways. Some tests assemble data set bytes, wrap them as a Part 10
 * file in a temporary folder, parse that file and inspect the tree under its root. The others call
 * the data set, the sequence element or the fill callback directly, to reach null input, moved
 * buffers and depths that are easier to build by hand.
 */
#include "foundations/dicom/dataset/DicomDataSet.h"
#include "foundations/dicom/dataset/DicomDataSetFillCallback.h"
#include "foundations/dicom/dataset/DicomDataSetSequenceElement.h"
#include "foundations/dicom/parser/tests/ParserTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;
using velor::dicomtest::ItemEnd;
using velor::dicomtest::ItemStart;
using velor::dicomtest::kUndefined;
using velor::dicomtest::ParsedFile;
using velor::dicomtest::SequenceEnd;
using velor::dicomtest::SequenceStart;
using velor::dicomtest::WriteBytes;
using velor::testing::DicomByteBuilder;
using velor::testing::DicomPartTenFile;
using velor::testing::TempSystemRoot;

namespace {

constexpr const char* kExplicit = "1.2.840.10008.1.2.1";

constexpr uint32_t Tag(uint16_t group, uint16_t element)
{
  // The group is widened before the shift, because a uint16_t would be promoted to a signed int
  // and a high group could overflow it. Tag(0x0008, 0x1140) gives 0x00081140.
  return (uint32_t{group} << 16) | element;
}

std::unique_ptr<DicomDataSetElement> Element(uint16_t group, uint16_t element)
{
  auto e = std::make_unique<DicomDataSetElement>();
  e->group = group;
  e->element = element;
  return e;
}

// One undefined-length sequence of two items, each holding the same tag.
std::vector<uint8_t> TwoItemSequence()
{
  DicomByteBuilder ds(true, false);
  // The root elements are written in descending tag order, (0010,0010), (0008,1140), (0008,0060),
  // and the parse is still expected to succeed.
  ds.Text(0x0010, 0x0010, "PN", "Doe");
  SequenceStart(ds, true, 0x0008, 0x1140, kUndefined);
  for (const char* uid : {"1.2", "1.3"}) {
    ItemStart(ds, kUndefined);
    ds.Text(0x0008, 0x1155, "UI", uid);
    ItemEnd(ds);
  }
  SequenceEnd(ds);
  ds.Text(0x0008, 0x0060, "CS", "CR");
  return DicomPartTenFile(kExplicit, ds.bytes);
}

TEST(DicomDataSet, ItemsAreDataSetsOfTheirOwn)
{
  TempSystemRoot folder;
  ParsedFile file(WriteBytes(folder, "f.dcm", TwoItemSequence()));
  ASSERT_TRUE(file.parsed);
  // The same tag in two items is fine; the root does not see it.
  EXPECT_EQ(file.root.FindElement(Tag(0x0008, 0x1155)), nullptr);
  // The cast gives null both for a missing tag and for an element that is not a sequence, so the
  // assertion below covers both cases.
  auto* sequence =
      dynamic_cast<DicomDataSetSequenceElement*>(file.root.FindElement(Tag(0x0008, 0x1140)));
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(sequence->kind, DicomElementKindSequence);
  EXPECT_EQ(sequence->length, kUndefined);
  ASSERT_EQ(sequence->GetItemCount(), 2u);
  DicomDataSet* first = sequence->FirstItem();
  DicomDataSet* second = sequence->NextItem();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // After two items the cursor equals the count, 2 >= 2, so this call returns null and leaves the
  // cursor where it is.
  EXPECT_EQ(sequence->NextItem(), nullptr);
  // The string comparison ends at the first NUL, so a NUL that pads the odd-length UID to an even
  // length makes no difference.
  EXPECT_STREQ(reinterpret_cast<const char*>(first->FindElement(Tag(0x0008, 0x1155))->GetValue()),
               "1.2");
  EXPECT_STREQ(reinterpret_cast<const char*>(second->FindElement(Tag(0x0008, 0x1155))->GetValue()),
               "1.3");
  // FirstItem starts over.
  EXPECT_EQ(sequence->FirstItem(), first);
  EXPECT_EQ(sequence->NextItem(), second);
}

TEST(DicomDataSet, ElementsAreVisitedInTagOrder)
{
  DicomDataSet set;
  EXPECT_EQ(set.First(), nullptr);
  EXPECT_EQ(set.Current(), nullptr);
  // Inserted out of order, so the sorted result further down can only come from the set itself.
  for (uint16_t element : {0x0060, 0x0005, 0x1140, 0x0016})
    ASSERT_TRUE(set.Insert(Element(0x0008, element)));
  // A second element with a tag already present is refused, as is a null one; neither shows up in
  // the walk below.
  EXPECT_FALSE(set.Insert(Element(0x0008, 0x0016)));
  EXPECT_FALSE(set.Insert(nullptr));
  std::vector<uint16_t> seen;
  for (DicomDataSetElement* e = set.First(); e != nullptr; e = set.Next())
    seen.push_back(e->element);
  EXPECT_EQ(seen, (std::vector<uint16_t>{0x0005, 0x0016, 0x0060, 0x1140}));
  // Once a walk has run off the end there is no current element, and a further Next stays at the
  // end instead of starting over.
  EXPECT_EQ(set.Current(), nullptr);
  EXPECT_EQ(set.Next(), nullptr);
  set.Clear();
  EXPECT_EQ(set.GetElementCount(), 0u);
  EXPECT_EQ(set.First(), nullptr);
}

TEST(DicomDataSet, SequenceWithoutItems)
{
  DicomDataSetSequenceElement sequence;
  EXPECT_EQ(sequence.FirstItem(), nullptr);
  // NextItem needs no FirstItem before it: the cursor starts at 0, and 0 >= 0 ends the walk of an
  // empty sequence.
  EXPECT_EQ(sequence.NextItem(), nullptr);
  EXPECT_EQ(sequence.GetItemCount(), 0u);
}

TEST(DicomDataSet, EncapsulatedPixelDataIsOnePlainElement)
{
  DicomByteBuilder ds(true, false);
  SequenceStart(ds, true, 0x0088, 0x0200, kUndefined); // an icon with encapsulated pixels
  ItemStart(ds, kUndefined);
  // The element header is written by hand: tag, the VR OB, two reserved bytes, then a 32-bit
  // length, here undefined because the fragments follow as items.
  ds.U16(0x7FE0).U16(0x0010);
  ds.bytes.insert(ds.bytes.end(), {'O', 'B', 0, 0});
  ds.U32(kUndefined);
  // The first, empty item stands in the place of the offset table; the other three are fragments
  // of 4, 2 and 6 bytes.
  for (uint32_t size : {0u, 4u, 2u, 6u}) {
    ItemStart(ds, size);
    ds.bytes.insert(ds.bytes.end(), size, 0xAB);
  }
  // The ends mirror the nesting: this one closes the icon's pixel data, the next the icon item,
  // the last the icon sequence.
  SequenceEnd(ds);
  ItemEnd(ds);
  SequenceEnd(ds);
  ds.U16(0x7FE0).U16(0x0010);
  ds.bytes.insert(ds.bytes.end(), {'O', 'B', 0, 0});
  ds.U32(kUndefined);
  for (uint32_t size : {0u, 2u, 2u, 2u}) {
    ItemStart(ds, size);
    ds.bytes.insert(ds.bytes.end(), size, 0xCD);
  }
  SequenceEnd(ds);
  TempSystemRoot folder;
  ParsedFile file(
      WriteBytes(folder, "f.dcm", DicomPartTenFile("1.2.840.10008.1.2.4.70", ds.bytes)));
  ASSERT_TRUE(file.parsed);
  const DicomDataSetElement* pixels = file.root.FindElement(Tag(0x7FE0, 0x0010));
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->kind, DicomElementKindElement);
  EXPECT_EQ(pixels->length, kUndefined);
  // The fragment bytes do not become the element's value: it keeps the undefined length but has a
  // value size of 0.
  EXPECT_EQ(pixels->GetValueSize(), 0u);
  auto* icon =
      dynamic_cast<DicomDataSetSequenceElement*>(file.root.FindElement(Tag(0x0088, 0x0200)));
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->GetItemCount(), 1u); // fragments made no items
  EXPECT_EQ(icon->FirstItem()->GetElementCount(), 1u);
}

TEST(DicomDataSetFillCallback, StructuralFaultsStopTheFill)
{
  DicomByteBuilder duplicate(true, false);
  duplicate.Text(0x0008, 0x0060, "CS", "CR").Text(0x0008, 0x0060, "CS", "DX");
  DicomByteBuilder strayItem(true, false);
  ItemStart(strayItem, kUndefined);
  DicomByteBuilder strayItemEnd(true, false);
  ItemEnd(strayItemEnd);
  DicomByteBuilder straySequenceEnd(true, false);
  SequenceEnd(straySequenceEnd);
  DicomByteBuilder duplicateSequence(true, false);
  // A length of 0 ends each sequence at once without an end marker, so the only fault is the
  // repeated tag.
  SequenceStart(duplicateSequence, true, 0x0008, 0x1140, 0);
  SequenceStart(duplicateSequence, true, 0x0008, 0x1140, 0);
  for (const auto* bytes : {&duplicate.bytes, &strayItem.bytes, &strayItemEnd.bytes,
                            &straySequenceEnd.bytes, &duplicateSequence.bytes}) {
    TempSystemRoot folder;
    ParsedFile file(WriteBytes(folder, "f.dcm", DicomPartTenFile(kExplicit, *bytes)));
    // Shows that the failure comes from the contents and not from a file that could not be opened.
    EXPECT_TRUE(file.opened);
    EXPECT_FALSE(file.parsed);
  }
  // Elements before the fault stay in the tree.
  TempSystemRoot folder;
  ParsedFile file(WriteBytes(folder, "f.dcm", DicomPartTenFile(kExplicit, duplicate.bytes)));
  ASSERT_NE(file.root.FindElement(Tag(0x0008, 0x0060)), nullptr);
  // The first of the two values survives: the refused "DX" does not replace "CR".
  EXPECT_STREQ(
      reinterpret_cast<const char*>(file.root.FindElement(Tag(0x0008, 0x0060))->GetValue()), "CR");
}

TEST(DicomDataSetFillCallback, NullRootRefusesEveryEvent)
{
  DicomDataSetFillCallback fill(nullptr);
  DicomFileDataStream stream("unused", false);
  DicomDataSetElement record;
  for (auto kind : {DicomElementKindElement, DicomElementKindSequence, DicomElementKindItem,
                    DicomElementKindEndOfItem, DicomElementKindEndOfSequence}) {
    record.kind = kind;
    EXPECT_FALSE(fill.OnElement(record, stream));
  }
}

TEST(DicomDataSetFillCallback, ValueBytesMoveWithoutCopying)
{
  DicomDataSet root;
  DicomDataSetFillCallback fill(&root);
  DicomFileDataStream stream("unused", false);
  DicomDataSetElement record;
  record.group = 0x0010;
  record.element = 0x0020;
  // The buffer's address is kept to compare later: the same pointer in the tree and null in the
  // record prove that ownership moved.
  uint8_t* bytes = record.value.Resize(4);
  ASSERT_NE(bytes, nullptr);
  ASSERT_TRUE(fill.OnElement(record, stream));
  EXPECT_EQ(record.value.GetData(), nullptr);
  EXPECT_EQ(root.FindElement(Tag(0x0010, 0x0020))->GetValue(), bytes);
}

TEST(DicomDataSet, DeepTreesAreDestroyedWithoutRecursion)
{
  // Far deeper than any parse may build; recursive destruction would exhaust the stack.
  constexpr int kDepth = 200000;
  auto root = std::make_unique<DicomDataSet>();
  DicomDataSet* level = root.get();
  for (int i = 0; i < kDepth; ++i) {
    auto sequence = std::make_unique<DicomDataSetSequenceElement>();
    sequence->group = 0x0040;
    sequence->element = 0xA730;
    // Taken before the move, which leaves the unique_ptr null. The pointer stays usable because
    // the level above now owns the sequence.
    DicomDataSetSequenceElement* raw = sequence.get();
    ASSERT_TRUE(level->Insert(std::move(sequence)));
    level = raw->AddItem();
    ASSERT_NE(level, nullptr);
  }
  // Releases the whole chain of 200000 levels from its top; reaching the next line is the result
  // being tested.
  root.reset();
  SUCCEED();
}

} // namespace
