// The namespace rule over every header of the tree (tests aside): our own code lives in
// velor::<the folder's namespace> (names nested under it are free); the system's published
// names keep their spelling, so the namespaces that start with a capital (VemraDental::…, the
// value sets such as Sex) are left as they stand; the stand-ins of outside libraries keep their
// library's short namespace; a header may open another folder's namespace only to declare names
// ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each folder's own namespace under velor; a file belongs to the longest folder it sits under.
const std::map<std::string, std::string>& FolderNamespaces()
{
  // Two folders may share a namespace, as foundations/dicomwire and foundations/dicom do with
  // velor::dicom. Headers outside the listed folders are not judged at all, so a new folder needs
  // an entry here to come under the rule.
  static const std::map<std::string, std::string> folders = {
      {"platform/dcmacc", "velor::dcmacc"},
      {"platform/devices", "velor::devices"},
      {"platform/host", "velor::host"},
      {"platform/ipp", "velor::ipp"},
      {"platform/twainabi", "velor::twainabi"},
      {"platform/twainapp", "velor::twainapp"},
      {"platform/twaindsm", "velor::twaindsm"},
      {"platform/win32", "velor::win32"},
      {"platform/xbase", "velor::xbase"},
      {"foundations/core", "velor::core"},
      {"foundations/dicomwire", "velor::dicom"},
      {"foundations/imaging", "velor::imaging"},
      {"foundations/vxcodec", "velor::vxcodec"},
      {"foundations/processing", "velor::processing"},
      {"foundations/datamodule", "velor::datamodule"},
      {"foundations/adapterbase", "velor::dataadapters"},
      {"foundations/dicom", "velor::dicom"},
      {"foundations/dataadapters", "velor::dataadapters"},
      {"acquisition", "velor::acquisition"},
      {"pluginhost", "velor::pluginhost"},
      {"twain", "velor::twain"},
      {"bridge", "velor::bridge"},
      {"setup", "velor::setup"},
      {"testing", "velor::testing"},
      {"tests/e2e", "velor::e2e"},
      {"bench", "velor::bench"},
  };
  return folders;
}

// The short namespaces of the outside libraries our stand-ins implement, each in its folder.
const std::map<std::string, std::string>& LibraryNamespaces()
{
  static const std::map<std::string, std::string> libraries = {
      {"win32", "platform/win32"}, {"ipp", "platform/ipp"}, {"xbase", "platform/xbase"}};
  return libraries;
}

bool Within(const std::string& path, const std::string& folder)
{
  // The slash must follow the folder's name directly, so foundations/dicomwire/wire/W.h is not
  // taken for a file of foundations/dicom.
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

std::optional<std::string> FolderOf(const std::string& path)
{
  std::optional<std::string> best;
  for (const auto& [folder, name] : FolderNamespaces()) {
    // No listed folder sits inside another at present; the length comparison matters as soon as a
    // subfolder gets a namespace of its own.
    if (Within(path, folder) && (!best || folder.size() > best->size()))
      best = folder;
  }
  return best;
}

bool SameOrUnder(const std::string& name, const std::string& outer)
{
  // The "::" is part of the comparison, so velor::dicom::reading lies under velor::dicom but
  // velor::dicomreading does not.
  return name == outer || (name.size() > outer.size() + 2 && name.starts_with(outer + "::"));
}

// Comments, string and character literals and preprocessor lines blanked out, lines kept.
std::string Code(const std::string& text)
{
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  // True until the line shows something other than white space, so an indented # still starts a
  // directive and a # in mid-line does not.
  bool lineStart = true;
  while (i < text.size()) {
    const char c = text[i];
    if (lineStart && c == '#') {
      while (i < text.size() && text[i] != '\n') {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n')
          ++i;
        ++i;
      }
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      // Stops in front of the newline, which then takes the ordinary path below: it is copied and
      // starts a new line.
      while (i < text.size() && text[i] != '\n')
        ++i;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? text.size() : end + 2;
      // The comment's newlines are put back, because NamespaceBlocks counts them to report the
      // line of a block. An unclosed comment runs to the end of the text.
      out.append(std::count(text.begin() + i, text.begin() + stop, '\n'), '\n');
      i = stop;
      continue;
    }
    // In 1'000 the quote follows a digit and is copied like any other character; taken for the
    // start of a literal, it would swallow the code after it, braces included.
    const bool digitSeparator =
        c == '\'' && i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]));
    if ((c == '"' || c == '\'') && !digitSeparator) {
      ++i;
      while (i < text.size() && text[i] != c && text[i] != '\n') {
        // Steps over the escaped character too, so \" does not end the string.
        if (text[i] == '\\')
          ++i;
        ++i;
      }
      ++i;
      out += ' ';
      continue;
    }
    if (c == '\n')
      lineStart = true;
    else if (!std::isspace(static_cast<unsigned char>(c)))
      lineStart = false;
    out += c;
    ++i;
  }
  return out;
}

