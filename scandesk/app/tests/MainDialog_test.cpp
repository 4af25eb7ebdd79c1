// The main window: start-up state, close button per mode, the capture road
// without a book or camera, tree switch, first-use tip, arrow keys and the
// save at shut-down.
#include <filesystem>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>

#include "app/MainLayout.h"
#include "app/ScanDeskApp.h"
#include "app/ScanDeskDlg.h"
#include "book/CDlg_CreateBookNode.h"
#include "settings/CDlg_SetOutputDir.h"
#include "controls/QtRect.h"
#include "jobs/CDlg_Waitting.h"
#include "dialogbase/tests/FrameFixture.h"
#include "testsupport/TempDir.h"
#include "win/messagebox.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

class MainDialogTest : public FrameTest {
 protected:
  // A started main window; `shown` also shows it as the modal run would.
  std::unique_ptr<CScanDeskDlg> Start(bool shown = false) {
    auto d = std::make_unique<CScanDeskDlg>();
    SetUiTextSource(&d->AppData());
    d->OnInitDialog();
    if (shown) {
      d->show();
      QApplication::processEvents();
    }
    return d;
  }
  void TearDown() override { SetUiTextSource(nullptr); }
  std::string ConfigXml() const { return testsupport::ReadFile(Bin("Config.xml")); }
};

TEST_F(MainDialogTest, StartUpLeavesTheBrowseStateAsTheTemplateHasIt) {
  auto d = Start();
  EXPECT_TRUE(win::FileExists(Bin("Config.xml")));
  EXPECT_EQ(d->m_nUiMode, 0);
  EXPECT_EQ(d->m_bPreviewMode, 1);
  EXPECT_EQ(d->m_bMaximised, 1);
  EXPECT_EQ(d->geometry(), QGuiApplication::primaryScreen()->availableGeometry());

  for (QWidget* shown : std::initializer_list<QWidget*>{&d->m_dlgTree, &d->m_dlgFileList, &d->m_dlgPreview,
                                                        &d->m_dlgBatch})
    EXPECT_FALSE(shown->isHidden());
  for (QWidget* hidden : std::initializer_list<QWidget*>{
           &d->m_dlgCamera, &d->m_dlgCameraSetting, &d->m_dlgCameraScale, &d->m_dlgScanOperator,
           &d->m_dlgSaturation, &d->m_dlgWaterMark, &d->m_dlgFillHole, &d->m_dlgCropParam, &d->m_dlgAutoScan,
           &d->m_btnCurve, &d->m_btnPen, &d->m_btnFreeRotate, &d->m_btnCrop, &d->m_btnMax, &d->m_btnSource,
           &d->m_btnCameraSwitch})
    EXPECT_TRUE(hidden->isHidden());
  EXPECT_EQ(d->m_bSideToolsShown, 0);
  EXPECT_FALSE(d->m_btnScan.isHidden());
  EXPECT_EQ(d->m_lblTitle.x(), d->m_picLogo.width() + 15);

  const SIZE client{d->width(), d->height()};
  EXPECT_EQ(d->m_dlgTree.geometry(), controls::ToQRect(mainlayout::TreePanelRect(client, 270, false)));
  EXPECT_EQ(d->m_dlgFileList.geometry(), controls::ToQRect(mainlayout::PageListPanelRect(client)));
  EXPECT_EQ(d->m_dlgPreview.geometry(), controls::ToQRect(d->CalcCenterRect()));
  // The title is the product title, lower-cased and without the brand word.
  EXPECT_EQ(d->windowTitle(), QString::fromUtf16(u" 书刊扫描"));
}

TEST_F(MainDialogTest, ResizedWindowIsLaidOutAgain) {
  auto d = Start(true);
  d->resize(1200, 800);
  QApplication::processEvents();
  const SIZE client{1200, 800};
  EXPECT_EQ(d->m_dlgFileList.geometry(), controls::ToQRect(mainlayout::PageListPanelRect(client)));
  EXPECT_EQ(d->m_dlgTree.geometry(), controls::ToQRect(mainlayout::TreePanelRect(client, 270, false)));
  EXPECT_EQ(d->m_btnClose.geometry().right(), 1199);
  EXPECT_EQ(d->m_memDC.Surface().size(), QSize(1200, 800));
}

