// CScanDeskDlg: the frameless window, its placement and resize grip, the
// skinned background, button images and hover texts, and the layout of
// buttons, labels and panels.
#include <QGuiApplication>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "dialogbase/DialogFunctions.h"
#include "app/MainBackground.h"
#include "app/MainLayout.h"
#include "app/ScanDeskDlg.h"
#include "app/TreeSwitch.h"
#include "app/Visibility.h"
#include "controls/QtRect.h"
#include "controls/SkinImage.h"
#include "ui/gdi.h"

namespace {

using controls::SkinPath;
using controls::ToQRect;
using controls::ToRECT;

// The pixel size of a skin image; 0 x 0 when it is missing.
SIZE ImageSize(const std::u16string& relative) {
  // The reader takes the size from the image header where the format allows it, so the layout code
  // can ask for sizes without decoding pixels.
  QImageReader reader(QString::fromStdString(controls::ResolveSkinPath(SkinPath(relative))));
  const QSize s = reader.size();
  return s.isValid() ? SIZE{s.width(), s.height()} : SIZE{0, 0};
}

SIZE ClientSize(const QWidget& w) { return SIZE{w.width(), w.height()}; }

void Place(QWidget& w, const RECT& r) { w.setGeometry(ToQRect(r)); }

// A button whose four state images lie in one folder.
void FolderImages(controls::FButton& b, const std::u16string& folder) {
  b.SetImages(SkinPath(folder + u"normal.png"), SkinPath(folder + u"hover.png"),
              SkinPath(folder + u"down.png"), SkinPath(folder + u"disabled.png"));
}

// The kind is a file name prefix, so close gives close_normal.png. The normal picture also serves
// as the disabled one.
void SystemImages(controls::FButton& b, const std::u16string& kind) {
  b.SetImages(SkinPath(u"SystemButton\\" + kind + u"_normal.png"),
              SkinPath(u"SystemButton\\" + kind + u"_hover.png"),
              SkinPath(u"SystemButton\\" + kind + u"_down.png"),
              SkinPath(u"SystemButton\\" + kind + u"_normal.png"));
}

}  // namespace

// Copies the surface prepared by PaintBackground; nothing is composed here, which keeps repaints
// cheap.
void CScanDeskDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (isMinimized()) {
    p.fillRect(QRect(10, 10, 1, 1), Qt::white);
    return;
  }
  // Source mode overwrites the pixels, alpha included, instead of blending them with what was
  // there.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  // Without a surface, a flat colour stands in for the background.
  if (m_memDC.Surface().isNull())
    p.fillRect(rect(), ui::ColorFromRef(0x464646));
  else
    p.drawImage(QPoint(0, 0), m_memDC.Surface());
}

// Starts the window filling the work area, while m_rcRestore holds the smaller rectangle to go
// back to. Being maximised is this class's own flag plus a plain geometry, not Qt's window state.
void CScanDeskDlg::InitWindowPlacement() {
  resize(mainlayout::kRestoreWidth, mainlayout::kRestoreHeight);
  m_bMaximised = 0;
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen a work area of 1100 by 700 at the origin is assumed.
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1100, 700);
  m_rcRestore = mainlayout::RestoreRect(ToRECT(work));
  setGeometry(work);
  m_bMaximised = 1;
}

// Refreshes the grip state that mousePressEvent reads, and the cursor that goes with it.
void CScanDeskDlg::UpdateResizeGrip(QPoint cursor) {
  // While maximised, the geometry is the full work area; storing it would lose the size to restore
  // to.
  if (!m_bMaximised) m_rcRestore = ToRECT(geometry());
  m_nGripHit = mainlayout::GripHit(ClientSize(*this), POINT{cursor.x(), cursor.y()});
  setCursor(m_nGripHit == mainlayout::kGripHit ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
}

void CScanDeskDlg::mouseMoveEvent(QMouseEvent* e) {
  UpdateResizeGrip(e->pos());
  QDialog::mouseMoveEvent(e);
}

// Relies on the hit test of the last mouse move and does not test the position again.
void CScanDeskDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && m_nGripHit == mainlayout::kGripHit) {
    setCursor(Qt::SizeFDiagCursor);
    // Hands the drag to the window system, which then moves the bottom and right edges. The native
    // window handle can be null before the window has been created.
    if (QWindow* w = windowHandle()) w->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
  }
  QDialog::mousePressEvent(e);
}