// One opened namespace. A namespace opened twice in a header gives two blocks, each judged on its
// own body.
struct NamespaceBlock
{
  std::string name; // fully qualified; "" for an anonymous namespace at the top
  bool anonymous = false;
  int line = 0;
  // Text inside other braces is dropped but the braces stay: "class A { int x; };" is kept as
  // "class A {};", enough to tell a definition from a declaration.
  std::string body; // the block's own text, nested namespaces left out
};

// Every namespace block of a header, with its qualified name and body.
std::vector<NamespaceBlock> NamespaceBlocks(const std::string& text)
{
  // The name may hold only word characters, colons and white space before "{" or "=", so "using
  // namespace std;" stops at the semicolon and does not match.
  static const std::regex opening(R"re(^namespace\s*([A-Za-z_][\w:\s]*?)?\s*([{=]))re");
  const std::string code = Code(text);
  struct Frame
  {
    bool isNamespace;
    // An index rather than a pointer, since blocks may reallocate as it grows.
    size_t block; // index in blocks, for a namespace
  };
  std::vector<NamespaceBlock> blocks;
  std::vector<Frame> frames;
  int line = 1;
  // The name of the nearest open namespace, already qualified with those around it; empty at file
  // scope.
  auto enclosing = [&]() -> std::string {
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
      if (it->isNamespace)
        return blocks[it->block].name;
    }
    return {};
  };
  auto inNamespacesOnly = [&] {
    // Also true with no frame open, which is file scope. Inside a class or function body the word
    // cannot open a namespace, so it is not examined there.
    return std::all_of(frames.begin(), frames.end(), [](const Frame& f) { return f.isNamespace; });
  };
  // Null at file scope and inside class or function braces, where characters belong to no body.
  // The pointer is used at once, before another block can be added and move the strings.
  auto innermostBody = [&]() -> std::string* {
    if (frames.empty() || !frames.back().isNamespace)
      return nullptr;
    return &blocks[frames.back().block].body;
  };
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '\n')
      ++line;
    const bool wordStart =
        i == 0 || !(std::isalnum(static_cast<unsigned char>(code[i - 1])) || code[i - 1] == '_');
    if (wordStart && c == 'n' && code.compare(i, 9, "namespace") == 0 && inNamespacesOnly()) {
      std::smatch match;
      // Bounds the text copied and searched for each occurrence; an opening brace further away
      // than this is not recognised.
      const std::string rest = code.substr(i, 300);
      // An alias such as "namespace dm = VemraDental::DataModule;" matches with "=" and opens
      // nothing, so it falls through and is copied as ordinary text.
      if (std::regex_search(rest, match, opening) && match[2] == "{") {
        std::string name = match[1].matched ? match[1].str() : "";
        // With white space gone, "velor :: core" compares equal to "velor::core".
        name.erase(
            std::remove_if(name.begin(), name.end(),
                           [](char ch) { return std::isspace(static_cast<unsigned char>(ch)); }),
            name.end());
        if (name.starts_with("inline"))
          name = name.substr(6);
        const std::string outer = enclosing();
        NamespaceBlock block;
        block.anonymous = name.empty();
        // Inside velor, "imaging::mmx" becomes velor::imaging::mmx. An anonymous namespace takes
        // the name of the one around it and is judged as that one.
        block.name = outer.empty() ? name : (name.empty() ? outer : outer + "::" + name);
        block.line = line;
        blocks.push_back(block);
        frames.push_back({true, blocks.size() - 1});
        // The loop jumps over the matched text, so the newlines in it are counted here.
        for (size_t k = 0; k < static_cast<size_t>(match.length(0)); ++k)
          line += rest[k] == '\n';
        // Lands on the opening brace, and the loop's own step passes it. Its frame is already
        // pushed; meeting the brace again would push a second one that nothing closes.
        i += match.length(0) - 1;
        continue;
      }
    }
    if (c == '{') {
      // Written before the push, while the enclosing namespace is still the innermost frame.
      if (std::string* body = innermostBody())
        *body += c;
      frames.push_back({false, 0});
      continue;
    }
    if (c == '}') {
      // Has to be read before the pop. The closing brace of a nested namespace is kept out of the
      // outer body, as its opening brace was; a lone brace there would make the body fail
      // DeclaresAheadOnly.
      const bool closesNamespace = !frames.empty() && frames.back().isNamespace;
      if (!frames.empty())
        frames.pop_back();
      if (std::string* body = innermostBody(); body && !closesNamespace)
        *body += c;
      continue;
    }
    if (std::string* body = innermostBody())
      *body += c;
  }
  return blocks;
}

