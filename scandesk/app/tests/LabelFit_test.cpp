// Every text of the main window and its panels and of every dialog fits
// its control and keeps clear of the controls beside it, in Chinese and in
// English, measured with the fonts the controls paint with over the staged
// skins and language files. With VELLOX_SHOT_DIR set, each is also written
// there as a picture for a look by eye, with a file dialog.
#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "dialogbase/CDlg_MessageBox.h"
#include "app/CDlg_Startup.h"
#include "app/CDlg_about.h"
#include "app/ScanDeskDlg.h"
#include "book/CDlg_CreateBookNode.h"
#include "capture/CDlg_Camera.h"
#include "capture/CDlg_StartVideo.h"
#include "jobs/CDlg_ExportNode.h"
#include "jobs/CDlg_ExportPart.h"
#include "jobs/CDlg_Print.h"
#include "jobs/CDlg_Waitting.h"
#include "jobs/CTQOnlineOcr.h"
#include "settings/CDlg_SetOutputDir.h"
#include "book/CDlg_tree.h"
#include "config/LanguageMode.h"
#include "settings/CDlg_LoadFilesSetting.h"
#include "settings/CDlg_OcrSetting.h"
#include "settings/CDlg_Option.h"
#include "controls/tests/LabelFit.h"
#include "jobs/CDlg_Export.h"
#include "dialogbase/tests/FrameFixture.h"
#include "ui/QtLanguage.h"

