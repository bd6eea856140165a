// Editing trees: insertion in tag order, VRs, sequences and removal.
#include <gtest/gtest.h>

#include "platform/dcmacc/tests/DcmAccTestSupport.h"

#include <thread>
#include <utility>
#include <vector>

namespace velor::dcmacc::test {
namespace {

constexpr int32_t kVrLO = 6;
constexpr int32_t kVrUS = 3;
constexpr int32_t kVrSQ = 10;
constexpr int32_t kVrUN = 29;

DCT_Node* Insert(DCT_Node* parent, uint16_t group, uint16_t element, const std::string& text)
{
  return dcAccInsertNodeWithGroupElement(parent, group, element, text.data(),
                                         static_cast<uint32_t>(text.size()));
}

TEST(EditTest, InsertKeepsTagOrderAndTheDictionaryVr)
{
  Root root(dcAccAllocateDataSetNode());
  ASSERT_NE(root, nullptr);
  DCT_Node* id = Insert(root.get(), 0x0010, 0x0020, "ID42");
  DCT_Node* sopClass = dcAccInsertNodeWithGroupElement(root.get(), 0x0008, 0x0016, nullptr, 0);
  DCT_Node* name = Insert(root.get(), 0x0010, 0x0010, "DOE^JOHN");
  ASSERT_NE(id, nullptr);
  ASSERT_NE(sopClass, nullptr);
  EXPECT_EQ(dcAccGetValueRep(id), kVrLO);
  EXPECT_EQ(dcAccGetLength(sopClass), 0u);
  EXPECT_EQ(dcAccGetFirst(root.get()), sopClass);
  EXPECT_EQ(dcAccGetNext(sopClass), name);
  EXPECT_EQ(dcAccGetNext(name), id);
  EXPECT_EQ(dcAccGetNext(id), nullptr);
  // Inserting an existing tag answers the node already there, unchanged.
  EXPECT_EQ(Insert(root.get(), 0x0010, 0x0020, "OTHER"), id);
  EXPECT_EQ(Text(id), "ID42");
  // A private tag the dictionary does not know starts as UN.
  EXPECT_EQ(
      dcAccGetValueRep(dcAccInsertNodeWithGroupElement(root.get(), 0x0009, 0x1121, nullptr, 0)),
      kVrUN);
  // Elements go into containers only.
  EXPECT_EQ(dcAccInsertNodeWithGroupElement(id, 0x0010, 0x0030, nullptr, 0), nullptr);
  EXPECT_EQ(dcAccInsertNodeWithGroupElement(nullptr, 0x0010, 0x0030, nullptr, 0), nullptr);
}

// The dictionary's answers are kept once asked for: asked again, from many threads at once and
// for more tags than are kept, every tag gets the VR its first insertion got.
TEST(EditTest, DictionaryVrsStayTheSameWhenAskedAgain)
{
  std::vector<std::pair<uint16_t, uint16_t>> tags = {{0x0028, 0x0010}};
  for (const uint16_t group : {0x0008, 0x0018, 0x0028, 0x0054, 0x3006})
    for (uint32_t element = 0; element < 0x0600; element += 3)
      tags.emplace_back(group, static_cast<uint16_t>(element));
  const auto vrsOf = [&tags] {
    Root root(dcAccAllocateDataSetNode());
    std::vector<int32_t> vrs;
    for (const auto& [group, element] : tags)
      vrs.push_back(dcAccGetValueRep(
          dcAccInsertNodeWithGroupElement(root.get(), group, element, nullptr, 0)));
    return vrs;
  };
  const std::vector<int32_t> first = vrsOf();
  EXPECT_EQ(first[0], kVrUS); // Rows
  std::vector<std::vector<int32_t>> again(4);
  std::vector<std::thread> threads;
  for (auto& vrs : again)
    threads.emplace_back([&vrs, &vrsOf] { vrs = vrsOf(); });
  for (std::thread& thread : threads)
    thread.join();
  for (const auto& vrs : again)
    EXPECT_EQ(vrs, first);
}

TEST(EditTest, ValueAndVrChangesKeepTheHandle)
{
  Root root(dcAccAllocateDataSetNode());
  DCT_Node* node = dcAccInsertNodeWithGroupElement(root.get(), 0x0009, 0x1121, nullptr, 0);
  const uint8_t value[] = {5, 0};
  ASSERT_EQ(dcAccSetValue(node, value, 2), 1);
  ASSERT_EQ(dcAccSetValueRep(node, kVrUS), 1);
  EXPECT_EQ(dcAccFindNodeWithGroupElement(root.get(), 0x0009, 0x1121), node);
  EXPECT_EQ(dcAccGetValueRep(node), kVrUS);
  EXPECT_EQ(Value(node), (std::vector<uint8_t>{5, 0}));
  // SQ only on an element without a value; no VR on a container; codes outside the table refused.
  EXPECT_EQ(dcAccSetValueRep(node, kVrSQ), 0);
  EXPECT_EQ(dcAccSetValueRep(root.get(), kVrUS), 0);
  EXPECT_EQ(dcAccSetValueRep(node, 99), 0);
  EXPECT_EQ(dcAccSetValue(node, nullptr, 4), 0);
  EXPECT_EQ(dcAccSetValue(node, nullptr, 0), 1);
  EXPECT_EQ(dcAccGetLength(node), 0u);
}

TEST(EditTest, SequencesTakeDetachedItemsOnly)
{
  Root root(dcAccAllocateDataSetNode());
  DCT_Node* sequence = dcAccInsertNodeWithGroupElement(root.get(), 0x0008, 0x1115, nullptr, 0);
  ASSERT_EQ(dcAccSetValueRep(sequence, kVrSQ), 1);
  DCT_Node* first = dcAccAllocateDataSetNode();
  DCT_Node* second = dcAccAllocateDataSetNode();
  ASSERT_EQ(dcAccSeqAddTail(sequence, first), 1);
  ASSERT_EQ(dcAccSeqAddTail(sequence, second), 1);
  EXPECT_EQ(dcAccGetFirst(sequence), first);
  EXPECT_EQ(dcAccGetNext(first), second);
  Insert(second, 0x0008, 0x1155, "1.2.3");
  EXPECT_NE(dcAccFindNodeWithGroupElement(second, 0x0008, 0x1155), nullptr);

  // An attached item, the sequence's own root and an element are refused.
  EXPECT_EQ(dcAccSeqAddTail(sequence, first), 0);
  EXPECT_EQ(dcAccSeqAddTail(sequence, root.get()), 0);
  DCT_Node* element = dcAccInsertNodeWithGroupElement(root.get(), 0x0010, 0x0010, nullptr, 0);
  Root loose(dcAccAllocateDataSetNode());
  EXPECT_EQ(dcAccSeqAddTail(element, loose.get()), 0);
  // A sequence holding items keeps SQ; an attached item is not closed as a root.
  EXPECT_EQ(dcAccSetValueRep(sequence, kVrLO), 0);
  EXPECT_EQ(dcAccCloseDataSet(first), 0);

  // Removing: only direct children.
  EXPECT_EQ(dcAccRemoveNode(root.get(), first), 0);
  EXPECT_EQ(dcAccRemoveNode(sequence, first), 1);
  EXPECT_EQ(dcAccGetFirst(sequence), second);
  EXPECT_EQ(dcAccRemoveNode(root.get(), sequence), 1);
  EXPECT_EQ(dcAccFindNodeWithGroupElement(root.get(), 0x0008, 0x1115), nullptr);
  EXPECT_EQ(dcAccGetFirst(root.get()), element);
}

} // namespace
} // namespace velor::dcmacc::test
