// The element access of the file adapter over an in-memory back end: the put rule (null and
// present), the character set of text puts, a date and time read into one value and put back,
// and sequences read and written item by item.
#include "foundations/dicom/reading/DicomFileDataAdapter.h"

#include "foundations/dicomwire/dictionary/DicomAttributeId.h"
#include "foundations/dicomwire/dictionary/DicomDictionary.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule::DicomCodecModule;
using namespace velor::core;
namespace Id = AttributeId;

// One data set of the memory back end: texts by attribute id, and sequences as item lists.
struct MemoryDataSet
{
  // A key in this map means that the element exists, and an empty text is an element without a
  // value. The put tests rely on this difference.
  std::map<int32_t, std::string> texts;
  // Filled only by the text Set of the codec, so it shows which character set the element carried
  // at the moment of the put.
  std::map<int32_t, CharSet::Enum> textCharSets;
  // Items are held by pointer so that their addresses stay the same when the list grows. Item
  // elements keep a bare pointer to their data set.
  std::map<int32_t, std::vector<std::unique_ptr<MemoryDataSet>>> sequences;
};

class MemoryElement;

// Reads and writes go straight to the maps of the data set that owns the element; the codec itself
// holds no value. Its methods are defined below MemoryElement because they need the complete type.
class MemoryCodec : public DicomDataElementCodec
{
public:
  std::string GetText() const override;
  NumberDataType<int> GetInt() const override;
  DicomDataElementCodec& Set(const NumberDataType<int>& value) override;
  DicomDataElementCodec& Set(const WStringDataType& value) override;
  DicomDataElementCodec& Set(const DateTimeDataType& value) override;

private:
  MemoryElement* Element() const;
};

// An element has one of two forms. An attribute has an owner and no item; an item has the
// attribute id 0, no owner, and points to its own data set. Codec calls need the owner, so they
// are valid on attributes only.
class MemoryElement : public DicomDataElement
{
public:
  MemoryElement(int32_t attributeId, MemoryDataSet* owner, MemoryDataSet* item)
      : DicomDataElement(DicomDictionary::GetAttribute(attributeId)), owner_(owner), item_(item)
  {
    // The codec finds its data through this back pointer, so it must be set before the element is
    // handed out.
    codec_.SetElement(this);
  }
  DicomDataElementCodec* GetCodec() override { return &codec_; }
  const DicomDataElementCodec* GetCodec() const override { return &codec_; }

  MemoryDataSet* owner_; // the data set holding the attribute
  MemoryDataSet* item_;  // the item an item element stands for

private:
  MemoryCodec codec_;
};

MemoryElement* MemoryCodec::Element() const
{
  // The cast holds because a MemoryCodec lives only inside a MemoryElement, whose constructor
  // binds it to itself.
  return static_cast<MemoryElement*>(element_);
}

std::string MemoryCodec::GetText() const
{
  // The index operator would add an empty text for an unknown id. GetElement returns a plain
  // attribute only when its text exists, so reading such an element leaves the map as it was.
  return Element()->owner_->texts[Element()->id];
}

NumberDataType<int> MemoryCodec::GetInt() const
{
  // std::stoi throws on an empty text, so integers can be read only from elements that hold
  // digits.
  return NumberDataType<int>(std::stoi(GetText()));
}

DicomDataElementCodec& MemoryCodec::Set(const NumberDataType<int>& value)
{
  Element()->owner_->texts[Element()->id] = std::to_string(value.GetValue());
  return *this;
}

DicomDataElementCodec& MemoryCodec::Set(const WStringDataType& value)
{
  // The text is kept as UTF-8 whatever the character set is; the set is only noted beside it, as
  // the element carries it at this moment.
  Element()->owner_->texts[Element()->id] = value.GetText(Charset::Utf8);
  Element()->owner_->textCharSets[Element()->id] = Element()->charSet.First();
  return *this;
}

DicomDataElementCodec& MemoryCodec::Set(const DateTimeDataType& value)
{
  // The value representation of the target chooses the part that is written. One value of 15
  // December 2026, 09:30:12 gives "20261215" in a DA element and "093012" in a TM element.
  const int kind = Element()->vr == ValueRepresentation::DA   ? DateTimeDataType::Date
                   : Element()->vr == ValueRepresentation::TM ? DateTimeDataType::Time
                                                              : DateTimeDataType::DateAndTime;
  Element()->owner_->texts[Element()->id] = value.Format(kind);
  return *this;
}

class MemoryFileDataAdapter : public DicomFileDataAdapter
{
public:
  MemoryFileDataAdapter() : DicomFileDataAdapter("memory.dcm") {}