// Resize events that arrive before initialised_ is set reach the base class only, so no layout
// runs on a half-built dialog.
void CScanDeskDlg::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (initialised_) LayoutAll();
}

// The start tip depends on isVisible(), so it is worked out again once the window is shown.
void CScanDeskDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (initialised_) LayoutStartScanTip();
}

// The start tip is placed in screen coordinates and would stay behind if the window moved without
// this.
void CScanDeskDlg::moveEvent(QMoveEvent* e) {
  QDialog::moveEvent(e);
  if (initialised_) OnMove();
}

// Order matters. The tree and page list come before the preview and camera, whose area is measured
// between them; the auto-scan panel follows the camera it is measured from; the start tip follows
// the toolbar that places the scan button.
void CScanDeskDlg::LayoutAll() {
  ApplyRoundCorners(this);
  LayoutTitleButtons();
  PaintBackground();
  LayoutTreePanel();
  LayoutPageListPanel();
  LayoutPreviewPanel();
  // LayoutPreviewPanel has just set the normal centre, so correction mode has to widen the preview
  // again afterwards.
  if (m_nUiMode == uimode::kCorrection)
    m_dlgPreview.setGeometry(ToQRect(mainlayout::WideCenterRect(ToRECT(m_dlgTree.geometry()),
                                                            ToRECT(m_dlgFileList.geometry()))));
  LayoutCameraView();
  PlaceAutoScanPanel();
  LayoutStartScanTip();
  LayoutBatchPanel();
  update();
}

// Rebuilds the shared surface at the current window size: black, then the stretched background
// pieces, then the operator panel. Controls were given the address of m_memDC, so they need no new
// pointer after a rebuild, but they do need a repaint.
void CScanDeskDlg::PaintBackground() {
  m_memDC.Create(this, QRect(), false, false);
  if (m_memDC.Surface().isNull()) return;
  QPainter& dc = m_memDC.dc();
  dc.setCompositionMode(QPainter::CompositionMode_Source);
  dc.fillRect(rect(), Qt::black);
  const QImage bg = controls::LoadSkinImage(SkinPath(u"bg\\bg.png"));
  if (!bg.isNull()) {
    for (const mainlayout::ImagePiece& piece :
         mainlayout::MainBackgroundPieces(SIZE{bg.width(), bg.height()}, ClientSize(*this))) {
      const QRect src = ToQRect(piece.source), dst = ToQRect(piece.destination);
      // A window too small for the fixed parts can leave a piece with no width or height; such
      // pieces are skipped.
      if (src.width() > 0 && src.height() > 0 && dst.width() > 0 && dst.height() > 0)
        dc.drawImage(dst, bg, src);
    }
  }
  // Back to blending, so that transparent parts of the panel image let the background show
  // through.
  dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!m_bNoPanelBackground) {
    const QImage panel = controls::LoadSkinImage(SkinPath(u"OperatorPanel\\OperatorPanel.png"));
    // Just the rectangle's top-left corner is used; the panel image is drawn at its own size.
    if (!panel.isNull()) dc.drawImage(ToQRect(GetOperatorPanelRect()).topLeft(), panel);
  }
}

// Shared by the painting and by LayoutToolbar, so the buttons line up with the panel drawn behind
// them. A missing image counts as 0 by 0.
RECT CScanDeskDlg::GetOperatorPanelRect() const {
  return mainlayout::OperatorPanelRect(ClientSize(*this), ImageSize(u"OperatorPanel\\OperatorPanel.png"));
}

// Turns the panel image behind the toolbar off for a non-zero argument and on for 0. The flag must
// be stored before PaintBackground, which reads it.
void CScanDeskDlg::SetToolbarState(int noPanelBackground) {
  m_bNoPanelBackground = noPanelBackground ? 1 : 0;
  PaintBackground();
  // Only the bottom strip of 80 pixels is repainted: in a window 700 high, rows 620 to 699.
  update(QRect(0, height() - 80, width(), 80));
  // The buttons were given the same surface as their backdrop, so they are repainted as well once
  // it has changed.
  for (QWidget* w : std::initializer_list<QWidget*>{
           &m_btnScan, &m_lblScan, &m_btnPrev, &m_btnNext, &m_btnFit, &m_btnActualSize, &m_btnRotateLeft,
           &m_btnRotateRight, &m_btnAutoFlat, &m_btnAssistMode, &m_btnOcr})
    w->update();
}

