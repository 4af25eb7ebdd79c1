// Gallery of the skinned controls: one dialog showing every control in
// every state over the real skin images of the program folder, and a sheet
// of every skin file. With --out (and --sheet) the pictures are saved and
// the program ends; otherwise the dialog stays open.
//
//   controls_gallery [--out gallery.png] [--sheet skins.png]
#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QMouseEvent>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "config/UiTextTable.h"
#include "controls/CNumberEdit.h"
#include "controls/CScrollBarTree.h"
#include "controls/FButton.h"
#include "controls/FColorSwatch.h"
#include "controls/FCommonAPI.h"
#include "controls/FListBox.h"
#include "controls/FPictureCtrl.h"
#include "controls/FRadioButton.h"
#include "controls/FScrollBar.h"
#include "controls/FStatic.h"
#include "controls/SkinImage.h"
#include "ui/controlmsg.h"
#include "ui/message.h"
#include "win/paths.h"

using namespace controls;

namespace {

std::u16string Skin(const char16_t* rel) { return SkinPath(rel); }

// Delivers a synthetic mouse event to `w` without moving the real pointer. Qt wants the changed
// button and the buttons held afterwards: a move has neither, a press has the left button in both,
// a release only in the first. sendEvent runs the handler before it returns, so the event can live
// on the stack.
void SendMouse(QWidget* w, QEvent::Type type, QPoint p) {
  QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void Hover(QWidget* w) { SendMouse(w, QEvent::MouseMove, QPoint(w->width() / 2, w->height() / 2)); }
// Moves in first, as a real pointer would, then presses without a release, so the control stays in
// its down state for the picture.
void HoldDown(QWidget* w) {
  Hover(w);
  SendMouse(w, QEvent::MouseButtonPress, QPoint(w->width() / 2, w->height() / 2));
}

// A page picture: paper with lines of "text" on a desk-dark border.
void WritePage(const QString& path, int seed) {
  QImage img(150, 200, QImage::Format_RGB32);
  img.fill(QColor(0xF4, 0xF1, 0xEA));
  QPainter p(&img);
  p.setPen(Qt::NoPen);
  for (int line = 0; line < 14; ++line) {
    const int w = 90 + ((seed * 37 + line * 53) % 30);
    p.fillRect(QRect(24, 24 + line * 11, line % 5 == 4 ? w / 2 : w, 4), QColor(0x55, 0x55, 0x55));
  }
  p.fillRect(QRect(24, 180, 30, 4), QColor(0x99, 0x99, 0x99));
  img.save(path, "JPEG", 90);
}

// The dialog with the sample controls. The constructor paints the shared background and builds the
// controls; ApplyStates then puts some of them into hover or pressed state through mouse events,
// and has to run after Build has filled the pointers. The controls draw over pieces of
// background_, which they reach through the pointer given to SetParentMemDC.
class Gallery : public QWidget, public ui::MessageTarget {
 public:
  Gallery() : ui::MessageTarget(this), background_(false) {
    setWindowTitle("Skinned controls");
    // The size comes first: the background bitmap and the grid drawing take rect(), and Build
    // places the window buttons and logo from width().
    resize(1010, 820);
    background_.Create(this, rect(), false, false);
    FCommonAPI::DrawImage9Grid(background_.dc(), LoadSkinImage(Skin(u"bg\\bg_small.png")), rect(), 1, 33,
                               1, 31, true);
    Build();
  }

  // Hover and pressed states come from events, as they would in use, while checked and disabled
  // states were set by Build. Hover and HoldDown dereference their argument, so a pointer that
  // Build leaves null would crash here.
  void ApplyStates() {
    Hover(hover_);
    HoldDown(down_);
    Hover(captureHover_);
    HoldDown(captureDown_);
    Hover(closeHover_);
    Hover(radioHover_);
    Hover(radioHoverChecked_);
    Hover(checkHover_);
    Hover(checkHoverChecked_);
    Hover(colorHover_);
    Hover(stateHover_);
    Hover(clrHover_);
    Hover(shapeHover_);
    Hover(tileHover_);
    HoldDown(tileDown_);
    // Build scrolled the list to 100 and made the rows 170 high, so y = 260 falls near content
    // offset 360, between 340 and 510: row 2, counted from 0.
    SendMouse(list_, QEvent::MouseMove, QPoint(120, 260));  // hover row 2
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, background_.Surface());
  }
  // The gallery is a message target only so that the controls have a parent to report to; it
  // answers 0 to everything and takes no action on clicks.
  LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }

