// The splash, the launcher (its captions, its read-only settings and the
// start of a companion program) and the about box.
#include <sys/stat.h>

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QTest>

#include "app/CDlg_Splash.h"
#include "app/CDlg_Startup.h"
#include "app/CDlg_about.h"
#include "config/CAppData.h"
#include "config/LanguageMode.h"
#include "config/UiTextTable.h"
#include "dialogbase/tests/FrameFixture.h"
#include "win/messagebox.h"

namespace {

class StartupDialogsTest : public FrameTest {
 protected:
  void SetLanguage(const std::u16string& mode) {
    CAppData data;
    data.Open(Bin("Config.xml"));
    data.SetLanguageMode(mode);
  }
};

TEST_F(StartupDialogsTest, SplashEndsByItselfAfterFourTicksOrAtOnceWhenClosed) {
  {
    CDlg_Splash splash;
    const int ticks = CDlg_Splash::TickCount();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(splash.DoModal(), IDOK);
    // Its four ticks of half a second (a timer may come a little early);
    // a loaded machine may take longer, which is not measured here.
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_EQ(CDlg_Splash::TickCount(), ticks + 4);
  }
  CDlg_Splash splash;
  WhenModal<CDlg_Splash>([](CDlg_Splash* s) {
    QTest::keyClick(s, Qt::Key_Escape);
    EXPECT_TRUE(s->isVisible());
    QCloseEvent close;
    QApplication::sendEvent(s, &close);
  });
  const int ticks = CDlg_Splash::TickCount();
  EXPECT_EQ(splash.DoModal(), IDOK);
  EXPECT_LT(CDlg_Splash::TickCount(), ticks + 4);  // closed before its ticks ran out
}

TEST_F(StartupDialogsTest, FirstStartWritesTheDefaultFileAndNeverRewritesIt) {
  ASSERT_FALSE(win::FileExists(Bin("Config.xml")));
  std::string written;
  {
    CDlg_Startup launcher;
    WhenModal<CDlg_Startup>([&](CDlg_Startup* l) {
      written = testsupport::ReadFile(Bin("Config.xml"));
      // Enter and Esc do nothing; the close button ends the program.
      QTest::keyClick(l, Qt::Key_Escape);
      QTest::keyClick(l, Qt::Key_Return);
      EXPECT_TRUE(l->isVisible());
      l->SendMessage(WM_COMMAND, 1004);
    });
    EXPECT_EQ(launcher.DoModal(), IDCANCEL);
  }
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(testsupport::ReadFile(Bin("Config.xml")), written);
}

TEST_F(StartupDialogsTest, ScannerButtonShowsTheProductTitleOfTheLanguage) {
  const struct {
    std::u16string mode, title;
  } rows[] = {{u"繁体", u"Vellox 書刊掃描"}, {u"中文", u"Vellox 书刊扫描"}, {u"English", u"Vellox Book Scanner"}};
  for (const auto& r : rows) {
    SetLanguage(r.mode);
    CDlg_Startup launcher;
    WhenModal<CDlg_Startup>([&](CDlg_Startup* l) {
      EXPECT_EQ(l->ScannerButton().GetCaption(), r.title);
      QTest::mouseClick(&l->ScannerButton(), Qt::LeftButton);
    });
    EXPECT_EQ(launcher.DoModal(), IDOK);
    EXPECT_EQ(launcher.m_nChoice, 0);
  }
}

TEST_F(StartupDialogsTest, MissingVideoBoothIsReportedAndTheLauncherStays) {
  SetLanguage(u"English");
  CDlg_Startup launcher;
  WhenModal<CDlg_Startup>([](CDlg_Startup* l) {
    QTest::mouseClick(&l->VideoButton(), Qt::LeftButton);
    EXPECT_TRUE(l->isVisible());
    EXPECT_EQ(l->m_nChoice, -1);
    EXPECT_NE(l->ErrorText().find(u"could not be started"), std::u16string::npos);
    EXPECT_NE(l->ErrorText().find(u"Lumicast"), std::u16string::npos);
    l->SendMessage(WM_COMMAND, 1004);
  });
  EXPECT_EQ(launcher.DoModal(), IDCANCEL);
}

// The booth reads its language from the registry: it is the scanner's.
TEST_F(StartupDialogsTest, VideoBoothStartsWithoutArgumentsInTheScannersLanguageAndEndsTheLauncher) {
  testsupport::WriteFile(Bin("Lumicast/Lumicast"), "#!/bin/sh\nd=\"$(dirname \"$0\")\"\necho \"$#\" > \"$d/ran.tmp\" && mv \"$d/ran.tmp\" \"$d/ran\"\n");
  chmod(Bin("Lumicast/Lumicast").c_str(), 0755);
  SetLanguage(u"English");
  CDlg_Startup launcher;
  WhenModal<CDlg_Startup>([](CDlg_Startup* l) { QTest::mouseClick(&l->VideoButton(), Qt::LeftButton); });
  EXPECT_EQ(launcher.DoModal(), IDOK);
  EXPECT_EQ(launcher.m_nChoice, 1);
  SpinUntil([&] { return win::FileExists(Bin("Lumicast/ran")); });
  EXPECT_EQ(testsupport::ReadFile(Bin("Lumicast/ran")), "0\n");
  EXPECT_EQ(LanguageModeFromRegistry(), u"English");
}

TEST_F(StartupDialogsTest, AboutEndsOnlyThroughItsCloseButton) {
  CDlg_about about(nullptr);
  WhenModal<CDlg_about>([](CDlg_about* a) {
    // No main window: the texts are empty, the version characters remain.
    EXPECT_EQ(a->AboutText().GetText(), u"\n3.0(0)\n\n");
    EXPECT_EQ(a->CloseButton().geometry().right(), a->width() - 1);
    QTest::keyClick(a, Qt::Key_Escape);
    QCloseEvent close;
    QApplication::sendEvent(a, &close);
    EXPECT_TRUE(a->isVisible());
    QTest::mouseClick(&a->CloseButton(), Qt::LeftButton);
  });
  EXPECT_EQ(about.DoModal(), IDOK);
}

// The about box appends the version number to the text `Version`: each
// shipped language ends that text where the number can follow it.
TEST(ShippedLanguages, VersionTextEndsBeforeTheNumber) {
  for (const char* file : {"English.xml", "中文.xml"}) {
    UiTextTable texts;
    texts.Load(std::string(VELLOX_LANGUAGE_DIR) + "/" + file);
    const std::u16string& version = texts[UiTextId::MainDialog_Version];
    ASSERT_FALSE(version.empty()) << file;
    const char16_t last = version.back();
    EXPECT_FALSE((last >= u'0' && last <= u'9') || last == u'.') << file;
  }
}

}  // namespace
