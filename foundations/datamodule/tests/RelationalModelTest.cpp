/*
 * Checks the relational layer from the bottom up: collections, row states, tables, relations, the
 * factory, data sets and events. A row is registered with a table, then added to it, and only then
 * linked to other rows through a relation; several tests depend on that order. Refused calls are
 * tested as closely as accepted ones, since a refusal must leave the earlier links and counts as
 * they were. Small helper types count destructor calls or stand in for rows of a chosen type.
 */
#include "foundations/datamodule/dataset/DataCollection.h"
#include "foundations/datamodule/dataset/DataEvent.h"
#include "foundations/datamodule/dataset/DataRelationInterface.h"
#include "foundations/datamodule/dataset/DataSet.h"
#include "foundations/datamodule/dataset/DataTable.h"
#include "foundations/datamodule/dataset/Factory.h"
#include "foundations/datamodule/dataset/bimap.h"
#include "foundations/datamodule/dataset/onetonmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace VemraDental::DataModule;

namespace {
// Shared by the whole process, so a test that reads it must reset it first. The four objects of
// the insertion order test alone leave it at 4 when their vector goes away.
int gDeleted = 0;

struct Tracked
{
  virtual ~Tracked() { ++gDeleted; }
};

// Counts its own destruction through a pointer it does not own, so the counter has to outlive the
// row that holds the attachment.
struct Attachment : DataRowAttachment
{
  explicit Attachment(int* deleted) : deleted_(deleted) {}
  ~Attachment() override { ++*deleted_; }
  int* deleted_;
};

class TestRow : public PatientDataSetDataRow
{
public:
  // Writes the type directly, which lets this one class pose as a row of whatever type a test
  // needs.
  explicit TestRow(int32_t type = DataRowTypePatient) { rowType_ = type; }
};

// Reads the collection through its internal cursor, which GetFirst resets. A null element would
// end the loop early, so this suits collections without nulls.
std::vector<DataRow*> Drain(DataCollection<DataRow*>& c)
{
  std::vector<DataRow*> out;
  for (DataRow* r = c.GetFirst(); r; r = c.GetNext())
    out.push_back(r);
  return out;
}

TEST(DataCollectionTest, KeepsInsertionOrderAndRefusesDuplicates)
{
  // Addresses deliberately in falling order: iteration must still follow the additions.
  std::vector<Tracked> storage(4);
  DataCollection<Tracked*> c;
  EXPECT_EQ(c.GetFirst(), nullptr);
  for (int i = 3; i >= 0; --i)
    EXPECT_TRUE(c.Add(&storage[i]));
  EXPECT_FALSE(c.Add(&storage[2]));
  EXPECT_EQ(c.Count(), 4u);
  std::vector<Tracked*> seen;
  for (Tracked* t = c.GetFirst(); t; t = c.GetNext())
    seen.push_back(t);
  EXPECT_EQ(seen, (std::vector<Tracked*>{&storage[3], &storage[2], &storage[1], &storage[0]}));
  // The loop has already run off the end; further calls keep returning null instead of starting
  // again.
  EXPECT_EQ(c.GetNext(), nullptr);
  EXPECT_EQ(c.GetNext(), nullptr);
  EXPECT_TRUE(c.Remove(&storage[2]));
  EXPECT_FALSE(c.Remove(&storage[2]));
  EXPECT_FALSE(c.Contains(&storage[2]));
  c.Clear();
  EXPECT_EQ(c.GetFirst(), nullptr);
}

TEST(DataCollectionTest, DeleteAllSkipsNullAndDeletesItems)
{
  gDeleted = 0;
  DataCollection<Tracked*> c;
  c.Add(nullptr);
  c.Add(new Tracked);
  c.Add(new Tracked);
  c.DeleteAll();
  EXPECT_EQ(gDeleted, 2);
  EXPECT_EQ(c.Count(), 0u);
  EXPECT_EQ(c.GetNext(), nullptr);
}

TEST(DataRowTest, KindsOfEveryRowType)
{
  // The index is the row type and the entry its kind: types 3 to 9 map to 3, types 14 to 21 to 6.
  // Types outside 0 to 31 map to 0, so a type inserted in the middle shifts the entries after it.
  const int32_t kinds[] = {0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 4, 4,  4,  5,  6,  6,
                           6, 6, 6, 6, 6, 6, 7, 7, 8, 8, 9, 10, 10, 11, 12, 13};
  for (int32_t type = 0; type < 32; ++type)
    EXPECT_EQ(DataRowKindGroup(type), kinds[type]) << type;
  EXPECT_EQ(DataRowKindGroup(32), 0);
  EXPECT_EQ(DataRowKindGroup(-1), 0);
  EXPECT_TRUE(TestRow(DataRowTypeIoImage).IsKind(DataRowKindImage));
}

TEST(DataRowTest, AcceptChangesMovesStates)
{
  // States 1 and 4 settle at 3, states 2 and 5 at 2. State 2 reports true although it stays the
  // same, so the result does not tell whether the state moved; -1, 0 and 3 are refused and kept.
  struct Case
  {
    int32_t from;
    bool result;
    int32_t to;
  };
  const Case cases[] = {{-1, false, -1}, {0, false, 0}, {1, true, 3}, {2, true, 2},
                        {3, false, 3},   {4, true, 3},  {5, true, 2}};
  for (const Case& c : cases) {
    TestRow row;
    row.SetRowState(c.from);
    EXPECT_EQ(row.AcceptChanges(), c.result) << c.from;
    EXPECT_EQ(row.GetRowState(), c.to) << c.from;
  }
}

TEST(DataRowTest, PartialClearKeepsAttachedObject)
{
  int deleted = 0;
  {
    TestRow row;
    row.SetAttachedObject(std::make_unique<Attachment>(&deleted));
    row.Clear(false);
    EXPECT_NE(row.GetAttachedObject(), nullptr);
    row.Clear(true);
    EXPECT_EQ(row.GetAttachedObject(), nullptr);
    EXPECT_EQ(deleted, 1);
    // This second attachment is left for the row's destructor, which raises the count from 1 to 2
    // at the end of the block.
    row.SetAttachedObject(std::make_unique<Attachment>(&deleted));
  }
  EXPECT_EQ(deleted, 2);
}

TEST(DataTableTest, RowLifecycle)
{
  DataTable a("A");
  DataTable b("B");
  EXPECT_EQ(a.RegisterNewRow(nullptr), nullptr);
  // Registering only places the row among the detached rows of this table. AddRow needs that step
  // first, and on the same table.
  DataRow* row = a.RegisterNewRow(new TestRow);
  EXPECT_EQ(row->GetRowState(), DataRowStateNew);
  EXPECT_FALSE(b.AddRow(row, false)) << "not among B's detached rows";
  EXPECT_TRUE(a.AddRow(row, false));
  EXPECT_EQ(row->GetRowState(), DataRowStateAdded);
  EXPECT_EQ(row->GetTable(), &a);
  EXPECT_FALSE(a.AddRow(row, false)) << "already has a table";
  EXPECT_EQ(a.GetRowCount(false), 1u);
  // The argument picks the group that is counted: false for added rows, true for detached ones.
  EXPECT_EQ(a.GetRowCount(true), 0u);
  EXPECT_FALSE(b.RemoveRow(row));
  EXPECT_TRUE(a.RemoveRow(row));
  EXPECT_EQ(row->GetRowState(), DataRowStateDetached);
  EXPECT_EQ(row->GetTable(), nullptr);
  EXPECT_FALSE(a.AddRow(row, false)) << "a removed row cannot come back";
  EXPECT_FALSE(a.ContainsRow(row));
  // Removal does not discard the row; it goes back to the detached rows and is counted there until
  // they are deleted.
  EXPECT_EQ(a.GetRowCount(true), 1u);

  DataRow* loaded = a.RegisterNewRow(new TestRow);
  // With true the row enters as Unchanged instead of Added, so there is nothing for AcceptChanges
  // to accept.
  EXPECT_TRUE(a.AddRow(loaded, true));
  EXPECT_EQ(loaded->GetRowState(), DataRowStateUnchanged);
  EXPECT_FALSE(loaded->AcceptChanges());
  a.DeleteDetachedRows();
  EXPECT_EQ(a.GetRowCount(true), 0u);
  EXPECT_EQ(a.GetFirstRow(), loaded);
  EXPECT_EQ(a.GetNextRow(), nullptr);
}

// Two tables with two added rows each. The row pointers do not own anything, and the relation
// tests declare their relation after this object so that it is destroyed before the tables.
struct Tables
{
  Tables() : parents("P"), children("C")
  {
    p1 = parents.RegisterNewRow(new TestRow);
    p2 = parents.RegisterNewRow(new TestRow);
    c1 = children.RegisterNewRow(new TestRow);
    c2 = children.RegisterNewRow(new TestRow);
    for (DataRow* r : {p1, p2})
      parents.AddRow(r, false);
    for (DataRow* r : {c1, c2})
      children.AddRow(r, false);
  }
  DataTable parents;
  DataTable children;
  DataRow* p1;
  DataRow* p2;
  DataRow* c1;
  DataRow* c2;
};

TEST(DataRelationTest, OneToManyLinks)
{
  Tables t;
  // The map type given here decides how many links are allowed; the relation interface is the same
  // for one-to-many and one-to-one.
  DataRelationInterface<onetonmap<DataRow*, DataRow*>> rel(&t.parents, &t.children);
  DataCollection<DataRow*> out;
  EXPECT_TRUE(rel.Add(t.p1, t.c1));
  EXPECT_TRUE(rel.Add(t.p1, t.c2));
  EXPECT_FALSE(rel.Add(t.p1, t.c1)) << "same parent again";
  EXPECT_FALSE(rel.Add(t.p2, t.c1)) << "child already has a parent";
  EXPECT_FALSE(rel.Add(t.c1, t.p1)) << "rows of the wrong tables";
  EXPECT_TRUE(rel.GetChildRows(t.p1, out));
  EXPECT_EQ(Drain(out), (std::vector<DataRow*>{t.c1, t.c2}));
  EXPECT_TRUE(rel.GetParentRows(t.c2, out));
  EXPECT_EQ(Drain(out), (std::vector<DataRow*>{t.p1}));
  // Puts a row into the output first, so the count of 0 below proves that a refused query empties
  // it too.
  out.Add(t.p2);
  EXPECT_FALSE(rel.GetChildRows(t.c1, out));
  EXPECT_EQ(out.Count(), 0u) << "emptied also when refused";

  EXPECT_FALSE(rel.RemoveParentRow(t.p2)) << "a parent without children";
  EXPECT_TRUE(rel.Remove(t.p2, t.c1)) << "any parent row removes the child's link";
  EXPECT_FALSE(rel.RemoveChildRow(t.c1));
  // Drops the links p1 still has, here only c2, since c1 was unlinked above. That frees c2 for p2
  // in the last step.
  EXPECT_TRUE(rel.RemoveParentRow(t.p1));
  rel.GetChildRows(t.p1, out);
  EXPECT_EQ(out.Count(), 0u);
  EXPECT_TRUE(rel.Add(t.p2, t.c2));
}

TEST(DataRelationTest, OneToOneRefusesWithoutHalfLinks)
{
  Tables t;
  DataRelationInterface<bimap<DataRow*, DataRow*>> rel(&t.parents, &t.children);
  DataCollection<DataRow*> out;
  EXPECT_TRUE(rel.Add(t.p1, t.c1));
  EXPECT_FALSE(rel.Add(t.p1, t.c2)) << "a second child";
  EXPECT_FALSE(rel.Add(t.p2, t.c1)) << "a child of another parent";
  // The refused link must leave p2 free: no parent->child entry stays behind.
  rel.GetChildRows(t.p2, out);
  EXPECT_EQ(out.Count(), 0u);
  EXPECT_TRUE(rel.Add(t.p2, t.c2));
  rel.GetParentRows(t.c1, out);
  EXPECT_EQ(Drain(out), (std::vector<DataRow*>{t.p1}));
  EXPECT_TRUE(rel.RemoveChildRow(t.c1));
  // The link is already gone through its child, so removing it again as a pair reports false.
  EXPECT_FALSE(rel.Remove(t.p1, t.c1));
  EXPECT_TRUE(rel.RemoveParentRow(t.p2));
  EXPECT_FALSE(rel.RemoveParentRow(t.p2));
  // Both rows were linked to other partners before; this works only if each removal erased both
  // directions of its link.
  EXPECT_TRUE(rel.Add(t.p1, t.c2));
  rel.Clear();
  rel.GetChildRows(t.p1, out);
  EXPECT_EQ(out.Count(), 0u);
}

TEST(FactoryTest, FirstRegistrationWins)
{
  Factory<DataRow, int> factory;
  EXPECT_TRUE(factory.Register(1, [] { return static_cast<DataRow*>(new TestRow(3)); }));
  EXPECT_FALSE(factory.Register(1, [] { return static_cast<DataRow*>(new TestRow(4)); }));
  // A creator that returns null looks the same to the caller as the unregistered key 5.
  factory.Register(2, [] { return static_cast<DataRow*>(nullptr); });
  std::unique_ptr<DataRow> row(factory.Create(1));
  ASSERT_NE(row, nullptr);
  // Type 3 comes from the first creator and 4 would come from the second, so the type shows which
  // one ran.
  EXPECT_EQ(row->GetRowType(), 3);
  EXPECT_EQ(factory.Create(2), nullptr);
  EXPECT_EQ(factory.Create(5), nullptr);
}

TEST(DataSetTest, OwnsTablesAndClearsRows)
{
  DataSet set(DataSetKindPatient);
  DataSet other(DataSetKindPatient);
  auto* table = new DataTable("T");
  EXPECT_FALSE(set.AddTable(nullptr));
  EXPECT_TRUE(set.AddTable(table));
  EXPECT_FALSE(set.AddTable(table));
  // A table belongs to one data set at a time, so a second set refuses it.
  EXPECT_FALSE(other.AddTable(table));
  auto* child = new DataTable("C");
  set.AddTable(child);
  auto* rel = new DataRelationInterface<onetonmap<DataRow*, DataRow*>>(table, child);
  EXPECT_TRUE(set.AddRelation(rel));
  EXPECT_FALSE(set.AddRelation(nullptr));

  DataRow* p = table->RegisterNewRow(new TestRow);
  DataRow* c = child->RegisterNewRow(new TestRow);
  table->AddRow(p, false);
  child->AddRow(c, false);
  rel->Add(p, c);
  EXPECT_EQ(p->GetDataSet(), &set);
  // Registered but not added, so this row is detached and is the one that DeleteDetachedRows takes
  // from the child table, while c stays.
  child->RegisterNewRow(new TestRow);

  set.DeleteDetachedRows();
  EXPECT_EQ(child->GetRowCount(true), 0u);
  EXPECT_EQ(child->GetRowCount(false), 1u);
  // Clearing removes the rows but keeps the structure: both tables and the relation remain in the
  // set.
  set.Clear();
  EXPECT_EQ(table->GetRowCount(false), 0u);
  EXPECT_EQ(set.Tables().Count(), 2u);
  EXPECT_EQ(set.Relations().Count(), 1u);
}

TEST(DataEventTest, RaisesEveryHandlerInOrder)
{
  struct Recorder : event<DataRowEventArgs<DataRow>>::Handler
  {
    Recorder(std::vector<int>* log, int id) : log_(log), id_(id) {}
    void Invoke(DataRowEventArgs<DataRow>* args) override
    {
      // The argument value is 0 in this test, so the log holds the plain ids and shows the order
      // of the calls.
      log_->push_back(id_ + args->GetValue());
    }
    std::vector<int>* log_;
    int id_;
  };
  // Declared before the event, so it outlives the handlers that keep a pointer to it.
  std::vector<int> log;
  event<DataRowEventArgs<DataRow>> added;
  TestRow row;
  DataRowEventArgs<DataRow> args(&row, 0);
  // Raising without handlers must do nothing; the log compared at the end holds only the entries
  // of the second raise.
  added.Raise(&args);
  added.Subscribe(std::make_unique<Recorder>(&log, 1));
  added.Subscribe(std::make_unique<Recorder>(&log, 2));
  added.Raise(&args);
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
}
} // namespace
