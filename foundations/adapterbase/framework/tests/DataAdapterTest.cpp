// The select and update paths, the command dispatch and parameter filing, over a back end built
// here: a connection and commands that record what the framework asks of them.
#include "foundations/adapterbase/framework/DataAdapter.h"
#include "foundations/datamodule/dataset/InstanceDataRow.h"
#include "foundations/datamodule/dataset/PatientDataRow.h"
#include "foundations/datamodule/dataset/PatientDataSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;

namespace {
// The connection and the commands must share one type, because Execute refuses a connection of
// another type. No database is opened: the classes below touch nothing but the journal.
constexpr int32_t kTestType = DataAdapterType::SQLite;

// The record shared by a test's connection and commands. They hold it by reference, so each test
// declares it before the adapter or command that uses it and it is destroyed after them.
struct Journal
{
  // One list for connection and commands together, so that a test can check the order of calls
  // between the two.
  std::vector<std::string> calls;
  // Source rows of the writes that succeeded, in order. The pointers are not owned.
  std::vector<DataRow*> written;
  // Taken while the select runs, since FillRows has put the flag back by the time it returns.
  bool loadAsUnchangedDuringSelect = false;
};

// A connection whose answers a test sets through two public flags. It journals opening and closing
// but not IsInitialized.
class TestConnection : public DataConnection
{
public:
  // The type can be given, so that a test can build a connection that doesn't fit the commands.
  TestConnection(Journal& journal, int32_t type = kTestType)
      : DataConnection(type), journal_(journal)
  {
  }
  bool IsInitialized() override { return initialized; }
  bool Open(bool mode) override
  {
    // Journalled before the flag is looked at, so a refused open is recorded too.
    journal_.calls.push_back(mode ? "open read" : "open write");
    if (!opens)
      GetError().Set(79, 0, DataAdapterErrorText(79));
    // A refused open leaves code 79 in the connection's own error, from where the adapter has to
    // fetch it.
    return opens;
  }
  bool Close() override
  {
    journal_.calls.push_back("close");
    return true;
  }
  // Journals the same entry as Open, so the tests don't tell which of the two was called.
  bool DoOpen(bool mode) override { return Open(mode); }

  bool initialized = true;
  bool opens = true;

private:
  Journal& journal_;
};

// A command that writes nothing and journals what it was asked to do, with a countdown that makes
// a chosen call fail.
class TestCommand : public DataCommand
{
public:
  TestCommand(Journal& journal, int32_t kind) : DataCommand(kTestType, kind), journal_(journal) {}
  bool ExecuteSelect(DataConnection*) override
  {
    journal_.calls.push_back("select");
    // The null check comes first because a command may be executed before it was given a target.
    journal_.loadAsUnchangedDuringSelect = GetTarget() != nullptr && GetTarget()->LoadAsUnchanged;
    return Finish();
  }
  bool ExecuteInsert(DataConnection*) override { return Write("insert"); }
  bool ExecuteUpdate(DataConnection*) override { return Write("update"); }
  bool ExecuteDelete(DataConnection*) override { return Write("delete"); }

  int failAfter = -1; // writes that succeed before the next one fails; -1 never fails

private:
  // The attempt goes into calls before the outcome is known, the row into written only after
  // success. A failing write therefore appears in the first list and not in the second.
  bool Write(const char* what)
  {
    journal_.calls.push_back(what);
    if (!Finish())
      return false;
    journal_.written.push_back(GetSourceRow());
    return true;
  }
  // Decides the outcome of a select or a write. With failAfter at 1, the first call lowers it to 0
  // and succeeds and the second fails with code 75. At 0 it stays there, so later calls fail as
  // well until a test sets it anew; a negative value is left untouched.
  bool Finish()
  {
    if (failAfter == 0) {
      GetError().Set(75, 0, DataAdapterErrorText(75));
      return false;
    }
    if (failAfter > 0)
      --failAfter;
    return true;
  }
  Journal& journal_;
};

// An adapter with a test connection and one test command for each kind from Select to Delete. The
// rows that Update is to write come from a list the test fills, not from the data set.
class TestAdapter : public DataAdapter
{
public:
  explicit TestAdapter(Journal& journal)
  {
    SetConnection(std::make_unique<TestConnection>(journal));
    // Counts through the kinds by value, which relies on Select being the lowest and Delete the
    // highest of the operations.
    for (int32_t kind = DataCommandKind::Select; kind <= DataCommandKind::Delete; ++kind)
      SetCommand(kind, std::make_unique<TestCommand>(journal, kind));
  }
  // Both overloads are overridden: with just one, calls through the other would reach the base
  // class and not the test command. A kind without a command of its own falls back to the base.
  DataCommand* GetCommand(int32_t kind) const override
  {
    DataCommand* own = OwnCommand(kind);
    return own != nullptr ? own : DataAdapter::GetCommand(kind);
  }
  DataCommand* GetCommand(int32_t kind) override
  {
    DataCommand* own = OwnCommand(kind);
    return own != nullptr ? own : DataAdapter::GetCommand(kind);
  }
  DataConnection* GetConnection() const override { return OwnConnection(); }
  DataConnection* GetConnection() override { return OwnConnection(); }
  // Ignores the data set and replaces whatever the collection held. An empty list answers false,
  // which Update turns into code 4.
  bool GetChanges(DataSet*, DataCollection<DataRow*>& rows) override
  {
    rows.Clear();
    for (DataRow* row : changes)
      rows.Add(row);
    return !changes.empty();
  }

