// The page-view library's view windows: a view shows one page image, zooms
// and pans it, and carries the edit modes of the preview's tools
// (annotation, crop, free rotation, intelligent fill, hole fill, watermark;
// curves come with the flatten). A view is an int handle (0: none).
//
// Every call may come from any thread: image work runs on the calling
// thread, the view's state is guarded, and the window itself is only ever
// touched on the GUI thread, through posted updates, never a blocking call.
//
// A view window sends its parent (wParam: the index given to PageView_Init):
//   0x2B14 on a left press, and again when a drawing, fill frame or crop
//          frame is finished;
//   0x2B15 on a right press;
//   0x2B16 on a double click;
//   0x2B17 / 0x2B18 on Page Up / Page Down.
//
// Colours are COLORREF (red in the low byte). Paths are UTF-8 (wide for
// PageView_SetImage), of any length.
#pragma once

#include <QImage>

#include "win/types.h"

inline constexpr UINT WM_PAGEVIEW_ACTIVATE = 0x2B14;
inline constexpr UINT WM_PAGEVIEW_SELECT = 0x2B15;
inline constexpr UINT WM_PAGEVIEW_DBLCLK = 0x2B16;
inline constexpr UINT WM_PAGEVIEW_PREV_PAGE = 0x2B17;
inline constexpr UINT WM_PAGEVIEW_NEXT_PAGE = 0x2B18;

