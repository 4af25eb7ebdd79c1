// The library's view calls: each finds its view and hands over. Windows are
// made on the GUI thread (at once when called there, else queued to it).
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "pageview/view/PageView.h"
#include "pageview/view/PageViewWidget.h"
#include "pageview/view/ViewRegistry.h"
#include "ui/message.h"
#include "win/strings.h"

using pageview::FindView;
using pageview::View;
using pageview::ViewMode;

namespace {

// Without an application object this is false on every thread, and PageView_Init then has no event
// loop to queue window creation to.
bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

// Makes the view's window inside the parent's widget; false when the parent
// is no (longer a) window.
bool CreateWindowFor(int handle, HWND parent) {
  // The view is looked up again here because a queued call may run after PageView_Exit has dropped
  // the handle; in that case no window is made.
  std::shared_ptr<View> view = FindView(handle);
  if (!view) return false;
  QWidget* parentWidget = ui::WidgetOfHwnd(parent);
  if (parentWidget == nullptr) return false;
  // The parent widget owns the new widget through Qt's parent link, while the shared pointer keeps
  // the view's state alive for as long as the window still paints it.
  auto* widget = new pageview::PageViewWidget(parentWidget, view, parent);
  widget->setObjectName(QStringLiteral("PageView%1").arg(handle));
  return true;
}

// An unknown handle counts as being in no mode. The answer holds only for the moment of the call,
// as another thread may change the mode right after.
bool Is(int handle, ViewMode mode) {
  std::shared_ptr<View> view = FindView(handle);
  return view && view->Mode() == mode;
}

// Taken from the stored placement rather than the widget, so that zoom calls can come from threads
// that must not touch the window.
cv::Size WindowSize(const View& view) {
  const QRect r = view.Placement();
  return cv::Size(r.width(), r.height());
}

}  // namespace

// The view is registered before its window exists, so calls on the handle already work and their
// results are picked up when the window attaches. On the GUI thread a parent that is no window
// gives 0 and the handle is removed; from another thread the handle comes back before the window
// has been made.
int PageView_Init(HWND parent, int x, int y, int width, int height, int index) {
  auto view = std::make_shared<View>(index);
  view->SetPlacement(QRect(x, y, std::max(width, 0), std::max(height, 0)));
  const int handle = pageview::AddView(view);
  if (OnGuiThread()) {
    if (!CreateWindowFor(handle, parent)) {
      pageview::RemoveView(handle);
      return 0;
    }
  } else if (QCoreApplication* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, [handle, parent] { CreateWindowFor(handle, parent); }, Qt::QueuedConnection);
  }
  return handle;
}

// RemoveView hands the view back once it is out of the registry, and the posted message lets the
// GUI thread hide and delete the widget.
void PageView_Exit(int view) {
  if (std::shared_ptr<View> v = pageview::RemoveView(view)) ui::PostMessage(v->Window(), pageview::kViewDestroyMessage);
}

void PageView_Move(int view, int x, int y, int width, int height) {
  if (auto v = FindView(view)) v->SetPlacement(QRect(x, y, std::max(width, 0), std::max(height, 0)));
}

void PageView_ShowWindow(int view, BYTE show) {
  if (auto v = FindView(view)) v->SetShown(show != 0);
}

void PageView_DrawSelFrame(int view, BYTE draw) {
  if (auto v = FindView(view)) v->SetSelFrame(draw != 0);
}

int PageView_SetImage(int view, const WCHAR* path) {
  auto v = FindView(view);
  if (!v) return -1;
  // A null path becomes an empty string, which SetImage takes as the request to empty the view.
  return v->SetImage(path ? win::Utf16ToUtf8(std::u16string_view(path)) : std::string());
}

int PageView_FitableShow(int view) {
  auto v = FindView(view);
  if (!v) return -1;
  v->Fit();
  return 0;
}

int PageView_SrcSizeShow(int view) {
  auto v = FindView(view);
  if (!v) return -1;
  v->ActualSize();
  return 0;
}

int PageView_ZoomIn(int view) {
  auto v = FindView(view);
  if (!v) return -1;
  v->Zoom(1.25, WindowSize(*v));
  return 0;
}

int PageView_ZoomOut(int view) {
  auto v = FindView(view);
  if (!v) return -1;
  // The inverse of the zoom-in step, so in then out returns to the same scale (0.4 to 0.5 to 0.4)
  // unless a zoom limit cut one of the steps.
  v->Zoom(1 / 1.25, WindowSize(*v));
  return 0;
}

void PageView_ShowSrcImage(int view) {
  if (auto v = FindView(view)) v->ShowSource();
}

void PageView_BackToSrc(int view) {
  if (auto v = FindView(view)) v->BackToSource();
}

QImage PageView_GetCurBitmap(int view) {
  auto v = FindView(view);
  if (!v) return {};
  const cv::Mat image = v->CurrentImage();
  if (image.empty()) return {};
  // The first QImage only borrows the pixels of image; the conversion to another format allocates
  // its own, which is what lets the result outlive this function.
  QImage out = QImage(image.data, image.cols, image.rows, static_cast<int>(image.step), QImage::Format_BGR888)
                   .convertToFormat(QImage::Format_RGB888);
  // The edited page keeps the loaded page's resolution, whoever writes it.
  if (const pageview::Resolution r = v->CurrentResolution(); r.valid()) {
    // Dots per inch become dots per metre: 300 / 0.0254 rounds to 11811.
    out.setDotsPerMeterX(static_cast<int>(std::lround(r.x / 0.0254)));
    out.setDotsPerMeterY(static_cast<int>(std::lround(r.y / 0.0254)));
  }
  return out;
}