  // The unchecked cast holds because the constructor installs a TestConnection and no test
  // replaces it.
  TestConnection& Connection() { return *static_cast<TestConnection*>(OwnConnection()); }
  // Valid for the kinds Select to Delete, which the constructor fills; another kind may have no
  // command to refer to.
  TestCommand& Command(int32_t kind) { return *static_cast<TestCommand*>(OwnCommand(kind)); }

  // The order given here is the order Update writes in. The rows belong to the test's data set.
  std::vector<DataRow*> changes;
};

// An adapter that overrides nothing: its connection is the shared dummy.
class BareAdapter : public DataAdapter
{
};

// Without a connection of its own an adapter can neither read nor write. Fill reports code 8 and
// Update code 3, and both leave the error text empty although the catalogue has a message for
// each.
TEST(DataAdapterTest, BaseConnectionFailsFillAndUpdateWithCodesEightAndThree)
{
  BareAdapter adapter;
  PatientDataSet set;
  EXPECT_EQ(adapter.GetType(), -1);
  EXPECT_FALSE(adapter.FillRows(&set));
  EXPECT_EQ(adapter.GetError().GetCode(), 8);
  EXPECT_EQ(adapter.GetError().GetText(), "");
  EXPECT_FALSE(set.LoadAsUnchanged);
  EXPECT_FALSE(adapter.Update(&set));
  EXPECT_EQ(adapter.GetError().GetCode(), 3);
  EXPECT_EQ(adapter.GetError().GetText(), "");
  // The dummies answer false everywhere, and the base write slots too.
  EXPECT_FALSE(adapter.GetCommand(DataCommandKind::Select)->Execute(adapter.GetConnection()));
  EXPECT_FALSE(adapter.GetConnection()->Open(true));
  EXPECT_EQ(adapter.GetCommand(DataCommandKind::Insert)->GetKind(), -1);
  const BareAdapter& constant = adapter;
  // The const and the non-const overload hand out different dummy objects, so the two pointers
  // must not be compared to find out whether an adapter has a connection.
  EXPECT_NE(constant.GetConnection(), adapter.GetConnection());
  EXPECT_EQ(constant.GetConnection(), constant.GetConnection());
  DataCollection<InstanceDataRow*> instances;
  EXPECT_FALSE(adapter.WriteInstances(instances));
  EXPECT_FALSE(adapter.VisitElements(nullptr));
}

// Each call fails before Open but still closes the connection, hence two close entries and no open
// one.
TEST(DataAdapterTest, UninitializedConnectionIsStillClosed)
{
  Journal journal;
  TestAdapter adapter(journal);
  adapter.Connection().initialized = false;
  PatientDataSet set;
  EXPECT_FALSE(adapter.FillRows(&set));
  EXPECT_EQ(adapter.GetError().GetCode(), 8);
  EXPECT_FALSE(adapter.Update(&set));
  EXPECT_EQ(adapter.GetError().GetCode(), 3);
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"close", "close"}));
}

// Rows read from a back end must not count as changes, so the data set loads them as unchanged
// while the select runs and drops the flag afterwards, on failure too.
TEST(DataAdapterTest, FillRowsSelectsWithRowsLoadedAsUnchanged)
{
  Journal journal;
  TestAdapter adapter(journal);
  PatientDataSet set;
  EXPECT_TRUE(adapter.FillRows(&set));
  EXPECT_EQ(adapter.GetError().GetCode(), 1);
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"open read", "select", "close"}));
  EXPECT_TRUE(journal.loadAsUnchangedDuringSelect);
  EXPECT_FALSE(set.LoadAsUnchanged);
  // The command keeps its target after the fill, so the pointer outlasts the call.
  EXPECT_EQ(adapter.Command(DataCommandKind::Select).GetTarget(), &set);

  // A failing select and a failing open pass their errors up.
  adapter.Command(DataCommandKind::Select).failAfter = 0;
  EXPECT_FALSE(adapter.FillRows(&set));
  EXPECT_EQ(adapter.GetError().GetCode(), 75);
  EXPECT_EQ(adapter.GetError().GetText(), DataAdapterErrorText(75));
  adapter.Connection().opens = false;
  // The select would still fail with 75, as failAfter is still 0. Getting 79 shows that the failed
  // open ended the fill before the select was reached.
  EXPECT_FALSE(adapter.FillRows(&set));
  EXPECT_EQ(adapter.GetError().GetCode(), 79);
  EXPECT_FALSE(set.LoadAsUnchanged);
}