// Gives the controls their images, fonts and backdrop. The tree and camera switches take their
// pictures from the current flags, so m_bTreeCollapsed and m_bPreviewMode need their starting
// values before this runs.
void CScanDeskDlg::ApplySkin() {
  SystemImages(m_btnClose, u"close");
  SystemImages(m_btnMin, u"min");
  SystemImages(m_btnMenu, u"option");
  SystemImages(m_btnMax, u"max");
  SetStartScanImages(true);
  FolderImages(m_btnPrev, u"FrontAfterImage\\FrontImage\\");
  FolderImages(m_btnNext, u"FrontAfterImage\\AfterImage\\");
  FolderImages(m_btnFit, u"FitFrame\\");
  FolderImages(m_btnActualSize, u"SourceImageSize\\");
  FolderImages(m_btnRotateLeft, u"rotate\\left\\");
  FolderImages(m_btnRotateRight, u"rotate\\right\\");
  FolderImages(m_btnFreeRotate, u"rotate\\ex\\");
  FolderImages(m_btnCurve, u"curve\\new\\");
  FolderImages(m_btnPen, u"pen\\");
  FolderImages(m_btnCrop, u"crop\\");
  SetSwitchButtonImages(!m_bTreeCollapsed);
  SetAdjustAfterFlatButtonImages();
  FolderImages(m_btnAssistMode, u"AssistFunction\\AssistMode\\");
  FolderImages(m_btnOcr, u"ocr\\");
  FolderImages(m_btnPrint, u"print\\");
  // Never shown, but skinned like the rest.
  FolderImages(m_btnZoomIn, u"Zoom\\ZoomIn\\");
  FolderImages(m_btnZoomOut, u"Zoom\\ZoomOut\\");
  FolderImages(m_btnRedo, u"redo\\");
  FolderImages(m_btnUndo, u"undo\\");
  FolderImages(m_btnDelete, u"DeleteImage\\");
  FolderImages(m_btnSaveAs, u"SaveAs\\");
  FolderImages(m_btnSource, u"SourceImage\\");
  FolderImages(m_btnAutoFlat, u"AutoFlat\\");
  SetCameraSwitchImages();
  for (controls::FCheckBox* box : {&m_chkShowLeft, &m_chkShowRight})
    box->SetImages(SkinPath(u"showmode\\normal.png"), SkinPath(u"showmode\\Normal_Selected.png"),
                   SkinPath(u"showmode\\hover.png"), SkinPath(u"showmode\\Down_Selected.png"),
                   SkinPath(u"showmode\\normal.png"));

  // Passes the address of a member, which stays the same however often PaintBackground recreates
  // the surface behind it.
  for (controls::FButtonBase* b : std::initializer_list<controls::FButtonBase*>{
           &m_btnClose, &m_btnMin, &m_btnMenu, &m_btnMax, &m_chkShowLeft, &m_chkShowRight, &m_btnScan,
           &m_btnAssistMode, &m_btnSource, &m_btnPrev, &m_btnNext, &m_btnZoomIn, &m_btnZoomOut,
           &m_btnRedo, &m_btnUndo, &m_btnDelete, &m_btnFit, &m_btnActualSize, &m_btnRotateLeft,
           &m_btnRotateRight, &m_btnSaveAs, &m_btnCurve, &m_btnCrop, &m_btnPen, &m_btnFreeRotate,
           &m_btnAutoFlat, &m_btnImageProcess, &m_btnOcr, &m_btnPrint, &m_btnTreeSwitch,
           &m_btnCameraSwitch, &m_picLogo})
    b->SetParentMemDC(&m_memDC);

  // One row per caption, so that the loop below can apply font, colour and alignment alike.
  struct Label {
    controls::FStatic* label;
    float points;
    BOOL bold;
    UINT format;
  };
  for (const Label& l : {Label{&m_lblScan, 11, TRUE, DT_CENTER}, Label{&m_lblImageProcess, 9, TRUE, DT_CENTER},
                         Label{&m_lblCorrection, 9, TRUE, DT_CENTER}, Label{&m_lblTitle, 10, FALSE, DT_LEFT}}) {
    l.label->SetTextColor(0xFFFFFF);
    l.label->SetTextFormat(l.format);
    l.label->SetFont(u"Tahoma", l.points, l.bold, 0, 0);
    l.label->SetParentMemDC(&m_memDC);
  }
  InitColorModeLabels();
  m_picLogo.SetImage(SkinPath(u"logo.ico"));
}