int PageView_SaveAs(int view, const char* path) {
  auto v = FindView(view);
  // The null check must precede the call, since building a std::string from a null pointer is
  // undefined.
  if (!v || path == nullptr) return -1;
  return v->SaveAs(path);
}

bool PageView_IsCurving(int view) { return Is(view, ViewMode::kCurve); }
bool PageView_IsAnnotating(int view) { return Is(view, ViewMode::kAnnotate); }
bool PageView_IsRotating(int view) { return Is(view, ViewMode::kRotate); }
bool PageView_IsCroping(int view) { return Is(view, ViewMode::kCrop); }
bool PageView_IsAIFilling(int view) { return Is(view, ViewMode::kAIFill); }
bool PageView_FillHole_IsFillingHole(int view) { return Is(view, ViewMode::kFillHole); }

void PageView_ExitOperatorMode(int view) {
  if (auto v = FindView(view)) v->ExitMode();
}

void PageView_StartDrawAnnotate(int view) {
  if (auto v = FindView(view)) v->StartAnnotate();
}

void PageView_EndDrawAnnotate(int view) {
  if (auto v = FindView(view)) v->EndAnnotate();
}

void PageView_DrawAnnotate(int view, int shape, int size, COLORREF colour) {
  if (auto v = FindView(view)) v->SetAnnotateStyle(shape, size, colour);
}

bool PageView_GetHasDoneFillState(int view) {
  auto v = FindView(view);
  return v && v->HasDoneFill();
}

void PageView_SetHasDoneFillState(int view, BYTE done) {
  if (auto v = FindView(view)) v->SetHasDoneFill(done != 0);
}

void PageView_EntryCropMode(int view) {
  if (auto v = FindView(view)) v->ToggleMode(ViewMode::kCrop);
}

int PageView_DoCrop(int view) {
  auto v = FindView(view);
  return v ? v->Crop() : -1;
}

void PageView_SetRotateExFlag(int view, BYTE flag) {
  auto v = FindView(view);
  if (!v) return;
  // Flag 0 goes through LeaveMode, which acts only while the view is still rotating, so a late 0
  // does not cancel a mode entered since.
  if (flag)
    v->EnterMode(ViewMode::kRotate);
  else
    v->LeaveMode(ViewMode::kRotate);
}

int PageView_Rotate(int view, float degrees) {
  auto v = FindView(view);
  return v ? v->Rotate(degrees) : -1;
}

void PageView_EntryAIFillMode(int view) {
  if (auto v = FindView(view)) v->ToggleMode(ViewMode::kAIFill);
}

void PageView_EndAIFill(int view) {
  if (auto v = FindView(view)) v->LeaveMode(ViewMode::kAIFill);
}

int PageView_DoAIFill(int view) {
  auto v = FindView(view);
  return v ? v->InpaintFrame() : -1;
}

void PageView_ReInitRectTracker(int view) {
  auto v = FindView(view);
  // Resetting restores the mode's own default: an inset frame for crop, the whole page for hole
  // fill.
  if (v && (v->Mode() == ViewMode::kCrop || v->Mode() == ViewMode::kFillHole)) v->ResetFrame();
}

void PageView_ReInitRectTracker_AIFill(int view) {
  auto v = FindView(view);
  // In this mode the default is no frame, so a reset makes InpaintFrame return -1 until a new
  // frame is dragged.
  if (v && v->Mode() == ViewMode::kAIFill) v->ResetFrame();
}

void PageView_FillHole_Entry(int view) {
  if (auto v = FindView(view)) v->EnterMode(ViewMode::kFillHole);
}

void PageView_FillHole_ProcessType(int view, int type) {
  if (auto v = FindView(view)) v->SetHoleType(type);
}

int PageView_FillHole_Fill(int view, int radius) {
  auto v = FindView(view);
  return v ? v->FillHoles(radius) : -1;
}

void PageView_FillHole_Exit(int view) {
  if (auto v = FindView(view)) v->LeaveMode(ViewMode::kFillHole);
}

int PageView_SaturaionContrastSharpen(int view, int saturation, int contrast, int sharpen) {
  auto v = FindView(view);
  return v ? v->Enhance(saturation, contrast, sharpen) : -1;
}

void PageView_Watermark_Entry(int view) {
  if (auto v = FindView(view)) v->EnterMode(ViewMode::kWatermark);
}

void PageView_Watermark_draw(int view, int type, int size, COLORREF colour, float angle, int alpha, const char* text) {
  auto v = FindView(view);
  if (!v) return;
  pageview::WatermarkStyle style;
  style.type = type;
  style.size = std::clamp(size, 0, 200);
  style.colour = colour & 0xFFFFFF;
  style.angle = angle;
  style.alpha = std::clamp(alpha, 0, 255);
  style.text = text ? text : "";
  v->DrawWatermark(style);
}

void PageView_Watermark_DoDraw(int view) {
  if (auto v = FindView(view)) v->BurnWatermark();
}

void PageView_Watermark_Exit(int view) {
  auto v = FindView(view);
  if (!v) return;
  // The overlay goes even if another mode has been entered since; LeaveMode then leaves that mode
  // alone.
  v->DropWatermark();
  v->LeaveMode(ViewMode::kWatermark);
}

int PageView_Threshold_DelBack(int view, int threshold) {
  auto v = FindView(view);
  return v ? v->RemoveBackground(threshold) : -1;
}