// The connection is opened before the changes are collected, so an update with nothing to write
// still opens and closes it.
TEST(DataAdapterTest, UpdateWithoutChangesFailsWithCodeFour)
{
  Journal journal;
  TestAdapter adapter(journal);
  PatientDataSet set;
  EXPECT_FALSE(adapter.Update(&set));
  EXPECT_EQ(adapter.GetError().GetCode(), 4);
  EXPECT_EQ(adapter.GetError().GetText(), "");
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"open write", "close"}));
}

// Five rows are offered and the fourth has a state no write command exists for. Update ends there
// with code 5, and the three rows before it stay written: nothing is rolled back.
TEST(DataAdapterTest, UpdateWritesEachRowByItsStateAndStopsAtOthers)
{
  for (int32_t stopState : {DataRowStateDetached, DataRowStateUnchanged}) {
    Journal journal;
    TestAdapter adapter(journal);
    PatientDataSet set;
    PatientDataRow* added = set.NewPatientRow();
    PatientDataRow* modified = set.NewPatientRow();
    PatientDataRow* deleted = set.NewPatientRow();
    PatientDataRow* stop = set.NewPatientRow();
    PatientDataRow* after = set.NewPatientRow();
    // States are set directly, so the rows need not be entered into the tables first.
    added->SetRowState(DataRowStateAdded);
    modified->SetRowState(DataRowStateModified);
    deleted->SetRowState(DataRowStateDeleted);
    stop->SetRowState(stopState);
    after->SetRowState(DataRowStateAdded);
    adapter.changes = {added, modified, deleted, stop, after};

    EXPECT_FALSE(adapter.Update(&set));
    EXPECT_EQ(adapter.GetError().GetCode(), 5);
    EXPECT_EQ(adapter.GetError().GetText(), "");
    // The connection is closed although the update failed, and the fifth row causes no second
    // insert.
    EXPECT_EQ(journal.calls,
              (std::vector<std::string>{"open write", "insert", "update", "delete", "close"}));
    EXPECT_EQ(journal.written, (std::vector<DataRow*>{added, modified, deleted}));
    // Written rows are accepted; the rest keep their state.
    EXPECT_EQ(added->GetRowState(), DataRowStateUnchanged);
    EXPECT_EQ(modified->GetRowState(), DataRowStateUnchanged);
    // A deleted row ends detached once written, where an added or modified one becomes unchanged.
    EXPECT_EQ(deleted->GetRowState(), DataRowStateDetached);
    EXPECT_EQ(stop->GetRowState(), stopState);
    EXPECT_EQ(after->GetRowState(), DataRowStateAdded);
  }
}

// A failure halfway leaves the first row accepted and the second still marked as added, so a later
// update can pick up the rest.
TEST(DataAdapterTest, UpdateStopsAtAFailingCommand)
{
  Journal journal;
  TestAdapter adapter(journal);
  PatientDataSet set;
  PatientDataRow* first = set.NewPatientRow();
  PatientDataRow* second = set.NewPatientRow();
  first->SetRowState(DataRowStateAdded);
  second->SetRowState(DataRowStateAdded);
  adapter.changes = {first, second};
  adapter.Command(DataCommandKind::Insert).failAfter = 1;
  EXPECT_FALSE(adapter.Update(&set));
  EXPECT_EQ(adapter.GetError().GetCode(), 75);
  EXPECT_EQ(first->GetRowState(), DataRowStateUnchanged);
  EXPECT_EQ(second->GetRowState(), DataRowStateAdded);
  EXPECT_EQ(journal.calls.back(), "close");

  adapter.Command(DataCommandKind::Insert).failAfter = -1;
  second->SetRowState(DataRowStateAdded);
  adapter.changes = {second};
  EXPECT_TRUE(adapter.Update(&set));
  // Back at 1, so the 75 of the failed run doesn't linger after a successful one.
  EXPECT_EQ(adapter.GetError().GetCode(), 1);
}