 private:
  // Creates a control of type T with the next free id, the shared background and its place in the
  // dialog. T needs a (parent, id) constructor and SetParentMemDC; controls without these are
  // built by hand in Build.
  template <class T>
  T* Add(int x, int y, int w, int h) {
    auto* c = new T(this, next_++);
    c->SetParentMemDC(&background_);
    c->setGeometry(x, y, w, h);
    return c;
  }
  FStatic* Label(int x, int y, int w, const char16_t* text, int size = 9, bool bold = false) {
    auto* l = Add<FStatic>(x, y, w, 20);
    l->SetText(text);
    l->SetTextColor(0xFFFFFF);
    l->SetTextFormat(DT_LEFT);
    l->SetFont(u"tahoma", static_cast<float>(size), bold, 0, 0);
    return l;
  }
  FButton* Button(int x, int y, int w, int h, const char16_t* folder) {
    auto* b = Add<FButton>(x, y, w, h);
    // Relies on the folder using the four standard file names. Skin returns its own string, so the
    // temporary joined paths need to last only until the call ends.
    const std::u16string f = std::u16string(folder) + u"\\";
    b->SetImages(Skin((f + u"normal.png").c_str()), Skin((f + u"hover.png").c_str()),
                 Skin((f + u"down.png").c_str()), Skin((f + u"disabled.png").c_str()));
    return b;
  }
  template <class T>
  T* Radio(int x, int y, const char16_t* group, const char16_t* text) {
    auto* r = Add<T>(x, y, 105, 20);
    const std::u16string g = group;
    // The slots are normal, checked, hover, hover and checked, disabled. The disabled slot gets
    // normal.png again, so a disabled sample has the same image as an idle one.
    r->SetImages(Skin((g + u"\\normal.png").c_str()), Skin((g + u"\\Normal_Selected.png").c_str()),
                 Skin((g + u"\\hover.png").c_str()), Skin((g + u"\\Down_Selected.png").c_str()),
                 Skin((g + u"\\normal.png").c_str()));
    r->SetWindowText(text);
    return r;
  }

