// Layout arithmetic of the main window: title buttons, the bottom tool bar
// and its labels, the side tool buttons, the colour-mode labels, and the
// rectangles of the panels (tree, page list, centre, camera view, capture
// tool bar, automatic page scan, start tip, batch panel).
//
// Every rectangle is in the main window's client pixels. Sizes come from the
// skin images; a missing image is 0 x 0 and its button collapses to nothing
// while its neighbours move left.
#pragma once

#include <initializer_list>

#include "win/types.h"

namespace mainlayout {

// Pixel sizes of the skin images the tool bar is laid out by.
struct ToolbarImages {
  SIZE fit{};          // FitFrame\normal.png
  SIZE actualSize{};   // SourceImageSize\normal.png
  SIZE rotate{};       // rotate\left\normal.png (both rotations)
  SIZE previous{};     // FrontAfterImage\FrontImage\normal.png
  SIZE next{};         // FrontAfterImage\AfterImage\normal.png
  SIZE print{};        // print\normal.png
  SIZE ocr{};          // ocr\normal.png
  SIZE correction{};   // AutoFlat\normal.png
  SIZE processing{};   // AssistFunction\manual\normal.png
  SIZE startScan{};    // StartScan\normal.png (width only: the button is square)
  SIZE treeSwitch{};   // switch\show.png
};

struct Toolbar {
  RECT fit, actualSize, rotateRight, rotateLeft, previous, next, print, ocr;
  RECT correction, correctionLabel;   // 1035 and 1040
  RECT processing, processingLabel;   // 1033 and 1041
  RECT capture, captureLabel;         // 1007 and 1039
  RECT treeSwitch;                    // 1020
};

struct TitleButtons {
  RECT close, minimise, menu;  // 1004, 1003, 1002
};

struct SideButtons {
  RECT curve, pen, rotate, crop;  // 1024, 1025, 1029, 1026
};

struct CameraView {
  RECT settings, camera, slider;  // panels 163, 139, 192
};

// Centred in the work area; the work area's origin when it is exactly that
// size.
RECT RestoreRect(const RECT& workArea);
inline constexpr LONG kRestoreWidth = 1100;
inline constexpr LONG kRestoreHeight = 700;

// 17 (the bottom-right sizing corner) when the cursor is within 10 pixels of
// the client area's right and bottom edges, else 0.
int GripHit(SIZE client, POINT cursor);
inline constexpr int kGripHit = 17;

// Where the operator-panel picture of the given size is drawn.
RECT OperatorPanelRect(SIZE client, SIZE image);

TitleButtons LayoutTitleButtons(SIZE client, SIZE closeButton);
// `panel` is the operator-panel rectangle.
Toolbar LayoutToolbar(SIZE client, const RECT& panel, const ToolbarImages& images);
// Right to left from the image-processing button, each as large as `pen`
// (Pen\normal.png) and as high as that button.
SideButtons LayoutSideButtons(const RECT& processing, SIZE pen);
// Five labels of the first label's size, left to right.
struct ColorModeLabels {
  RECT labels[5];
};
ColorModeLabels LayoutColorModeLabels(SIZE client, SIZE label);

RECT TreePanelRect(SIZE client, int treeWidth, bool collapsed);
RECT PageListPanelRect(SIZE client);
// Between the tree and the page list, narrowed by the width of every docked
// panel that is shown (it may become narrower than zero).
RECT CenterRect(const RECT& tree, const RECT& pageList, std::initializer_list<LONG> dockedWidths);
// The centre across both side panels (correction mode).
RECT WideCenterRect(const RECT& tree, const RECT& pageList);
inline constexpr LONG kCameraSettingsWidth = 245;
CameraView LayoutCameraView(const RECT& center, LONG sliderHeight);
RECT CaptureToolbarRect(const RECT& slider, SIZE bar);
RECT AutoScanPanelRect(const RECT& camera, SIZE panel);
// The start tip's background, in client pixels: right edge on the client
// right, bottom 3 pixels above the capture button.
RECT StartTipRect(SIZE client, const RECT& capture, SIZE tip);
RECT BatchPanelRect(SIZE client, const RECT& titleLabel, SIZE panel);

}  // namespace mainlayout