// The argument changes the normal picture alone; hover, down and disabled are shared by both
// variants.
void CScanDeskDlg::SetStartScanImages(bool scanImage) {
  m_btnScan.SetImages(SkinPath(scanImage ? u"StartScan\\normalScan.png" : u"StartScan\\normal.png"),
                      SkinPath(u"StartScan\\hover.png"), SkinPath(u"StartScan\\down.png"),
                      SkinPath(u"StartScan\\disabled.png"));
  m_btnScan.update();
}

// One button has two roles. This is its face in correction mode; SetAdjustAfterFlatButtonImages
// gives it back its face for browsing. Images and hover text change together so that they agree.
void CScanDeskDlg::SetManualFlatButtonImages() {
  FolderImages(m_btnImageProcess, u"AssistFunction\\Manual\\");
  UpdateToolTipText(&m_btnImageProcess, m_appData.UiTexts()[UiTextId::Tooltip_ManualAdjust]);
  m_btnImageProcess.update();
}

void CScanDeskDlg::SetAdjustAfterFlatButtonImages() {
  FolderImages(m_btnImageProcess, u"AssistFunction\\AdjustAfterFlat\\");
  UpdateToolTipText(&m_btnImageProcess, m_appData.UiTexts()[UiTextId::Tooltip_AdjustAfterFlat]);
  m_btnImageProcess.update();
}

// The pressed picture is the normal picture of the opposite state, so pressing already previews
// the result: with the tree shown, show.png turns into hide.png.
void CScanDeskDlg::SetSwitchButtonImages(bool treeShown) {
  if (treeShown)
    m_btnTreeSwitch.SetImages(SkinPath(u"Switch\\show.png"), SkinPath(u"Switch\\hover_show.png"),
                              SkinPath(u"Switch\\hide.png"), SkinPath(u"Switch\\disabled.png"));
  else
    m_btnTreeSwitch.SetImages(SkinPath(u"Switch\\hide.png"), SkinPath(u"Switch\\hover_hide.png"),
                              SkinPath(u"Switch\\show.png"), SkinPath(u"Switch\\disabled.png"));
  m_btnTreeSwitch.update();
}

// The picture shows where a click leads, not the present view: with the preview up it is the
// camera, otherwise browse.
void CScanDeskDlg::SetCameraSwitchImages() {
  FolderImages(m_btnCameraSwitch, m_bPreviewMode ? u"showmode\\camera\\" : u"showmode\\browse\\");
  m_btnCameraSwitch.update();
}

// The index must be 0 to 4, as nothing checks it. The order has to match the rectangles that
// LayoutColorModeLabels receives, because both are walked with the same index.
controls::FStatic_ColorMode* CScanDeskDlg::ColorModeLabel(int index) {
  controls::FStatic_ColorMode* labels[5] = {&m_lblClrColor, &m_lblClrGray, &m_lblClrBw, &m_lblClrRemoveBg,
                                            &m_lblClrSeal};
  return labels[index];
}

void CScanDeskDlg::InitColorModeLabels() {
  for (int i = 0; i < 5; ++i) {
    controls::FStatic_ColorMode* l = ColorModeLabel(i);
    l->SetFont(u"tahoma", 10, TRUE, 0, 0);
    l->SetParentMemDC(&m_memDC);
  }
}

void CScanDeskDlg::AddToolTip(QWidget* control, const std::u16string& text) { m_toolTip.AddTool(control, text); }

void CScanDeskDlg::UpdateToolTipText(QWidget* control, const std::u16string& text) {
  m_toolTip.UpdateTipText(control, text);
}

