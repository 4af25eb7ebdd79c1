// Pictures of the batch menu, its dialogs, the curves bar, the merge and the
// flatten preview in both languages for a look by eye: written only when
// VELLOX_SHOT_DIR names a folder, with the skins and language files of the
// program folder VELLOX_SKIN_PROGRAM_DIR.
#include <cstdlib>

#include "book/tests/PreviewFixture.h"
#include "imaging/CDlg_BatchProcess.h"
#include "imaging/CDlg_BatchProcessDialogs.h"
#include "imaging/CDlg_FlatPreview.h"
#include "imaging/CDlg_ImageMerge.h"
#include "ui/QtLanguage.h"

namespace {

// Walks one fixture book through the batch menu, the curves bar and the modal imaging dialogs, and
// writes a PNG of each, first in English and then in Chinese. Panels without a modal loop are
// shown and grabbed directly; modal ones are grabbed by a step that runs inside their own loop and
// then ends it. Nothing is compared, so the result is the pictures themselves.
class BatchShotTest : public PreviewTest {};

TEST_F(BatchShotTest, Screenshots) {
  const char* out = std::getenv("VELLOX_SHOT_DIR");
  const char* program = std::getenv("VELLOX_SKIN_PROGRAM_DIR");
  if (!out || !program) GTEST_SKIP() << "VELLOX_SHOT_DIR and VELLOX_SKIN_PROGRAM_DIR not set";
  MakeFixtureBooks();
  WriteImage(BookAPath("Source/p1.jpg"), Picture(800, 600, 0));
  win::OverrideProgramFolder(program);
  for (const std::string lang : {"en", "zh"}) {
  data_.SetLanguageMode(lang == "en" ? u"English" : u"中文");
  data_.UiTexts().Load(std::string(program) + (lang == "en" ? "/Resource/Language/English.xml"
                                                            : "/Resource/Language/中文.xml"));
  ui::SetQtLanguage(lang == "zh", program);
  // The window of the previous pass goes first, so the second pass does not reuse widgets built
  // with the English texts.
  main_.reset();
  FakeMainWindow& m = ShowBookA();
  m.window.show();
  // Waits a moment before the grab so that pending layout and painting can finish. The language
  // prefixes the name, as in en_batch.png, which keeps the two passes from overwriting each other.
  auto save = [out, lang](QWidget& w, const char* name) {
    Spin(100);
    w.grab().save(QString::fromStdString(std::string(out) + "/" + lang + "_" + name + ".png"));
  };
  CDlg_BatchProcess batch;
  batch.SetHost(&m);
  batch.Create(&m.window);
  batch.show();
  save(batch, "batch");
  m.preview.CurvePanel().FillPageTypeBox();
  m.preview.CurvePanel().show();
  m.preview.CurvePanel().OnBnClickedAddDot();
  save(m.preview.CurvePanel(), "curves");
  auto modal = [&](auto& dialog, const char* name) {
    using D = std::remove_reference_t<decltype(dialog)>;
    // The step is registered before DoModal, because DoModal returns only after the dialog has
    // ended.
    WhenModal<D>([&, name](D* d) {
      save(*d, name);
      d->EndDialog(IDCANCEL);
    });
    dialog.DoModal();
  };
  CDlg_BatchProcess_ClrMode clr(&m.window);
  modal(clr, "clrmode");
  CDlg_BatchProcess_Crop crop(&m.window);
  modal(crop, "crop");
  CDlg_BatchProcess_BDQ bdq(&m.window);
  modal(bdq, "bdq");
  WriteImage(dir_ / "a.jpg", Picture(2000, 1500, 1));
  WriteImage(dir_ / "b.jpg", Picture(1000, 800, 2));
  CDlg_ImageMerge merge(&m);
  merge.m_strFirstImage = U(dir_ / "a.jpg");
  merge.m_strSecondImage = U(dir_ / "b.jpg");
  modal(merge, "merge");
  CDlg_FlatPreview flat(&m, &m.preview);
  flat.m_strSourcePath = U(dir_ / "a.jpg");
  flat.m_strLeftPath = U(dir_ / "a.jpg");
  flat.m_strRightPath = U(dir_ / "b.jpg");
  WhenModal<CDlg_FlatPreview>([&](CDlg_FlatPreview* d) {
    save(*d, "flatpreview");
    d->OnBnClickedClose();
  });
  flat.DoModal();
  }
  // The last pass leaves Qt in Chinese, so it is switched back for tests that run later in the
  // same process.
  ui::SetQtLanguage(false, QString());
}

}  // namespace
