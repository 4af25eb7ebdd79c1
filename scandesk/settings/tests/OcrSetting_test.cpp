// The OCR settings dialog: what it opens with for each stored choice, the
// language and kind clicks, what Confirm stores and returns, and the close
// button storing nothing.
#include <QTest>

#include "settings/tests/DialogFixture.h"
#include "settings/CDlg_OcrSetting.h"
#include "win/messagebox.h"

namespace {

class OcrSettingTest : public DialogTest {
 protected:
  OcrSettingTest() { StartMain(); }
  std::unique_ptr<CDlg_OcrSetting> Open(const char16_t* manual, const char16_t* language, const char16_t* kind) {
    data_.Settings().OcrElseOption = manual;
    data_.Settings().OcrLanguage = language;
    data_.Settings().TQOCROptions = kind;
    EXPECT_TRUE(data_.SaveAll());
    auto dlg = std::make_unique<CDlg_OcrSetting>(*main_, &main_->window);
    dlg->Create();
    dlg->show();
    QApplication::processEvents();
    return dlg;
  }
  static void Click(CDlg_OcrSetting& dlg, int id) { QTest::mouseClick(dlg.Choice(id), Qt::LeftButton); }
  // The visible radios among ids, and the checked ones.
  static std::vector<int> Shown(CDlg_OcrSetting& dlg, std::initializer_list<int> ids) {
    std::vector<int> out;
    for (int id : ids)
      if (dlg.Choice(id)->isVisible()) out.push_back(id);
    return out;
  }
  static std::vector<int> Checked(CDlg_OcrSetting& dlg, std::initializer_list<int> ids) {
    std::vector<int> out;
    for (int id : ids)
      if (dlg.Choice(id)->IsChecked()) out.push_back(id);
    return out;
  }
  static constexpr std::initializer_list<int> kLanguages = {1003, 1002, 1008, 1024, 1007, 1022, 1023, 1009};
  static constexpr std::initializer_list<int> kKinds = {1028, 1025, 1026, 1027};
};

TEST_F(OcrSettingTest, StoredDefaultOpensWithSimplifiedChineseAndTheFourKinds) {
  auto dlg = Open(u"0", u"2", u"0");
  EXPECT_EQ(Shown(*dlg, kLanguages), (std::vector<int>{1003, 1024, 1007, 1022, 1023}));
  EXPECT_EQ(Checked(*dlg, kLanguages), std::vector<int>{1003});
  EXPECT_EQ(Shown(*dlg, kKinds), (std::vector<int>{1028, 1025, 1026, 1027}));
  EXPECT_EQ(Checked(*dlg, kKinds), std::vector<int>{1028});
  // The kinds stand in a column right of the first preset.
  EXPECT_EQ(dlg->Choice(1028)->x(), dlg->Choice(1003)->geometry().right() + 41);
  EXPECT_EQ(dlg->Choice(1025)->y(), dlg->Choice(1028)->geometry().bottom() + 6);
  QTest::mouseClick(&dlg->ConfirmButton(), Qt::LeftButton);
  EXPECT_EQ(dlg->result(), IDOK);
  EXPECT_EQ(dlg->m_nLanguageCode, 2);
  EXPECT_EQ(dlg->m_strLanguageList, u"ChinesePRC");
  EXPECT_NE(ConfigXml().find("<OcrLanguage>2</OcrLanguage>"), std::string::npos);
}

TEST_F(OcrSettingTest, LanguageClicksDecideTheKinds) {
  // English stored: only the normal kind, checked.
  auto english = Open(u"0", u"1", u"2");
  EXPECT_EQ(Shown(*english, kKinds), std::vector<int>{1028});
  EXPECT_TRUE(english->Choice(1028)->IsChecked());
  english->close();

  // Business cards with simplified Chinese, then traditional Chinese: kept;
  // then Korean: the normal kind again.
  auto dlg = Open(u"0", u"2", u"0");
  Click(*dlg, 1026);
  EXPECT_EQ(Checked(*dlg, kKinds), std::vector<int>{1026});
  Click(*dlg, 1024);
  EXPECT_EQ(Shown(*dlg, kKinds).size(), 4u);
  EXPECT_EQ(Checked(*dlg, kKinds), std::vector<int>{1026});
  Click(*dlg, 1022);
  EXPECT_EQ(Checked(*dlg, kLanguages), std::vector<int>{1022});
  EXPECT_EQ(Shown(*dlg, kKinds), std::vector<int>{1028});
  EXPECT_EQ(Checked(*dlg, kKinds), std::vector<int>{1028});
  QTest::mouseClick(&dlg->ConfirmButton(), Qt::LeftButton);
  EXPECT_EQ(dlg->m_nLanguageCode, 8192);
  EXPECT_EQ(dlg->m_strLanguageList, u"Korean");
  EXPECT_EQ(data_.Settings().OcrElseOption, u"0");
  EXPECT_EQ(data_.Settings().OcrLanguage, u"8192");
  EXPECT_EQ(data_.Settings().TQOCROptions, u"0");
}

TEST_F(OcrSettingTest, AStoredManualChoiceSurvivesConfirm) {
  struct Case {
    const char16_t* language;
    int code;
    std::u16string list;
  };
  for (const Case& c : {Case{u"17", 17, u"English,German"}, Case{u"0", 0, u""}}) {
    auto dlg = Open(u"1", c.language, u"0");
    EXPECT_TRUE(Checked(*dlg, {1003, 1002, 1008, 1024, 1007, 1022, 1023}).empty());
    EXPECT_TRUE(Shown(*dlg, kKinds).empty());
    QTest::mouseClick(&dlg->ConfirmButton(), Qt::LeftButton);
    EXPECT_EQ(dlg->m_nLanguageCode, c.code);
    EXPECT_EQ(dlg->m_strLanguageList, c.list);
    EXPECT_EQ(data_.Settings().OcrElseOption, u"1");
    EXPECT_EQ(data_.Settings().OcrLanguage, std::u16string(c.language));
  }
  // Japanese clicked first replaces it.
  auto dlg = Open(u"1", u"17", u"2");
  Click(*dlg, 1023);
  QTest::mouseClick(&dlg->ConfirmButton(), Qt::LeftButton);
  EXPECT_EQ(dlg->m_nLanguageCode, 4096);
  EXPECT_EQ(dlg->m_strLanguageList, u"Japanese");
  EXPECT_EQ(data_.Settings().OcrElseOption, u"0");
  EXPECT_EQ(data_.Settings().TQOCROptions, u"0");
}

TEST_F(OcrSettingTest, StoredValuesOutsideTheTables) {
  // An undefined language code: nothing checked, Confirm stores simplified
  // Chinese rather than an undefined code.
  auto dlg = Open(u"0", u"7", u"0");
  EXPECT_TRUE(Checked(*dlg, kLanguages).empty());
  QTest::mouseClick(&dlg->ConfirmButton(), Qt::LeftButton);
  EXPECT_EQ(dlg->m_nLanguageCode, 2);
  EXPECT_EQ(dlg->m_strLanguageList, u"ChinesePRC");
  EXPECT_EQ(data_.Settings().OcrLanguage, u"2");

  // A kind outside 0 to 3 with a Chinese preset checks no kind: the empty
  // text unless one is picked.
  auto kind = Open(u"0", u"4", u"9");
  EXPECT_TRUE(Checked(*kind, kKinds).empty());
  QTest::mouseClick(&kind->ConfirmButton(), Qt::LeftButton);
  EXPECT_EQ(data_.Settings().TQOCROptions, u"");
}

TEST_F(OcrSettingTest, CloseAndEnterEscStoreNothing) {
  auto dlg = Open(u"0", u"2", u"0");
  const std::string before = ConfigXml();
  const AppSettings stored = data_.Settings();
  Click(*dlg, 1007);
  Click(*dlg, 1023);
  QTest::keyClick(dlg.get(), Qt::Key_Escape);
  QTest::keyClick(dlg.get(), Qt::Key_Return);
  EXPECT_TRUE(dlg->isVisible());
  QTest::mouseClick(&dlg->CloseButton(), Qt::LeftButton);
  EXPECT_EQ(dlg->result(), IDCANCEL);
  EXPECT_EQ(ConfigXml(), before);
  EXPECT_EQ(data_.Settings().OcrElseOption, stored.OcrElseOption);
  EXPECT_EQ(data_.Settings().OcrLanguage, stored.OcrLanguage);
  EXPECT_EQ(data_.Settings().TQOCROptions, stored.TQOCROptions);
}

}  // namespace