// Call it first with false to register the tips, later with true to rewrite their texts, for
// example after the text table has changed.
void CScanDeskDlg::InitToolTips(bool updating) {
  if (!m_toolTip.Exists()) m_toolTip.Create();
  const UiTextTable& t = m_appData.UiTexts();
  struct Tip {
    QWidget* control;
    UiTextId text;
  };
  // Controls whose text depends on more than the tree state are left out of this table and handled
  // separately below.
  const Tip tips[] = {
      {&m_btnClose, UiTextId::Tooltip_CloseDlg},          {&m_btnMin, UiTextId::Tooltip_MinDlg},
      {&m_btnMenu, UiTextId::Tooltip_Option},             {&m_btnScan, UiTextId::Tooltip_StartScan},
      {&m_btnPrev, UiTextId::Tooltip_PreImage},           {&m_btnNext, UiTextId::Tooltip_NextImage},
      {&m_btnFit, UiTextId::Tooltip_FitShow},             {&m_btnActualSize, UiTextId::Tooltip_SourceSizeShow},
      {&m_btnRotateLeft, UiTextId::Tooltip_RotateLeft90}, {&m_btnRotateRight, UiTextId::Tooltip_RotateRight90},
      {&m_btnFreeRotate, UiTextId::Tooltip_RotateManual}, {&m_btnCurve, UiTextId::Tooltip_Curve},
      {&m_btnPen, UiTextId::Tooltip_Pen},                 {&m_btnCrop, UiTextId::Tooltip_Crop},
      {&m_btnTreeSwitch, UiTextId::Tooltip_HideTreeDlg},  {&m_btnAssistMode, UiTextId::Tooltip_EntryAssistProcessMode},
      {&m_btnOcr, UiTextId::Tooltip_OCR},                 {&m_btnPrint, UiTextId::Tooltip_Print},
      {&m_btnZoomIn, UiTextId::Tooltip_ZoomIn},           {&m_btnZoomOut, UiTextId::Tooltip_ZoomOut},
      {&m_btnRedo, UiTextId::Tooltip_Redo},               {&m_btnUndo, UiTextId::Tooltip_Undo},
      {&m_btnDelete, UiTextId::Tooltip_DeleteImage},      {&m_btnSaveAs, UiTextId::Tooltip_SaveAs},
      {&m_btnSource, UiTextId::Tooltip_Source},           {&m_btnAutoFlat, UiTextId::Tooltip_AutoFlat},
      {&m_btnMax, UiTextId::Tooltip_MaxDlg},              {&m_chkShowLeft, UiTextId::Tooltip_HideLeftImage},
      {&m_chkShowRight, UiTextId::Tooltip_HideRightImage},
  };
  if (!updating) {
    // Registration uses the starting texts; states that differ from them are covered by the
    // updating pass.
    for (const Tip& tip : tips) AddToolTip(tip.control, t[tip.text]);
    AddToolTip(&m_btnImageProcess, t[UiTextId::Tooltip_AdjustAfterFlat]);
    AddToolTip(&m_btnCameraSwitch, t[UiTextId::Tooltip_EntryScanMode]);
    return;
  }
  for (const Tip& tip : tips) {
    // The tree switch says what it does now.
    const UiTextId text = tip.control == &m_btnTreeSwitch && m_bTreeCollapsed ? UiTextId::Tooltip_ShowTreeDlg
                                                                                : tip.text;
    UpdateToolTipText(tip.control, t[text]);
  }
  // The hover text follows the images: state 0 is the manual face, 1 and 2 the other. Any other
  // state leaves the text as it is.
  if (m_dlgPreview.AssistState() == 0)
    UpdateToolTipText(&m_btnImageProcess, t[UiTextId::Tooltip_ManualAdjust]);
  else if (m_dlgPreview.AssistState() == 1 || m_dlgPreview.AssistState() == 2)
    UpdateToolTipText(&m_btnImageProcess, t[UiTextId::Tooltip_AdjustAfterFlat]);
  m_dlgPreview.AddPanelToolTips();
  m_dlgScanOperator.AddToolTips();
  m_dlgFileList.RefreshTooltips();
}

// Places the title bar buttons, with the size of the close image standing for all three, then goes
// on to the toolbar, the camera switch and the colour labels.
void CScanDeskDlg::LayoutTitleButtons() {
  const mainlayout::TitleButtons b = mainlayout::LayoutTitleButtons(ClientSize(*this), ImageSize(u"SystemButton\\close_normal.png"));
  Place(m_btnClose, b.close);
  Place(m_btnMin, b.minimise);
  Place(m_btnMenu, b.menu);
  LayoutToolbar();
  // In LayoutAll the side panels have not been laid out yet at this point, so this position may be
  // provisional; LayoutPreviewPanel sets it again.
  PlaceCameraSwitch();
  LayoutColorModeLabels();
}

