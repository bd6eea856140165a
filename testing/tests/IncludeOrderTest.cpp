// Every `#include "..."` of the tree against the layering order: a folder may include only itself
// and the folders before it, the stand-in programs, the test library, the end-to-end tests and the
// benchmarks sit on top (nothing includes them), and a folder's tests may include any layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layers, lowest first, one folder each, in build order: a folder may include itself and the
// folders before it. A file belongs to the longest listed folder it sits under (acquisition's
// header-only interface comes long before the rest of acquisition).
const std::vector<std::string>& Layers()
{
  static const std::vector<std::string> layers = {
      "platform/twainabi",
      "platform/win32",
      "platform/ipp",
      "platform/xbase",
      "platform/dcmacc",
      "platform/twaindsm",
      "foundations/core",
      "foundations/dicomwire",
      "foundations/imaging",
      "foundations/vxcodec",
      "foundations/processing",
      "foundations/datamodule",
      "foundations/adapterbase",
      "foundations/dicom",
      "foundations/dataadapters",
      "acquisition/interface",
      "pluginhost",
      "twain",
      "acquisition",
      "bridge",
      "setup",
  };
  return layers;
}

// On top: they may include any layer, and nothing below includes them.
const std::vector<std::string>& TopFolders()
{
  static const std::vector<std::string> top = {"platform/twainapp",
                                               "platform/devices",
                                               "platform/host",
                                               "testing",
                                               "tests/e2e",
                                               "bench",
                                               "cmake"};
  return top;
}

