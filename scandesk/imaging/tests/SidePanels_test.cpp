// The docked side panels on real views: fill hole, saturation / contrast /
// sharpen and watermark, opened from the assist bar, saving into the page
// file or dropping their edit, and the main window coming back after them.
#include <QTest>

#include "config/AppSettings.h"
#include "config/UiTextTable.h"
#include "imaging/tests/EditToolsFixture.h"

namespace {

// Stands in for a click: the panel gets the control id as a command message.
void Command(ui::MessageTarget& panel, int id) { panel.SendMessage(WM_COMMAND, id, 0); }

// A light page with four dark punch holes down its left margin.
cv::Mat PunchedPage() {
  // cv::Mat takes rows before columns, so the page is 360 wide and 480 high. The bar starts at x
  // 90, while the holes reach from x 15 to 37, so filling the holes has no reason to touch the
  // bar.
  cv::Mat page(480, 360, CV_8UC3, cv::Scalar(235, 235, 235));
  cv::rectangle(page, cv::Rect(90, 80, 200, 30), cv::Scalar(40, 40, 40), cv::FILLED);
  for (int y : {90, 190, 290, 390}) cv::circle(page, {26, y}, 11, cv::Scalar(20, 20, 20), cv::FILLED);
  return page;
}

// Counts the holes that are still dark by sampling one pixel at each centre. The first channel is
// enough because the page is grey: a hole is near 20 and paper near 235, so the limit of 120
// leaves room for JPEG losses on both sides. Mat::at takes the row first, hence (y, 26).
int DarkHoles(const std::string& file) {
  const cv::Mat page = pageview::LoadImageFile(file).image;
  int dark = 0;
  for (int y : {90, 190, 290, 390}) {
    const cv::Vec3b px = page.at<cv::Vec3b>(y, 26);
    if (px[0] < 120) ++dark;
  }
  return dark;
}

class FillHoleTest : public EditToolsTest {
 protected:
  // Replaces the first page with the punched one and opens the fill hole panel through the assist
  // bar, the way a user would, so the tests also cover the changes that opening makes to the main
  // window.
  EditMainWindow& Open() {
    EditMainWindow& m = ShowEditBook({400, 300}, [this] { WriteImage(BookAPath("Source/p1.jpg"), PunchedPage()); });
    m.preview.ShowAssistBar(true);
    Command(m.preview.AssistPanel(), 1010);
    return m;
  }
};

// Follows one edit through its states: Fill marks the view as modified, a confirmed Save writes
// the page file and turns the Save button off, and another Fill turns it on again.
TEST_F(FillHoleTest, FillAndSaveRemoveTheHolesFromTheFile) {
  EditMainWindow& m = Open();
  CDlg_ImgPreview& p = m.preview;
  const std::string file = BookAPath("Source/p1.jpg");
  ASSERT_EQ(DarkHoles(file), 4);
  EXPECT_TRUE(m.fillHole.IsOpen());
  EXPECT_TRUE(m.fillHole.isVisibleTo(&m.window));
  EXPECT_TRUE(PageView_FillHole_IsFillingHole(p.GetActiveView()));
  // These flags record what the main window was told: its tool controls and batch part go away
  // while a side panel is open. The cancel test below checks that they return.
  EXPECT_FALSE(m.toolControls);
  EXPECT_FALSE(m.batchShown);
  EXPECT_TRUE(p.AssistPanel().m_bToolActive);
  // Docked between the centre and the page list, a pixel apart from the centre.
  EXPECT_EQ(m.fillHole.geometry(), QRect(901, 0, 199, 800));
  // The radius field already holds its value while hidden; it becomes visible once Manual is
  // clicked.
  EXPECT_FALSE(m.fillHole.m_editRadius.isVisibleTo(&m.fillHole));
  EXPECT_EQ(m.fillHole.m_editRadius.text(), QStringLiteral("13"));

  m.fillHole.OnBnClickedFill();
  EXPECT_TRUE(p.IsViewModified(0));
  {
    // Answers the one expected question with yes. Checking the number of boxes seen makes a
    // second, unexpected message fail the test.
    BoxAnswerer boxes({true});
    m.fillHole.OnBnClickedSave();
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].title, MainUiTexts()[UiTextId::MessageBox_Warning]);
  }
  EXPECT_EQ(DarkHoles(file), 0);
  EXPECT_FALSE(m.fillHole.m_btnSave.isEnabled());
  // The holes are already gone from the file, yet a new Fill counts as an edit and makes Save
  // available again.
  m.fillHole.OnBnClickedFill();
  EXPECT_TRUE(m.fillHole.m_btnSave.isEnabled());
}

