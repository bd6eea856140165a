/*
 * Runs the DICOM server and file repository list adapters through the same checks, since both
 * store a flat list of rows in one XML document. Kinds() bundles a data set, an adapter and a
 * golden text for each list, so the shared tests loop over both without knowing the concrete
 * types. Update writes the whole list to the path given to the adapter, and FillRows replaces the
 * content of the target set. A failed call answers false, and GetError carries a code where the
 * connection was at fault. The last tests use the concrete classes for folder rights, malformed
 * documents and mismatched data sets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "foundations/adapterbase/framework/DataAdapterError.h"
#include "foundations/dataadapters/xml/DicomServerXmlDataAdapter.h"
#include "foundations/dataadapters/xml/FileRepositoryXmlDataAdapter.h"
#include "foundations/dataadapters/xml/tests/XmlTestFiles.h"
#include "foundations/datamodule/services/DicomServerDataSet.h"
#include "foundations/datamodule/services/FileRepositoryDataSet.h"
#include "testing/TempSystemRoot.h"
#include "testing/Unprivileged.h"

namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule {
namespace {

using velor::dataadapters::testing::Slurp;
using velor::dataadapters::testing::XmllintAccepts;

// Two rows for two extremes: one with many fields set, including characters that need escaping,
// and one with nothing but its Guid. ASSERT leaves only this helper and not the calling test,
// which then goes on with a shorter list.
void FillServers(DicomServerDataSet& set)
{
  DicomServerDataRow* pacs = set.NewDicomServerRow();
  DicomServerDataType& a = pacs->DicomServer;
  a.Guid.SetValue("2.25.10.1");
  a.UserName.SetText("Archiv Zürich");
  a.Description.SetText("main <archive> & \"backup\"");
  a.Enabled.SetValue(true);
  a.CallingAeTitle.SetValue("VELOR");
  a.CalledAeTitle.SetValue("PACS");
  a.CalledHostName.SetText("pacs.example");
  a.CalledPortNumber.SetValue(104);
  a.StorageSupported.SetValue(true);
  // A value of false is still a value and is written as "FALSE"; only null fields are left out.
  // The order of these calls does not matter either, as the file lists verificationrequired ahead
  // of storagesupported.
  a.VerificationRequired.SetValue(false);
  a.ConnectionTimeout.SetValue(30);
  ASSERT_TRUE(set.AddDicomServer(pacs));
  DicomServerDataRow* bare = set.NewDicomServerRow();
  // Clearing leaves the fields without a value, so this server has a single line in the golden
  // text, its guid.
  bare->DicomServer.Clear();
  bare->DicomServer.Guid.SetValue("2.25.10.2");
  ASSERT_TRUE(set.AddDicomServer(bare));
}

void FillRepositories(FileRepositoryDataSet& set)
{
  FileRepositoryDataRow* share = set.NewFileRepositoryRow();
  FileRepositoryDataType& a = share->FileRepository;
  a.Guid.SetValue("2.25.11.1");
  a.UserName.SetText("Praxis-Ablage");
  a.Enabled.SetValue(true);
  a.Location.SetValue("/srv/images");
  // As with the servers, false must appear in the file and not be dropped.
  a.XRay3DSupported.SetValue(false);
  ASSERT_TRUE(set.AddFileRepository(share));
}

// Compared byte for byte. Keys are lower case and boolean values upper case. The description
// contains double quotes, and its value is enclosed in single quotes with the inner ones escaped
// as well.
const std::string kServersGolden = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!--DICOM Server database-->
<solvex type="dicomservers" version="1.0">
    <dicomservers>
        <dicomserver version="1.0">
            <string key="guid" value="2.25.10.1" />
            <string key="username" value="Archiv Zürich" />
            <string key="description" value='main &lt;archive&gt; &amp; &quot;backup&quot;' />
            <boolean key="enabled" value="TRUE" />
            <string key="callingaetitle" value="VELOR" />
            <string key="calledaetitle" value="PACS" />
            <string key="calledhostname" value="pacs.example" />
            <number key="calledportnumber" value="104" />
            <boolean key="verificationrequired" value="FALSE" />
            <boolean key="storagesupported" value="TRUE" />
            <number key="connectiontimeout" value="30" />
        </dicomserver>
        <dicomserver version="1.0">
            <string key="guid" value="2.25.10.2" />
        </dicomserver>
    </dicomservers>
</solvex>
)";

// The frame is the same as for the servers; only the comment, the type, the element names and the
// fields differ.
const std::string kRepositoriesGolden = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!--File Repository database-->
<solvex type="filerepositories" version="1.0">
    <filerepositories>
        <filerepository version="1.0">
            <string key="guid" value="2.25.11.1" />
            <string key="username" value="Praxis-Ablage" />
            <boolean key="enabled" value="TRUE" />
            <string key="location" value="/srv/images" />
            <boolean key="xray3dsupported" value="FALSE" />
        </filerepository>
    </filerepositories>
</solvex>
)";

// One list kind: a filled data set, an empty one and an adapter, all behind one face.
struct ListKind
{
  std::string name;
  // The exact file expected for the set that makeSet(true) gives, so a change in a Fill function
  // needs the same change here.
  std::string golden;
  std::function<std::unique_ptr<DataSet>(bool filled)> makeSet;
  std::function<std::unique_ptr<DataAdapter>(const std::string& path)> makeAdapter;
  // Casts to the concrete set without a check, so it must be given a set from the makeSet of the
  // same kind.
  std::function<size_t(DataSet&)> count;
};

// A new list kind joins all the looped tests by one more entry here.
std::vector<ListKind> Kinds()
{
  return {
      {"servers", kServersGolden,
       [](bool filled) {
         auto set = std::make_unique<DicomServerDataSet>();
         if (filled)
           FillServers(*set);
         // Hands the set over as its base type, so that both kinds fit the one function signature
         // in ListKind.
         return std::unique_ptr<DataSet>(std::move(set));
       },
       [](const std::string& path) { return std::make_unique<DicomServerXmlDataAdapter>(path); },
       [](DataSet& set) {
         DataCollection<DataRow*> rows;
         static_cast<DicomServerDataSet&>(set).GetDicomServers(rows);
         return rows.Count();
       }},
      {"repositories", kRepositoriesGolden,
       [](bool filled) {
         auto set = std::make_unique<FileRepositoryDataSet>();
         if (filled)
           FillRepositories(*set);
         return std::unique_ptr<DataSet>(std::move(set));
       },
       [](const std::string& path) { return std::make_unique<FileRepositoryXmlDataAdapter>(path); },
       [](DataSet& set) {
         DataCollection<DataRow*> rows;
         static_cast<FileRepositoryDataSet&>(set).GetFileRepositories(rows);
         return rows.Count();
       }},
  };
}

TEST(ListXmlDataAdapter, UpdateWritesTheGoldenListAndFillRowsReadsItBack)
{
  for (const ListKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    velor::testing::TempSystemRoot folder;
    const std::string first = folder / "first.xml";
    const std::string second = folder / "second.xml";
    std::unique_ptr<DataSet> source = kind.makeSet(true);
    auto writer = kind.makeAdapter(first);
    ASSERT_TRUE(writer->IsInitialized());
    ASSERT_TRUE(writer->Update(source.get())) << writer->GetError().GetCode();
    EXPECT_EQ(Slurp(first), kind.golden);
    EXPECT_TRUE(XmllintAccepts(first));
    // The whole list is written each time, whatever the row states.
    ASSERT_TRUE(writer->Update(source.get()));
    // The rows were already saved once, and the second Update must still write them all. Writing
    // only changed rows would lose the others, as the file is replaced as a whole.
    EXPECT_EQ(Slurp(first), kind.golden);

    std::unique_ptr<DataSet> target = kind.makeSet(false);
    auto reader = kind.makeAdapter(first);
    ASSERT_TRUE(reader->FillRows(target.get())) << reader->GetError().GetCode();
    EXPECT_EQ(kind.count(*target), kind.count(*source));
    // Writing the rows that were read and comparing with the same golden text checks every field
    // at once, null ones included.
    ASSERT_TRUE(kind.makeAdapter(second)->Update(target.get()));
    EXPECT_EQ(Slurp(second), kind.golden);
    // A second fill replaces the rows read before.
    ASSERT_TRUE(reader->FillRows(target.get()));
    // For the servers this means 2 again and not 4.
    EXPECT_EQ(kind.count(*target), kind.count(*source));
  }
}

// A list without rows is a valid document and must be told apart from a failed read: FillRows
// answers true and the count is 0.
TEST(ListXmlDataAdapter, AnEmptyListIsWrittenAndRead)
{
  for (const ListKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    velor::testing::TempSystemRoot folder;
    std::unique_ptr<DataSet> empty = kind.makeSet(false);
    ASSERT_TRUE(kind.makeAdapter(folder / "empty.xml")->Update(empty.get()));
    EXPECT_TRUE(XmllintAccepts(folder / "empty.xml"));
    std::unique_ptr<DataSet> target = kind.makeSet(false);
    EXPECT_TRUE(kind.makeAdapter(folder / "empty.xml")->FillRows(target.get()));
    EXPECT_EQ(kind.count(*target), 0u);
  }
}

TEST(ListXmlDataAdapter, ConnectionErrorsCarryTheirCodesAndMessages)
{
  for (const ListKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    velor::testing::TempSystemRoot folder;
    std::unique_ptr<DataSet> set = kind.makeSet(true);
    struct Case
    {
      std::string path;
      bool fill;
      int32_t code;
      bool withText;
    };
    // An empty path is reported as a connection that was not initialized, with different codes for
    // fill and update and without a text. For a fill, a missing file and a folder in place of a
    // file both give 82. An update into a folder that does not exist gives 80. These three have a
    // message.
    const Case cases[] = {
        {"", true, DataAdapterErrorCode::FillConnectionNotInitialized, false},
        {folder / "missing.xml", true, 82, true},
        {folder.Path().string(), true, 82, true},
        {"", false, DataAdapterErrorCode::UpdateConnectionNotInitialized, false},
        {folder / "no/such/folder/list.xml", false, 80, true},
    };
    for (const Case& c : cases) {
      auto adapter = kind.makeAdapter(c.path);
      EXPECT_FALSE(c.fill ? adapter->FillRows(set.get()) : adapter->Update(set.get())) << c.path;
      EXPECT_EQ(adapter->GetError().GetCode(), c.code) << c.path;
      // The expected message comes from the shared table, so the test pins the link between code
      // and text and not the wording.
      EXPECT_EQ(adapter->GetError().GetText(),
                c.withText ? DataAdapterErrorText(c.code) : std::string())
          << c.path;
    }
    // The failed update must not have created the missing folders on the way.
    EXPECT_FALSE(std::filesystem::exists(folder / "no"));
  }
}

// The write check cannot fail for root, so as root it runs under a scratch user that owns the
// read-only folder.
TEST(ListXmlDataAdapter, AReadOnlyFolderIsNotWritable)
{
  velor::testing::TempSystemRoot folder;
  std::filesystem::create_directory(folder / "locked");
  ASSERT_TRUE(velor::testing::PrepareForScratchUser(folder.Path(), folder / "locked"));
  // Set only after the folder has been prepared for the other user. Read and execute rights still
  // let the owner list and enter the folder, but creating a file needs the write right that is
  // missing here.
  std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::owner_exec);
  // Set and adapter are made inside the function, and the outcome comes back as one text, so that
  // the result and the error code can be checked together outside.
  const std::string outcome = velor::testing::RunUnprivileged([&] {
    FileRepositoryDataSet set;
    FileRepositoryXmlDataAdapter adapter(folder / "locked/list.xml");
    const bool updated = adapter.Update(&set);
    return std::string(updated ? "updated" : "refused") + " " +
           std::to_string(adapter.GetError().GetCode());
  });
  // 81 stands for a folder that exists but cannot be written, apart from the 80 for one that does
  // not exist.
  EXPECT_EQ(outcome, "refused 81");
  EXPECT_FALSE(std::filesystem::exists(folder / "locked/list.xml"));
}

// Documents the list adapters must refuse: the target is left empty, the adapter's error is the
// command's (no code), and nothing crashes.
TEST(ListXmlDataAdapter, MalformedListsAreRefused)
{
  const std::string server =
      R"(<dicomserver version="1.0"><string key="guid" value="1" /></dicomserver>)";
  const std::string frame = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)";
  struct Case
  {
    std::string name;
    std::string text;
    bool accepted;
  };
  // The type attribute is matched without regard to case, as "DicomServers" in the first case
  // shows, but the list element must be in lower case. The "repository list" case has server
  // elements inside and is refused for its type alone. The binary text gives its length because it
  // starts with a zero byte.
  const Case cases[] = {
      {"fine",
       frame + "<solvex type=\"DicomServers\" version=\"1.0\"><dicomservers>" + server +
           "</dicomservers></solvex>",
       true},
      {"truncated", frame + "<solvex type=\"dicomservers\" version=\"1.0\"><dicomservers>" + server,
       false},
      {"repository list",
       "<solvex type=\"filerepositories\" version=\"1.0\"><dicomservers>" + server +
           "</dicomservers></solvex>",
       false},
      {"other root",
       "<servers type=\"dicomservers\"><dicomservers>" + server + "</dicomservers></servers>",
       false},
      {"no type", "<solvex><dicomservers>" + server + "</dicomservers></solvex>", false},
      {"no list element", "<solvex type=\"dicomservers\" version=\"1.0\">" + server + "</solvex>",
       false},
      {"list element in capitals",
       "<solvex type=\"dicomservers\" version=\"1.0\"><DicomServers>" + server +
           "</DicomServers></solvex>",
       false},
      {"not xml", "dicomservers", false},
      {"empty", "", false},
      {"binary", std::string("\0\xff\xfe<\x01", 5), false},
  };
  for (const Case& c : cases) {
    velor::testing::TempSystemRoot folder;
    const std::string path = folder.Write("list.xml", c.text);
    DicomServerDataSet target;
    // The target begins with two servers, which makes clearing visible.
    FillServers(target);
    DicomServerXmlDataAdapter adapter(path);
    EXPECT_EQ(adapter.FillRows(&target), c.accepted) << c.name;
    DataCollection<DataRow*> rows;
    target.GetDicomServers(rows);
    // An accepted document holds one server, and 1 instead of 3 shows that the earlier rows were
    // replaced. A refused one leaves 0.
    EXPECT_EQ(rows.Count(), c.accepted ? 1u : 0u) << c.name;
    // A refused document sets no error code, so callers have to go by the return value of
    // FillRows.
    EXPECT_EQ(adapter.GetError().GetCode(), DataAdapterErrorCode::NoError) << c.name;
  }
}

TEST(ListXmlDataAdapter, EachAdapterTakesOnlyItsOwnDataSet)
{
  velor::testing::TempSystemRoot folder;
  DicomServerDataSet servers;
  FillServers(servers);
  FileRepositoryDataSet repositories;
  // Both adapters share one path on purpose: the file written by one is then offered to the other.
  FileRepositoryXmlDataAdapter repositoryAdapter(folder / "list.xml");
  DicomServerXmlDataAdapter serverAdapter(folder / "list.xml");
  EXPECT_FALSE(repositoryAdapter.Update(&servers));
  EXPECT_EQ(repositoryAdapter.GetError().GetCode(), DataAdapterErrorCode::NoError);
  // The data set is refused before anything reaches the disk.
  EXPECT_FALSE(std::filesystem::exists(folder / "list.xml"));
  ASSERT_TRUE(serverAdapter.Update(&servers));
  // A server list read by the repository adapter: wrong data set, then wrong document type.
  EXPECT_FALSE(repositoryAdapter.FillRows(&servers));
  // The data set fits this time, so the refusal comes from the document, whose type is
  // "dicomservers".
  EXPECT_FALSE(repositoryAdapter.FillRows(&repositories));
  // Only the select command exists.
  EXPECT_EQ(serverAdapter.GetCommand(DataCommandKind::Select)->GetAdapterType(), 10);
  // Asking for a command the adapter lacks still gives an object to call, and its type of -1 tells
  // that it is not a real one.
  EXPECT_EQ(serverAdapter.GetCommand(DataCommandKind::Insert)->GetAdapterType(), -1);
  EXPECT_EQ(repositoryAdapter.GetConnection()->GetAdapterType(), 11);
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule::XmlCodecModule