// A body that only declares names ahead ("class X;", "struct Y;", "enum class Z : int;").
bool DeclaresAheadOnly(const std::string& body)
{
  // An empty body matches as well, since the group may repeat zero times. A brace or a function
  // declaration such as "int f();" does not match.
  static const std::regex ahead(
      R"re(^(\s*(template\s*<[^>]*>\s*)?(class|struct|enum\s+class|enum)\s+\w+(\s*:\s*[\w:]+)?\s*;)*\s*$)re");
  return std::regex_match(body, ahead);
}

// Why a namespace block of a file breaks the rule, or nothing.
std::optional<std::string> Fault(const std::string& file, const NamespaceBlock& block)
{
  // The checks below run from the most general exemption to the narrowest, and the first that
  // applies decides.
  const std::optional<std::string> folder = FolderOf(file);
  if (!folder)
    return std::nullopt;
  const std::string& own = FolderNamespaces().at(*folder);
  const std::string& name = block.name;
  if (name.empty())
    return std::nullopt; // anonymous
  // Without "::" the find gives npos and the whole name is taken.
  const std::string first = name.substr(0, name.find("::"));
  if (std::isupper(static_cast<unsigned char>(first[0])))
    return std::nullopt; // a published name of the system (or a macro naming one)
  if (first == "velor") {
    if (SameOrUnder(name, own))
      return std::nullopt;
    // The name must belong to some listed folder: foundations/imaging may declare "class
    // TraceLog;" in velor::core, but velor::dicomreading is refused even for a forward
    // declaration, as no entry covers it.
    for (const auto& [other, otherName] : FolderNamespaces()) {
      if (SameOrUnder(name, otherName) && DeclaresAheadOnly(block.body))
        return std::nullopt;
    }
    // Lets through the outer block of "namespace velor { namespace imaging { ... } }": nested text
    // is left out, so its own body is only white space. Code placed directly in velor is still
    // refused.
    if (name == "velor" && DeclaresAheadOnly(block.body))
      return std::nullopt;
    return "puts code in " + name + "; the folder's own namespace is " + own;
  }
  const auto library = LibraryNamespaces().find(first);
  if (library != LibraryNamespaces().end()) {
    if (*folder == library->second || DeclaresAheadOnly(block.body))
      return std::nullopt;
    return "opens " + first + ", the namespace of " + library->second;
  }
  if (first == "std")
    return std::nullopt; // specialisations of standard templates (hash, formatter)
  // Reached by other lower-case names whatever their body holds: even an empty "namespace y {}" is
  // a fault.
  return "opens " + name + " outside velor::; the folder's own namespace is " + own;
}

std::vector<std::string> FaultsOf(const std::string& file, const std::string& text)
{
  std::vector<std::string> faults;
  for (const NamespaceBlock& block : NamespaceBlocks(text)) {
    if (auto why = Fault(file, block))
      faults.push_back(file + ":" + std::to_string(block.line) + ": " + *why);
  }
  return faults;
}

bool IsTestPath(const std::string& path)
{
  // The first search needs a slash in front, so a tests folder at the root takes the second
  // condition. Headers of tests/e2e have a namespace in the table and are checked.
  return path.find("/tests/") != std::string::npos ||
         (path.starts_with("tests/") && !path.starts_with("tests/e2e/"));
}

