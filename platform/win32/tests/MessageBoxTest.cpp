/*
 * Checks what a message box answers when nobody is there to click, and how boxes and debug lines
 * are routed to installed handlers. Handlers are global state: they stay in force until replaced,
 * and passing null brings back the default behaviour.
 */
#include "platform/win32/MessageBox.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(MessageBoxTest, DefaultAnswerIsTheDefaultButton)
{
  // The style selects a set of buttons and which of them is the default. Yes/no/cancel with
  // MB_DEFBUTTON3 answers IDCANCEL; without a default-button flag the first button counts, and
  // icon flags do not alter the answer.
  const struct
  {
    uint32_t style;
    int32_t answer;
  } cases[] = {
      {win32::MB_OK, win32::IDOK},
      {win32::MB_OK | win32::MB_ICONERROR, win32::IDOK},
      {win32::MB_OKCANCEL | win32::MB_DEFBUTTON2, win32::IDCANCEL},
      {win32::MB_YESNO, win32::IDYES},
      {win32::MB_YESNO | win32::MB_DEFBUTTON2 | win32::MB_ICONQUESTION, win32::IDNO},
      {win32::MB_YESNOCANCEL | win32::MB_DEFBUTTON3, win32::IDCANCEL},
      {win32::MB_ABORTRETRYIGNORE | win32::MB_DEFBUTTON3, win32::IDIGNORE},
      {win32::MB_RETRYCANCEL, win32::IDRETRY},
  };
  for (const auto& c : cases)
    EXPECT_EQ(win32::DefaultMessageBoxAnswer(c.style), c.answer) << std::hex << c.style;
}

TEST(MessageBoxTest, InstalledHandlersReceiveEveryBoxAndLine)
{
  struct Box
  {
    std::string text, caption;
    uint32_t style;
  };
  std::vector<Box> boxes;
  // The handler holds a reference to the local vector, so it has to be removed before the test
  // returns.
  win32::SetMessageBoxHandler(
      [&](const std::string& text, const std::string& caption, uint32_t style) {
        boxes.push_back({text, caption, style});
        return int32_t{win32::IDNO};
      });
  EXPECT_EQ(win32::MessageBox("Cannot create BufferTools instance", "BufferTools : x.cpp(102)",
                              win32::MB_YESNO),
            win32::IDNO);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot create BufferTools instance");
  EXPECT_EQ(boxes[0].caption, "BufferTools : x.cpp(102)");
  EXPECT_EQ(boxes[0].style, win32::MB_YESNO);

  // Removing the handler restores the default, which answers without blocking.
  win32::SetMessageBoxHandler(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(win32::MessageBox("text", "caption", win32::MB_OKCANCEL), win32::IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[caption] text\n");
  // Still one box: the second call went to stderr and not to the removed handler.
  EXPECT_EQ(boxes.size(), 1u);

  std::vector<std::string> lines;
  win32::SetDebugOutputHandler([&](const std::string& text) { lines.push_back(text); });
  win32::OutputDebugString("one\n");
  win32::OutputDebugString("two\n");
  win32::SetDebugOutputHandler(nullptr);
  win32::OutputDebugString("dropped\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n"}));
}

} // namespace