TEST_F(FillHoleTest, CancelAfterFillLeavesTheFilesAndRestoresTheMainWindow) {
  EditMainWindow& m = Open();
  CDlg_ImgPreview& p = m.preview;
  const std::string file = BookAPath("Source/p1.jpg");
  // The raw bytes are compared rather than the pixels, so even rewriting the file with the same
  // picture would be noticed.
  const std::string bytes = Bytes(file);
  // Taken before Fill, as the picture that Cancel has to bring back into the view.
  const QImage source = PageView_GetCurBitmap(p.GetActiveView());
  m.fillHole.OnBnClickedManual();
  EXPECT_TRUE(m.fillHole.m_editRadius.isVisibleTo(&m.fillHole));
  m.fillHole.OnBnClickedFill();
  {
    BoxAnswerer boxes({false});  // declined: the edit and Save stay
    m.fillHole.OnBnClickedSave();
  }
  EXPECT_TRUE(m.fillHole.m_btnSave.isEnabled());
  EXPECT_TRUE(p.IsViewModified(0));
  m.fillHole.Cancel();
  EXPECT_EQ(Bytes(file), bytes);
  EXPECT_EQ(PageView_GetCurBitmap(p.GetActiveView()), source);
  EXPECT_FALSE(PageView_FillHole_IsFillingHole(p.GetActiveView()));
  EXPECT_FALSE(m.fillHole.IsOpen());
  EXPECT_TRUE(m.toolControls);
  EXPECT_TRUE(m.batchShown);
  EXPECT_FALSE(p.AssistPanel().m_bToolActive);
  EXPECT_FALSE(p.IsViewModified(0));
  // Capture is entered once for the whole open and cancel cycle, so a doubled restore would show
  // here.
  EXPECT_EQ(m.enterCapture, 1);
}

// Closing a side panel must give the main window its controls back even when there is no view
// whose edit could be dropped. The three panels share this rule, so they go through the same
// steps.
TEST_F(EditToolsTest, SideCancelWithoutAnActiveViewStillRestoresTheMainWindow) {
  EditMainWindow& m = ShowEditBook();
  CDlg_ImgPreview& p = m.preview;
  for (int id : {1008, 1009, 1010}) {
    SCOPED_TRACE(id);
    // The pass before ended in show mode -1, so a view has to be made active again before the next
    // panel can be opened on it.
    p.SetShowMode(0);
    Command(p.AssistPanel(), id);
    EXPECT_FALSE(m.toolControls);
    p.SetShowMode(-1);
    switch (id) {
      case 1008: m.saturation.Cancel(); break;
      case 1009: m.waterMark.Cancel(); break;
      default: m.fillHole.Cancel(); break;
    }
    EXPECT_TRUE(m.toolControls);
    EXPECT_TRUE(m.batchShown);
    EXPECT_FALSE(p.AssistPanel().m_bToolActive);
  }
}

TEST_F(EditToolsTest, OpeningASidePanelOnAHalfLeavesOnlyThatHalf) {
  // The page is stored as two halves, and the layout below shows views 1 and 2 without the whole
  // page in view 0.
  EditMainWindow& m = ShowEditBook({400, 300}, [this] { WriteHalves("p1", {200, 300}); });
  CDlg_ImgPreview& p = m.preview;
  p.SetViewLayout(false, true, true);
  // Makes the second half the active view, so this is the one the panel must keep.
  p.SetShowMode(2);
  Command(p.AssistPanel(), 1009);
  EXPECT_FALSE(p.IsViewShown(1));
  EXPECT_TRUE(p.IsViewShown(2));
  EXPECT_EQ(m.exitCapture, 1);
  m.waterMark.Cancel();
  // Cancel returns to the layout from before the panel was opened, not just to the half that was
  // edited.
  EXPECT_TRUE(p.IsViewShown(1) && p.IsViewShown(2));
}

