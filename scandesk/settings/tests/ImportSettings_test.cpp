// The import settings dialog: the stored values it opens with, Cancel and
// the close request changing nothing, OK storing the choices, refreshing
// the scan settings panel and then starting the import, and the deskew
// settings never touched.
#include <QTest>

#include "settings/tests/DialogFixture.h"
#include "settings/CDlg_LoadFilesSetting.h"
#include "win/messagebox.h"

namespace {

class ImportSettingsTest : public DialogTest {
 protected:
  ImportSettingsTest() {
    StartMain();
    AppSettings& s = data_.Settings();
    s.ClrMode = u"0";
    s.ImageProcessType = u"0";
    s.TQProcessMode = u"2";
    s.DeskewCrop = u"1";
    s.MultiDeskewCrop = u"1";
    EXPECT_TRUE(data_.SaveAll());
  }
  std::unique_ptr<CDlg_LoadFilesSetting> Open() {
    auto dlg = std::make_unique<CDlg_LoadFilesSetting>(*main_);
    dlg->Create();
    dlg->show();
    QApplication::processEvents();
    return dlg;
  }
  void Click(CDlg_LoadFilesSetting& dlg, int id) { QTest::mouseClick(dlg.Radio(id), Qt::LeftButton); }
  std::vector<int> Checked(CDlg_LoadFilesSetting& dlg) {
    std::vector<int> out;
    for (int id = 1006; id <= 1026; ++id)
      if (dlg.Radio(id) && dlg.Radio(id)->IsChecked()) out.push_back(id);
    return out;
  }
};

TEST_F(ImportSettingsTest, OpensWithTheStoredChoices) {
  data_.Settings().ClrMode = u"4";
  data_.Settings().ImageProcessType = u"x";  // not a number: 0
  data_.Settings().ScanType = u"3";
  data_.Settings().TQProcessMode = u"7";
  auto dlg = Open();
  EXPECT_EQ(Checked(*dlg), (std::vector<int>{1014, 1016, 1020}));
  EXPECT_EQ(dlg->StoreFileType(), u"");
  EXPECT_EQ(dlg->width(), 500);
  EXPECT_FALSE(dlg->Radio(1011)->isVisible());
  // OK and Cancel centred as a pair with a button's width between them.
  const int w = dlg->OkButton().width();
  EXPECT_EQ(dlg->OkButton().x(), (500 - 3 * w) / 2);
  EXPECT_EQ(dlg->CancelButton().x(), dlg->OkButton().x() + 2 * w);
}

TEST_F(ImportSettingsTest, CancelAndTheCloseRequestChangeNothing) {
  const std::string before = ConfigXml();
  for (int way = 0; way < 2; ++way) {
    main_->calls.clear();
    auto dlg = Open();
    Click(*dlg, 1008);
    Click(*dlg, 1018);
    Click(*dlg, 1024);
    EXPECT_EQ(Checked(*dlg), (std::vector<int>{1008, 1011, 1018, 1024}));
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    dlg->close();  // the close request refreshes the panel and leaves it open
    EXPECT_TRUE(dlg->isVisible());
    if (way == 0)
      QTest::mouseClick(&dlg->CancelButton(), Qt::LeftButton);
    else
      QTest::mouseClick(&dlg->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), IDCANCEL);
    EXPECT_EQ(main_->calls, (std::vector<std::string>{"LoadScanSettings ClrMode=0", "LoadScanSettings ClrMode=0"}));
    const AppSettings& s = data_.Settings();
    EXPECT_EQ(s.ClrMode, u"0");
    EXPECT_EQ(s.ImageProcessType, u"0");
    EXPECT_EQ(s.TQProcessMode, u"2");
    EXPECT_EQ(s.DeskewCrop, u"1");
    EXPECT_EQ(s.MultiDeskewCrop, u"1");
  }
  EXPECT_EQ(ConfigXml(), before);
}

TEST_F(ImportSettingsTest, OkStoresTheChoicesRefreshesThePanelThenImports) {
  auto dlg = Open();
  Click(*dlg, 1009);
  Click(*dlg, 1018);
  Click(*dlg, 1026);
  QTest::mouseClick(&dlg->OkButton(), Qt::LeftButton);
  EXPECT_EQ(dlg->result(), IDOK);
  EXPECT_EQ(main_->calls,
            (std::vector<std::string>{"LoadScanSettings ClrMode=2", "ImportFiles ClrMode=2 DeskewCrop=1"}));
  const AppSettings& s = data_.Settings();
  EXPECT_EQ(s.ClrMode, u"2");
  EXPECT_EQ(s.ImageProcessType, u"2");
  EXPECT_EQ(s.TQProcessMode, u"3");
  EXPECT_EQ(s.DeskewCrop, u"1");
  EXPECT_EQ(s.MultiDeskewCrop, u"1");
}

TEST_F(ImportSettingsTest, OkWithNoFileTypeCheckedStoresTheEmptyText) {
  data_.Settings().TQProcessMode = u"7";
  data_.Settings().ClrMode = u"9";
  auto dlg = Open();
  QTest::mouseClick(&dlg->OkButton(), Qt::LeftButton);
  EXPECT_EQ(data_.Settings().TQProcessMode, u"");
  // A group left unchecked keeps its stored value.
  EXPECT_EQ(data_.Settings().ClrMode, u"9");
}

}  // namespace