TEST_F(MainDialogTest, CloseButtonPerMode) {
  auto d = Start();
  // Recording: a warning, and the mode stays until the recording stops.
  d->m_nUiMode = uimode::kRecording;
  {
    BoxAnswerer answer({true});
    d->OnBack();
    ASSERT_EQ(answer.seen().size(), 1u);
    EXPECT_FALSE(answer.seen()[0].twoButtons);
  }
  EXPECT_EQ(d->m_nUiMode, uimode::kRecording);

  // The page list busy: nothing at all.
  d->m_nUiMode = uimode::kListBusy;
  {
    BoxAnswerer answer({});
    d->OnBack();
    Spin(50);
    EXPECT_TRUE(answer.seen().empty());
  }
  EXPECT_EQ(d->m_nUiMode, uimode::kListBusy);

  // Browsing: asks; Cancel keeps the program, OK closes it.
  d->m_nUiMode = uimode::kBrowsing;
  d->show();
  {
    BoxAnswerer answer({false});
    d->OnBack();
    ASSERT_EQ(answer.seen().size(), 1u);
    EXPECT_TRUE(answer.seen()[0].twoButtons);
  }
  EXPECT_TRUE(d->isVisible());
  {
    BoxAnswerer answer({true});
    d->OnBack();
  }
  EXPECT_FALSE(d->isVisible());
  EXPECT_FALSE(d->m_hidKeys.IsRunning());
  EXPECT_TRUE(d->m_dlgCamera.AutoTurnStopRequested());
}

TEST_F(MainDialogTest, CorrectionLabelDoesNothingOutsideBrowsingAndCorrection) {
  auto d = Start();
  for (int mode : {1, 3, 4, 5, 6}) {
    d->m_nUiMode = mode;
    d->OnCorrectionLabel();
    EXPECT_EQ(d->m_nUiMode, mode);
    EXPECT_FALSE(d->m_dlgTree.isHidden());
  }
  // Browsing without a current page: the correction mode does not start.
  d->m_nUiMode = 0;
  d->OnCorrectionLabel();
  EXPECT_EQ(d->m_nUiMode, 0);
  // No book is selected: the page buttons stay hidden.
  EXPECT_TRUE(d->m_btnAssistMode.isHidden());
}

TEST_F(MainDialogTest, CaptureWithoutBookAsksForTheFolderThenTheWizardAndChangesNothing) {
  auto d = Start();
  bool folderShown = false, wizardShown = false;
  WhenModal<CDlg_SetOutputDir>([&folderShown](CDlg_SetOutputDir* f) {
    folderShown = true;
    f->OnConfirm();
  });
  WhenModal<CDlg_CreateBookNode>([&wizardShown](CDlg_CreateBookNode* w) {
    wizardShown = true;
    w->OnCancel();
  });
  d->OnScan();
  // The output folder dialog, confirmed unchanged, then the wizard,
  // cancelled: nothing is created and the capture does not start.
  EXPECT_TRUE(folderShown);
  EXPECT_TRUE(wizardShown);
  EXPECT_EQ(d->m_dlgTree.GetItemCount(), 0);
  EXPECT_EQ(d->m_nUiMode, 0);
  EXPECT_EQ(d->m_bPreviewMode, 1);
  EXPECT_FALSE(d->m_dlgPreview.isHidden());
  EXPECT_FALSE(d->m_btnScan.isHidden());
}

TEST_F(MainDialogTest, WizardMakesTheFirstBookAndSelectsIt) {
  testsupport::ScopedEnv home("HOME", dir_ / "home");
  auto d = Start();
  d->m_bFirstUse = 0;
  WhenModal<CDlg_CreateBookNode>([](CDlg_CreateBookNode* w) { w->OnCreate(); });
  EXPECT_TRUE(d->EnsureBookSelected());
  EXPECT_EQ(d->m_dlgTree.GetItemCount(), 3);
  const BookNode* book = d->m_dlgTree.GetSelectedNode();
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->type, kBookNodeBook);
  EXPECT_EQ(d->m_dlgFileList.GetBookNode(), book);
  EXPECT_TRUE(win::DirectoryExists(win::Utf16ToUtf8(d->m_dlgTree.GetSelectedNodeSourceDir())));
  // With a book selected the wizard does not open again.
  EXPECT_TRUE(d->EnsureBookSelected());
  EXPECT_EQ(d->m_dlgTree.GetItemCount(), 3);
}

TEST_F(MainDialogTest, CameraSwitchWithoutCameraWarnsAndKeepsThePreview) {
  auto d = Start();
  BoxAnswerer answer({true});
  d->OnToggleCameraView();
  ASSERT_EQ(answer.seen().size(), 1u);
  EXPECT_EQ(answer.seen()[0].message, d->m_appData.UiTexts()[UiTextId::MessageBox_CameraDetect]);
  // The keys must not act as if the camera were shown.
  EXPECT_EQ(d->m_bPreviewMode, 1);
  EXPECT_FALSE(d->m_btnScan.isHidden());
  EXPECT_FALSE(d->m_dlgPreview.isHidden());
}