// Collects the image sizes, lets mainlayout compute the rectangles and then applies them, so the
// arithmetic stays free of widgets. A missing image enters as 0 by 0.
void CScanDeskDlg::LayoutToolbar() {
  mainlayout::ToolbarImages i;
  i.fit = ImageSize(u"FitFrame\\normal.png");
  i.actualSize = ImageSize(u"SourceImageSize\\normal.png");
  // The size of the left image is used for both rotate buttons.
  i.rotate = ImageSize(u"rotate\\left\\normal.png");
  i.previous = ImageSize(u"FrontAfterImage\\FrontImage\\normal.png");
  i.next = ImageSize(u"FrontAfterImage\\AfterImage\\normal.png");
  i.print = ImageSize(u"print\\normal.png");
  i.ocr = ImageSize(u"ocr\\normal.png");
  i.correction = ImageSize(u"AutoFlat\\normal.png");
  // Measured from the manual image whichever face the button wears, so the layout does not shift
  // when its role changes.
  i.processing = ImageSize(u"AssistFunction\\manual\\normal.png");
  i.startScan = ImageSize(u"StartScan\\normal.png");
  i.treeSwitch = ImageSize(u"switch\\show.png");
  const mainlayout::Toolbar t = mainlayout::LayoutToolbar(ClientSize(*this), GetOperatorPanelRect(), i);
  Place(m_btnFit, t.fit);
  Place(m_btnActualSize, t.actualSize);
  Place(m_btnRotateRight, t.rotateRight);
  Place(m_btnRotateLeft, t.rotateLeft);
  Place(m_btnPrev, t.previous);
  Place(m_btnNext, t.next);
  Place(m_btnPrint, t.print);
  Place(m_btnOcr, t.ocr);
  Place(m_btnAssistMode, t.correction);
  Place(m_lblCorrection, t.correctionLabel);
  Place(m_btnImageProcess, t.processing);
  Place(m_lblImageProcess, t.processingLabel);
  Place(m_btnScan, t.capture);
  Place(m_lblScan, t.captureLabel);
  Place(m_btnTreeSwitch, t.treeSwitch);
  // Has to come last: the side buttons are positioned from the geometry m_btnImageProcess has just
  // been given.
  LayoutSideButtons();
}

// All four buttons take their size from the pen image.
void CScanDeskDlg::LayoutSideButtons() {
  const mainlayout::SideButtons s = mainlayout::LayoutSideButtons(ToRECT(m_btnImageProcess.geometry()), ImageSize(u"Pen\\normal.png"));
  Place(m_btnCurve, s.curve);
  Place(m_btnPen, s.pen);
  Place(m_btnFreeRotate, s.rotate);
  Place(m_btnCrop, s.crop);
}

// The current size of the first label is passed in as the measure for all five.
void CScanDeskDlg::LayoutColorModeLabels() {
  const mainlayout::ColorModeLabels c = mainlayout::LayoutColorModeLabels(ClientSize(*this), ClientSize(m_lblClrColor));
  for (int i = 0; i < 5; ++i) Place(*ColorModeLabel(i), c.labels[i]);
}

void CScanDeskDlg::LayoutTreePanel() {
  Place(m_dlgTree, mainlayout::TreePanelRect(ClientSize(*this), m_nTreeWidth, m_bTreeCollapsed != 0));
}

void CScanDeskDlg::LayoutPageListPanel() { Place(m_dlgFileList, mainlayout::PageListPanelRect(ClientSize(*this))); }

// The space between the tree and the page list, less the open docked panels. If it spans 240 to
// 1000 and one open panel is 200 wide, the right edge becomes 800; a second of 200 makes it 600.
// The right edge can end up left of the left edge, so callers that need a valid width must clamp
// it.
RECT CScanDeskDlg::CalcCenterRect() const {
  std::vector<LONG> docked;
  for (const DockedPanel* panel :
       std::initializer_list<const DockedPanel*>{&m_dlgWaterMark, &m_dlgSaturation, &m_dlgFillHole})
    if (panel->parentWidget() && panel->IsOpen()) docked.push_back(panel->width());
  RECT c = mainlayout::CenterRect(ToRECT(m_dlgTree.geometry()), ToRECT(m_dlgFileList.geometry()), {});
  for (LONG w : docked) c.right -= w;
  return c;
}

void CScanDeskDlg::LayoutPreviewPanel() {
  if (m_dlgPreview.IsCreated()) {
    // A centre narrower than zero gives the preview no width.
    RECT c = CalcCenterRect();
    // With left at 300 and right at 250, right becomes 300, a width of zero rather than a negative
    // one.
    if (c.right < c.left) c.right = c.left;
    Place(m_dlgPreview, c);
  }
  // Runs even when the preview has not been created, as the switch depends on the centre alone.
  PlaceCameraSwitch();
}