bool Under(const std::string& path, const std::string& folder)
{
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

struct Place
{
  bool known = false;
  bool top = false;
  int rank = 0;
  std::string folder;
};

// The layer of a path of the tree (relative to its root).
Place Locate(const std::string& path)
{
  Place place;
  size_t longest = 0;
  for (const std::string& folder : TopFolders()) {
    if (Under(path, folder) && folder.size() > longest) {
      longest = folder.size();
      place = {true, true, 0, folder};
    }
  }
  const std::vector<std::string>& layers = Layers();
  for (size_t rank = 0; rank < layers.size(); ++rank) {
    const std::string& folder = layers[rank];
    if (Under(path, folder) && folder.size() > longest) {
      longest = folder.size();
      place = {true, false, static_cast<int>(rank), folder};
    }
  }
  return place;
}

bool IsTest(const std::string& path)
{
  return path.find("/tests/") != std::string::npos || path.rfind("tests/", 0) == 0;
}

struct Include
{
  std::string file;
  int line;
  std::string target;
};

std::vector<Include> ReadIncludes(const fs::path& root)
{
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> includes;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory()) {
      if (name.starts_with(".") || (it.depth() == 0 && name == "build"))
        it.disable_recursion_pending();
      continue;
    }
    const std::string extension = it->path().extension().string();
    if (extension != ".h" && extension != ".cpp" && extension != ".c" && extension != ".inc")
      continue;
    const std::string file = fs::relative(it->path(), root).generic_string();
    std::ifstream in(it->path());
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
      ++number;
      if (text.find("include") == std::string::npos)
        continue;
      std::smatch match;
      if (std::regex_search(text, match, include))
        includes.push_back({file, number, match[1].str()});
    }
  }
  std::sort(includes.begin(), includes.end(), [](const Include& a, const Include& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  return includes;
}

// Why the include breaks the order, or nothing when it keeps it.
std::optional<std::string> Violation(const fs::path& root, const Include& include)
{
  const Place from = Locate(include.file);
  const Place to = Locate(include.target);
  if (!to.known) {
    // Headers of outside libraries written with quotes are not ours; a file of the tree in a
    // folder missing from the order is a fault of the order.
    if (fs::exists(root / include.target))
      return "includes a folder missing from the layering order";
    return std::nullopt;
  }
  if (!from.known)
    return "sits in a folder missing from the layering order";
  if (IsTest(include.target) && !(IsTest(include.file) || from.top))
    return "includes test code";
  if (from.top || IsTest(include.file))
    return std::nullopt;
  if (to.top)
    return to.folder + " sits on top: nothing includes it";
  if (to.rank <= from.rank)
    return std::nullopt;
  return from.folder + " may not include " + to.folder + ", which comes after it";
}

TEST(IncludeOrder, EveryIncludeOfTheTreeKeepsTheLayering)
{
  const fs::path root = VELOR_SOURCE_DIR;
  const std::vector<Include> includes = ReadIncludes(root);
  ASSERT_GT(includes.size(), 100u) << "no sources found under " << root;
  std::ostringstream faults;
  int count = 0;
  for (const Include& include : includes) {
    if (const auto why = Violation(root, include)) {
      ++count;
      faults << "  " << include.file << ":" << include.line << ": #include \"" << include.target
             << "\": " << *why << "\n";
    }
  }
  EXPECT_EQ(count, 0) << "includes against the layering order:\n" << faults.str();
}

TEST(IncludeOrder, TheOrderItselfClassifiesPaths)
{
  struct Case
  {
    const char* path;
    bool top;
    const char* folder;
  };
  const Case cases[] = {
      {"foundations/dicomwire/wire/DicomTag.h", false, "foundations/dicomwire"},
      {"foundations/dicom/parser/Parser.h", false, "foundations/dicom"},
      {"foundations/adapterbase/transformers/Decoder.h", false, "foundations/adapterbase"},
      {"foundations/imaging/kernels/ipp/IppBinding.h", false, "foundations/imaging"},
      {"acquisition/interface/Plugin.h", false, "acquisition/interface"},
      {"acquisition/cr/Reader.h", false, "acquisition"},
      {"pluginhost/DeviceManager.h", false, "pluginhost"},
      {"platform/twainapp/main.cpp", true, "platform/twainapp"},
      {"testing/RunProgram.h", true, "testing"},
  };
  for (const Case& c : cases) {
    const Place place = Locate(c.path);
    EXPECT_TRUE(place.known) << c.path;
    EXPECT_EQ(place.top, c.top) << c.path;
    EXPECT_EQ(place.folder, c.folder) << c.path;
  }
  EXPECT_FALSE(Locate("README.md").known);
  EXPECT_FALSE(Locate("foundations/dicomwirex/A.h").known);
}

// Includes planted in files that do not exist: every upward include is refused, every downward
// or sideways one (and any include of a test) is let through.
TEST(IncludeOrder, AnUpwardIncludeFails)
{
  struct Case
  {
    const char* file;
    const char* target;
    bool fault;
  };
  const Case cases[] = {
      {"foundations/core/TraceLog.cpp", "foundations/imaging/VXImage.h", true},
      {"foundations/dicomwire/wire/DicomTag.h", "foundations/imaging/VXImage.h", true},
      {"foundations/adapterbase/framework/DataAdapter.h", "foundations/dicom/reading/R.h", true},
      {"foundations/datamodule/D.h", "foundations/adapterbase/framework/DataAdapter.h", true},
      {"foundations/dataadapters/xml/X.h", "acquisition/interface/PluginExports.h", true},
      {"acquisition/interface/A.h", "pluginhost/DeviceManager.h", true},
      {"pluginhost/DeviceManager.cpp", "twain/core/CDSCore.h", true},
      {"bridge/module/B.cpp", "setup/model/S.h", true},
      {"foundations/core/C.cpp", "testing/RunProgram.h", true},
      {"foundations/core/C.cpp", "foundations/core/tests/T.h", true},
      {"foundations/imaging/I.cpp", "foundations/dicomwire/wire/DicomTag.h", false},
      {"foundations/dicom/reading/R.cpp", "foundations/adapterbase/transformers/T.h", false},
      {"foundations/dicomwire/dictionary/D.cpp", "foundations/dicomwire/wire/W.h", false},
      {"twain/core/CDSCore.cpp", "pluginhost/AcquisitionSensorTypeValidation.h", false},
      {"bridge/module/B.cpp", "pluginhost/DeviceManager.h", false},
      {"pluginhost/tests/T.cpp", "twain/tests/ScriptedPluginSetup.h", false},
      {"bench/B.cpp", "setup/model/S.h", false},
  };
  const fs::path nowhere = fs::path(VELOR_SOURCE_DIR) / "no such folder";
  for (const Case& c : cases) {
    const auto why = Violation(nowhere, {c.file, 1, c.target});
    EXPECT_EQ(why.has_value(), c.fault) << c.file << " -> " << c.target << ": " << why.value_or("");
  }
  // The order is strict both ways: of any two layers, the later may include the earlier only.
  const std::vector<std::string>& layers = Layers();
  for (size_t low = 0; low < layers.size(); ++low) {
    for (size_t high = low + 1; high < layers.size(); ++high) {
      const std::string lower = layers[low] + "/L.h";
      const std::string higher = layers[high] + "/H.h";
      EXPECT_FALSE(Violation(nowhere, {higher, 1, lower})) << higher << " -> " << lower;
      EXPECT_TRUE(Violation(nowhere, {lower, 1, higher})) << lower << " -> " << higher;
    }
  }
}

// The README's Layout table lists the same layers in the same order, then the folders on top.
TEST(IncludeOrder, TheReadmeLayoutListsTheLayersInOrder)
{
  std::ifstream in(fs::path(VELOR_SOURCE_DIR) / "README.md");
  std::vector<std::string> layered;
  std::vector<std::string> onTop;
  bool inLayout = false;
  bool top = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("## "))
      inLayout = line == "## Layout";
    if (!inLayout || !line.starts_with("| ") || line.starts_with("| folder"))
      continue;
    const std::string folder = line.substr(2, line.find(" |", 2) - 2);
    if (folder == "*on top*")
      top = true;
    else
      (top ? onTop : layered).push_back(folder);
  }
  EXPECT_EQ(layered, Layers());
  ASSERT_FALSE(onTop.empty());
  for (const std::string& folder : onTop) {
    EXPECT_NE(std::find(TopFolders().begin(), TopFolders().end(), folder), TopFolders().end())
        << folder;
  }
}

} // namespace