  bool PrepareWrite(InstanceDataRow*, TransferSyntax::Enum*) override { return false; }
  bool IsDicomFile(bool) override { return true; }
  DicomDataElementPtr GetElement(int32_t attributeId, DicomDataElement* parent,
                                 uint32_t itemIndex) override
  {
    // Null here means that the parent is a sequence without an item of that index, which counts as
    // an absent element.
    MemoryDataSet* set = SetOf(parent, itemIndex);
    if (set == nullptr)
      return nullptr;
    const bool found = set->texts.count(attributeId) != 0 || set->sequences.count(attributeId);
    if (!found)
      return nullptr;
    auto element = std::make_unique<MemoryElement>(attributeId, set, nullptr);
    // Kind and item count are taken from the stored list, so a caller can tell a sequence from a
    // plain attribute and knows how many items it may ask for.
    if (set->sequences.count(attributeId) != 0) {
      element->kind = DicomElementKindSequence;
      element->itemCount = static_cast<int32_t>(set->sequences[attributeId].size());
    }
    return element;
  }
  DicomDataElementPtr GetRootElement(int32_t attributeId) override
  {
    return GetElement(attributeId, nullptr, 0);
  }
  DicomDataElementPtr GetSequenceItem(DicomDataElement* sequence, uint32_t itemIndex) override
  {
    // The argument must be a sequence element, because its owner is used unchecked; an item
    // element has none.
    auto* element = static_cast<MemoryElement*>(sequence);
    auto& items = element->owner_->sequences[element->id];
    if (itemIndex >= items.size())
      return nullptr;
    // The new element only points to the stored item. Lookups with it as parent go to that data
    // set through SetOf.
    auto item = std::make_unique<MemoryElement>(0, nullptr, items[itemIndex].get());
    item->kind = DicomElementKindItem;
    return item;
  }
  bool HasElement(int32_t attributeId, DicomDataElement* parent) override
  {
    return GetElement(attributeId, parent, 0) != nullptr;
  }
  bool Open(int32_t mode, const std::string&) override
  {
    SetOpenMode(mode);
    return true;
  }
  bool Close() override { return true; }
  DicomDataElementPtr GetOrCreateElement(int32_t attributeId, DicomDataElement* parent,
                                         bool sequenceItself) override
  {
    // With a sequence as parent the new element goes into its first item; with an item or no
    // parent the index plays no part.
    MemoryDataSet* set = SetOf(parent, 0);
    // Counted before anything is stored, so a count of 0 proves that a put never asked for an
    // element.
    ++creates;
    if (DicomDictionary::GetAttribute(attributeId).vr == ValueRepresentation::SQ) {
      // The index operator makes an empty sequence on first use, so asking for the sequence itself
      // is enough to create it without items.
      auto& items = set->sequences[attributeId];
      if (sequenceItself)
        return std::make_unique<MemoryElement>(attributeId, set, nullptr);
      // Each call for an item appends a new one and never returns an earlier one. Writing a list
      // therefore gives one item per call, in call order.
      items.push_back(std::make_unique<MemoryDataSet>());
      auto item = std::make_unique<MemoryElement>(0, nullptr, items.back().get());
      item->kind = DicomElementKindItem;
      return item;
    }
    // An existing text is kept; only a missing one is added, and it starts empty.
    set->texts.try_emplace(attributeId);
    return std::make_unique<MemoryElement>(attributeId, set, nullptr);
  }
  DicomDataElementPtr CreateEncapsulatedPixelData(int32_t, DicomDataElement*, uint32_t) override
  {
    return nullptr;
  }
  DicomDataElementPtr GetOrCreateRootElement(int32_t attributeId) override
  {
    return GetOrCreateElement(attributeId, nullptr, false);
  }
  DicomDataElementPtr FirstElement() override { return nullptr; }
  DicomDataElementPtr NextElement() override { return nullptr; }

  MemoryDataSet root;
  int creates = 0;

private:
  MemoryDataSet* SetOf(DicomDataElement* parent, uint32_t itemIndex)
  {
    if (parent == nullptr)
      return &root;
    auto* element = static_cast<MemoryElement*>(parent);
    // An item already is one data set, so the index is ignored. Only a sequence needs it to choose
    // among its items.
    if (element->kind == DicomElementKindItem)
      return element->item_;
    auto& items = element->owner_->sequences[element->id];
    return itemIndex < items.size() ? items[itemIndex].get() : nullptr;
  }
};

TEST(DicomFileDataAdapterTest, PutWritesNothingForANullValueThatIsNotPresent)
{
  MemoryFileDataAdapter adapter;
  NumberDataType<int> absent;
  EXPECT_TRUE(adapter.PutValue(Id::SeriesNumber, absent));
  EXPECT_EQ(adapter.creates, 0);
  EXPECT_EQ(adapter.root.texts.count(Id::SeriesNumber), 0u);

  NumberDataType<int> empty;
  // The value is still null, but marked present, which asks for an element without a value.
  empty.SetPresent(true);
  EXPECT_TRUE(adapter.PutValue(Id::SeriesNumber, empty));
  ASSERT_EQ(adapter.root.texts.count(Id::SeriesNumber), 1u);
  // The empty text also shows that the integer Set was not called: it stores std::to_string of the
  // number, which is never empty.
  EXPECT_EQ(adapter.root.texts[Id::SeriesNumber], "");

  EXPECT_TRUE(adapter.PutValue(Id::InstanceNumber, NumberDataType<int>(7)));
  EXPECT_EQ(adapter.root.texts[Id::InstanceNumber], "7");
}

