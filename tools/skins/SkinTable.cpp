/*
 * Lists the skin images as table entries, each with a file name, a pixel size and a closure that
 * paints it; the animation's entry adds a frame count and a delay. Small factories bind icon,
 * state, padding or colours to one of the painting functions and return that closure, so building
 * the table paints nothing: the work happens when a closure is called with a painter and a size.
 * The closures outlive the function that makes them and so hold their data by value. Names, sizes
 * and states are fixed here, while the shared looks belong to the painting code.
 */
#include "SkinTable.h"

#include "Painting.h"

namespace skins {
namespace {

using Draw = std::function<void(QPainter&, const QSize&, int)>;

// Adapts a painter that needs no frame number to the three-argument form by dropping the last
// argument. The copy of f in the capture matters, since the parameter is gone when the closure
// runs. The spinner at the end of the table is the one entry not wrapped, because its picture
// depends on the frame.
Draw Still(std::function<void(QPainter&, const QSize&)> f) {
  return [f](QPainter& p, const QSize& s, int) { f(p, s); };
}

// The [=] copies icon, state and padding into the closure. With the default padding of 0.2 a
// 32-pixel image gets a glyph box of 32 * 0.6 = 19.2, rendered at 20 pixels.
Draw Icon(QString icon, State st, double pad = 0.2) {
  return Still([=](QPainter& p, const QSize& s) { DrawIconButton(p, s, icon, st, pad); });
}

// "normal.png", "hover.png", "down.png" and "disabled.png" of a folder.
void Set4(std::vector<SkinFile>& t, const std::string& folder, int w, int h, const QString& icon,
          double pad = 0.2) {
  // These four entries differ only in file name and state, so the set keeps one size and one glyph
  // position, and a button does not shift when its state changes.
  t.push_back({folder + "\\normal.png", {w, h}, Icon(icon, State::Normal, pad)});
  t.push_back({folder + "\\hover.png", {w, h}, Icon(icon, State::Hover, pad)});
  t.push_back({folder + "\\down.png", {w, h}, Icon(icon, State::Down, pad)});
  t.push_back({folder + "\\disabled.png", {w, h}, Icon(icon, State::Disabled, pad)});
}

// danger turns only the Hover and Down plates red, so passing it for a Normal or Disabled picture
// changes nothing.
Draw Window(QString icon, State st, bool danger) {
  return Still([=](QPainter& p, const QSize& s) { DrawWindowButton(p, s, icon, st, danger); });
}

Draw Round(QString icon, State st, bool danger) {
  return Still([=](QPainter& p, const QSize& s) { DrawRoundButton(p, s, icon, st, danger); });
}

// The tile's height decides whether a caption band is left free: from 120 pixels up, 34 rows below
// the card stay empty.
Draw Tile(QString icon, State st) {
  return Still([=](QPainter& p, const QSize& s) { DrawProductTile(p, s, icon, st); });
}

// The disc follows both sides of the image but the glyph follows the width alone: 64 by 64 gives a
// circle with a 32-pixel glyph, 50 by 40 an oval of 48 by 38 with a 25-pixel glyph at (12.5, 7.5).
// The one-pixel inset holds the outer half of the 2-pixel ring.
Draw Capture(QString icon, State st) {
  return Still([=](QPainter& p, const QSize& s) {
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = st == State::Hover ? kAccent.lighter(115)
                  : st == State::Down ? kAccentDown
                  : st == State::Disabled ? kLight
                                          : kAccent;
    p.setPen(QPen(st == State::Disabled ? kMid : QColor(0xFF, 0xFF, 0xFF, 90), 2));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, s.width() - 2, s.height() - 2));
    const double g = s.width() * 0.5;
    DrawThemeIcon(p, icon, QRectF((s.width() - g) / 2, (s.height() - g) / 2, g, g),
                  st == State::Disabled ? kIconDim : Qt::white);
  });
}

// top and bottom are band heights in pixels, not shares, because a nine-grid keeps its margins at
// their drawn size. A band taller than its margin would reach into the stretched part.
Draw Background(int top, int bottom, QColor body) {
  return Still([=](QPainter& p, const QSize& s) { DrawDialogBackground(p, s, top, bottom, body); });
}

Draw Frame(QColor border, QColor fill) {
  return Still([=](QPainter& p, const QSize& s) { DrawFrame(p, s, border, fill); });
}

}  // namespace

