// Pictures of the edit tool panels in both languages for a look by eye:
// written only when VELLOX_SHOT_DIR names a folder, with the skins and
// language files of the program folder VELLOX_SKIN_PROGRAM_DIR (the build's
// bin folder).
#include <cstdlib>

#include "imaging/tests/EditToolsFixture.h"
#include "ui/QtLanguage.h"

namespace {

// For each language the test builds a fresh main window, opens one tool at a time, grabs its panel
// and closes it before going on to the next, so the order of the commands matters.
TEST_F(EditToolsTest, PanelScreenshots) {
  const char* out = std::getenv("VELLOX_SHOT_DIR");
  const char* program = std::getenv("VELLOX_SKIN_PROGRAM_DIR");
  if (!out || !program) GTEST_SKIP() << "VELLOX_SHOT_DIR and VELLOX_SKIN_PROGRAM_DIR not set";
  MakeFixtureBooks();
  WriteImage(BookAPath("Source/p1.jpg"), Picture(800, 600, 0));
  WriteImage(BookAPath("Source/p2.jpg"), Picture(800, 600, 3));
  win::OverrideProgramFolder(program);
  for (const std::string lang : {"en", "zh"}) {
  // Language mode, text table and Qt language are set before the window is built, so captions read
  // during construction are already in this pass's language.
  data_.SetLanguageMode(lang == "en" ? u"English" : u"中文");
  data_.UiTexts().Load(std::string(program) + (lang == "en" ? "/Resource/Language/English.xml"
                                                            : "/Resource/Language/中文.xml"));
  ui::SetQtLanguage(lang == "zh", program);
  main_ = std::make_unique<EditMainWindow>(data_);
  auto& m = static_cast<EditMainWindow&>(*main_);
  SetUiTextSource(&m.AppData());
  m.StartAll();
  m.window.show();
  Select(bookA_);
  CDlg_ImgPreview& p = m.preview;
  p.SetShowMode(0);
  p.SetViewLayout(true, false, false);
  // Writes a picture named from language and panel, such as en_crop.png. The event loop runs first
  // so that pending layout and painting can finish. The target folder must exist, because saving a
  // pixmap creates no folders.
  auto shot = [&](QWidget& w, const char* name) {
    w.show();
    Spin(100);
    w.grab().save(QString::fromStdString(std::string(out) + "/" + lang + "_" + name + ".png"));
  };
  shot(p.AssistPanel(), "assist");
  p.AssistPanel().SendMessage(WM_COMMAND, 1007, 0);
  shot(p.AIFillPanel(), "aifill");
  p.AIFillPanel().SendMessage(WM_COMMAND, 1003, 0);
  p.AssistPanel().SendMessage(WM_COMMAND, 1002, 0);
  p.CropPanel().SendMessage(WM_COMMAND, 1002, 0);
  shot(p.CropPanel(), "crop");
  shot(p, "preview_crop");
  p.CropPanel().SendMessage(WM_COMMAND, 1005, 0);
  p.CropPanel().SendMessage(WM_COMMAND, 1003, 0);
  p.AssistPanel().SendMessage(WM_COMMAND, 1005, 0);
  shot(p.RotatePanel(), "rotate");
  p.RotatePanel().SendMessage(WM_COMMAND, 1005, 0);
  p.AssistPanel().SendMessage(WM_COMMAND, 1004, 0);
  shot(p.PenFillPanel(), "pen");
  p.PenFillPanel().SendMessage(WM_COMMAND, 1019, 0);
  p.AssistPanel().SendMessage(WM_COMMAND, 1010, 0);
  m.fillHole.OnBnClickedManual();
  shot(m.fillHole, "fillhole");
  m.fillHole.Cancel();
  p.AssistPanel().SendMessage(WM_COMMAND, 1008, 0);
  // Slider position 3 is neutral, so 5 gives the picture a visibly changed level of 2.
  m.saturation.m_sldContrast.setValue(5);
  shot(m.saturation, "saturation");
  m.saturation.Cancel();
  // The type goes into the settings first and LoadSettings carries it into the panel, so the panel
  // opens with its text rows.
  m.AppData().Settings().Type = u"1";
  m.waterMark.LoadSettings();
  p.SetViewLayout(true, false, false);
  p.AssistPanel().SendMessage(WM_COMMAND, 1009, 0);
  shot(m.waterMark, "watermark");
  shot(p, "preview_watermark");
  shot(m.window, "window_watermark");
  m.waterMark.Cancel();
  main_.reset();
  }
  // The last pass leaves Qt in Chinese; this keeps that from reaching later tests in the same
  // process.
  ui::SetQtLanguage(false, QString());
}

}  // namespace
