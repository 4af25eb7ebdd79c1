// The preview's pop-up edit tools on real views: the assist bar opening
// them, their window set-up, crop, rotate, pen, intelligent fill, the
// colour picker, and the shared Save / Reset / Cancel with its failures.
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "dialogbase/DialogUnits.h"
#include "config/UiTextTable.h"
#include "imaging/CDlg_ColorPicker.h"
#include "imaging/tests/EditToolsFixture.h"

namespace {

// Runs the edit tools by sending WM_COMMAND with a control id, as their buttons would. The assist
// bar opens a tool, the tool works on the active page view, and its Save, Reset or Cancel settles
// the edit. Ids are local to a panel: 1002 opens the crop tool on the assist bar but carries out
// the crop on the crop panel. A save shows its boxes while the command is still running, so a
// BoxAnswerer must exist beforehand; the write itself is the main window's CommitPreviewEdit.
void Command(ui::MessageTarget& panel, int id) { panel.SendMessage(WM_COMMAND, id, 0); }

TEST_F(EditToolsTest, PopupsAreSizedFromTheirSkinsAndIgnoreEnterAndEscape) {
  EditMainWindow& m = ShowEditBook();
  CDlg_ImgPreview& p = m.preview;
  // The sizes follow from the fixture's skins: 9 * 24 + 22 = 238 wide here, 5 * 28 + 14 = 154 for
  // the fill, 5 * 30 + 1 = 151 for the crop and 8 * 20 + 5 = 165 for the rotation. The pen panel
  // is measured in dialog units instead.
  EXPECT_EQ(p.AssistPanel().size(), QSize(9 * 24 + 22, 24 + 8));
  EXPECT_EQ(p.AIFillPanel().size(), QSize(5 * 28 + 14, 22 + 11));
  EXPECT_EQ(p.CropPanel().size(), QSize(5 * 30 + 1, 20 + 11));
  EXPECT_EQ(p.RotatePanel().size(), QSize(8 * 20 + 5, 18 + 11));
  EXPECT_EQ(p.PenFillPanel().size(), dlu::Size(299, 27));
  EXPECT_FALSE(p.CropPanel().mask().isEmpty());
  EXPECT_GT(m.toolTips, 30);

  p.ShowAssistBar(true);
  // Opening a tool swaps the assist bar for the tool's panel and hides the batch panel.
  Command(p.AssistPanel(), 1002);
  EXPECT_FALSE(p.AssistPanel().isVisibleTo(&p));
  EXPECT_FALSE(m.batchShown);
  EXPECT_TRUE(p.AssistPanel().m_bToolActive);
  EXPECT_TRUE(p.IsToolOpen()) << "one flag with the preview's";
  ASSERT_TRUE(p.CropPanel().isVisibleTo(&p));
  // These keys accept or reject an ordinary dialog; here they must leave both the panel and the
  // crop mode alone.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(&p.CropPanel(), key);
  EXPECT_TRUE(p.CropPanel().isVisibleTo(&p));
  EXPECT_TRUE(PageView_IsCroping(p.GetActiveView()));
}

// Pairs a view with the page file it shows: 0 is the source, 1 and 2 are the processed halves.
struct CropCase {
  int view;
  const char* file;
};

class CropSaveTest : public EditToolsTest, public testing::WithParamInterface<CropCase> {};

TEST_P(CropSaveTest, SaveWritesTheCroppedImageOverTheActiveViewsFile) {
  const CropCase c = GetParam();
  // The halves are written through the callback, which runs before the main window is built and
  // the book is shown.
  EditMainWindow& m = ShowEditBook({400, 300}, [this] { WriteHalves("p1", {300, 360}); });
  CDlg_ImgPreview& p = m.preview;
  p.SetShowMode(c.view);
  const std::string file = BookAPath(c.file);
  const cv::Size before = SizeOf(file);

  Command(p.AssistPanel(), 1002);
  CDlg_Crop& crop = p.CropPanel();
  EXPECT_TRUE(crop.m_btnSave.IsDisabled());
  Command(crop, 1002);
  EXPECT_FALSE(crop.m_btnSave.IsDisabled());
  const cv::Size cropped = ViewSize(p.GetActiveView());
  // No frame was drawn by hand, so the frame that crop mode starts with must already be smaller
  // than the page.
  ASSERT_LT(cropped.area(), before.area());

  BoxAnswerer boxes({true, true});
  Command(crop, 1004);
  // The first box asks whether to save, the second reports the outcome.
  ASSERT_EQ(boxes.seen().size(), 2u);
  EXPECT_EQ(boxes.seen()[1].message, MainUiTexts()[UiTextId::MessageBox_SaveSuccess]);
  EXPECT_EQ(m.commits, std::vector<int>{c.view});
  EXPECT_EQ(SizeOf(file), cropped);
  EXPECT_TRUE(crop.m_btnSave.IsDisabled());
  EXPECT_TRUE(crop.m_btnReset.IsDisabled());
  // A saved view no longer counts as modified, so a later Cancel has nothing to ask about it.
  EXPECT_FALSE(p.IsViewModified(c.view));
}

INSTANTIATE_TEST_SUITE_P(Views, CropSaveTest,
                         testing::Values(CropCase{0, "Source/p1.jpg"}, CropCase{1, "Processed/p1_left.jpg"},
                                         CropCase{2, "Processed/p1_right.jpg"}));

TEST_F(EditToolsTest, AFailedSaveKeepsFileEditAndButtonsAndStopsTheCancel) {
  EditMainWindow& m = ShowEditBook();
  CDlg_ImgPreview& p = m.preview;
  const std::string file = BookAPath("Source/p1.jpg");
  const std::string bytes = Bytes(file);
  Command(p.AssistPanel(), 1002);
  Command(p.CropPanel(), 1002);
  // From here on the fake commit returns false before it opens the file, which is why the bytes
  // can be compared exactly.
  m.readOnlyBook = true;
  {
    BoxAnswerer boxes({true, true});
    Command(p.CropPanel(), 1004);
    ASSERT_EQ(boxes.seen().size(), 2u);
    EXPECT_EQ(boxes.seen()[1].message, MainUiTexts()[UiTextId::MessageBox_FailToSave]);
  }
  EXPECT_EQ(Bytes(file), bytes);
  EXPECT_TRUE(p.IsViewModified(0));
  EXPECT_FALSE(p.CropPanel().m_btnSave.IsDisabled());
  EXPECT_FALSE(p.CropPanel().m_btnReset.IsDisabled());

  // Cancel offers the save; when it fails the tool stays open with the edit.
  {
    BoxAnswerer boxes({true, true});
    // View 0 is still modified, so Cancel asks first. The answer is yes, the save fails again, and
    // the second box reports it.
    Command(p.CropPanel(), 1003);
    EXPECT_EQ(boxes.seen().size(), 2u);
  }
  EXPECT_TRUE(p.CropPanel().isVisibleTo(&p));
  EXPECT_TRUE(p.AssistPanel().m_bToolActive);
  EXPECT_TRUE(p.IsViewModified(0));
  EXPECT_EQ(Bytes(file), bytes);
}

TEST_F(EditToolsTest, SaveAnsweredWithCancelAndResetChangeNothingStored) {
  EditMainWindow& m = ShowEditBook();
  CDlg_ImgPreview& p = m.preview;
  const std::string bytes = Bytes(BookAPath("Source/p1.jpg"));
  const cv::Size source = ViewSize(p.GetActiveView());
  Command(p.AssistPanel(), 1002);
  Command(p.CropPanel(), 1002);
  {
    // One answer is enough: after a refusal no outcome box follows, and the main window is never
    // asked to commit.
    BoxAnswerer boxes({false});
    Command(p.CropPanel(), 1004);
  }
  EXPECT_TRUE(m.commits.empty());
  EXPECT_FALSE(p.CropPanel().m_btnSave.IsDisabled());
  // Reset goes back to the stored page and clears the modified mark without asking.
  Command(p.CropPanel(), 1005);
  EXPECT_EQ(ViewSize(p.GetActiveView()), source);
  EXPECT_FALSE(p.IsViewModified(0));
  EXPECT_TRUE(p.CropPanel().m_btnSave.IsDisabled());
  EXPECT_EQ(Bytes(BookAPath("Source/p1.jpg")), bytes);
}

TEST_F(EditToolsTest, CancelAsksAboutEachEditedViewThenRestoresTheBar) {
  EditMainWindow& m = ShowEditBook();
  CDlg_ImgPreview& p = m.preview;
  Command(p.AssistPanel(), 1002);
  // Marked by hand although the single view shows neither half, because Cancel must look at every
  // view and not just the active one. View 0 is unmarked, since entering crop mode is no edit, so
  // exactly two questions come.
  p.SetViewModified(1);
  p.SetViewModified(2);
  BoxAnswerer boxes({false, false});
  // Declining a save drops that edit and lets Cancel go on, unlike a save that was accepted and
  // failed.
  Command(p.CropPanel(), 1003);
  EXPECT_EQ(boxes.seen().size(), 2u);
  EXPECT_FALSE(p.CropPanel().isVisibleTo(&p));
  EXPECT_FALSE(PageView_IsCroping(p.GetActiveView()));
  EXPECT_TRUE(p.AssistPanel().isVisibleTo(&p));
  EXPECT_TRUE(m.batchShown);
  EXPECT_FALSE(p.AssistPanel().m_bToolActive);
  EXPECT_TRUE(m.commits.empty());
}

// Mean absolute difference of two equally sized images, 255 otherwise.
double Difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 255;
  // Three bytes per pixel in both copies, so the loop covers width * 3 bytes and leaves out any
  // padding at the row ends.
  const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
  double sum = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int i = 0; i < x.width() * 3; ++i) sum += std::abs(x.constScanLine(row)[i] - y.constScanLine(row)[i]);
  return sum / (x.width() * x.height() * 3.0);
}