std::vector<SkinFile> SkinTable() {
  std::vector<SkinFile> t;
  const State N = State::Normal, H = State::Hover, D = State::Down, X = State::Disabled;

  // Dialog backgrounds (nine-grid; margins left, top, right, bottom in the
  // file name's comment).
  t.push_back({"bg\\bg.png", {240, 220}, Background(45, 90, kMid)});                    // 1 45 1 90
  // The bottom margin of "bg_small.png" keeps the body: the message box's
  // buttons end where it begins.
  t.push_back({"bg\\bg_small.png", {120, 100}, Background(33, 0, kMid)});               // 1 33 1 31
  // Here the 61-row band matches the bottom margin. Of 140 rows, 33 go to the title and 61 to the
  // band, which leaves 46 rows of body as the part that stretches.
  t.push_back({"bg\\bg_small_bigToolbar.png", {160, 140}, Background(33, 61, kMid)});   // 1 33 1 61
  t.push_back({"bg\\bg_small_NoToolBar.png", {120, 100}, Background(33, 0, kMid)});     // 1 33 1 31/60
  // Only the body turns white: the title band, its separator and the border keep their dark
  // colours.
  t.push_back({"bg\\bg_small_NoToolBar_white.png", {120, 100}, Background(33, 0, Qt::white)});  // 1 33 1 33
  // The plate holds the whole tool bar, from fit to image processing with its
  // label; its top 8 rows stay clear of the colour-mode labels above.
  t.push_back({"OperatorPanel\\OperatorPanel.png", {616, 70},
               Still([](QPainter& p, const QSize& s) { DrawOperatorPanel(p, s); })});

  // Title-bar buttons; the disabled state reuses the normal file.
  t.push_back({"SystemButton\\close_normal.png", {40, 30}, Window("window-close", N, true)});
  // Of the title buttons in this folder only close passes danger, so its hover and down plates are
  // red while those of the others are grey.
  t.push_back({"SystemButton\\close_hover.png", {40, 30}, Window("window-close", H, true)});
  t.push_back({"SystemButton\\close_down.png", {40, 30}, Window("window-close", D, true)});
  t.push_back({"SystemButton\\min_normal.png", {40, 30}, Window("window-minimize", N, false)});
  t.push_back({"SystemButton\\min_hover.png", {40, 30}, Window("window-minimize", H, false)});
  t.push_back({"SystemButton\\min_down.png", {40, 30}, Window("window-minimize", D, false)});
  t.push_back({"SystemButton\\option_normal.png", {40, 30}, Window("open-menu", N, false)});
  t.push_back({"SystemButton\\option_hover.png", {40, 30}, Window("open-menu", H, false)});
  t.push_back({"SystemButton\\option_down.png", {40, 30}, Window("open-menu", D, false)});
  t.push_back({"logo.ico", {32, 32}, Still([](QPainter& p, const QSize& s) { DrawLogo(p, s); })});

  // Main window tool bar and side buttons.
  t.push_back({"SystemButton\\max_normal.png", {40, 30}, Window("window-maximize", N, false)});
  t.push_back({"SystemButton\\max_hover.png", {40, 30}, Window("window-maximize", H, false)});
  t.push_back({"SystemButton\\max_down.png", {40, 30}, Window("window-maximize", D, false)});
  // The page view's buttons the main window names beside its tool bar.
  Set4(t, "Zoom\\ZoomIn", 32, 32, "zoom-in");
  Set4(t, "Zoom\\ZoomOut", 32, 32, "zoom-out");
  Set4(t, "redo", 32, 32, "edit-redo");
  Set4(t, "undo", 32, 32, "edit-undo");
  Set4(t, "DeleteImage", 32, 32, "edit-delete");
  Set4(t, "SaveAs", 32, 32, "document-save-as");
  Set4(t, "SourceImage", 32, 32, "image-x-generic");
  Set4(t, "FitFrame", 32, 32, "zoom-fit-best");
  Set4(t, "SourceImageSize", 32, 32, "zoom-original");
  Set4(t, "rotate\\left", 32, 32, "object-rotate-left");
  Set4(t, "rotate\\right", 32, 32, "object-rotate-right");
  Set4(t, "FrontAfterImage\\FrontImage", 32, 32, "go-previous");
  Set4(t, "FrontAfterImage\\AfterImage", 32, 32, "go-next");
  Set4(t, "print", 32, 32, "printer");
  Set4(t, "ocr", 32, 32, "insert-text");
  // Less padding makes up for the smaller image: 24 * 0.8 is 19.2, the same glyph size as 32 * 0.6
  // in the rows above.
  Set4(t, "AutoFlat", 24, 24, "view-paged", 0.1);
  Set4(t, "AssistFunction\\AssistMode", 24, 24, "view-dual", 0.1);
  Set4(t, "AssistFunction\\AdjustAfterFlat", 24, 24, "image-x-generic", 0.1);
  Set4(t, "AssistFunction\\Manual", 24, 24, "emblem-system", 0.1);
  // With 0.24 the glyph shrinks to 24 * 0.52 = 12.48, rendered at 13 pixels, well below the 19.2
  // of the 24-pixel tools just above.
  Set4(t, "pen", 24, 24, "document-edit", 0.24);
  Set4(t, "crop", 24, 24, "view-fullscreen", 0.24);
  Set4(t, "curve\\new", 24, 24, "display-brightness", 0.24);
  Set4(t, "rotate\\ex", 24, 24, "rotation-allowed", 0.24);

  // Edit tool panels of the preview: the assist bar's tools, the panels'
  // Reset / Save / Cancel, the pen panel's picker, brush and hand, and the
  // reference images their windows are sized from ("crop\normal2.png",
  // "curve\add\normal.png", "IntelligentFill\2\normal.png").
  Set4(t, "IntelligentFill\\1", 24, 24, "edit-select-all", 0.24);
  Set4(t, "IntelligentFill\\2", 26, 26, "edit-select-all", 0.24);
  Set4(t, "SaturationContrastSharpen", 24, 24, "color-select", 0.24);
  Set4(t, "WaterMark", 24, 24, "format-text-rich", 0.24);
  Set4(t, "FillHole", 24, 24, "media-record", 0.24);
  Set4(t, "cancel", 24, 24, "window-close", 0.24);
  Set4(t, "reset", 24, 24, "edit-undo", 0.24);
  Set4(t, "save", 24, 24, "document-save", 0.24);
  Set4(t, "ColorPicker", 24, 24, "color-select", 0.24);
  Set4(t, "Brush", 24, 24, "document-edit", 0.24);
  Set4(t, "curve\\add", 22, 22, "list-add", 0.24);
  // Same icon, size and padding as "crop\normal.png", so the two files hold the same picture; a
  // change to the crop icon must be made in both places.
  t.push_back({"crop\\normal2.png", {24, 24}, Icon("view-fullscreen", N, 0.24)});
  t.push_back({"curve\\hand\\normal.png", {24, 24}, Icon("input-mouse", N, 0.24)});
  // Both Sel files of the hand use the Down look: a tool that is switched on looks like one being
  // pressed.
  t.push_back({"curve\\hand\\normalSel.png", {24, 24}, Icon("input-mouse", D, 0.24)});
  t.push_back({"curve\\hand\\hover.png", {24, 24}, Icon("input-mouse", H, 0.24)});
  t.push_back({"curve\\hand\\downSel.png", {24, 24}, Icon("input-mouse", D, 0.24)});
  t.push_back({"curve\\hand\\disabled.png", {24, 24}, Icon("input-mouse", X, 0.24)});
  // A dark column beside a light one reads as a groove. Both start at row 2 and are 22 - 4 = 18
  // rows long, so two rows at each end stay unpainted.
  t.push_back({"splitLine.png", {2, 22}, Still([](QPainter& p, const QSize& s) {
                 p.fillRect(QRect(0, 2, 1, s.height() - 4), QColor(0x2A, 0x2A, 0x2A));
                 p.fillRect(QRect(1, 2, 1, s.height() - 4), QColor(0x6A, 0x6A, 0x6A));
               })});

  // The curves bar's buttons and dot tools (a tool's five images), and the
  // batch menu's picture.
  Set4(t, "curve\\curveAuto", 22, 22, "tools-wizard", 0.24);
  Set4(t, "curve\\RemoveAll", 22, 22, "edit-clear-all", 0.24);
  Set4(t, "curve\\flat", 22, 22, "view-refresh", 0.24);
  Set4(t, "Cancel", 22, 22, "window-close", 0.24);
  // Only the first pair spells out its type, and the list takes its element type from that. The
  // bindings refer to this temporary list, which lasts for the loop, and Icon keeps its own copy
  // of the name.
  for (const auto& [folder, icon] : {std::pair<std::string, QString>{"curve\\add", "list-add"},
                                     {"curve\\remove", "list-remove"},
                                     {"curve\\move", "transform-move"}}) {
    // The Set4 call for "curve\add" above already made its normal, hover, down and disabled files
    // at the same 22 pixels; without this test three of them would be listed twice.
    if (folder != "curve\\add") {
      t.push_back({folder + "\\normal.png", {22, 22}, Icon(icon, N, 0.24)});
      t.push_back({folder + "\\hover.png", {22, 22}, Icon(icon, H, 0.24)});
      t.push_back({folder + "\\disabled.png", {22, 22}, Icon(icon, X, 0.24)});
    }
    t.push_back({folder + "\\normalSel.png", {22, 22}, Icon(icon, D, 0.24)});
    t.push_back({folder + "\\downSel.png", {22, 22}, Icon(icon, D, 0.24)});
  }
  t.push_back({"BatchProcess.png", {16, 16}, Icon("view-list-details", N, 0.1)});

  // Capture button: "normal.png" in the camera view, "normalScan.png" in the preview.
  const QSize capture(kCaptureButtonSide, kCaptureButtonSide);
  // Only the resting picture differs between the two views; hover, down and disabled exist once,
  // with the camera. The side constant behind this size also places the tail of the tip bubble, so
  // a change to it affects both.
  t.push_back({"StartScan\\normal.png", capture, Capture("camera-photo", N)});
  t.push_back({"StartScan\\normalScan.png", capture, Capture("scanner", N)});
  t.push_back({"StartScan\\hover.png", capture, Capture("camera-photo", H)});
  t.push_back({"StartScan\\down.png", capture, Capture("camera-photo", D)});
  t.push_back({"StartScan\\disabled.png", capture, Capture("camera-photo", X)});

  // Tree switch: "show" while the tree is shown (click hides it).
  t.push_back({"Switch\\show.png", {20, 40}, Icon("pan-start", N, 0.1)});
  // In a 20 by 40 image the shorter side sets the glyph: 20 * 0.8 = 16 pixels at (2, 12). The
  // hover plate still covers the full height.
  t.push_back({"Switch\\hover_show.png", {20, 40}, Icon("pan-start", H, 0.1)});
  t.push_back({"Switch\\hide.png", {20, 40}, Icon("pan-end", N, 0.1)});
  t.push_back({"Switch\\hover_hide.png", {20, 40}, Icon("pan-end", H, 0.1)});
  t.push_back({"Switch\\disabled.png", {20, 40}, Icon("pan-start", X, 0.1)});

  // Radio buttons and check boxes.
  auto radio = [](bool c, bool h) { return Still([=](QPainter& p, const QSize& s) { DrawRadio(p, s, c, h); }); };
  // The arguments are checked, then hover, in the order of the painting functions. "Down_Selected"
  // below is drawn as checked with hover, since the marks have no pressed look.
  auto check = [](bool c, bool h) { return Still([=](QPainter& p, const QSize& s) { DrawCheck(p, s, c, h); }); };
  // The camera/browse switch at the centre's top right: the camera while
  // browsing, the page view while capturing; and the page halves' boxes.
  Set4(t, "showmode\\camera", 40, 40, "camera-photo", 0.2);
  Set4(t, "showmode\\browse", 40, 40, "view-paged", 0.2);
  t.push_back({"showmode\\normal.png", {16, 16}, check(false, false)});
  t.push_back({"showmode\\Normal_Selected.png", {16, 16}, check(true, false)});
  t.push_back({"showmode\\hover.png", {16, 16}, check(false, true)});
  t.push_back({"showmode\\Down_Selected.png", {16, 16}, check(true, true)});
  t.push_back({"RadioButton\\normal.png", {16, 16}, radio(false, false)});
  t.push_back({"RadioButton\\Normal_Selected.png", {16, 16}, radio(true, false)});
  t.push_back({"RadioButton\\hover.png", {16, 16}, radio(false, true)});
  t.push_back({"RadioButton\\Down_Selected.png", {16, 16}, radio(true, true)});
  t.push_back({"CheckBox\\normal.png", {16, 16}, check(false, false)});
  t.push_back({"CheckBox\\Normal_Selected.png", {16, 16}, check(true, false)});
  t.push_back({"CheckBox\\hover.png", {16, 16}, check(false, true)});
  t.push_back({"CheckBox\\Down_Selected.png", {16, 16}, check(true, true)});
  // The same painter at 22 pixels: the tick's stroke grows from 16 / 9 = 1.78 to 22 / 9 = 2.44 and
  // the corner radius from 2.67 to 3.67, while the outline stays at 1.2.
  t.push_back({"CheckBox-Big\\Normal.png", {22, 22}, check(false, false)});
  t.push_back({"CheckBox-Big\\hover.png", {22, 22}, check(false, true)});
  t.push_back({"CheckBox-Big\\Normal_selected.png", {22, 22}, check(true, false)});
  t.push_back({"CheckBox-Big\\Down_selected.png", {22, 22}, check(true, true)});

  // Page list rows: frames (one-pixel nine-grid), row buttons, scroll bar.
  t.push_back({"ListBox\\ItemNormal.png", {8, 8}, Frame(kMid, kMid)});
  // The list draws the frames over the whole row after its check box: their
  // centres only tint.
  t.push_back({"ListBox\\ItemHover.png", {8, 8}, Frame(QColor(0x80, 0x80, 0x80), QColor(255, 255, 255, 18))});
  // Alpha 48 of 255 covers about 19%, against 7% for the hover frame, so a selected row stands out
  // more while its content still shows through. An opaque fill would hide the row.
  t.push_back({"ListBox\\ItemSelect.png", {8, 8}, Frame(kAccent, QColor(0x2F, 0x9B, 0xEA, 48))});
  t.push_back({"ListBox\\back.png", {8, 8}, Frame(kMid, kMid)});
  t.push_back({"deleteItem\\delete_normal.png", {20, 20}, Round("window-close", N, true)});
  t.push_back({"deleteItem\\delete_hover.png", {20, 20}, Round("window-close", H, true)});
  t.push_back({"deleteItem\\delete_down.png", {20, 20}, Round("window-close", D, true)});
  t.push_back({"deleteItem\\delete_disabled.png", {20, 20}, Round("window-close", X, true)});
  const std::pair<const char*, const char*> scans[] = {
      {"Scan\\Scan_front", "go-up"}, {"Scan\\Scan_replace", "view-refresh"}, {"Scan\\Scan_after", "go-down"}};
  // The state is a suffix of the file name here, not a file in a folder, so Set4 cannot build
  // these.
  for (const auto& [name, icon] : scans) {
    const std::string n = name;
    t.push_back({n + "_normal.png", {20, 20}, Round(icon, N, false)});
    t.push_back({n + "_hover.png", {20, 20}, Round(icon, H, false)});
    t.push_back({n + "_down.png", {20, 20}, Round(icon, D, false)});
    t.push_back({n + "_disabled.png", {20, 20}, Round(icon, X, false)});
  }
  // Page list panel buttons. "sel" files are the pressed-in look of a mode
  // that is on (check all done, the view in use).
  auto selected = [](QString icon, State st) {
    return Still([=](QPainter& p, const QSize& s) {
      p.setRenderHint(QPainter::Antialiasing);
      // Corner radius and half-pixel inset are those of the plate in DrawIconButton, so going from
      // a plain hover picture to a selected one does not change the plate's outline. State Down
      // has no branch of its own below and would get the plain accent.
      const double r = std::min(s.width(), s.height()) / 8.0;
      p.setPen(Qt::NoPen);
      p.setBrush(st == State::Disabled ? kMid : st == State::Hover ? kAccent.lighter(115) : kAccent);
      p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), r, r);
      DrawThemeIcon(p, icon, QRectF(s.width() * 0.2, s.height() * 0.2, s.width() * 0.6, s.height() * 0.6),
                    st == State::Disabled ? kIconDim : Qt::white);
    });
  };
  Set4(t, "CheckAll", 24, 24, "edit-select-all");
  t.push_back({"CheckAll\\normal_sel.png", {24, 24}, selected("edit-select-all", N)});
  t.push_back({"CheckAll\\hover_sel.png", {24, 24}, selected("edit-select-all", H)});
  t.push_back({"CheckAll\\disabled_sel.png", {24, 24}, selected("edit-select-all", X)});
  Set4(t, "Remove", 24, 24, "edit-delete");
  Set4(t, "LoadFiles", 24, 24, "document-open");
  Set4(t, "export", 26, 26, "document-properties");
  Set4(t, "export\\exportPart", 26, 26, "document-send");
  Set4(t, "export\\exportAll", 26, 26, "document-save-as");
  const std::pair<const char*, const char*> views[] = {{"ListBoxView\\ListView", "view-list"},
                                                       {"ListBoxView\\ThumbnailView", "view-grid"}};
  for (const auto& [folder, icon] : views) {
    const std::string f = folder;
    // Three files a view, without down or disabled, so Set4 does not fit.
    t.push_back({f + "\\normal.png", {24, 24}, Icon(icon, N)});
    t.push_back({f + "\\hover.png", {24, 24}, Icon(icon, H)});
    t.push_back({f + "\\sel.png", {24, 24}, selected(icon, N)});
  }
  Set4(t, "Move\\toTop", 22, 22, "go-top");
  Set4(t, "Move\\up", 22, 22, "go-up");
  Set4(t, "Move\\down", 22, 22, "go-down");
  Set4(t, "Move\\toBottom", 22, 22, "go-bottom");
  t.push_back({"ScrollBar\\Vscroll.bmp", {65, 80},
               Still([](QPainter& p, const QSize& s) { DrawScrollBarSkin(p, s); })});

  // Message box and tip pictures.
  t.push_back({"tooltip\\light.png", {32, 32}, Still([](QPainter& p, const QSize& s) {
                 DrawThemeIcon(p, "dialog-information", QRectF(0, 0, s.width(), s.height()), kAccent);
               })});
  t.push_back({"tooltip\\warning.png", {32, 32}, Still([](QPainter& p, const QSize& s) {
                 DrawThemeIcon(p, "dialog-warning", QRectF(0, 0, s.width(), s.height()),
                               QColor(0xF0, 0xB0, 0x30));
               })});
  t.push_back({"tooltip\\startscan\\startscan.png", {308, 124},
               Still([](QPainter& p, const QSize& s) { DrawTipBubble(p, s); })});

  // Start-up picture and launcher tiles ("disalbe.png" as the launcher spells it).
  t.push_back({"startup\\Startup_zendrik.jpeg", {544, 382},
               Still([](QPainter& p, const QSize& s) { DrawSplash(p, s); })});
  const std::pair<const char*, const char*> products[] = {{"startup\\tomeport", "accessories-dictionary"},
                                                          {"startup\\Lumicast", "camera-video"},
                                                          {"startup\\VelloxPrint", "printer"}};
  for (const auto& [folder, icon] : products) {
    const std::string f = folder;
    // The size also picks the layout: 182 rows are enough for the caption band, 54 are not, so the
    // small tile is all card. f is a std::string, so the test compares text.
    const QSize size = f == "startup\\VelloxPrint" ? QSize(58, 54) : QSize(206, 182);
    t.push_back({f + "\\normal.png", size, Tile(icon, N)});
    t.push_back({f + "\\hover.png", size, Tile(icon, H)});
    t.push_back({f + "\\down.png", size, Tile(icon, D)});
    t.push_back({f + "\\disalbe.png", size, Tile(icon, X)});
  }

  // Video booth: compiled into its resource tree from here.
  const std::string kiosko = "lumicast\\Kiosko\\Resources\\";
  const std::pair<const char*, const char*> booth[] = {
      {"original", "zoom-original"},     {"adapt", "zoom-fit-best"},
      {"zoomin", "zoom-in"},             {"zoomout", "zoom-out"},
      {"rotateleft", "object-rotate-left"}, {"rotateright", "object-rotate-right"},
      {"video_attributes", "preferences-system"}, {"marking", "document-edit"},
      {"watermark", "format-text-bold"}, {"videocapture", "camera-video"},
      {"videoEdit", "view-restore"},     {"screen_recording", "video-display"},
      {"Compare", "view-dual"}};
  // One picture a button, in the resting state and without a plate. The translucent hover and
  // pressed frames below have the same 50 by 40 size, so they match these icons edge to edge.
  for (const auto& [name, icon] : booth) t.push_back({kiosko + name + ".png", {50, 40}, Icon(icon, N, 0.22)});
  t.push_back({kiosko + "capture.png", {50, 40}, Capture("camera-photo", N)});
  t.push_back({kiosko + "view_bar_hover.png", {50, 40}, Frame(kLight, QColor(255, 255, 255, 30))});
  t.push_back({kiosko + "view_bar_pressed.png", {50, 40}, Frame(kAccent, QColor(0x2F, 0x9B, 0xEA, 90))});
  t.push_back({kiosko + "view_bar_sep.png", {10, 40}, Still([](QPainter& p, const QSize& s) {
                 p.fillRect(QRect(s.width() / 2, 8, 1, s.height() - 16), kIconDim);
               })});
  const std::pair<const char*, const char*> titleButtons[] = {
      {"minimize", "window-minimize"}, {"maximize", "window-maximize"}, {"close", "window-close"}};
  for (const auto& [name, icon] : titleButtons) {
    // The std::string makes this a comparison of text; two const char pointers would be compared
    // by address.
    const bool danger = std::string(name) == "close";
    t.push_back({kiosko + name + ".png", {27, 22}, Window(icon, N, danger)});
    t.push_back({kiosko + name + "_hover.png", {27, 22}, Window(icon, H, danger)});
    t.push_back({kiosko + name + "_pressed.png", {27, 22}, Window(icon, D, danger)});
  }
  t.push_back({kiosko + "question.png", {27, 22}, Window("help-about", N, false)});
  t.push_back({kiosko + "question_hover.png", {27, 22}, Window("help-about", H, false)});
  t.push_back({kiosko + "arrow.png", {12, 12}, Icon("pan-down", N, 0.05)});
  t.push_back({kiosko + "ImageCompare_scan.png", {64, 64}, Icon("camera-photo", N, 0.2)});
  t.push_back({kiosko + "ImageCompare_open.png", {64, 64}, Icon("document-open", N, 0.2)});
  t.push_back({kiosko + "vellox.png", {20, 20}, Still([](QPainter& p, const QSize& s) { DrawLogo(p, s); })});
  t.push_back({kiosko + "vellox.ico", {32, 32}, Still([](QPainter& p, const QSize& s) { DrawLogo(p, s); })});
  // Screen-recording frame: the round start button, its triangle mask, the
  // four size buttons and the cancel button.
  const auto play = [](bool on) {
    // The triangle's corners lie at 0.38, 0.38 and 0.74 of the width, whose mean is 0.5, so its
    // centre of gravity sits in the middle of the disc. The disc that is not on has alpha 200 and
    // lets a little of what lies below show through.
    return Still([on](QPainter& p, const QSize& s) {
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(kIcon, 2));
      p.setBrush(on ? kAccent : QColor(0x46, 0x46, 0x46, 200));
      p.drawEllipse(QRectF(1, 1, s.width() - 2, s.height() - 2));
      const double w = s.width(), h = s.height();
      p.setPen(Qt::NoPen);
      p.setBrush(kIcon);
      p.drawPolygon(QPolygonF({QPointF(w * 0.38, h * 0.28), QPointF(w * 0.74, h * 0.5), QPointF(w * 0.38, h * 0.72)}));
    });
  };
  t.push_back({kiosko + "startscreenpre.png", {65, 65}, play(false)});
  t.push_back({kiosko + "startscreenon.png", {65, 65}, play(true)});
  // Despite the name this is a black disc reaching all four edges, in the 65-pixel size of the
  // start button; the corners outside it stay unpainted.
  t.push_back({kiosko + "triangle.png", {65, 65}, Still([](QPainter& p, const QSize& s) {
                 p.setRenderHint(QPainter::Antialiasing);
                 p.setPen(Qt::NoPen);
                 p.setBrush(Qt::black);
                 p.drawEllipse(QRectF(0, 0, s.width(), s.height()));
               })});
  const auto sizeButton = [](QString label, bool on) {
    return Still([=](QPainter& p, const QSize& s) {
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(on ? kAccent : kLight, 1));
      p.setBrush(on ? kAccent : kDark);
      p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 4, 4);
      // Set after the plate is drawn, so that the corner sign and the text share one light colour
      // in both states.
      p.setPen(QPen(kIcon, 1.5));
      if (label.isEmpty()) {
        // Full screen: four corners, a sign that needs no language.
        const QRectF r(s.width() / 2.0 - 11, s.height() / 2.0 - 7, 22, 14);
        const double k = 5;
        for (const QPointF& c : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}) {
          // Each corner gets two strokes of 5 pixels that run inward: left of the centre dx is +5,
          // right of it -5, and dy likewise. At 71 by 29 the sign is 22 by 14 at (24.5, 7.5).
          const double dx = c.x() < r.center().x() ? k : -k, dy = c.y() < r.center().y() ? k : -k;
          p.drawLine(c, c + QPointF(dx, 0));
          p.drawLine(c, c + QPointF(0, dy));
        }
        return;
      }
      QFont f = p.font();
      f.setPixelSize(12);
      p.setFont(f);
      p.drawText(QRect(QPoint(0, 0), s), Qt::AlignCenter, label);
    });
  };
  const std::tuple<const char*, const char*, const char*, int> sizes[] = {
      {"fullscreenarelpress.png", "fullscreenarelon.png", "", 71},
      {"onearelpre.png", "onearelon.png", "1024", 69},
      {"twoarelpre.png", "twoarelon.png", "800", 69},
      {"threearelpre.png", "threearelon.png", "640", 69}};
  for (const auto& [off, on, label, width] : sizes) {
    t.push_back({kiosko + off, {width, 29}, sizeButton(label, false)});
    t.push_back({kiosko + on, {width, 29}, sizeButton(label, true)});
  }
  t.push_back({kiosko + "closescreenpre.png", {29, 27}, Window("window-close", N, true)});
  t.push_back({kiosko + "closescreenon.png", {29, 27}, Window("window-close", H, true)});
  const std::string anno = "lumicast\\Annotation\\Annotation\\";
  const std::pair<const char*, const char*> tools[] = {
      {"move", "input-mouse"},   {"rectangular", "checkbox"}, {"oval", "radio"},
      {"line", "document-edit"}, {"text", "insert-text"},     {"undo", "edit-undo"},
      {"redo", "edit-redo"},     {"clear", "edit-clear"},     {"finish", "emblem-ok"},
      {"Eraser", "edit-clear"},  {"Eraser2", "selection-mode"}};
  for (const auto& [name, icon] : tools) t.push_back({anno + name + ".png", {28, 28}, Icon(icon, N, 0.2)});
  for (int i = 1; i <= 3; ++i)
    t.push_back({anno + "size-" + std::to_string(i) + ".png", {28, 28}, Still([i](QPainter& p, const QSize& s) {
                   p.setRenderHint(QPainter::Antialiasing);
                   p.setPen(Qt::NoPen);
                   p.setBrush(kIcon);
                   // Dots of 8, 12 and 16 pixels for i = 1, 2 and 3. The closure copies i, because
                   // the loop variable is gone when it runs.
                   const double d = 4 + 4 * i;
                   p.drawEllipse(QRectF((s.width() - d) / 2, (s.height() - d) / 2, d, d));
                 })});
  t.push_back({anno + "background.png", {16, 16}, Frame(kLight, kDark)});
  t.push_back({anno + "select.png", {28, 28}, Frame(kLight, QColor(255, 255, 255, 30))});
  t.push_back({anno + "down.png", {28, 28}, Frame(kAccent, QColor(0x2F, 0x9B, 0xEA, 90))});
  t.push_back({anno + "sep.png", {9, 28}, Still([](QPainter& p, const QSize& s) {
                 p.fillRect(QRect(s.width() / 2, 4, 1, s.height() - 8), kIconDim);
               })});
  // The box spans 24 pixels from row 4, so its lower left corner is (0, 28). A change of its size
  // or place must keep that corner, or the drawn tip and the hot spot part.
  t.push_back({anno + "Cursor_pen.png", {32, 32}, Still([](QPainter& p, const QSize& s) {
                 // The tip at the bottom left, where the hot spot (0, 28) lies.
                 DrawThemeIcon(p, "document-edit", QRectF(0, 4, 24, 24), Qt::black);
               })});
  // Page halves while the flatten works and after it failed.
  t.push_back({"Flat\\Loading.jpg", {800, 600},
               Still([](QPainter& p, const QSize& s) { DrawFlatPlaceholder(p, s, false); })});
  // JPEG has no transparency; the placeholder painter fills the whole image first, so no pixel
  // depends on what was there before.
  t.push_back({"Flat\\Fail.jpg", {800, 600},
               Still([](QPainter& p, const QSize& s) { DrawFlatPlaceholder(p, s, true); })});

  // Capture tool bar and scan settings panel.
  Set4(t, "TakePicture", 48, 48, "camera-photo", 0.18);
  Set4(t, "VideoSetting", 40, 40, "media-record", 0.2);
  Set4(t, "VideoSetting\\StopVideo", 40, 40, "media-playback-stop", 0.2);
  Set4(t, "RotateVideo", 40, 40, "object-rotate-right", 0.2);
  Set4(t, "ReFocus", 40, 40, "camera-web", 0.2);
  Set4(t, "SwitchToBrown", 40, 40, "go-previous", 0.2);
  Set4(t, "FlatPreview", 40, 40, "view-paged", 0.2);
  // The border tells hover from rest and the fill tells pressed from hover, which is why the down
  // picture keeps the hover border.
  t.push_back({"OptionButton\\normal.png", {96, 24}, Frame(kLight, kMid)});
  t.push_back({"OptionButton\\hover.png", {96, 24}, Frame(kAccent, kMid)});
  t.push_back({"OptionButton\\down.png", {96, 24}, Frame(kAccent, kAccentDown)});
  t.push_back({"OptionButton\\vline.png", {2, 120}, Still([](QPainter& p, const QSize& s) {
                 p.fillRect(QRect(0, 0, 1, s.height()), kIconDim);
               })});
  t.push_back({"splitLineH.png", {200, 2}, Still([](QPainter& p, const QSize& s) {
                 p.fillRect(QRect(0, 0, s.width(), 1), kIconDim);
               })});
  const std::pair<const char*, const char*> pageModes[] = {
      {"ProcessMode\\Single", "document-new"}, {"ProcessMode\\Double", "view-dual"}, {"ProcessMode\\KeepSrc", "image-x-generic"}};
  for (const auto& [folder, icon] : pageModes) {
    const std::string f = folder;
    // Selected pictures differ from plain ones by their fill; hover shows in the border or, when
    // selected, in the brighter accent fill.
    t.push_back({f + "\\normal.png", {110, 30}, Frame(kLight, kMid)});
    t.push_back({f + "\\Normal_Selected.png", {110, 30}, Frame(kAccent, kAccentDown)});
    t.push_back({f + "\\hover.png", {110, 30}, Frame(kAccent, kMid)});
    t.push_back({f + "\\Down_Selected.png", {110, 30}, Frame(kAccent, kAccent)});
  }
  // The camera view's zoom label plate (PNG resource 162).
  t.push_back({"PNG\\162.png", {120, 30}, Frame(QColor(255, 255, 255, 60), QColor(0, 0, 0, 120))});

  // Busy animation: 12 frames of 80 ms.
  t.push_back({"loading\\loading.gif", {64, 64},
               [](QPainter& p, const QSize& s, int frame) { DrawSpinnerFrame(p, s, frame, 12); }, 12, 8});
  // The spinner's closure above divides its circle by the literal 12, which must equal the frame
  // count in its entry, or the animation jumps when it starts over. Its delay of 8 is in
  // hundredths of a second, so 12 frames of 80 ms make a turn of 0.96 s.
  return t;
}

}  // namespace skins