namespace {

class LabelFitTest : public FrameTest {
 protected:
  void TearDown() override {
    ui::SetQtLanguage(false, QString());
    SetUiTextSource(nullptr);
  }
  // The language as the options dialog switches it.
  void UseLanguage(CScanDeskDlg& d, const std::u16string& mode) {
    CAppData& data = d.AppData();
    data.SetLanguageMode(mode);
    data.LoadUiTexts(mode);
    ASSERT_TRUE(data.Settings().Save());  // the launcher reads it from the file
    ASSERT_TRUE(ui::SetQtLanguage(mode == kChineseLanguageMode, VELLOX_PROGRAM_DIR));
    d.ApplyTitleTexts();
    d.InitToolTips(true);
    d.m_dlgTree.SetRootItemText();
    d.UpdatePanelTexts();
  }
  void Shot(QWidget& w, const std::string& name) {
    const char* dir = std::getenv("VELLOX_SHOT_DIR");
    if (dir == nullptr) return;
    QApplication::processEvents();
    w.grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
  }
};

template <class Dialog, class... Args>
std::unique_ptr<Dialog> Open(Args&&... args) {
  auto dlg = std::make_unique<Dialog>(std::forward<Args>(args)...);
  dlg->Create();
  dlg->show();
  QApplication::processEvents();
  return dlg;
}

TEST_F(LabelFitTest, EveryTextFitsItsControlInBothLanguages) {
  LinkProgramFolder(VELLOX_PROGRAM_DIR);
  auto d = std::make_unique<CScanDeskDlg>();
  SetUiTextSource(&d->AppData());
  d->OnInitDialog();
  d->resize(1280, 800);
  d->show();
  QApplication::processEvents();
  auto check = [this](QWidget& w, const std::string& name) {
    EXPECT_EQ(controls::testing::Describe(controls::testing::CutTexts(w)), "") << name;
    EXPECT_EQ(controls::testing::Describe(controls::testing::TouchingTexts(w)), "") << name;
    Shot(w, name);
  };
  for (const std::u16string& mode : {std::u16string(kChineseLanguageMode), std::u16string(u"English")}) {
    const std::string lang = mode == kChineseLanguageMode ? "zh" : "en";
    SCOPED_TRACE(lang);
    UseLanguage(*d, mode);
    QApplication::processEvents();
    struct Window {
      const char* name;
      std::unique_ptr<QWidget> widget;
    };
    std::vector<Window> windows;
    windows.push_back({"options", Open<CDlg_Option>(*d, d.get())});
    windows.push_back({"ocr_settings", Open<CDlg_OcrSetting>(*d, d.get())});
    windows.push_back({"import_settings", Open<CDlg_LoadFilesSetting>(*d, d.get())});
    windows.push_back({"export", Open<CDlg_Export>(d.get(), d.get())});
    windows.push_back({"export_books", Open<CDlg_ExportNode>(d.get(), d.get())});
    windows.push_back({"export_part", Open<CDlg_ExportPart>(d.get(), d.get())});
    windows.push_back({"print", Open<CDlg_Print>(d.get())});
    windows.push_back({"books_folder", Open<CDlg_SetOutputDir>(*d, d.get())});
    windows.push_back(
        {"new_book", Open<CDlg_CreateBookNode>(d->AppData(), d->AppData().UiTexts(), d->m_dlgTree, d.get())});
    windows.push_back({"about", Open<CDlg_about>(d.get())});
    windows.push_back({"video", Open<CDlg_StartVideo>(d.get(), &d->AppData().Settings(), nullptr)});
    windows.push_back({"online_login", Open<CTQOnlineOcr>(d.get())});
    windows.push_back({"launcher", Open<CDlg_Startup>()});
    auto box = std::make_unique<CDlg_MessageBox>(d.get());
    box->m_strTitle = d->AppData().UiTexts()[UiTextId::MessageBox_Tooltip];
    box->m_strMessage = d->AppData().UiTexts()[UiTextId::MessageBox_SplitChildFiles];
    box->Create();
    box->show();
    windows.push_back({"message_box", std::move(box)});
    check(*d, lang + "_main");
    for (Window& w : windows) check(*w.widget, lang + "_" + w.name);
    windows.clear();
    // The panels the main window shows over its views, one at a time.
    for (auto [panel, name] : {std::pair<QWidget*, const char*>{&d->m_dlgBatch, "batch"},
                               {&d->m_dlgSaturation, "saturation"},
                               {&d->m_dlgWaterMark, "watermark"},
                               {&d->m_dlgFillHole, "fill_hole"}}) {
      const bool shown = panel->isVisible();
      panel->show();
      panel->raise();
      QApplication::processEvents();
      check(*panel, lang + "_main_" + name);
      panel->setVisible(shown);
    }
    // The main window with the watermark panel docked beside the views.
    d->SidePanel(SideTool::kWaterMark)->Open();
    check(*d, lang + "_main_docked_watermark");
    d->CloseSidePanels();
    // The busy dialog, ended with a failure it shows until closed.
    WhenModal<CDlg_Waitting>([this, lang](CDlg_Waitting* busy) {
      auto* timer = new QTimer(busy);
      QObject::connect(timer, &QTimer::timeout, busy, [this, lang, busy] {
        if (!busy->IsShowingFinalText()) return;
        Shot(*busy, lang + "_busy_failed");
        QTest::mouseClick(&busy->CloseButton(), Qt::LeftButton);
      });
      timer->start(20);
    });
    CDlg_Waitting busy(d.get());
    busy.SetJob(17, 0, 0, 0, 0, 0);  // a colour mode without a page
    busy.DoModal();
    QFileDialog files(d.get(), QString(), QString::fromStdString(dir_.path()));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.show();
    Shot(files, lang + "_file_dialog");
    // The capture view of a book on the virtual camera: the capture tool
    // bar, the scan settings and the zoom beside the live picture.
    d->m_bFirstUse = 0;
    if (d->m_dlgTree.GetItemCount() == 0)
      WhenModal<CDlg_CreateBookNode>([](CDlg_CreateBookNode* w) { w->OnCreate(); });
    ASSERT_TRUE(d->EnsureBookSelected());
    for (int i = 0; i < 3000 && !d->m_dlgCamera.HasDevice(); ++i) Spin(10);
    ASSERT_TRUE(d->m_dlgCamera.HasDevice());
    d->OnScan();
    for (int i = 0; i < 3000 && d->m_dlgCamera.FramesShown() < 2; ++i) Spin(10);
    check(*d, lang + "_capture");
    d->m_dlgAutoScan.show();
    d->m_dlgAutoScan.raise();
    check(d->m_dlgAutoScan, lang + "_capture_auto_scan");
    d->m_dlgAutoScan.hide();
    // The camera's property page, in Qt's and the runtime's translations.
    WhenModal<QDialog>([&](QDialog* page) {
      check(*page, lang + "_camera_properties");
      page->close();
    });
    EXPECT_EQ(d->m_dlgCamera.ShowPropertyPage(), 1);
    d->OnBack();
    QApplication::processEvents();
  }
  d->StopDeviceMonitors();
}

}  // namespace