TEST_F(MainDialogTest, TreeSwitchCollapsesAndRestores) {
  auto d = Start();
  d->OnToggleTree();
  EXPECT_EQ(d->m_bTreeCollapsed, 1);
  EXPECT_EQ(d->m_dlgTree.width(), 2);
  EXPECT_EQ(d->m_dlgPreview.x(), d->m_dlgTree.geometry().right() + 2);
  EXPECT_EQ(d->m_btnTreeSwitch.toolTip().toStdU16String(), d->m_appData.UiTexts()[UiTextId::Tooltip_ShowTreeDlg]);
  d->OnToggleTree();
  EXPECT_EQ(d->m_bTreeCollapsed, 0);
  EXPECT_EQ(d->m_dlgTree.width(), 270);
}

TEST_F(MainDialogTest, SidePanelsDockBetweenTheCentreAndThePageListAndCloseAgain) {
  auto d = Start(true);
  const RECT centre = d->CalcCenterRect();
  for (auto [tool, panel] : {std::pair<SideTool, QWidget*>{SideTool::kSaturation, &d->m_dlgSaturation},
                             {SideTool::kWaterMark, &d->m_dlgWaterMark},
                             {SideTool::kFillHole, &d->m_dlgFillHole}}) {
    SCOPED_TRACE(static_cast<int>(tool));
    DockedTool* docked = d->SidePanel(tool);
    ASSERT_NE(docked, nullptr);
    docked->Open();
    EXPECT_TRUE(docked->IsOpen());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(d->m_btnScan.isHidden());
    // The centre gives up the panel's room; the panel ends at the page list.
    EXPECT_LE(d->CalcCenterRect().right, panel->x());
    EXPECT_EQ(panel->x() + panel->width(), d->m_dlgFileList.x());
    EXPECT_GT(panel->width(), 0);
    d->CloseSidePanels();
    EXPECT_FALSE(docked->IsOpen());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(d->m_btnScan.isHidden());
    EXPECT_EQ(d->CalcCenterRect().right, centre.right);
    // Opened again, it takes the same room.
    const int width = panel->width();
    docked->Open();
    EXPECT_EQ(panel->width(), width);
    EXPECT_EQ(panel->x() + panel->width(), d->m_dlgFileList.x());
    d->CloseSidePanels();
  }
}

TEST_F(MainDialogTest, EditButtonsStayHiddenWithoutPages) {
  auto d = Start();
  d->ShowEditButtons(true);
  for (QWidget* w : std::initializer_list<QWidget*>{&d->m_btnPrev, &d->m_btnNext, &d->m_btnScan, &d->m_lblClrColor,
                                                    &d->m_btnAssistMode, &d->m_lblImageProcess})
    EXPECT_TRUE(w->isHidden());
}

TEST_F(MainDialogTest, ColourLabelWithoutPageLeavesNoLabelLit) {
  auto d = Start(true);
  QTest::mouseClick(&d->m_lblClrGray, Qt::LeftButton);
  for (auto* l : {&d->m_lblClrColor, &d->m_lblClrGray, &d->m_lblClrBw, &d->m_lblClrRemoveBg, &d->m_lblClrSeal})
    EXPECT_FALSE(l->IsChecked());
  d->HighlightColorMode(6);
  EXPECT_TRUE(d->m_lblClrRemoveBg.IsChecked());
  d->HighlightColorMode(4);
  EXPECT_FALSE(d->m_lblClrRemoveBg.IsChecked());
}