// A label shows the slider position minus 3, so position 0 reads -3 and position 3 reads 0. The
// test moves the sliders, carries the levels to the next page with the keep box ticked, and then
// sees them return to neutral with it cleared.
TEST_F(EditToolsTest, LevelsRenderLiveAndKeepValuesCarriesThemToTheNextPage) {
  EditMainWindow& m = ShowEditBook();
  CDlg_ImgPreview& p = m.preview;
  CDlg_SaturationContrastSharpen& s = m.saturation;
  Command(p.AssistPanel(), 1008);
  ASSERT_TRUE(s.IsOpen());
  EXPECT_FALSE(s.m_btnSave.isEnabled());
  s.m_sldContrast.setValue(0);
  EXPECT_EQ(s.m_lblConLevel.GetText(), u"-3");
  EXPECT_TRUE(s.m_btnSave.isEnabled() && s.m_btnDefault.isEnabled());
  const QImage loaded0 = PageView_GetCurBitmap(p.GetActiveView());
  // Back at 3 the sliders are neutral again, so there is nothing to save and the button must go
  // off, although a slider was moved.
  s.m_sldContrast.setValue(3);
  EXPECT_FALSE(s.m_btnSave.isEnabled());
  // Two sliders at opposite ends, 0 and 6, show that the values are carried separately and not
  // mixed up or reset to 3.
  s.m_sldContrast.setValue(0);
  s.m_sldSaturation.setValue(6);

  // The box is set in code and its handler is then called directly, which puts the choice into the
  // settings.
  s.m_chkKeep.SetChecked(TRUE);
  s.OnBnClickedKeepValues();
  EXPECT_EQ(m.AppData().Settings().KeepVal_SaturationContrastSharpen, u"1");
  m.list.ShowNextPage();
  s.OnPageChanged();
  const QImage source2(QString::fromStdString(BookAPath("Source/p2.jpg")));
  EXPECT_EQ(s.m_sldContrast.value(), 0);
  EXPECT_EQ(s.m_sldSaturation.value(), 6);
  // Both pictures are brought to RGB888 first, so a difference means changed pixels and not just
  // another storage format.
  EXPECT_NE(PageView_GetCurBitmap(p.GetActiveView()).convertToFormat(QImage::Format_RGB888),
            source2.convertToFormat(QImage::Format_RGB888));

  s.m_chkKeep.SetChecked(FALSE);
  s.OnBnClickedKeepValues();
  m.list.ShowPreviousPage();
  s.OnPageChanged();
  EXPECT_EQ(s.m_sldContrast.value(), 3);
  EXPECT_EQ(s.m_lblConLevel.GetText(), u"0");
  EXPECT_FALSE(s.m_btnSave.isEnabled());
  (void)loaded0;
}

