// Every text of the main window, the options, OCR settings, import and
// export dialogs and the message box fits its control and keeps clear of
// the controls beside it, in Chinese and in English, measured with the fonts the controls paint with over the staged
// skins and language files. With VELLOX_SHOT_DIR set, each is also written
// there as a picture for a look by eye, with a file dialog.
#include <QApplication>
#include <QFileDialog>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "dialogbase/CDlg_MessageBox.h"
#include "app/ScanDeskDlg.h"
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
    ASSERT_TRUE(ui::SetQtLanguage(mode == kChineseLanguageMode, VELLOX_PROGRAM_DIR));
    d.ApplyTitleTexts();
    d.InitToolTips(true);
    d.BookTree().SetRootItemText();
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
  for (const char* folder : {"resource", "Resource"})
    std::filesystem::create_directory_symlink(std::filesystem::path(VELLOX_PROGRAM_DIR) / folder, Bin(folder));
  auto d = std::make_unique<CScanDeskDlg>();
  SetUiTextSource(&d->AppData());
  d->OnInitDialog();
  d->resize(1280, 800);
  d->show();
  QApplication::processEvents();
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
    auto box = std::make_unique<CDlg_MessageBox>(d.get());
    box->m_strTitle = d->AppData().UiTexts()[UiTextId::MessageBox_Tooltip];
    box->m_strMessage = d->AppData().UiTexts()[UiTextId::MessageBox_SplitChildFiles];
    box->Create();
    box->show();
    windows.push_back({"message_box", std::move(box)});
    EXPECT_EQ(controls::testing::Describe(controls::testing::CutTexts(*d)), "") << "main window";
    EXPECT_EQ(controls::testing::Describe(controls::testing::TouchingTexts(*d)), "") << "main window";
    Shot(*d, lang + "_main");
    for (Window& w : windows) {
      EXPECT_EQ(controls::testing::Describe(controls::testing::CutTexts(*w.widget)), "") << w.name;
      EXPECT_EQ(controls::testing::Describe(controls::testing::TouchingTexts(*w.widget)), "") << w.name;
      Shot(*w.widget, lang + "_" + w.name);
    }
    QFileDialog files(d.get(), QString(), QString::fromStdString(dir_.path()));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.show();
    Shot(files, lang + "_file_dialog");
  }
  d->StopDeviceMonitors();
}

}  // namespace
