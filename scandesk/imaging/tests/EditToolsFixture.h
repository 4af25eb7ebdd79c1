// The edit tool panels on a fake main window with real page views: Book A's
// pages are real pictures, the main window's save writes the active view's
// image over the page file (or fails, as a read-only book does), and its
// show-source, tool commands and controls behave as the main dialog's.
#pragma once

#include <QSaveFile>
#include <functional>
#include <map>

#include "book/CDlg_FileList.h"
#include "book/tests/PreviewFixture.h"
#include "imaging/CDlg_FillHole.h"
#include "imaging/CDlg_SaturationContrastSharpen.h"
#include "imaging/CDlg_WaterMark.h"
#include "pageview/view/PageView.h"
#include <QTest>

class EditMainWindow : public FakeMainWindow {
 public:
  explicit EditMainWindow(CAppData& data) : FakeMainWindow(data) {
    saturation.SetHost(this, &preview);
    waterMark.SetHost(this, &preview);
    fillHole.SetHost(this, &preview);
    toolPanelsFollow = selection.Observe([this](const book::PageSelection& s, book::SelectionChange change) {
      if (!book::ShowsPageAfresh(s, change)) return;
      saturation.OnPageChanged();
      waterMark.ApplyWatermark();
    });
  }

  DockedTool* SidePanel(SideTool tool) override {
    switch (tool) {
      case SideTool::kSaturation: return &saturation;
      case SideTool::kWaterMark: return &waterMark;
      case SideTool::kFillHole: return &fillHole;
    }
    return nullptr;
  }
  void ApplySaturationToPreview() override { saturation.ApplyToPreview(); }
  RECT CalcCenterRect() const override { return {270, 0, 900, 800}; }
  RECT PageListRect() const override { return {1100, 0, 1200, 800}; }

  bool CommitPreviewEdit(int view) override {
    commits.push_back(view);
    const QImage image = preview.GetViewBitmap(view);
    const std::u16string& path = preview.ViewImage(view);
    if (image.isNull() || path.empty() || readOnlyBook) return false;
    QSaveFile file(QString::fromStdString(U8(path)));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "JPG", 95) || !file.commit()) return false;
    preview.ClearViewModified(view);
    if (PageRecord* page = list.GetCurrentPage()) list.ShowPage(page);
    return true;
  }
  void OnShowSource(int view) override {
    shownSource.push_back(view);
    PageView_ShowSrcImage(preview.ViewHandle(view));
    preview.ResetRotation();
    preview.ClearViewModified(view);
  }
  void OnCropTool() override { preview.EnterCropMode(); }
  void OnRotateTool() override { preview.ToggleRotateMode(); }
  void OnPenTool() override { preview.ToggleAnnotateMode(); }
  void ShowBatchPanel(bool show) override { batchShown = show; }
  void ShowToolControls(bool show) override { toolControls = show; }

  void StartAll() {
    Start();
    for (ChildPanel* p : {static_cast<ChildPanel*>(&saturation), static_cast<ChildPanel*>(&waterMark),
                          static_cast<ChildPanel*>(&fillHole)})
      p->Create(&window);
  }

  CDlg_SaturationContrastSharpen saturation;
  CDlg_WaterMark waterMark;
  CDlg_FillHole fillHole;
  book::PageSelection::Subscription toolPanelsFollow;
  bool readOnlyBook = false, batchShown = true, toolControls = true;
};

class EditToolsTest : public PreviewTest {
 protected:
  // Skins of known sizes for the panels' set-up.
  void MakeToolSkins() {
    MakeSkin("crop/normal.png", 24, 24);
    MakeSkin("crop/normal2.png", 30, 20);
    MakeSkin("IntelligentFill/1/normal.png", 26, 22);
    MakeSkin("IntelligentFill/2/normal.png", 28, 22);
    MakeSkin("curve/add/normal.png", 20, 18);
    MakeSkin("splitLine.png", 2, 18);
  }

  // Book A with real pictures, shown; page p1 current in the single view.
  EditMainWindow& ShowEditBook(cv::Size size = {400, 300}, const std::function<void()>& files = {}) {
    MakeToolSkins();
    MakeFixtureBooks();
    WriteImage(BookAPath("Source/p1.jpg"), Picture(size.width, size.height, 0));
    WriteImage(BookAPath("Source/p2.jpg"), Picture(size.width, size.height, 3));
    if (files) files();
    main_ = std::make_unique<EditMainWindow>(data_);
    edit_ = static_cast<EditMainWindow*>(main_.get());
    SetUiTextSource(&edit_->AppData());
    edit_->StartAll();
    edit_->window.show();
    Select(bookA_);
    edit_->preview.ShowSingleViewOnly();
    edit_->preview.SetViewLayout(true, false, false);
    return *edit_;
  }

  static cv::Size ViewSize(int handle) {
    const QImage image = PageView_GetCurBitmap(handle);
    return {image.width(), image.height()};
  }
  // The view window as the operator sees it (overlays included).
  static QImage Screen(CDlg_ImgPreview& p, int handle) {
    QWidget* w = p.findChild<QWidget*>(QStringLiteral("PageView%1").arg(handle));
    return w ? w->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
  }

  // One left-button drag across the middle of the active view.
  static void DragInView(CDlg_ImgPreview& p) {
    QWidget* w = p.findChild<QWidget*>(QStringLiteral("PageView%1").arg(p.GetActiveView()));
    if (!w) return;
    const QPoint a(w->width() / 4, w->height() / 4), b(w->width() * 3 / 4, w->height() * 3 / 4);
    QTest::mousePress(w, Qt::LeftButton, {}, a);
    QTest::mouseMove(w, b);
    QTest::mouseRelease(w, Qt::LeftButton, {}, b);
  }

  // What one drag in the active view draws on a fresh copy of its page.
  struct Probe {
    bool drawn = false, ellipse = false;
    QRgb colour = 0;
    int thickness = 0;
  };
  static Probe DrawProbe(CDlg_ImgPreview& p) {
    const int h = p.GetActiveView();
    PageView_ShowSrcImage(h);
    const QImage before = PageView_GetCurBitmap(h).convertToFormat(QImage::Format_RGB32);
    DragInView(p);
    const QImage after = PageView_GetCurBitmap(h).convertToFormat(QImage::Format_RGB32);
    Probe r;
    if (after.size() != before.size()) return r;
    QRect box;
    std::map<QRgb, int> colours;
    for (int y = 0; y < after.height(); ++y)
      for (int x = 0; x < after.width(); ++x)
        if (after.pixel(x, y) != before.pixel(x, y)) {
          box |= QRect(x, y, 1, 1);
          ++colours[after.pixel(x, y) & 0xFFFFFF];
        }
    if (box.isEmpty()) return r;
    r.drawn = true;
    auto changed = [&](int x, int y) { return after.pixel(x, y) != before.pixel(x, y); };
    r.colour = std::max_element(colours.begin(), colours.end(), [](auto& x, auto& y) { return x.second < y.second; })->first;
    const int mid = box.center().y();
    for (int x = box.left(); x <= box.right() && changed(x, mid); ++x) ++r.thickness;
    // A rectangle's stroke passes through its inner corner; an ellipse's not.
    r.ellipse = !changed(box.left() + r.thickness / 2, box.top() + r.thickness / 2);
    PageView_ShowSrcImage(h);
    return r;
  }

  EditMainWindow* edit_ = nullptr;
};