  // Lays the sections out from top to bottom, with `y` as the top of the current one. Controls
  // that must end up hovered or pressed are stored in members for ApplyStates; checked and
  // disabled ones are set here, since they need no mouse.
  void Build() {
    Label(12, 7, 400, u"Skinned controls \u2014 every state", 10);
    const char16_t* sys[] = {u"option", u"min", u"close"};
    for (int i = 0; i < 3; ++i) {
      // With a width of 1010 the buttons start at 890, 930 and 970, so the last one ends flush
      // with the right edge.
      auto* b = Add<FButton>(width() - 120 + 40 * i, 0, 40, 30);
      const std::u16string n = std::u16string(u"SystemButton\\") + sys[i];
      // The normal image also fills the disabled slot.
      b->SetImages(Skin((n + u"_normal.png").c_str()), Skin((n + u"_hover.png").c_str()),
                   Skin((n + u"_down.png").c_str()), Skin((n + u"_normal.png").c_str()));
      if (i == 2) closeHover_ = b;
    }
    auto* logo = Add<FPictureCtrl>(width() - 160, 2, 28, 28);
    logo->SetImage(Skin(u"logo.ico"));

    const char16_t* states[] = {u"normal", u"hover", u"down", u"disabled"};
    int y = 46;
    Label(12, y, 200, u"FButton", 9, true);
    // The index matches `states`: 0 is left alone, 1 and 2 are kept for ApplyStates and 3 is
    // disabled at once. Each column holds a small button and, further right, a large one in the
    // same state.
    for (int i = 0; i < 4; ++i) {
      Label(120 + 70 * i, y, 70, states[i]);
      FButton* b = Button(120 + 70 * i, y + 22, 32, 32, u"FitFrame");
      if (i == 1) hover_ = b;
      if (i == 2) down_ = b;
      if (i == 3) b->SetDisabled(true);
      FButton* c = Button(400 + 80 * i, y + 4, 64, 64, u"StartScan");
      if (i == 1) captureHover_ = c;
      if (i == 2) captureDown_ = c;
      if (i == 3) c->SetDisabled(true);
    }
    y = 156;
    Label(12, y, 200, u"FButton_WithCheckState", 9, true);
    auto* checked = Add<FButton_WithCheckState>(220, y - 4, 48, 48);
    checked->SetImages(Skin(u"pen\\normal.png"), Skin(u"pen\\hover.png"), Skin(u"pen\\down.png"),
                       Skin(u"pen\\disabled.png"));
    // Shows the down image although nothing presses it; the second button stays unchecked for
    // comparison.
    checked->SetChecked(TRUE);
    auto* checkedOff = Add<FButton_WithCheckState>(280, y - 4, 48, 48);
    checkedOff->SetImages(Skin(u"crop\\normal.png"), Skin(u"crop\\hover.png"), Skin(u"crop\\down.png"),
                          Skin(u"crop\\disabled.png"));
    Label(340, y, 120, u"FPictureCtrl");
    auto* light = Add<FPictureCtrl>(440, y - 6, 32, 32);
    light->SetImage(Skin(u"tooltip\\light.png"));
    auto* warn = Add<FPictureCtrl>(480, y - 6, 32, 32);
    warn->SetImage(Skin(u"tooltip\\warning.png"));
    auto* sw = Button(530, y - 10, 20, 40, u"Switch");
    // Replaces the images Button has just set, because this folder names its pictures by shown and
    // hidden; hide.png takes the down slot.
    sw->SetImages(Skin(u"Switch\\show.png"), Skin(u"Switch\\hover_show.png"), Skin(u"Switch\\hide.png"),
                  Skin(u"Switch\\disabled.png"));

    y = 214;
    Label(12, y, 200, u"FRadioButton", 9, true);
    Radio<FRadioButton>(120, y, u"RadioButton", u"Normal");
    Radio<FRadioButton>(235, y, u"RadioButton", u"Checked")->SetChecked(TRUE);
    radioHover_ = Radio<FRadioButton>(345, y, u"RadioButton", u"Hover");
    radioHoverChecked_ = Radio<FRadioButton>(450, y, u"RadioButton", u"Hover+checked");
    // Checked here and hovered later, which together select the combined image.
    radioHoverChecked_->SetChecked(TRUE);
    Radio<FRadioButton>(590, y, u"RadioButton", u"Disabled")->SetDisabled(true);
    y += 28;
    Label(12, y, 200, u"FCheckBox", 9, true);
    Radio<FCheckBox>(120, y, u"CheckBox", u"Normal");
    Radio<FCheckBox>(235, y, u"CheckBox", u"Checked")->SetChecked(TRUE);
    checkHover_ = Radio<FCheckBox>(345, y, u"CheckBox", u"Hover");
    checkHoverChecked_ = Radio<FCheckBox>(450, y, u"CheckBox", u"Hover+checked");
    checkHoverChecked_->SetChecked(TRUE);
    Radio<FCheckBox>(590, y, u"CheckBox", u"Disabled \u7981\u7528")->SetDisabled(true);

    y = 280;
    Label(12, y, 200, u"FStatic", 9, true);
    Label(120, y, 200, u"Plain label, left");
    auto* ell = Add<FStatic>(330, y, 150, 20);
    ell->SetText(u"A single line too long to fit ends in an ellipsis");
    ell->SetTextColor(0xFFFFFF);
    auto* multi = Add<FStatic>(500, y - 2, 170, 40);
    multi->SetText(u"Multi-line text wraps at word boundaries here.");
    multi->SetTextColor(0xC0C0C0);
    multi->SetMultiLine();
    multi->SetTextFormat(DT_LEFT);

    y = 330;
    Label(12, y + 6, 200, u"FStatic_ColorMode", 9, true);
    const char16_t* modes[] = {u"Colour", u"Grey", u"B/W", u"Remove BG", u"Seal"};
    // The first label is checked, the third gets the hover from ApplyStates and the others stay
    // normal. A step of 92 leaves 6 pixels between labels 86 wide.
    for (int i = 0; i < 5; ++i) {
      auto* m = Add<FStatic_ColorMode>(160 + 92 * i, y, 86, 30);
      m->SetText(modes[i]);
      m->SetFont(u"tahoma", 10, TRUE, 0, 0);
      if (i == 0) m->SetChecked(TRUE);
      if (i == 2) colorHover_ = m;
    }
    y = 372;
    Label(12, y, 200, u"FStatic_withStateColor", 9, true);
    auto* s1 = Add<FStatic_withStateColor>(200, y, 120, 20);
    s1->SetText(u"Normal link");
    // Both links get the same hover colour, but only the second is hovered, so the difference
    // shows side by side.
    s1->SetHoverColor(0xFFFFFF);
    stateHover_ = Add<FStatic_withStateColor>(330, y, 120, 20);
    stateHover_->SetText(u"Hovered link");
    stateHover_->SetHoverColor(0xFFFFFF);

    y = 406;
    Label(12, y + 2, 200, u"FClr / FXinZhuang", 9, true);
    // A COLORREF holds red in its low byte, so 0x0000FF is red and 0xFF8000 a blue, the reverse of
    // the 0xRRGGBB order used for QColor.
    const COLORREF colours[] = {0x0000FF, 0x00A5FF, 0x00FFFF, 0x00C000, 0xFF8000, 0xFFFFFF};
    for (int i = 0; i < 6; ++i) {
      auto* c = Add<FClr>(160 + 28 * i, y, 22, 22);
      c->SetColor(colours[i], i == 0);
      if (i == 2) clrHover_ = c;
    }
    for (int i = 0; i < 4; ++i) {
      auto* s = Add<FXinZhuang>(350 + 30 * i, y - 2, 26, 26);
      // Shapes alternate 0, 1, 0, 1, so shape 1 appears both with the flag of SetColor set (i = 1)
      // and hovered (i = 3).
      s->SetShape(i % 2);
      s->SetColor(colours[i], i == 1);
      if (i == 3) shapeHover_ = s;
    }

    y = 446;
    Label(12, y + 2, 200, u"CNumberEdit", 9, true);
    // Built without Add: it gets no control id and no parent background, and its style sheet gives
    // it an opaque fill instead.
    auto* edit = new CNumberEdit(this);
    edit->setGeometry(160, y, 180, 24);
    edit->setText(QString::fromUtf16(u"Image\u56FE\u7247"));
    edit->setStyleSheet("QLineEdit { background: #3a3a3a; color: white; border: 1px solid #646464; }");
    auto* aligned = Add<FRadioButton_WithTextAlign>(560, y - 30, 100, 58);
    // The slots are those of Radio, so down.png serves for checked as well as for hover and
    // checked.
    aligned->SetImages(Skin(u"startup\\VelloxPrint\\normal.png"), Skin(u"startup\\VelloxPrint\\down.png"),
                       Skin(u"startup\\VelloxPrint\\hover.png"), Skin(u"startup\\VelloxPrint\\down.png"),
                       Skin(u"startup\\VelloxPrint\\disalbe.png"));
    aligned->SetCaption(u"Print");
    aligned->SetTextColor(0);
    aligned->SetTextAlign(4);
    aligned->m_nBottomMargin = 2;
    aligned->SetChecked(TRUE);
    Label(400, y + 2, 160, u"FRadioButton_WithTextAlign");

    y = 496;
    Label(12, y, 200, u"FScrollBar", 9, true);
    Label(270, y - 22, 240, u"CScrollBarTree", 9, true);
    auto* vbar = new FScrollBar;
    vbar->Create(WS_CHILD | WS_VISIBLE | SBS_VERT, QRect(230, y, 13, 100), this, 1);
    vbar->LoadSkin(Skin(u"ScrollBar\\Vscroll.bmp"));
    // Range and page go in before the position, since the scroll model clamps: the limit becomes
    // 1000 - 300 = 700 and 350 puts the thumb halfway. Set first, the position would be clamped
    // against an empty range.
    vbar->SetScrollRange(0, 1000, TRUE);
    vbar->SetScrollPage(300, TRUE);
    vbar->SetScrollPos(350, TRUE);
    auto* tree = new CScrollBarTree(this);
    tree->setGeometry(270, y, 240, 100);
    tree->setHeaderHidden(true);
    tree->setStyleSheet("QTreeWidget { background: #535353; color: white; border: 1px solid #464646; }");
    // Four categories of four books make 20 rows once expanded, more than 100 pixels can show, so
    // the tree has something to scroll.
    for (int c = 0; c < 4; ++c) {
      auto* cat = new QTreeWidgetItem(QStringList(QString("Category %1 with a long name").arg(c + 1)));
      for (int b = 0; b < 4; ++b) cat->addChild(new QTreeWidgetItem(QStringList(QString("Book %1").arg(b + 1))));
      tree->addTopLevelItem(cat);
    }
    // Has to follow the insertions, as it expands just the items already in the tree.
    tree->expandAll();

    y = 600;
    Label(12, y, 200, u"Launcher tiles", 9, true);
    const char16_t* tiles[] = {u"tomeport", u"Lumicast", u"tomeport"};
    // The first tile stays normal, the second is hovered and the third, with the first one's
    // pictures, is held down. A step of 215 leaves 9 pixels between tiles.
    for (int i = 0; i < 3; ++i) {
      auto* t = Add<FButton>(12 + 215 * i, y + 24, 206, 182 * 0 + 182);
      const std::u16string f = std::u16string(u"startup\\") + tiles[i] + u"\\";
      t->SetImages(Skin((f + u"normal.png").c_str()), Skin((f + u"hover.png").c_str()),
                   Skin((f + u"down.png").c_str()), Skin((f + u"disalbe.png").c_str()));
      t->SetCaption(i == 1 ? u"Video booth" : u"Book scanner");
      t->SetTextAlign(4);
      t->SetFontSize(12);
      t->SetBold(1);
      t->SetTextColor(0);
      t->SetFontName(u"\u5FAE\u8F6F\u96C5\u9ED1");
      if (i == 1) tileHover_ = t;
      if (i == 2) tileDown_ = t;
    }
    resize(width(), 820);

    // The page list: six pages of a book in a temporary folder.
    Label(700, 46, 290, u"FListBox", 9, true);
    for (int i = 0; i < 6; ++i) {
      // Allocated here and freed in the destructor; pages_ holds plain pointers.
      auto* p = new PageRecord;
      p->id = i;
      p->baseName = QString("2026121508%1").arg(i).toStdU16String();
      p->filePath = QString::fromStdU16String(p->baseName + u".jpg").toStdU16String();
      // Runs 0, 1, 2, 3, 0, 1, so the four values all appear among the six pages.
      p->ItemType = i % 4;
      p->isChecked = i == 1 || i == 3;
      pages_.Add(p);
      // SetItems later hands the list just the book folder and the records, so the thumbnails have
      // to lie in this subfolder and be named after baseName with _left or _right.
      const QString thumbs = book_.path() + "/Processed/KelvoThumbnail/";
      // Creates the missing parent folders too, and succeeds when the path exists, so repeating it
      // for each page does no harm.
      QDir().mkpath(thumbs);
      // Seeds 2i and 2i + 1 give the twelve pictures different line lengths.
      WritePage(thumbs + QString::fromStdU16String(p->baseName) + "_left.jpg", 2 * i);
      WritePage(thumbs + QString::fromStdU16String(p->baseName) + "_right.jpg", 2 * i + 1);
    }
    texts_.Set(UiTextId::ScanOperator_ScanModeCatelog_book, u"Book");
    texts_.Set(UiTextId::ScanOperator_ScanModeCatelog_document, u"Document");
    texts_.Set(UiTextId::ScanOperator_ScanModeCatelog_zhengjian, u"ID card");
    texts_.Set(UiTextId::ScanOperator_ScanModeCatelog_card, u"Card");
    list_ = new FListBox(this);
    list_->setGeometry(700, 70, 290, 520);
    list_->SetScanFrontImages(Skin(u"Scan\\Scan_front_normal.png"), Skin(u"Scan\\Scan_front_hover.png"),
                              Skin(u"Scan\\Scan_front_down.png"), Skin(u"Scan\\Scan_front_disabled.png"));
    list_->SetDeleteImages(Skin(u"deleteItem\\delete_normal.png"), Skin(u"deleteItem\\delete_hover.png"),
                           Skin(u"deleteItem\\delete_down.png"), Skin(u"deleteItem\\delete_disabled.png"));
    list_->SetItemFrameImages(Skin(u"ListBox\\ItemNormal.png"), Skin(u"ListBox\\ItemHover.png"),
                              Skin(u"ListBox\\ItemSelect.png"), Skin(u"ListBox\\ItemNormal.png"));
    list_->SetCheckImages(Skin(u"CheckBox-Big\\Normal.png"), Skin(u"CheckBox-Big\\hover.png"),
                          Skin(u"CheckBox-Big\\Normal_selected.png"), Skin(u"CheckBox-Big\\Down_selected.png"));
    list_->SetItemHeight(170);
    list_->SetMargins(1, 1);
    list_->SetVScrollBarImage(Skin(u"ScrollBar\\Vscroll.bmp"));
    list_->SetBkImage(Skin(u"ListBox\\back.png"));
    list_->SetScrollBarWidth(13);
    list_->ShowCheckBoxes(true);
    list_->ShowItemButtons(true);
    list_->SetNamePrefix(u"Image");
    // The list is handed pointers to texts_, background_ and pages_, which stay members of the
    // gallery; the destructor deletes the list before they go.
    list_->SetTextTable(&texts_);
    list_->CreateScrollBars();
    list_->SetParentMemDC(&background_);
    list_->SetItems(&pages_, book_.path().toStdU16String());
    list_->SelectItem(1);
    // Six rows of 170 make 1020 pixels in a list 520 high, so 100 is within reach. The hover point
    // in ApplyStates counts on this offset.
    list_->SetScrollPos(100);
  }

