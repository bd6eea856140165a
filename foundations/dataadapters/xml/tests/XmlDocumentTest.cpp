/*
 * Pins down the lower XML layer: the document frame printed for each document type, the name and
 * id tables, and the element wrapper over TinyXML nodes. The wrapper tests start from a document's
 * root, create or find children through it, and then compare the printed document or query it
 * again. Name lookups in the tables ignore case, while element and attribute lookups in a tree
 * respect it. The expected texts are exact, so a change in spacing or attribute order fails here.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundations/dataadapters/xml/SolvexTiXmlDocument.h"
#include "foundations/dataadapters/xml/SolvexTiXmlElement.h"
#include "testing/RunProgram.h"
#include "testing/TempSystemRoot.h"

namespace VemraDental::DataModule::DataAdapterModule {
namespace {

// Builds the expected text of a document without content: the declaration, a comment and a
// self-closing root, each ended by a line break. The root is self-closing because it has no
// children yet.
std::string Frame(const std::string& comment, const std::string& type, const std::string& version)
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!--" + comment +
         "-->\n<solvex type=\"" + type + "\" version=\"" + version + "\" />\n";
}

TEST(XmlDocument, FramePerKind)
{
  struct Case
  {
    int32_t code;
    std::string comment, type, version;
  };
  // Codes 1 to 8 are the known types. 0, 9 and -1 cover the unknown type and the values just
  // outside the range, and all three must give the same "unknown" frame with version 0.0.
  const std::vector<Case> cases = {
      {0, "Unknown Solvex XML document type", "unknown", "0.0"},
      {1, "Acquisition SDK", "acquisition", "1.0"},
      {2, "DICOM Store Request", "dicomstore", "1.0"},
      {3, "File Copy Request", "filecopy", "1.0"},
      {4, "DICOM Server database", "dicomservers", "1.0"},
      {5, "File Repository database", "filerepositories", "1.0"},
      {6, "Procedure Acquisition Mapping configuration file", "procedureacquisitionmapping", "1.0"},
      {7, "Simple annotations associated to an image", "standardannotations", "1.0"},
      {8, "2D image processings to be applied to an image", "processings2d", "1.0"},
      {9, "Unknown Solvex XML document type", "unknown", "0.0"},
      {-1, "Unknown Solvex XML document type", "unknown", "0.0"},
  };
  velor::testing::TempSystemRoot folder;
  for (const Case& c : cases) {
    SolvexTiXmlDocument document(static_cast<XmlDocumentType>(c.code));
    const std::string text = document.ToString();
    EXPECT_EQ(text, Frame(c.comment, c.type, c.version)) << c.code;
    // The code is part of the file name, so each type gets a file of its own, such as kind3.xml.
    const std::string file = folder.Write("kind" + std::to_string(c.code) + ".xml", text);
    EXPECT_TRUE(velor::testing::RunProgram({"xmllint", "--noout", file}).Succeeded()) << c.code;
  }
}

TEST(XmlDocument, Vocabularies)
{
  // Ids outside the table must give "unknown" instead of reading past it. For elements 35 is still
  // a name and 36 is not; for attributes the limit lies between 17 and 18.
  EXPECT_EQ(XmlElementNameText(36), "unknown");
  EXPECT_EQ(XmlElementNameText(-1), "unknown");
  EXPECT_EQ(XmlElementNameText(XmlElementAcquisitionIntraOral), "acquisitionintraoral");
  EXPECT_EQ(XmlElementNameText(35), "protocolcode");
  EXPECT_EQ(XmlAttributeNameText(18), "unknown");
  EXPECT_EQ(XmlAttributeNameText(17), "prefix");
  for (const char* name : {"Patient", "patient", "PATIENT"})
    EXPECT_EQ(XmlElementIdFromName(name), 14) << name;
  // A name must match in full, with no trimming: "patients" and "solvex " with its trailing blank
  // both give 0. "Unknown" gives 0 too, so 0 stands for every name that was not recognised.
  for (const char* name : {"Unknown", "", "patients", "solvex "})
    EXPECT_EQ(XmlElementIdFromName(name), 0) << name;
  EXPECT_EQ(XmlElementIdFromName("FileRepositories"), 25);
  EXPECT_EQ(XmlDocumentTypeFromName("Processings2D"), 8);
  EXPECT_EQ(XmlDocumentTypeFromName("processings2d"), 8);
  EXPECT_EQ(XmlDocumentTypeFromName(""), 0);
  EXPECT_EQ(XmlDocumentTypeFromName("dicomSTORE"), 2);
  EXPECT_EQ(XmlDocumentTypeVersion(static_cast<XmlDocumentType>(0)), "0.0");
  EXPECT_EQ(XmlDocumentTypeVersion(static_cast<XmlDocumentType>(5)), "1.0");
}

TEST(XmlElement, AWrapperOverNoElementDoesNothing)
{
  SolvexTiXmlElement empty;
  // Even without an element underneath, CreateChild returns an object, so code that builds a tree
  // can go on calling it without a null check.
  XmlCodecModule::IXmlElement* child = empty.CreateChild("patient");
  ASSERT_NE(child, nullptr);
  empty.LinkChild(child);
  empty.SetAttribute("key", 1);
  empty.SetAttribute("key", std::string("x"));
  // Starts with a value to show that a failed read empties the output string instead of leaving
  // the old content.
  std::string value = "stale";
  EXPECT_FALSE(empty.GetAttribute("key", value));
  EXPECT_EQ(value, "");
  EXPECT_EQ(empty.NextChild(nullptr), nullptr);
  EXPECT_EQ(empty.FindChild("patient"), nullptr);
  EXPECT_EQ(empty.GetName(), "");
  EXPECT_FALSE(empty.HasAttribute("key", true));
  EXPECT_FALSE(empty.ReplaceChild("patient", child));
}

TEST(XmlElement, WritingAndReadingThroughWrappers)
{
  SolvexTiXmlDocument document(XmlDocumentDicomStore);
  {
    // The wrappers live in this inner block, and the document is printed after they are gone.
    // Linked nodes must therefore stay with the document and not depend on the wrapper that made
    // them.
    SolvexTiXmlElement root(document.FirstChildElement());
    XmlCodecModule::IXmlElement* patient = root.CreateChild("patient");
    patient->SetAttribute("key", std::string("PatientName"));
    patient->SetAttribute("value", 7);
    // The attribute keeps its place when its value is replaced, so key is still printed before
    // value in the text below.
    patient->SetAttribute("key", std::string("PatientID")); // replaced in place
    root.LinkChild(patient);
    // Linking the same child again must not add it twice; the printed document holds one patient
    // element.
    root.LinkChild(patient); // once only
    XmlCodecModule::IXmlElement* study = root.CreateChild("study");
    root.LinkChild(study);
  }
  EXPECT_EQ(document.ToString(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                                 "<!--DICOM Store Request-->\n"
                                 "<solvex type=\"dicomstore\" version=\"1.0\">\n"
                                 "    <patient key=\"PatientID\" value=\"7\" />\n"
                                 "    <study />\n"
                                 "</solvex>\n");

  SolvexTiXmlElement root(document.FirstChildElement());
  XmlCodecModule::IXmlElement* patient = root.FindChild("patient");
  ASSERT_NE(patient, nullptr);
  std::string value;
  // Attribute names are compared exactly here, unlike the table lookups, where "PATIENT" finds the
  // same id as "patient".
  EXPECT_FALSE(patient->GetAttribute("Key", value)) << "only the lower-case name exists";
  EXPECT_TRUE(patient->GetAttribute("key", value));
  EXPECT_EQ(value, "PatientID");
  EXPECT_TRUE(patient->HasAttribute("value", true));
  // The flag changes the answer for an attribute that is present: true gives true and false gives
  // false.
  EXPECT_FALSE(patient->HasAttribute("value", false));
  EXPECT_EQ(root.FindChild("Patient"), nullptr);
}

TEST(XmlElement, NextChildSkipsNodesThatAreNotElements)
{
  TiXmlDocument document;
  // The root holds a comment, an element and a text, in that order. Passing null starts the walk
  // and passing the last child continues it; the walk must return item and then null.
  document.Parse("<root><!--note--><item a=\"1\"/>text</root>");
  ASSERT_FALSE(document.Error());
  SolvexTiXmlElement root(document.FirstChildElement());
  XmlCodecModule::IXmlElement* first = root.NextChild(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), "item");
  EXPECT_EQ(root.NextChild(first), nullptr);
}

TEST(XmlElement, ReplaceChildCopiesTheReplacement)
{
  TiXmlDocument document;
  // The attributes old and new tell the two transfer elements apart after the replacement.
  document.Parse("<root><transfer old=\"1\"/><other/></root>");
  SolvexTiXmlElement root(document.FirstChildElement());
  SolvexTiXmlElement scratch("transfer");
  scratch.SetAttribute("new", 2);

  // Taken before the refused calls, to prove that they leave the tree as it was. A second printer
  // is used afterwards because a TinyXML printer keeps adding to its text.
  const std::string before = [&] {
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
  }();
  EXPECT_FALSE(root.ReplaceChild("missing", &scratch));
  EXPECT_FALSE(root.ReplaceChild("transfer", nullptr));
  TiXmlPrinter unchanged;
  document.Accept(&unchanged);
  EXPECT_EQ(unchanged.Str(), before);

  EXPECT_TRUE(root.ReplaceChild("transfer", &scratch));
  XmlCodecModule::IXmlElement* transfer = root.FindChild("transfer");
  ASSERT_NE(transfer, nullptr);
  EXPECT_TRUE(transfer->HasAttribute("new", true));
  EXPECT_FALSE(transfer->HasAttribute("old", true));
  // The scratch element stays with its owner.
  EXPECT_NE(scratch.Element(), nullptr);
  // Without a parent the scratch node is not part of the tree, so the tree holds a copy and the
  // scratch node has to be released separately, as the next call does.
  EXPECT_EQ(scratch.Element()->Parent(), nullptr);
  scratch.DiscardNode();
  EXPECT_EQ(scratch.Element(), nullptr);
}

TEST(XmlDocument, LoadingAFile)
{
  velor::testing::TempSystemRoot folder;
  SolvexTiXmlDocument written(XmlDocumentFileCopy);
  const std::string good = folder.Write("good.xml", written.ToString());
  // Given a path, the constructor loads the file instead of building a frame. It reports failure
  // through Error(), so that has to be checked before the content is used.
  SolvexTiXmlDocument read(good);
  ASSERT_FALSE(read.Error());
  EXPECT_EQ(read.ToString(), written.ToString());

  // A start tag that is cut off, an empty file, and a byte order mark followed by tags that do not
  // match.
  for (const std::string& bytes : {std::string("<solvex type=\"x\""), std::string(""),
                                   std::string("\xEF\xBB\xBF<a><b></a>")}) {
    SolvexTiXmlDocument bad(folder.Write("bad.xml", bytes));
    EXPECT_TRUE(bad.Error()) << bytes;
  }
  // File gives the path without writing anything, so the load finds no file and must report an
  // error.
  SolvexTiXmlDocument missing(folder.File("missing.xml"));
  EXPECT_TRUE(missing.Error());
}

} // namespace
} // namespace VemraDental::DataModule::DataAdapterModule