TEST(DicomFileDataAdapterTest, TextPutsCarryTheAdaptersCharacterSet)
{
  MemoryFileDataAdapter adapter;
  // GetCharacterSet gives access to the adapter's own set, so this assignment changes what later
  // text puts use.
  adapter.GetCharacterSet() = MultiCharSetDataType(CharSet::IsoIr100);
  WStringDataType text("Hélène");
  EXPECT_TRUE(adapter.PutText(Id::InstitutionName, text));
  EXPECT_EQ(adapter.root.textCharSets[Id::InstitutionName], CharSet::IsoIr100);
  EXPECT_TRUE(adapter.PutValue(Id::StationName, text));
  // PutValue with the same text leaves the element's character set at its default; only PutText
  // hands over the one of the adapter.
  EXPECT_EQ(adapter.root.textCharSets[Id::StationName], CharSet::Default);
}

TEST(DicomFileDataAdapterTest, DateAndTimeReadIntoOneValueAndPutBack)
{
  MemoryFileDataAdapter adapter;
  adapter.root.texts[Id::StudyDate] = "20261215";
  adapter.root.texts[Id::StudyTime] = "093012";
  DateTimeDataType value;
  ASSERT_TRUE(adapter.GetDateTime(Id::StudyDate, Id::StudyTime, value));
  EXPECT_TRUE(value.IsPresent());
  MemoryFileDataAdapter copy;
  // The same combined value is put twice; each target element takes its own part of it.
  copy.PutValue(Id::StudyDate, value);
  copy.PutValue(Id::StudyTime, value);
  EXPECT_EQ(copy.root.texts[Id::StudyDate], "20261215");
  EXPECT_EQ(copy.root.texts[Id::StudyTime], "093012");

  // Without the date element nothing is read, whatever the time says.
  MemoryFileDataAdapter timeOnly;
  timeOnly.root.texts[Id::StudyTime] = "093012";
  // The value still holds the date and time read above, so the checks below prove that it is
  // cleared. A missing date is no failure: the call returns true.
  ASSERT_TRUE(timeOnly.GetDateTime(Id::StudyDate, Id::StudyTime, value));
  EXPECT_TRUE(value.IsNull());
  EXPECT_FALSE(value.IsPresent());
}

TEST(DicomFileDataAdapterTest, SequencesReadAndWriteItemByItem)
{
  MemoryFileDataAdapter adapter;
  auto& items = adapter.root.sequences[Id::ReferencedImageSequence];
  for (const char* number : {"1", "2", "3"}) {
    items.push_back(std::make_unique<MemoryDataSet>());
    items.back()->texts[Id::InstanceNumber] = number;
  }
  // The reader is called with an item, which it passes on as the parent, so that Instance Number
  // is looked up inside the item and not in the root.
  auto readItem = [](DicomFileDataAdapter& a, DicomDataElement* item, NumberDataType<int>& v) {
    return a.GetValue(Id::InstanceNumber, v, item);
  };
  CoreMultiDataType<NumberDataType<int>, unsigned> list;
  ASSERT_TRUE(adapter.GetSequence(Id::ReferencedImageSequence, list, nullptr, readItem));
  ASSERT_EQ(list.GetCount(), 3u);
  EXPECT_EQ(list.GetValueAt(2).GetValue(), 3);

  // Entries 0 and 2 make two items, in index order.
  CoreMultiDataType<NumberDataType<int>, unsigned> sparse;
  // Writing to an index makes its entry. Index 1 is never touched, so the list has a gap there.
  sparse[0].SetValue(10);
  sparse[2].SetValue(30);
  MemoryFileDataAdapter written;
  ASSERT_TRUE(written.PutSequence(
      Id::ReferencedImageSequence, sparse, nullptr,
      [](DicomFileDataAdapter& a, DicomDataElement* item, const NumberDataType<int>& v) {
        return a.PutValue(Id::InstanceNumber, v, item);
      }));
  auto& made = written.root.sequences[Id::ReferencedImageSequence];
  // The gap makes no empty item: index 2 becomes the second item, so the original indexes cannot
  // be recovered from the written sequence.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->texts[Id::InstanceNumber], "10");
  EXPECT_EQ(made[1]->texts[Id::InstanceNumber], "30");
}

} // namespace