TEST(NamespaceRule, EveryHeaderOfTheTreeKeepsIt)
{
  const fs::path root = VELOR_SOURCE_DIR;
  std::vector<std::string> faults;
  int headers = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory()) {
      // Depth 0 means directly under the root: only that build folder is skipped, one deeper in
      // the tree is still read.
      if (name.starts_with(".") || (it.depth() == 0 && name == "build"))
        it.disable_recursion_pending();
      continue;
    }
    const std::string extension = it->path().extension().string();
    if (extension != ".h" && extension != ".inc")
      continue;
    const std::string file = fs::relative(it->path(), root).generic_string();
    if (IsTestPath(file))
      continue;
    std::ifstream in(it->path());
    std::stringstream text;
    text << in.rdbuf();
    ++headers;
    for (std::string& fault : FaultsOf(file, text.str()))
      faults.push_back(std::move(fault));
  }
  // Directory iteration has no set order; sorting keeps the report the same from run to run.
  std::sort(faults.begin(), faults.end());
  // With a wrong root there would be no headers and no faults, and the test would pass without
  // having checked anything.
  ASSERT_GT(headers, 100) << "no headers found under " << root;
  std::ostringstream list;
  for (const std::string& fault : faults)
    list << "  " << fault << "\n";
  EXPECT_TRUE(faults.empty()) << "namespaces against the rule:\n" << list.str();
}

// Planted headers: what the rule lets through and what it refuses.
TEST(NamespaceRule, PlantedHeaders)
{
  struct Case
  {
    const char* file;
    const char* text;
    bool fault;
  };
  // The files need not exist: the path only selects the folder and the text is judged as given. In
  // the S.h case the braces of S and f must both be closed again before namespace y counts as
  // opened at file scope.
  const Case cases[] = {
      {"foundations/imaging/A.h", "namespace velor::imaging {\nclass A {};\n}\n", false},
      {"foundations/imaging/A.h", "namespace velor {\nnamespace imaging::mmx {\nint f();\n}\n}\n",
       false},
      {"foundations/imaging/A.h", "namespace velor::processing {\nclass A {};\n}\n", true},
      {"foundations/imaging/A.h", "namespace velor::core {\nclass TraceLog;\n}\n", false},
      {"foundations/imaging/A.h", "namespace helpers {\nint f();\n}\n", true},
      {"foundations/imaging/A.h", "namespace {\nint f();\n}\n", false},
      {"foundations/dicom/reading/R.h", "namespace velor::dicomreading {\nint f();\n}\n", true},
      {"foundations/dicom/reading/R.h", "namespace velor::dicom::reading {\nint f();\n}\n", false},
      {"foundations/dicomwire/wire/W.h", "namespace velor::dicom {\nnamespace tags {\n}\n}\n",
       false},
      {"foundations/adapterbase/framework/F.h",
       "namespace VemraDental::DataModule {\nclass DataAdapter {};\n}\n", false},
      {"foundations/core/T.h", "namespace TraceLog {\nvoid Trace();\n}\n", false},
      {"platform/win32/W.h", "namespace win32 {\nint f();\n}\n", false},
      {"foundations/core/W.h", "namespace win32 {\nint f();\n}\n", true},
      {"foundations/core/W.h", "namespace win32 {\nclass Registry;\n}\n", false},
      {"pluginhost/D.h", "namespace velor::twain {\nclass DeviceManager {};\n}\n", true},
      {"foundations/core/N.h", "namespace dm = VemraDental::DataModule;\nclass A {};\n", false},
      {"foundations/core/C.h", "// namespace helpers {\nconst char* s = \"namespace x {\";\n",
       false},
      {"foundations/core/S.h", "struct S { int f() { return 1; } };\nnamespace y {\n}\n", true},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> faults = FaultsOf(c.file, c.text);
    // Only whether there is a fault is compared, not its wording; the first fault is printed when
    // the expectation fails.
    EXPECT_EQ(!faults.empty(), c.fault) << c.file << ":\n"
                                        << c.text << (faults.empty() ? "" : faults.front());
  }
}

} // namespace