// Slider moves are gathered into a later render. The labels follow at once, while the picture
// waits for the event loop and must then show the last levels, not a mix of the steps before.
TEST_F(EditToolsTest, ABurstOfSliderMovesRendersTheLatestLevels) {
  EditMainWindow& m = ShowEditBook();
  CDlg_ImgPreview& p = m.preview;
  CDlg_SaturationContrastSharpen& s = m.saturation;
  Command(p.AssistPanel(), 1008);
  for (int v : {4, 5, 6}) s.m_sldSaturation.setValue(v);
  s.m_sldSharpen.setValue(1);
  EXPECT_EQ(s.m_lblSatLevel.GetText(), u"3");
  EXPECT_TRUE(s.RenderPending());
  Spin(30);
  EXPECT_FALSE(s.RenderPending());
  // A second view renders the final levels once from the file: saturation 6 - 3 = 3, contrast 3 -
  // 3 = 0 and sharpen 1 - 3 = -2. If the burst had applied 4, 5 and 6 on top of one another, the
  // two pictures would differ.
  const int fresh = p.CreateView(&p, 0, 0, 50, 50, 7);
  p.SetViewImage(fresh, U(BookAPath("Source/p1.jpg")));
  PageView_SaturaionContrastSharpen(fresh, 3, 0, -2);
  EXPECT_EQ(PageView_GetCurBitmap(p.GetActiveView()), PageView_GetCurBitmap(fresh));
  p.DestroyView(fresh);

  // A move just before Cancel renders nothing after it.
  s.m_sldContrast.setValue(0);
  s.Cancel();
  // Gives a render left over from the last move time to run; the view must still show the page
  // file's picture afterwards.
  Spin(30);
  // QImage equality takes the pixel format into account, so the file's picture is converted to the
  // view's format before comparing.
  EXPECT_EQ(PageView_GetCurBitmap(p.GetActiveView()), QImage(QString::fromStdString(BookAPath("Source/p1.jpg")))
                                                          .convertToFormat(PageView_GetCurBitmap(p.GetActiveView()).format()));

  // Opened again, the panel starts from neutral levels.
  Command(p.AssistPanel(), 1008);
  EXPECT_EQ(s.m_sldContrast.value(), 3);
  EXPECT_EQ(s.m_lblConLevel.GetText(), u"0");
}

TEST_F(EditToolsTest, ASavedAdjustmentResetsTheSlidersOnlyWhenStored) {
  EditMainWindow& m = ShowEditBook();
  CDlg_SaturationContrastSharpen& s = m.saturation;
  Command(m.preview.AssistPanel(), 1008);
  const std::string file = BookAPath("Source/p1.jpg");
  const std::string bytes = Bytes(file);
  s.m_sldSharpen.setValue(6);
  m.readOnlyBook = true;
  {
    // A read-only book brings up two boxes on Save, where a save that succeeds needs one answer,
    // as below.
    BoxAnswerer boxes({true, true});
    s.OnBnClickedSave();
    EXPECT_EQ(boxes.seen().size(), 2u);
  }
  // After a failed save the levels stay where they were, so the second save can store the same
  // edit without moving a slider again.
  EXPECT_EQ(s.m_sldSharpen.value(), 6);
  EXPECT_TRUE(s.m_btnSave.isEnabled());
  EXPECT_EQ(Bytes(file), bytes);
  m.readOnlyBook = false;
  {
    BoxAnswerer boxes({true});
    s.OnBnClickedSave();
  }
  EXPECT_NE(Bytes(file), bytes);
  // Once the levels are part of the file the slider goes back to neutral; left at 6, it would
  // sharpen the sharpened page again.
  EXPECT_EQ(s.m_sldSharpen.value(), 3);
  EXPECT_FALSE(s.m_btnSave.isEnabled());
}