  // Painted once in the constructor, then shared by paintEvent and the controls.
  FMemDC background_;
  int next_ = 1000;
  // Holds the generated thumbnails; the folder is removed when this member is destroyed.
  QTemporaryDir book_;
  PageArray pages_;
  UiTextTable texts_;
  // The controls ApplyStates acts on, from here down. Build fills them in, and Qt parentage keeps
  // them alive as long as the dialog.
  FListBox* list_ = nullptr;
  FButton *hover_ = nullptr, *down_ = nullptr, *captureHover_ = nullptr, *captureDown_ = nullptr;
  FButton *closeHover_ = nullptr, *tileHover_ = nullptr, *tileDown_ = nullptr;
  FRadioButton *radioHover_ = nullptr, *radioHoverChecked_ = nullptr;
  FCheckBox *checkHover_ = nullptr, *checkHoverChecked_ = nullptr;
  FStatic_ColorMode* colorHover_ = nullptr;
  FStatic_withStateColor* stateHover_ = nullptr;
  FClr* clrHover_ = nullptr;
  FXinZhuang* shapeHover_ = nullptr;

 public:
  ~Gallery() override {
    // Left to Qt, the list would be deleted by the QWidget base, after pages_, texts_ and
    // background_ are gone. Deleting a child also takes it off its parent, so it is not deleted
    // twice.
    delete list_;
    // Freed after the list, which was given these records.
    for (PageRecord* p : pages_) delete p;
  }
};

