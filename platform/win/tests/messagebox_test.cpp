/*
 * Checks that message boxes go to an installed hook, which sees text, caption and type and
 * supplies the answer. With no hook the box is written to stderr and the default button is
 * returned.
 */
#include "win/messagebox.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxHook, RoutesBoxesAndAnswers) {
  std::u16string seenText;
  std::u16string seenCaption;
  UINT seenType = 0;
  win::SetMessageBoxHook([&](HWND, const std::u16string& text, const std::u16string& caption,
                             UINT type) {
    seenText = text;
    seenCaption = caption;
    seenType = type;
    return IDNO;
  });
  // The narrow call takes UTF-8: these three bytes reach the hook as one UTF-16 unit.
  EXPECT_EQ(MessageBoxA(nullptr, "\xE4\xB8\xAD", "Title", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(seenText, u"中");
  EXPECT_EQ(seenCaption, u"Title");
  EXPECT_EQ(seenType, MB_YESNO | MB_ICONQUESTION);
  // The hook holds references to this test's locals, so it has to go before they do.
  win::SetMessageBoxHook({});
}

TEST(MessageBoxHook, WithoutHookAnswersTheDefaultButton) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(nullptr, u"Disk full", u"Export", MB_OK), IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, u"Go on?", u"Q", MB_YESNO), IDYES);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Export: Disk full"), std::string::npos);
}

}  // namespace