// Splits the centre between settings, camera and slider, using the slider's current height. Until
// the camera panel has been created nothing here is placed.
void CScanDeskDlg::LayoutCameraView() {
  if (!m_dlgCamera.IsCreated()) return;
  const mainlayout::CameraView v = mainlayout::LayoutCameraView(CalcCenterRect(), m_dlgCameraScale.height());
  Place(m_dlgCameraSetting, v.settings);
  Place(m_dlgCamera, v.camera);
  Place(m_dlgCameraScale, v.slider);
  PlaceCameraSwitch();
  // Follows the placing of the slider, because the capture toolbar is measured from it.
  LayoutCaptureToolbar();
}

void CScanDeskDlg::LayoutCaptureToolbar() {
  Place(m_dlgScanOperator, mainlayout::CaptureToolbarRect(ToRECT(m_dlgCameraScale.geometry()), ClientSize(m_dlgScanOperator)));
}

// Measured from the camera panel, so call it after LayoutCameraView.
void CScanDeskDlg::PlaceAutoScanPanel() {
  Place(m_dlgAutoScan, mainlayout::AutoScanPanelRect(ToRECT(m_dlgCamera.geometry()), ClientSize(m_dlgAutoScan)));
}

void CScanDeskDlg::PlaceCameraSwitch() {
  // The camera/browse switch sits at the top-right corner of the centre.
  const RECT c = CalcCenterRect();
  // The switch is moved by its own width: a right edge of 1000 and a width of 40 give x = 960.
  m_btnCameraSwitch.move(c.right - m_btnCameraSwitch.width(), c.top);
}

// Sets both position and visibility of the tip, so it can be called after a move, resize or show
// alike.
void CScanDeskDlg::LayoutStartScanTip() {
  if (!m_dlgTooltipBK.IsInitialised()) return;
  const RECT r = mainlayout::StartTipRect(ClientSize(*this), ToRECT(m_btnScan.geometry()), ClientSize(m_dlgTooltipBK));
  // The rectangle is relative to this dialog, while the tip is positioned in screen coordinates.
  m_dlgTooltipBK.move(mapToGlobal(QPoint(r.left, r.top)));
  // The tip stays hidden once the settings record it as shown, and while the main window itself is
  // not visible.
  const bool show = !m_appData.GetStartScanTipShown() && isVisible();
  m_dlgTooltipBK.ShowWithTip(show);
}

// Positioned from the title label's geometry, so changes to that label matter here too.
void CScanDeskDlg::LayoutBatchPanel() {
  if (!m_dlgBatch.IsCreated()) return;
  Place(m_dlgBatch, mainlayout::BatchPanelRect(ClientSize(*this), ToRECT(m_lblTitle.geometry()), ClientSize(m_dlgBatch)));
}

// Also serves as the general call to put the preview and its tool panels in place; ShowPreviewView
// uses it that way.
void CScanDeskDlg::OnMove() {
  LayoutStartScanTip();
  LayoutPreviewPanel();
  // The preview needs its final rectangle, wide in correction mode, before the panels below are
  // placed.
  if (m_nUiMode == uimode::kCorrection)
    m_dlgPreview.setGeometry(
        ToQRect(mainlayout::WideCenterRect(ToRECT(m_dlgTree.geometry()), ToRECT(m_dlgFileList.geometry()))));
  m_dlgPreview.PlaceCurvePanel();
  m_dlgPreview.PlaceFillPanel();
  m_dlgPreview.PlaceRotatePanel();
  m_dlgPreview.PlaceCropPanel();
  m_dlgPreview.PlaceAssistBar();
  m_dlgPreview.PlaceAIFillPanel();
}