// Every skin file on the dark fill, with its path and size.
QImage SkinSheet() {
  const QString root = QString::fromStdString(win::ResolveProgramPath("resource/image"));
  std::vector<QString> files;
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files.push_back(it.next());
  // QDirIterator promises no order; sorting keeps the sheet the same between runs.
  std::sort(files.begin(), files.end());
  const int cellW = 230, cellH = 110, cols = 6;
  // Rounds up, so 13 files give 18 / 6 = 3 rows.
  const int rows = static_cast<int>((files.size() + cols - 1) / cols);
  // At least one row is kept, because an image of height 0 is null and could be neither painted
  // nor saved.
  QImage sheet(cols * cellW, std::max(1, rows) * cellH, QImage::Format_RGB32);
  sheet.fill(QColor(0x53, 0x53, 0x53));
  QPainter p(&sheet);
  QFont f("tahoma");
  f.setPixelSize(11);
  p.setFont(f);
  for (size_t i = 0; i < files.size(); ++i) {
    // Cells fill row by row: file 8 goes to column 2, row 1, at (460, 110).
    const QRect cell(static_cast<int>(i % cols) * cellW, static_cast<int>(i / cols) * cellH, cellW, cellH);
    p.fillRect(cell.adjusted(2, 2, -2, -2), QColor(0x46, 0x46, 0x46));
    // A file Qt can't decode gives a null image: its cell shows no picture, just the name with the
    // size 0x0.
    const QImage img(files[i]);
    // Leaves 218 by 80 pixels for the picture and the strip beneath it for the caption.
    const QRect box = cell.adjusted(6, 6, -6, -24);
    if (!img.isNull()) {
      QRect target;
      // Pictures that fit are drawn at their own size, centred; larger ones go through FitRect.
      // QRect's right() and bottom() are the last pixels inside, hence the + 1 to pass the outer
      // edges.
      if (img.width() <= box.width() && img.height() <= box.height())
        target = QRect(box.left() + (box.width() - img.width()) / 2, box.top() + (box.height() - img.height()) / 2,
                       img.width(), img.height());
      else
        FCommonAPI::FitRect(box.left(), box.top(), box.right() + 1, box.bottom() + 1, img.width(), img.height(), &target);
      p.drawImage(target, img);
    }
    p.setPen(Qt::white);
    const QString name = QDir(root).relativeFilePath(files[i]);
    p.drawText(cell.adjusted(6, cell.height() - 22, -6, -4), Qt::AlignLeft | Qt::AlignVCenter,
               QString("%1  %2x%3").arg(name).arg(img.width()).arg(img.height()));
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString out, sheet;
  // Stops one short of the end, so an option without a value is ignored, as are unknown arguments.
  // The extra ++i steps over the value taken.
  for (int i = 1; i + 1 < argc; ++i) {
    if (QString(argv[i]) == "--out") out = argv[++i];
    else if (QString(argv[i]) == "--sheet") sheet = argv[++i];
  }
  // Declared after `app`, so it is destroyed first, while the QApplication that widgets need still
  // exists.
  auto gallery = std::make_unique<Gallery>();
  gallery->show();
  // Lets the show, layout and first paint events run before the synthetic mouse input arrives.
  for (int i = 0; i < 10; ++i) app.processEvents();
  gallery->ApplyStates();
  // Handles the repaints and posted events that the new states caused, before the picture is
  // taken.
  for (int i = 0; i < 10; ++i) app.processEvents();
  if (out.isEmpty() && sheet.isEmpty()) return app.exec();
  bool ok = true;
  // save() stands before `&& ok`, so the second picture is still written when the first one fails.
  if (!out.isEmpty()) ok = gallery->grab().save(out) && ok;
  if (!sheet.isEmpty()) ok = SkinSheet().save(sheet) && ok;
  if (!ok) std::fprintf(stderr, "controls_gallery: could not save the pictures\n");
  return ok ? 0 : 1;
}