TEST_F(MainDialogTest, ColourModeRunsItsJobAndEditsAreStored) {
  testsupport::ScopedEnv home("HOME", dir_ / "home");
  auto d = Start(true);
  d->m_bFirstUse = 0;
  WhenModal<CDlg_CreateBookNode>([](CDlg_CreateBookNode* w) { w->OnCreate(); });
  ASSERT_TRUE(d->EnsureBookSelected());
  BookNode* book = d->m_dlgTree.GetSelectedNode();
  const std::u16string source = d->m_dlgTree.GetSelectedNodeSourceDir() + u"page.jpg";
  QImage picture(300, 200, QImage::Format_RGB888);
  picture.fill(Qt::white);
  ASSERT_TRUE(picture.save(QString::fromStdU16String(source)));
  // The halves and their split sources, which the colour pass starts from.
  for (const char16_t* half : {u"page_left.jpg", u"page_right.jpg"}) {
    ASSERT_TRUE(picture.save(QString::fromStdU16String(d->m_dlgTree.GetSelectedNodeProcessedDir() + half)));
    ASSERT_TRUE(picture.save(QString::fromStdU16String(d->m_dlgTree.GetSelectedNodeSourceDir() + half)));
  }
  PageRecord* page = d->m_appData.AddPageRecord(source, book, 0, book->name, true, false, false, 0, 2, 0, 1);
  d->m_dlgTree.ShowSelectedNode();
  ASSERT_EQ(d->m_dlgFileList.GetCurrentPage(), page);
  // A busy dialog left open by a failure is closed, so the test fails
  // instead of waiting.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto* w = dynamic_cast<CDlg_Waitting*>(QApplication::activeModalWidget()); w && w->IsShowingFinalText())
      QTest::mouseClick(&w->CloseButton(), Qt::LeftButton);
  });
  closer.start(50);
  // The colour job turns the page black and white; its label lights.
  {
    BoxAnswerer answer({true, true});
    d->OnColorMode(1080);
    for (const auto& seen : answer.seen()) ADD_FAILURE() << win::Utf16ToUtf8(seen.message);
  }
  closer.stop();
  EXPECT_EQ(page->ColorMode, 3);
  EXPECT_TRUE(d->m_lblClrBw.IsChecked());
  EXPECT_FALSE(d->m_lblClrGray.IsChecked());
  // After a saved crop the operator is asked before the page is remade from
  // its Source halves; a cancel keeps the crop and the mode.
  const std::u16string left = d->m_dlgTree.GetSelectedNodeProcessedDir() + u"page_left.jpg";
  ASSERT_TRUE(picture.copy(0, 0, 150, 100).save(QString::fromStdU16String(left)));
  {
    BoxAnswerer cancel({false});
    d->OnColorMode(1079);
    ASSERT_EQ(cancel.seen().size(), 1u);
    EXPECT_EQ(cancel.seen()[0].message, d->m_appData.UiTexts()[UiTextId::MessageBox_ColorModeDiscardsEdits]);
  }
  EXPECT_EQ(page->ColorMode, 3);
  EXPECT_TRUE(d->m_lblClrBw.IsChecked());
  EXPECT_EQ(QImage(QString::fromStdU16String(left)).size(), QSize(150, 100));
  // An edit of the left half is stored and its flag cleared; a save that
  // cannot be written keeps the flag.
  d->m_dlgPreview.SetViewModified(1);
  EXPECT_TRUE(d->CommitPreviewEdit(1));
  EXPECT_FALSE(d->m_dlgPreview.IsViewModified(1));
  const std::string processed = win::Utf16ToUtf8(d->m_dlgTree.GetSelectedNodeProcessedDir());
  std::filesystem::remove_all(processed);
  testsupport::WriteFile(processed.substr(0, processed.size() - 1), "not a folder");
  d->m_dlgPreview.SetViewModified(1);
  EXPECT_FALSE(d->CommitPreviewEdit(1));
  EXPECT_TRUE(d->m_dlgPreview.IsViewModified(1));
  d->OnShowSource(1);
  EXPECT_FALSE(d->m_dlgPreview.IsViewModified(1));
}

TEST_F(MainDialogTest, FirstUseTipShowsUntilAcknowledgedAndIsSavedOnceAtTheEnd) {
  {
    auto d = Start(true);
    EXPECT_TRUE(d->m_dlgTooltipBK.isVisible());
    EXPECT_TRUE(d->m_dlgTooltipBK.Tip().isVisible());
    // The bubble's bottom lies 3 pixels above the capture button.
    const QPoint bottom = d->mapFromGlobal(d->m_dlgTooltipBK.geometry().bottomRight());
    EXPECT_EQ(bottom.y() + 1, d->m_btnScan.y() - 3);

    QTest::mouseClick(&d->m_dlgTooltipBK.Tip().CheckBox(), Qt::LeftButton);
    EXPECT_TRUE(d->m_appData.GetStartScanTipShown());
    EXPECT_FALSE(d->m_dlgTooltipBK.isVisible());
    EXPECT_FALSE(d->m_dlgTooltipBK.Tip().isVisible());

    const std::string before = ConfigXml();
    d->OnClose();
    EXPECT_EQ(ConfigXml(), before) << "closing must leave the save to the end of the run";
  }
  EXPECT_NE(ConfigXml().find("hasClick=\"1\""), std::string::npos);

  // Acknowledged in an earlier run: never shown.
  auto again = Start(true);
  EXPECT_FALSE(again->m_dlgTooltipBK.isVisible());
  again->OnMove();
  EXPECT_FALSE(again->m_dlgTooltipBK.Tip().isVisible());
}