TEST_F(EditToolsTest, RotateStepsAccumulateAndASaveIsNotTurnedAgain) {
  EditMainWindow& m = ShowEditBook({360, 240});
  CDlg_ImgPreview& p = m.preview;
  Command(p.AssistPanel(), 1005);
  CDlg_Rotate& r = p.RotatePanel();
  ASSERT_TRUE(r.isVisibleTo(&p));
  EXPECT_EQ(r.m_editStep.text(), QStringLiteral("1"));
  // A left turn counts as negative, and each click adds to the angle reached so far.
  for (float expected : {-1.0f, -2.0f, -3.0f}) {
    r.m_btnLeft.click();
    EXPECT_EQ(r.m_fAngle, expected);
  }
  EXPECT_FALSE(r.m_btnSave.IsDisabled());
  {
    BoxAnswerer boxes({true, true});
    Command(r, 1004);
  }
  ASSERT_EQ(m.commits.size(), 1u);
  // The angle shown stays at -3 although the saved picture already contains that turn.
  EXPECT_EQ(r.m_fAngle, -3.0f);

  // One step after the save turns the saved page by that step alone.
  r.m_btnRight.click();
  EXPECT_EQ(r.m_fAngle, -2.0f);
  const int fresh = p.CreateView(&p, 0, 0, 50, 50, 7);
  // A second view loads the saved file and turns it by 1 degree only. If the active view applied
  // its total of -2 to the saved page instead, the two pictures would differ clearly.
  p.SetViewImage(fresh, U(BookAPath("Source/p1.jpg")));
  PageView_Rotate(fresh, 1.0f);
  EXPECT_LT(Difference(PageView_GetCurBitmap(p.GetActiveView()), PageView_GetCurBitmap(fresh)), 1.0);
  p.DestroyView(fresh);

  // An empty box steps by 0; Reset starts again from 0.
  r.m_editStep.clear();
  // The empty box is read as a step of 0, so the angle stays at -2.
  r.m_btnLeft.click();
  EXPECT_EQ(r.m_fAngle, -2.0f);
  Command(r, 1006);
  EXPECT_EQ(r.m_fAngle, 0.0f);
  r.m_editStep.setText(QStringLiteral("5"));
  r.m_btnRight.click();
  EXPECT_EQ(r.m_fAngle, 5.0f);
}