namespace {

// Applies a tree state: the panel's width, the switch's images, hover text
// and visibility follow it.
void ApplyTreeState(CScanDeskDlg& d, const mainlayout::TreeState& s) {
  const bool wasNarrow = d.m_dlgTree.width() <= 2;
  // Geometry, images and hover text are touched just when the narrow state changes; the flag and
  // the switch's visibility are applied every time.
  if (s.panelNarrow != wasNarrow) {
    QRect r = d.m_dlgTree.geometry();
    r.setRight(s.panelNarrow ? 2 : r.left() + d.m_nTreeWidth - 1);
    d.m_dlgTree.setGeometry(r);
    d.SetSwitchButtonImages(!s.panelNarrow);
    d.UpdateToolTipText(&d.m_btnTreeSwitch, d.m_appData.UiTexts()[s.panelNarrow ? UiTextId::Tooltip_ShowTreeDlg
                                                                                   : UiTextId::Tooltip_HideTreeDlg]);
    // The centre begins where the tree panel ends, so preview and camera are laid out again after
    // its width has changed.
    d.LayoutPreviewPanel();
    d.LayoutCameraView();
  }
  // Stored apart from the panel's width, because LayoutTreePanel goes by this flag on the next
  // full layout.
  d.m_bTreeCollapsed = s.collapsed ? 1 : 0;
  d.m_btnTreeSwitch.setVisible(s.switchVisible);
}

// Reads the state from the live widgets instead of a stored copy. In Qt, isVisible() is also false
// while a parent window is hidden.
mainlayout::TreeState CurrentTreeState(const CScanDeskDlg& d) {
  return mainlayout::TreeState{d.m_bTreeCollapsed != 0, d.m_dlgTree.width() <= 2, d.m_btnTreeSwitch.isVisible()};
}

}  // namespace

// Like the two methods below: read the state, let mainlayout compute the next one, apply the
// result. The rules for the transitions are kept out of this class.
void CScanDeskDlg::OnToggleTree() { ApplyTreeState(*this, mainlayout::ToggleTree(CurrentTreeState(*this))); }

void CScanDeskDlg::CollapseTreeForCamera() {
  ApplyTreeState(*this, mainlayout::CollapseTreeForCamera(CurrentTreeState(*this)));
}

// Called at the start of ShowPreviewView, so the tree has its width back before the preview is
// laid out.
void CScanDeskDlg::RestoreTreeAfterCamera() {
  ApplyTreeState(*this, mainlayout::RestoreTreeAfterCamera(CurrentTreeState(*this)));
}

// The argument is a request: the page count and m_bPreviewMode also go into the decision, so both
// must be up to date before the call. The scan button is in the list, so callers that want it
// regardless must show it afterwards.
void CScanDeskDlg::ShowEditButtons(bool show) {
  const bool shown = mainlayout::EditButtonsShown(show, m_dlgFileList.GetPageCount(), m_bPreviewMode);
  for (QWidget* w : std::initializer_list<QWidget*>{
           &m_btnPrev, &m_btnNext, &m_btnFit, &m_btnActualSize, &m_btnRotateLeft, &m_btnRotateRight,
           &m_btnImageProcess, &m_btnScan, &m_lblScan, &m_btnOcr, &m_btnPrint, &m_lblClrColor, &m_lblClrGray,
           &m_lblClrBw, &m_lblClrRemoveBg, &m_lblClrSeal, &m_btnAssistMode, &m_lblCorrection, &m_lblImageProcess})
    w->setVisible(shown);
}

// Records the choice in m_bSideToolsShown and switches the preview's assist bar along with the
// four buttons.
void CScanDeskDlg::ShowSideButtons(bool show) {
  m_bSideToolsShown = show ? 1 : 0;
  m_dlgPreview.ShowAssistBar(show);
  for (QWidget* w : std::initializer_list<QWidget*>{&m_btnFreeRotate, &m_btnPen, &m_btnCurve, &m_btnCrop})
    w->setVisible(show);
}

void CScanDeskDlg::ShowScanButtons(bool show) {
  m_btnScan.setVisible(show);
  m_lblScan.setVisible(show);
}

// Changes visibility alone; m_bPreviewMode and the layout are left to the caller.
void CScanDeskDlg::ShowCapturePanels(bool show) {
  m_dlgCamera.setVisible(show);
  m_dlgCameraScale.setVisible(show);
  m_dlgCameraSetting.setVisible(show);
}

// Adapts the tools to what the camera model offers. The watermark panel is skipped until it has
// been created; the fill-hole setting goes to the preview in either case.
void CScanDeskDlg::ShowCameraModelControls(bool watermarkOptional, bool fillHole) {
  if (m_dlgWaterMark.IsCreated()) m_dlgWaterMark.ShowOptionalControls(watermarkOptional);
  m_dlgPreview.ShowFillHoleTool(fillHole);
}
