/*
 * Checks how a debug message reaches Output in pieces, how file names and locations are formatted,
 * and how the message box variant titles its boxes. The first test overrides Output in a subclass
 * and compares the recorded pieces. The last test installs a message box handler that collects
 * text and caption, and takes it away again before comparing.
 */
#include "foundations/core/VXDebuggerString.h"

#include <gtest/gtest.h>
#include <vector>

#include "foundations/core/VXDebuggerMessageBox.h"
#include "platform/win32/MessageBox.h"

namespace {

// Keeps every piece of output.
class CapturingDebuggerString : public VXDebuggerString
{
public:
  CapturingDebuggerString(const char* file, int32_t line, const char* name)
      : VXDebuggerString(file, line, name)
  {
  }
  std::vector<std::string> pieces;

protected:
  void Output(const std::string& text) override { pieces.push_back(text); }
};

// The note is a piece of its own after the cut text, so it does not count towards the 2047 bytes
// kept.
const std::string kNote =
    "... (truncated by VXDebuggerString::operator() when longer than 2048 bytes";

TEST(VXDebuggerStringTest, MessageGoesOutInPieces)
{
  const struct
  {
    const char* file;
    int32_t line;
    const char* name;
    std::string message;
    std::vector<std::string> pieces;
  } cases[] = {
      {"c:\\src\\EncodedString.cpp",
       181,
       "EncodingString",
       "Cannot convert",
       {"c:\\src\\EncodedString.cpp(181) : EncodingString : Cannot convert", "\n"}},
      {"unit.cpp", -1, nullptr, "no location", {"no location"}},
      {"unit.cpp", 0, nullptr, "m", {"unit.cpp(0) : m", "\n"}},
      {nullptr, -1, "Name", "m", {"Name : m", "\n"}},
      {nullptr, -1, nullptr, "", {""}},
      {"f.cpp", 3, "N", "", {"f.cpp(3) : N : ", "\n"}},
      {nullptr, -1, nullptr, std::string(2047, 'a'), {std::string(2047, 'a')}},
      {nullptr, -1, nullptr, std::string(2048, 'a'), {std::string(2047, 'a'), kNote}},
      {"f.cpp",
       3,
       nullptr,
       std::string(9000, 'b'),
       {"f.cpp(3) : " + std::string(2047, 'b'), kNote, "\n"}},
  };
  for (const auto& c : cases) {
    CapturingDebuggerString debug(c.file, c.line, c.name);
    debug("%s", c.message.c_str());
    EXPECT_EQ(debug.pieces, c.pieces) << (c.file ? c.file : "") << " " << c.line;
  }
  // A null format acts as an empty message, yet the prefix and the line break still go out.
  CapturingDebuggerString nullFormat("f.cpp", 1, nullptr);
  nullFormat(nullptr);
  EXPECT_EQ(nullFormat.pieces, (std::vector<std::string>{"f.cpp(1) : ", "\n"}));
}

TEST(VXDebuggerStringTest, ShortFileNameAndLocation)
{
  const struct
  {
    const char* path;
    const char* name;
  } cases[] = {
      {"c:\\src\\core\\unit.cpp", "unit.cpp"},
      {"/src/core/unit.cpp", "unit.cpp"},
      {"c:\\src\\core/sub/unit.cpp", "core/sub/unit.cpp"}, // the backslash wins
      {"unit.cpp", "unit.cpp"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VXDebuggerString::ShortFileName(c.path), c.name) << c.path;
  EXPECT_EQ(VXDebuggerString("/a/b.cpp", 7, nullptr).FormatLocation(true), "b.cpp(7)");
  EXPECT_EQ(VXDebuggerString("/a/b.cpp", 7, nullptr).FormatLocation(false), "/a/b.cpp(7)");
  EXPECT_EQ(VXDebuggerString("/a/b.cpp", -1, nullptr).FormatLocation(false), "");
}

TEST(VXDebuggerStringTest, MessageBoxShowsEveryPieceUnderItsCaption)
{
  std::vector<std::pair<std::string, std::string>> boxes;
  win32::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, uint32_t) {
    boxes.emplace_back(text, caption);
    return int32_t{win32::IDOK};
  });
  VXDebuggerMessageBox("c:\\src\\BufferToolsFactory.cpp", 102,
                       "BufferTools")("Cannot create BufferTools instance");
  VXDebuggerMessageBox("/src/x.cpp", 5, nullptr)("plain");
  // The handler refers to the local vector, so it must be gone before the vector is.
  win32::SetMessageBoxHandler(nullptr);

  // The text carries the full path and the caption the short one; a null name becomes "VXDebugger"
  // in the caption only.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"c:\\src\\BufferToolsFactory.cpp(102) : BufferTools : Cannot create BufferTools instance",
       "BufferTools : BufferToolsFactory.cpp(102)"},
      {"\n", "BufferTools : BufferToolsFactory.cpp(102)"},
      {"/src/x.cpp(5) : plain", "VXDebugger : x.cpp(5)"},
      {"\n", "VXDebugger : x.cpp(5)"},
  };
  EXPECT_EQ(boxes, expected);
}

} // namespace