// The bubble is cut to its picture's shape instead of relying on a
// compositor, and the tip stays inside the bubble (so also on the screen when
// the bubble is at the screen's right edge).
TEST_F(MainDialogTest, FirstUseTipIsCutToTheBubbleAndStaysInsideIt) {
  // A bubble of 300 x 100 opaque pixels in the top-left of its window.
  win::MakeDirectories(Bin("resource/image/tooltip/startscan"));
  QImage picture(308, 124, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x) picture.setPixel(x, y, 0xFF535353);
  picture.save(QString::fromStdString(Bin("resource/image/tooltip/startscan/startscan.png")));

  auto d = Start(true);
  const CDlg_TooltipBK& bubble = d->m_dlgTooltipBK;
  const CDlg_Tooltip& tip = bubble.Tip();
  EXPECT_EQ(bubble.size(), QSize(308, 124));
  EXPECT_TRUE(bubble.mask().contains(QPoint(10, 10)));
  EXPECT_TRUE(bubble.mask().contains(QPoint(299, 99)));
  EXPECT_FALSE(bubble.mask().contains(QPoint(300, 10)));
  EXPECT_FALSE(bubble.mask().contains(QPoint(10, 100)));

  EXPECT_TRUE(bubble.geometry().contains(tip.geometry())) << "the tip overhangs its bubble";
  EXPECT_EQ(tip.pos(), bubble.pos() + QPoint((bubble.width() - tip.width()) / 2 + 10, 0));
  const QPoint tipAt = tip.pos() - bubble.pos();
  EXPECT_TRUE(tip.mask().contains(QPoint(299, 10) - tipAt));
  EXPECT_FALSE(tip.mask().contains(QPoint(300, 10) - tipAt)) << "the tip shows beyond the bubble";

  // Dragged elsewhere, the tip follows with the same offset.
  d->m_dlgTooltipBK.move(bubble.pos() - QPoint(200, 100));
  QApplication::processEvents();
  EXPECT_EQ(tip.pos() - bubble.pos(), tipAt);
}

TEST_F(MainDialogTest, FirstUseTipWithoutItsPictureShowsOnlyTheTip) {
  auto d = Start(true);
  const CDlg_TooltipBK& bubble = d->m_dlgTooltipBK;
  const QRect tipInBubble(bubble.Tip().pos() - bubble.pos(), bubble.Tip().size());
  EXPECT_FALSE(bubble.mask().isEmpty());
  EXPECT_TRUE((bubble.mask() - QRegion(tipInBubble)).isEmpty()) << "the bubble shows beside the tip";
}

TEST_F(MainDialogTest, OcrAddOnShutDownIsLoggedWhileTheLogStillExists) {
  {
    CAppData data;
    data.Open(Bin("Config.xml"));
    data.Settings().Log = u"1";
  }
  Start().reset();
  EXPECT_NE(testsupport::ReadFile(Bin("vellox.log")).find("vxocrDeinitOcr\r\n"), std::string::npos);
}

TEST_F(MainDialogTest, ArrowKeysForTheWindowAreConsumedOthersPass) {
  auto d = Start(true);
  CScanDeskApp app;
  app.SetMainDialog(d.get());
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
  EXPECT_TRUE(app.PreTranslateMessage(&d->m_dlgTree, &left));
  EXPECT_TRUE(app.PreTranslateMessage(d.get(), &down));
  EXPECT_FALSE(app.PreTranslateMessage(&d->m_dlgTree, &letter));
  EXPECT_FALSE(app.PreTranslateMessage(&d->m_dlgTree, &release));
  // A window of its own (a box over the main window) keeps its arrows.
  QWidget other;
  EXPECT_FALSE(app.PreTranslateMessage(&other, &left));
}

TEST_F(MainDialogTest, LaterStartBringsTheMarkedWindowForward) {
  auto d = Start(true);
  d->showMinimized();
  QApplication::processEvents();
  ASSERT_TRUE(d->isMinimized());
  EXPECT_TRUE(BringInstanceForward());
  EXPECT_FALSE(d->isMinimized());
  EXPECT_TRUE(d->isVisible());
}

}  // namespace