extern "C" {

// Windows.
VX_EXPORT int PageView_Init(HWND parent, int x, int y, int width, int height, int index);
VX_EXPORT void PageView_Exit(int view);
VX_EXPORT void PageView_Move(int view, int x, int y, int width, int height);
VX_EXPORT void PageView_ShowWindow(int view, BYTE show);
VX_EXPORT void PageView_DrawSelFrame(int view, BYTE draw);
// Null or empty empties the view. 0 when shown, -1 when the file is no
// readable image (the view then shows nothing).
VX_EXPORT int PageView_SetImage(int view, const WCHAR* path);

// Display.
VX_EXPORT int PageView_FitableShow(int view);
VX_EXPORT int PageView_SrcSizeShow(int view);
VX_EXPORT int PageView_ZoomIn(int view);
VX_EXPORT int PageView_ZoomOut(int view);
// Both drop every edit; ShowSrcImage also sets the rotation base to 0, and
// BackToSrc also drops the watermark overlay.
VX_EXPORT void PageView_ShowSrcImage(int view);
VX_EXPORT void PageView_BackToSrc(int view);
// The edited image (a copy; null without an image).
VX_EXPORT QImage PageView_GetCurBitmap(int view);
// Writes the edited image (format by the extension, resolution stamp of the
// loaded page kept) atomically: 0, or -1 with the file untouched.
VX_EXPORT int PageView_SaveAs(int view, const char* path);

// Modes. Entering one leaves any other.
VX_EXPORT bool PageView_IsCurving(int view);
VX_EXPORT bool PageView_IsAnnotating(int view);
VX_EXPORT bool PageView_IsRotating(int view);
VX_EXPORT bool PageView_IsCroping(int view);
VX_EXPORT bool PageView_IsAIFilling(int view);
VX_EXPORT bool PageView_FillHole_IsFillingHole(int view);
VX_EXPORT void PageView_ExitOperatorMode(int view);

// Annotation: drag a shape onto the page. Shape 5 rectangle (4 too),
// 6 ellipse; size 1..29 is the line width in screen pixels. Until the first
// DrawAnnotate the view draws red rectangles of size 3.
VX_EXPORT void PageView_StartDrawAnnotate(int view);
VX_EXPORT void PageView_EndDrawAnnotate(int view);
VX_EXPORT void PageView_DrawAnnotate(int view, int shape, int size, COLORREF colour);
VX_EXPORT bool PageView_GetHasDoneFillState(int view);
VX_EXPORT void PageView_SetHasDoneFillState(int view, BYTE done);

// Crop: a second entry leaves the mode.
VX_EXPORT void PageView_EntryCropMode(int view);
VX_EXPORT int PageView_DoCrop(int view);

// Free rotation: 1 enters the mode, 0 leaves it. Degrees, negative to the
// left, always from the loaded image, less the angle in force when it was
// loaded.
VX_EXPORT void PageView_SetRotateExFlag(int view, BYTE flag);
VX_EXPORT int PageView_Rotate(int view, float degrees);

// Intelligent fill: a second entry leaves the mode; DoAIFill paints over
// the dragged frame from its surroundings, 0 when filled.
VX_EXPORT void PageView_EntryAIFillMode(int view);
VX_EXPORT void PageView_EndAIFill(int view);
VX_EXPORT int PageView_DoAIFill(int view);
VX_EXPORT void PageView_ReInitRectTracker(int view);
VX_EXPORT void PageView_ReInitRectTracker_AIFill(int view);

// Hole fill: type 0 detects the holes of invoices and courier slips, 1
// holes of the given radius (5..100; 0 detects as type 0), inside the
// mode's frame. Fill returns the number of holes filled, -1 outside the
// mode or without an image.
VX_EXPORT void PageView_FillHole_Entry(int view);
VX_EXPORT void PageView_FillHole_ProcessType(int view, int type);
VX_EXPORT int PageView_FillHole_Fill(int view, int radius);
VX_EXPORT void PageView_FillHole_Exit(int view);

// Saturation, contrast and sharpness levels -3..3, from the loaded image.
VX_EXPORT int PageView_SaturaionContrastSharpen(int view, int saturation, int contrast, int sharpen);

// Watermark: type 0 none, 1 the text, 2 the current time; size 0..200
// (0 draws nothing); angle 0..360 degrees counter-clockwise; alpha 0
// opaque to 255 invisible. Drawn as a live overlay, burnt in by DoDraw.
VX_EXPORT void PageView_Watermark_Entry(int view);
VX_EXPORT void PageView_Watermark_draw(int view, int type, int size, COLORREF colour, float angle, int alpha,
                                       const char* text);
VX_EXPORT void PageView_Watermark_DoDraw(int view);
VX_EXPORT void PageView_Watermark_Exit(int view);

// Background removal of strength 1..100, from the loaded image.
VX_EXPORT int PageView_Threshold_DelBack(int view, int threshold);

// Curves for the manual flatten, in the loaded page's pixels: StartCurve 1
// enters curve mode (0 leaves it); the three dot calls choose what the next
// presses do; removeCurve drops every curve; ExitCurve leaves the mode and
// keeps the curves. SetCurveDotAuto proposes curves along the text lines it
// finds (0 on success, -1 when it finds none); remove-edge is accepted and
// does not change them.
VX_EXPORT void PageView_StartCurve(int view, BYTE flag);
VX_EXPORT void PageView_ExitCurve(int view);
VX_EXPORT void PageView_addCurveDot(int view);
VX_EXPORT void PageView_removeCurveDot(int view);
VX_EXPORT void PageView_moveCurveDot(int view);
VX_EXPORT void PageView_removeCurve(int view);
VX_EXPORT int PageView_SetCurveDotAuto(int view, BYTE spread, BYTE removeEdge);

// Flattening a photographed book into its two result files (UTF-8 paths,
// each written in the format of its extension, atomically, the source's
// resolution stamp kept): 0 when both are written, -1 for every failure
// (nothing is left half-written).
//   removeFinger  fill the operator's fingers at the page edges
//   format        2 (colour); threshold, c, e and the preview's 100 are
//                 accepted and not used (they concern outputs not made here)
//   spread        1 a two-page spread split at the gutter; 0 one page: the
//                 left file gets the flattened page, the right file the
//                 source as captured
//   seal          the page bears a red stamp, which finger removal spares
//   order         2 a right-to-left book: the spread's right page goes to
//                 the left file; anything else keeps the spread's order
//   removeEdge    crop to the page; 0 keeps a margin of desk around it
// ManualFlat flattens along the view's curves, or from the page's outline
// when it has none.
VX_EXPORT int PageView_AutoFlat(int view, const char* source, const char* left, const char* right,
                                BYTE removeFinger, int format, BYTE c, BYTE spread, BYTE seal, BYTE e,
                                int threshold, int order, BYTE removeEdge);
VX_EXPORT int PageView_ManualFlat(int view, const char* source, const char* left, const char* right,
                                  BYTE removeFinger, int format, BYTE spread, BYTE seal, BYTE e, int threshold,
                                  int order, BYTE removeEdge);
VX_EXPORT int PageView_AutoFlat_FlatPreview(HWND window, const char* source, const char* left, const char* right,
                                            BYTE removeFinger, int format, BYTE c, BYTE spread, BYTE seal, BYTE e,
                                            int hundred);

}  // extern "C"