TEST_F(EditToolsTest, PenSendsShapeSizeAndColourToTheView) {
  EditMainWindow& m = ShowEditBook();
  CDlg_ImgPreview& p = m.preview;
  Command(p.AssistPanel(), 1004);
  CDlg_PenFill& pen = p.PenFillPanel();
  ASSERT_TRUE(pen.isVisibleTo(&p));
  EXPECT_EQ(pen.m_cmbSize.currentText(), QStringLiteral("29"));
  EXPECT_EQ(pen.m_btnRect.GetColor(), 0xFFFFFFu);
  EXPECT_TRUE(pen.m_btnSave.IsDisabled());

  Command(pen, 1013);  // the ellipse becomes current
  // Each probe starts from the page as stored and restores it afterwards, so earlier strokes do
  // not count in later results.
  Probe d = DrawProbe(p);
  ASSERT_TRUE(d.drawn);
  EXPECT_TRUE(d.ellipse);
  EXPECT_EQ(d.colour, 0xFFFFFFu);
  Command(pen, 1009);  // grey swatch: a colour always draws rectangles
  d = DrawProbe(p);
  EXPECT_FALSE(d.ellipse);
  EXPECT_EQ(d.colour, 0x808080u);
  // Measured at size 29 and kept for the comparison with the smaller size below.
  const int thick = d.thickness;

  Command(pen, 1013);
  // The index is set before command 1017 is sent, so the handler finds the new size in the box.
  pen.m_cmbSize.setCurrentIndex(4);
  Command(pen, 1017);
  d = DrawProbe(p);
  EXPECT_TRUE(d.ellipse);
  // Going back to the ellipse keeps the grey chosen before; only the shape and the size have
  // changed.
  EXPECT_EQ(d.colour, 0x808080u);
  EXPECT_LT(d.thickness * 2, thick) << "size 5 against 29";

  Command(pen, 1021);
  EXPECT_TRUE(pen.m_bHandTool);
  EXPECT_FALSE(DrawProbe(p).drawn);
  // Choosing a colour also leaves the hand tool, so the next drag draws again.
  Command(pen, 1010);  // magenta
  EXPECT_FALSE(pen.m_bHandTool);
  EXPECT_EQ(DrawProbe(p).colour, 0xFF00FEu);  // as RGB
}