// The type check comes before anything is sent to the back end: the journal stays empty, and the
// command keeps its source row, whose state is unchanged.
TEST(DataCommandTest, ExecuteRefusesAConnectionOfAnotherType)
{
  Journal journal;
  TestCommand command(journal, DataCommandKind::Insert);
  TestConnection other(journal, DataAdapterType::Zip);
  PatientDataSet set;
  PatientDataRow* row = set.NewPatientRow();
  command.SetSourceRow(row);
  EXPECT_FALSE(command.Execute(&other));
  EXPECT_TRUE(journal.calls.empty());
  EXPECT_EQ(command.GetSourceRow(), row);
  EXPECT_EQ(row->GetRowState(), DataRowStateNew);
}

// A command takes its values either from a row or from parameters filed under a group and a name.
// Conditions are filed separately and outlive a switch between the two.
TEST(DataCommandTest, ParametersAreFiledOncePerGroupAndName)
{
  Journal journal;
  TestCommand command(journal, DataCommandKind::Update);
  PatientDataSet set;
  // Set first so that the test can see the row being dropped when a parameter is added.
  command.SetSourceRow(set.NewPatientRow());

  auto first = command.CreateParameter("PATIENTS", "NOM");
  first->SetValue("Dupont");
  EXPECT_TRUE(command.AddParameter(std::move(first)));
  EXPECT_EQ(command.GetSourceRow(), nullptr);
  auto second = command.CreateParameter("PATIENTS", "NOM");
  second->SetValue("Durand");
  // The second NOM is refused, not merged or swapped in: the value stays Dupont.
  EXPECT_FALSE(command.AddParameter(std::move(second)));
  EXPECT_EQ(command.FindParameter("PATIENTS", "NOM")->GetValue(), "Dupont");
  EXPECT_TRUE(command.AddParameter(command.CreateParameter("PATIENTS", "PRENOM")));
  EXPECT_EQ(command.CountParameters("PATIENTS"), 2);
  EXPECT_EQ(command.CountParameters("OTHER"), 0);
  // A group nobody filed under gives null, not an empty list, so callers must check before they
  // iterate.
  EXPECT_EQ(command.FindParameters("OTHER"), nullptr);

  // Parameters of another back end and null ones are refused.
  EXPECT_FALSE(command.AddParameter(std::make_unique<DataCommandParameter>(-1, "PATIENTS", "X")));
  EXPECT_FALSE(command.AddCondition(nullptr));
  EXPECT_TRUE(command.AddCondition(command.CreateParameter("PATIENTS", "NUMERO")));
  EXPECT_NE(command.FindConditions("PATIENTS"), nullptr);
  EXPECT_EQ(command.FindConditions("PATIENTS")->size(), 1u);

  EXPECT_TRUE(command.RemoveParameter("PATIENTS", "PRENOM"));
  EXPECT_FALSE(command.RemoveParameter("PATIENTS", "PRENOM"));
  // A source row or a target forgets the parameters, not the conditions.
  command.SetTarget(&set);
  EXPECT_EQ(command.CountParameters("PATIENTS"), 0);
  EXPECT_NE(command.FindConditions("PATIENTS"), nullptr);
  // Unlike SetTarget above, this removes the conditions too.
  command.Clear(false);
  EXPECT_EQ(command.FindConditions("PATIENTS"), nullptr);
}

// The shared FillRows of the one-file adapters calls Fill only for a patient data set.
class FillRecorder : public DataAdapter
{
public:
  // Keeps the arguments as they arrive, so the test can check the defaults the shared FillRows
  // supplies. It reads through the options pointer unchecked and so needs a non-null one.
  bool Fill(PatientDataSet* target, DataCollection<InstanceDataRow*>&, DataFillOptions* options,
            int32_t& optionValue, int32_t& rowAlignment, int32_t& interleave,
            int32_t& sopClass) override
  {
    ++calls;
    seen = {static_cast<int32_t>(*options), optionValue, rowAlignment, interleave, sopClass};
    return target != nullptr;
  }
  bool FillRows(DataSet* target) override
  {
    return velor::dataadapters::FillRowsThroughFill(*this, target);
  }
  int calls = 0;
  std::vector<int32_t> seen;
};

TEST(DataAdapterTest, SharedFillRowsReadsOnlyIntoPatientDataSets)
{
  FillRecorder adapter;
  PatientDataSet patients;
  EXPECT_TRUE(adapter.FillRows(&patients));
  // In the order of Fill's parameters: all zero except the row alignment, which is 1.
  EXPECT_EQ(adapter.seen, (std::vector<int32_t>{0, 0, 1, 0, 0}));
  DataSet other(DataSetKindDicomServers);
  EXPECT_FALSE(adapter.FillRows(&other));
  EXPECT_FALSE(adapter.FillRows(nullptr));
  // Fill itself answers false for a null target, so the result alone wouldn't show that it was
  // skipped; the count does.
  EXPECT_EQ(adapter.calls, 1);
}
} // namespace
