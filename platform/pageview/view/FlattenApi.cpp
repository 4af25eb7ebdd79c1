// The library's flatten and curve calls. The image work runs on the calling
// thread (flatten workers, busy-dialog jobs); the view is only read for its
// curves and told to repaint.
#include <cstdio>
#include <string>
#include <vector>

#include "flatten/Flatten.h"
#include "pageview/passes/ImageFile.h"
#include "pageview/view/PageView.h"
#include "pageview/view/ViewRegistry.h"
#include "win/atomicfile.h"

using pageview::CurveTool;
using pageview::FindView;
using pageview::View;
using pageview::ViewMode;
namespace flatten = pageview::flatten;

namespace {

constexpr int kFailed = -1;

// Both halves are encoded before either is written, and the left one goes
// again when the right one cannot be written, so a failure leaves neither.
// A single page has only its left file: an older right file goes, so that no
// stale or raw picture stands beside it.
int WriteHalves(const std::string& left, const std::string& right, const flatten::FlattenOutput& out,
                const pageview::Resolution& resolution) {
  std::string leftBytes, rightBytes;
  if (!pageview::EncodeImage(left, out.first, resolution, &leftBytes)) return kFailed;
  const bool two = !out.second.empty();
  if (two && !pageview::EncodeImage(right, out.second, resolution, &rightBytes)) return kFailed;
  if (!win::WriteFileAtomically(left, leftBytes).ok) return kFailed;
  if (!two) {
    std::remove(right.c_str());
    return 0;
  }
  if (!win::WriteFileAtomically(right, rightBytes).ok) {
    std::remove(left.c_str());
    return kFailed;
  }
  return 0;
}

int Flatten(const char* source, const char* left, const char* right, const flatten::FlattenOptions& options,
            const std::vector<flatten::Polyline>* curves, cv::Size curveSpace) {
  if (!source || !left || !right || !*source || !*left || !*right) return kFailed;
  const pageview::LoadedImage page = pageview::LoadImageFile(source);
  if (page.image.empty()) return kFailed;
  std::vector<flatten::Polyline> scaled;
  if (curves) {
    // Curves were marked on the view's page; map them onto this source.
    const float fx = curveSpace.width > 0 ? float(page.image.cols) / float(curveSpace.width) : 1.0f;
    const float fy = curveSpace.height > 0 ? float(page.image.rows) / float(curveSpace.height) : 1.0f;
    for (const auto& c : *curves) {
      flatten::Polyline s;
      for (const cv::Point2f& d : c) s.emplace_back(d.x * fx, d.y * fy);
      scaled.push_back(std::move(s));
    }
  }
  flatten::FlattenOutput out;
  try {
    if (!flatten::FlattenImage(page.image, options, curves ? &scaled : nullptr, out)) return kFailed;
  } catch (const cv::Exception&) {
    return kFailed;
  } catch (const std::bad_alloc&) {
    return kFailed;
  }
  return WriteHalves(left, right, out, page.resolution);
}

flatten::FlattenOptions Options(BYTE removeFinger, BYTE spread, BYTE seal, int order, BYTE removeEdge) {
  flatten::FlattenOptions o;
  o.removeFinger = removeFinger != 0;
  o.spread = spread != 0;
  o.seal = seal != 0;
  o.rightToLeft = order == 2;
  o.removeEdge = removeEdge != 0;
  return o;
}

void SetTool(int handle, CurveTool tool) {
  if (std::shared_ptr<View> view = FindView(handle)) view->Curves().SetTool(tool);
}

}  // namespace

void PageView_StartCurve(int handle, BYTE flag) {
  std::shared_ptr<View> view = FindView(handle);
  if (!view) return;
  if (flag)
    view->EnterMode(ViewMode::kCurve);
  else
    view->LeaveMode(ViewMode::kCurve);
}

void PageView_ExitCurve(int handle) {
  if (std::shared_ptr<View> view = FindView(handle)) view->LeaveMode(ViewMode::kCurve);
}

void PageView_addCurveDot(int handle) { SetTool(handle, CurveTool::kAdd); }
void PageView_removeCurveDot(int handle) { SetTool(handle, CurveTool::kRemove); }
void PageView_moveCurveDot(int handle) { SetTool(handle, CurveTool::kMove); }

void PageView_removeCurve(int handle) {
  std::shared_ptr<View> view = FindView(handle);
  if (!view) return;
  view->Curves().Clear();
  view->CurvesChanged();
}

int PageView_SetCurveDotAuto(int handle, BYTE spread, BYTE /*removeEdge*/) {
  std::shared_ptr<View> view = FindView(handle);
  if (!view) return kFailed;
  const cv::Mat page = view->CurrentImage();
  if (page.empty()) return kFailed;
  std::vector<flatten::Polyline> curves;
  try {
    curves = flatten::ProposeCurves(page, spread != 0);
  } catch (const cv::Exception&) {
    return kFailed;
  }
  if (curves.empty()) return kFailed;
  view->Curves().Set(std::move(curves));
  view->CurvesChanged();
  return 0;
}

int PageView_AutoFlat(int /*view*/, const char* source, const char* left, const char* right, BYTE removeFinger,
                      int /*format*/, BYTE /*c*/, BYTE spread, BYTE seal, BYTE /*e*/, int /*threshold*/, int order,
                      BYTE removeEdge) {
  return Flatten(source, left, right, Options(removeFinger, spread, seal, order, removeEdge), nullptr, {});
}

int PageView_ManualFlat(int handle, const char* source, const char* left, const char* right, BYTE removeFinger,
                        int /*format*/, BYTE spread, BYTE seal, BYTE /*e*/, int /*threshold*/, int order,
                        BYTE removeEdge) {
  std::vector<flatten::Polyline> curves;
  cv::Size space;
  if (std::shared_ptr<View> view = FindView(handle)) {
    curves = view->Curves().Get();
    space = view->LoadedSize();
  }
  return Flatten(source, left, right, Options(removeFinger, spread, seal, order, removeEdge), &curves, space);
}

int PageView_AutoFlat_FlatPreview(HWND /*window*/, const char* source, const char* left, const char* right,
                                  BYTE removeFinger, int /*format*/, BYTE /*c*/, BYTE spread, BYTE seal, BYTE /*e*/,
                                  int /*hundred*/) {
  return Flatten(source, left, right, Options(removeFinger, spread, seal, 1, 1), nullptr, {});
}