TEST_F(EditToolsTest, FillActsOnlyInIntelligentFillMode) {
  EditMainWindow& m = ShowEditBook();
  CDlg_ImgPreview& p = m.preview;
  p.AIFillPanel().Create(&p);
  // Sent before fill mode is entered: the command must neither change the view nor enable Save.
  Command(p.AIFillPanel(), 1002);
  EXPECT_TRUE(p.AIFillPanel().m_btnSave.IsDisabled());
  EXPECT_FALSE(p.IsViewModified(0));

  Command(p.AssistPanel(), 1007);
  ASSERT_TRUE(p.AIFillPanel().isVisibleTo(&p));
  EXPECT_TRUE(p.AssistPanel().m_bToolActive);
  DragInView(p);  // marks the area
  // Taken after the area is marked, so any difference found below comes from the fill alone.
  const QImage before = PageView_GetCurBitmap(p.GetActiveView());
  Command(p.AIFillPanel(), 1002);
  EXPECT_FALSE(p.AIFillPanel().m_btnSave.IsDisabled());
  EXPECT_TRUE(p.IsViewModified(0));
  EXPECT_GT(Difference(before, PageView_GetCurBitmap(p.GetActiveView())), 0.0);
}

TEST_F(EditToolsTest, ColourPickerSamplesBelowTheEyedropperTip) {
  const QCursor& cursor = CDlg_ColorPicker::EyedropperCursor();
  EXPECT_EQ(cursor.pixmap().size(), QSize(45, 46));
  EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
  // Equal addresses show that one shared cursor is returned and not a new one for each call.
  EXPECT_EQ(&cursor, &CDlg_ColorPicker::EyedropperCursor());

  QImage screen(300, 300, QImage::Format_RGB32);
  // Red carries the column and green the row, so the sampled colour tells where it was taken.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) screen.setPixel(x, y, qRgb(x % 256, y % 256, 77));
  struct Case {
    QPoint move;
    bool escape;
  } cases[] = {{{10, 20}, false}, {{120, 200}, true}};
  for (const Case& c : cases) {
    CDlg_ColorPicker picker(nullptr);
    picker.SetScreenImage(screen);
    // The events are sent from a timer because DoModal blocks until the picker ends. Capturing the
    // case by reference works, since DoModal returns before the loop moves on.
    QTimer::singleShot(50, &picker, [&] {
      QMouseEvent move(QEvent::MouseMove, c.move, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(&picker, &move);
      if (c.escape) {
        QTest::keyClick(&picker, Qt::Key_Return);  // does nothing
        QTest::keyClick(&picker, Qt::Key_Escape);
      } else {
        QMouseEvent up(QEvent::MouseButtonRelease, c.move, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&picker, &up);
      }
    });
    // Releasing the button and pressing Escape both end with IDOK and keep the colour under the
    // last position.
    EXPECT_EQ(picker.DoModal(), IDOK);
    // The sample lies 1 right of and 45 below the pointer, the last row of the 46 high cursor
    // picture. A move to (10, 20) reads (11, 65), which has red 11 and green 65.
    const QRgb want = screen.pixel(c.move + QPoint(1, 45));
    // COLORREF holds red in the low byte, the reverse of QRgb, so the channels are put together
    // one by one; the first case gives 0x4D410B.
    EXPECT_EQ(picker.GetColor(), static_cast<COLORREF>(qRed(want) | (qGreen(want) << 8) | (qBlue(want) << 16)));
  }
}

TEST_F(EditToolsTest, AssistBarButtonsFollowTheModeAndTheView) {
  EditMainWindow& m = ShowEditBook();
  CDlg_ImgPreview& p = m.preview;
  CDlg_Assist& bar = p.AssistPanel();
  struct Case {
    int uiMode;
    bool saturation;
  } cases[] = {{2, false}, {0, true}};
  for (const Case& c : cases) {
    m.uiMode = c.uiMode;
    // The bar is hidden and shown again so that it picks up the new mode; changing uiMode alone
    // does not tell it.
    bar.hide();
    bar.show();
    EXPECT_EQ(bar.Button(1008).isVisibleTo(&bar), c.saturation) << c.uiMode;
  }
  p.PlaceAssistBar();
  EXPECT_TRUE(bar.Button(1003).isVisibleTo(&bar));
  bar.ShowFillHoleButton(true);
  EXPECT_TRUE(bar.Button(1010).isVisibleTo(&bar));
  // This command puts the bar away without opening a tool, and the main window's side tools go off
  // with it.
  Command(bar, 1006);
  EXPECT_FALSE(bar.isVisibleTo(&p));
  EXPECT_FALSE(m.sideTools);
}

}  // namespace