TEST_F(EditToolsTest, WatermarkStyleIsStoredAtOnceAndSaveBurnsItIn) {
  EditMainWindow& m = ShowEditBook();
  CDlg_ImgPreview& p = m.preview;
  CDlg_WaterMark& w = m.waterMark;
  AppSettings& settings = m.AppData().Settings();
  settings.Type = u"1";
  settings.ShowText = u"VELLOX";
  settings.FontSize = u"40";
  settings.Alpha = u"0";
  w.LoadSettings();
  // The screen without the overlay, kept as the base for the later checks that the watermark is or
  // is not drawn.
  const QImage bare = Screen(p, p.GetActiveView());
  Command(p.AssistPanel(), 1009);
  ASSERT_TRUE(w.IsOpen());
  EXPECT_TRUE(w.m_editText.isVisibleTo(&w));
  EXPECT_NE(Screen(p, p.GetActiveView()), bare) << "the overlay shows";

  // Sizes above 200 are cut back while typing: 250 turns into 200 in the field and in the settings
  // alike.
  w.m_editFontSize.setText(QStringLiteral("250"));
  EXPECT_EQ(w.m_editFontSize.text(), QStringLiteral("200"));
  EXPECT_EQ(settings.FontSize, u"200");
  w.m_editFontSize.setText(QStringLiteral("48"));
  w.m_sldAngle.setValue(30);
  EXPECT_EQ(settings.Angle, u"30");
  // An empty text leaves nothing to burn in, so Save goes off until there is text again.
  w.m_editText.clear();
  EXPECT_FALSE(w.m_btnSave.isEnabled());
  w.m_editText.setText(QStringLiteral("VELLOX"));
  EXPECT_TRUE(w.m_btnSave.isEnabled());

  // A failed save drops the burnt copy and shows the overlay again.
  const std::string file = BookAPath("Source/p1.jpg");
  const std::string bytes = Bytes(file);
  const QImage source = PageView_GetCurBitmap(p.GetActiveView());
  m.readOnlyBook = true;
  {
    BoxAnswerer boxes({true, true});
    w.OnBnClickedSave();
  }
  EXPECT_EQ(Bytes(file), bytes);
  // The overlay is drawn on the screen and is not part of the view's bitmap. That is why the
  // bitmap can equal the source here while the screen still differs from the bare one.
  EXPECT_EQ(PageView_GetCurBitmap(p.GetActiveView()), source);
  EXPECT_NE(Screen(p, p.GetActiveView()), bare);
  EXPECT_EQ(settings.Angle, u"30");

  m.readOnlyBook = false;
  {
    BoxAnswerer boxes({true});
    w.OnBnClickedSave();
  }
  EXPECT_NE(Bytes(file), bytes);
  // The angle belongs to the mark just burnt in and returns to 0 after a stored save; after the
  // failed one above it stayed at 30.
  EXPECT_EQ(settings.Angle, u"0");
  EXPECT_EQ(w.m_sldAngle.value(), 0);
}

TEST_F(EditToolsTest, WatermarkRowsFollowTheTypeAndLongTextStillDraws) {
  EditMainWindow& m = ShowEditBook();
  CDlg_WaterMark& w = m.waterMark;
  AppSettings& settings = m.AppData().Settings();
  // Expected rows by type: 0 hides the three controls, 1 shows them, and 2 keeps size and Save but
  // has no text field.
  struct Case {
    int type;
    bool text, size, save;
  } cases[] = {{0, false, false, false}, {1, true, true, true}, {2, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    w.m_cmbType.setCurrentIndex(c.type);
    w.OnCbnSelchangeType();
    EXPECT_EQ(settings.Type, win::Utf8ToUtf16(std::to_string(c.type)));
    EXPECT_EQ(w.m_editText.isVisibleTo(&w), c.text);
    EXPECT_EQ(w.m_editFontSize.isVisibleTo(&w), c.size);
    EXPECT_EQ(w.m_btnSave.isVisibleTo(&w), c.save);
  }
  // Hides the angle slider by hand, so that the check after LoadSettings proves that loading type
  // 1 shows it again.
  w.ShowOptionalControls(false);
  EXPECT_FALSE(w.m_sldAngle.isVisibleTo(&w));
  settings.Type = u"1";
  w.LoadSettings();
  EXPECT_TRUE(w.m_sldAngle.isVisibleTo(&w));
  // Refreshing the captions must not lose the chosen type.
  w.UpdateTexts();
  EXPECT_EQ(w.m_cmbType.currentIndex(), 1);

  // Text far beyond 260 bytes in UTF-8 is drawn.
  const QImage bare = Screen(m.preview, m.preview.GetActiveView());
  Command(m.preview.AssistPanel(), 1009);
  std::u16string longText;
  // One round is 14 bytes in UTF-8, because the two Chinese characters take 3 bytes each. Twenty
  // rounds make 280 bytes but just 200 UTF-16 units.
  for (int i = 0; i < 20; ++i) longText += u"Vellox 水印 ";
  w.m_editText.setText(QString::fromStdU16String(longText));
  EXPECT_EQ(settings.ShowText, longText);
  EXPECT_NE(Screen(m.preview, m.preview.GetActiveView()), bare);
}

}  // namespace
