/*
 * Shows a book's pages as a scrolling list and turns Qt events into calls on model_, which keeps
 * the selection, hover and scroll state. The mouse and size handlers hand the model an Effects
 * record to fill, and Apply then carries it out: posts to the parent, scroll bar, timer, repaints
 * and focus. Painting goes the other way and reads the visible rows and their layout from the
 * model. The model learns the widget's size through SyncClient, so that has to run before a
 * rectangle is asked of it.
 */
#include "controls/FListBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "config/PagePaths.h"
#include "controls/FButtonBase.h"
#include "controls/FMemDC.h"
#include "controls/PageListMessages.h"
#include "controls/QtRect.h"
#include "controls/SkinImage.h"
#include "ui/controlmsg.h"
#include "ui/gdi.h"

namespace controls {
namespace {

SIZE SizeOf(const QImage& img) { return SIZE{img.width(), img.height()}; }

}  // namespace

FListBox::FListBox(QWidget* parent) : QWidget(parent), ui::MessageTarget(this) {
  // Without tracking, Qt sends move events only while a button is down, and rows could not react
  // to hovering.
  setMouseTracking(true);
  // paintEvent fills the whole rectangle itself, so Qt need not erase the widget first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  SyncClient();
}

FListBox::~FListBox() = default;

void FListBox::SyncClient() { model_.SetClientRect(ToRECT(rect())); }

void FListBox::SetItemFrameImages(std::u16string normal, std::u16string hover,
                                  std::u16string selected, std::u16string fourth) {
  // All four paths or no change: one empty path keeps the present images. A call that gets past
  // this also drops m_imgBack, so SetBkImage has to come after it.
  if (normal.empty() || hover.empty() || selected.empty() || fourth.empty()) return;
  m_imgFrameNormal = m_imgFrameHover = m_imgFrameSelected = m_imgFrameFourth = m_imgBack = QImage();
  m_imgFrameNormal = LoadSkinImage(normal);
  m_imgFrameHover = LoadSkinImage(hover);
  m_imgFrameSelected = LoadSkinImage(selected);
  m_imgFrameFourth = LoadSkinImage(fourth);
}

void FListBox::SetCheckImages(std::u16string normal, std::u16string hover, std::u16string checked,
                              std::u16string checkedDown) {
  // Unlike the frame images, these are cleared even when a path is empty. That removes the check
  // boxes, since DrawItem draws none without a normal image.
  m_imgCheckNormal = m_imgCheckHover = m_imgCheckChecked = m_imgCheckDown = QImage();
  if (!normal.empty() && !hover.empty() && !checked.empty() && !checkedDown.empty()) {
    m_imgCheckNormal = LoadSkinImage(normal);
    m_imgCheckHover = LoadSkinImage(hover);
    m_imgCheckChecked = LoadSkinImage(checked);
    m_imgCheckDown = LoadSkinImage(checkedDown);
  }
  // Runs in both cases: with the images cleared the model gets a size of 0 by 0 and does not keep
  // the old one.
  model_.SetCheckImageSize(SizeOf(m_imgCheckNormal));
}

void FListBox::SetScanFrontImages(std::u16string n, std::u16string h, std::u16string d,
                                  std::u16string x) {
  m_scanBefore.LoadImages(std::move(n), std::move(h), std::move(d), std::move(x));
}
void FListBox::SetScanReplaceImages(std::u16string n, std::u16string h, std::u16string d,
                                    std::u16string x) {
  m_scanReplace.LoadImages(std::move(n), std::move(h), std::move(d), std::move(x));
}
void FListBox::SetScanAfterImages(std::u16string n, std::u16string h, std::u16string d,
                                  std::u16string x) {
  m_scanAfter.LoadImages(std::move(n), std::move(h), std::move(d), std::move(x));
}
void FListBox::SetDeleteImages(std::u16string n, std::u16string h, std::u16string d,
                               std::u16string x) {
  m_delete.LoadImages(std::move(n), std::move(h), std::move(d), std::move(x));
  model_.SetDeleteImageSize(SizeOf(m_delete.m_imgNormal));
}

void FListBox::SetBkImage(std::u16string path) {
  if (path.empty()) return;
  m_imgBack = LoadSkinImage(path);
}

void FListBox::SetVScrollBarImage(std::u16string path) {
  // Only the path is kept here. CreateScrollBars loads it and makes no bar while it is empty, so
  // this call comes first.
  m_strBarSkin = std::move(path);
  model_.SetBarShownFlag(true);
}

void FListBox::SetMargins(int x, int y) { model_.SetMargins(x, y); }
void FListBox::SetScrollBarWidth(int width) { model_.SetScrollBarWidth(width); }
void FListBox::SetItemHeight(int height) { model_.SetItemHeight(height); }
void FListBox::ShowItemButtons(bool show) { model_.ShowItemButtons(show); }

void FListBox::ShowCheckBoxes(bool show) {
  model_.ShowCheckBoxes(show);
  update();
}

void FListBox::ShowThumbnails(bool show) {
  model_.ShowThumbnails(show);
  update();
}

void FListBox::CreateScrollBars() {
  SyncClient();
  if (!m_strBarSkin.empty()) {
    // The old bar goes before the new one is made; a plain assignment would construct the new
    // child while the old one, with the same id, still existed.
    m_pBar.reset();
    m_pBar = std::make_unique<FScrollBar>();
    m_pBar->Create(WS_CHILD | WS_VISIBLE | SBS_VERT, ToQRect(model_.BarRect()), this, kListBarId);
    m_pBar->LoadSkin(m_strBarSkin);
    model_.CreateBar();
    // The range and page are read after CreateBar, so they reflect the model once it knows of its
    // bar.
    m_pBar->SetScrollRange(0, model_.BarMax(), TRUE);
    m_pBar->SetScrollPage(static_cast<UINT>(model_.BarPage()), TRUE);
  }
  m_captionFont = ui::CreateFont(ui::PointFont(u"tahoma", 9, FW_NORMAL, false, false, logicalDpiY()));
  m_bHasFont = true;
}

// Carries out what a model call asked for. The model itself touches no window, so a caller that
// drops the record loses the posts, the timer changes and the repaints.
void FListBox::Apply(const PageListModel::Effects& fx) {
  for (const PageListModel::Post& p : fx.posts) PostToParent(p.message, p.pageId);
  // The model may ask for a sync when no bar was created, hence the pointer test.
  if (fx.syncBar && m_pBar) {
    m_pBar->SetScrollInfo(SCROLLINFO{28, SIF_RANGE | SIF_PAGE | SIF_POS, 0, model_.BarMax(),
                                     static_cast<UINT>(model_.BarPage()), model_.BarPos(), 0},
                          TRUE);
    m_pBar->setVisible(model_.BarShown());
  }
  // Stop comes before start, so a record with both set leaves the timer running afresh.
  if (fx.stopTimer) KillTimer(kAutoScrollTimer);
  if (fx.startTimer) SetTimer(kAutoScrollTimer, 20);
  for (const RECT& r : fx.invalidateRects) update(ToQRect(r));
  if (fx.invalidate) update();
  // repaint draws at once, whereas the update calls above only queue a paint event.
  if (fx.repaintNow) repaint();
  if (fx.takeFocus && !hasFocus()) setFocus(Qt::MouseFocusReason);
}

void FListBox::PostToParent(UINT message, int pageId) {
  // A negative id marks a notice about no particular page and sends two zeros. Page 7 goes out as
  // wParam 7 with the current binding token in lParam, which is what FindNotifiedItem later
  // checks.
  const WPARAM w = pageId < 0 ? 0 : static_cast<WPARAM>(pageId);
  const LPARAM l = pageId < 0 ? 0 : static_cast<LPARAM>(model_.BindingToken());
  ui::PostMessage(NotifyWindowOf(this), message, w, l);
}

PageRecord* FListBox::FindNotifiedItem(WPARAM wParam, LPARAM lParam) const {
  return model_.FindNotified(static_cast<int>(wParam), static_cast<uint32_t>(lParam));
}

void FListBox::SetItems(PageArray* pages, std::u16string folder) {
  PageListModel::Effects fx;
  model_.SetItems(pages, std::move(folder), fx);
  Apply(fx);
}

PageRecord* FListBox::SelectPrevItem() {
  PageListModel::Effects fx;
  PageRecord* p = model_.SelectPrevItem(fx);
  Apply(fx);
  return p;
}

PageRecord* FListBox::SelectNextItem() {
  PageListModel::Effects fx;
  PageRecord* p = model_.SelectNextItem(fx);
  Apply(fx);
  return p;
}

void FListBox::CheckAllItems(bool checked) {
  PageListModel::Effects fx;
  model_.CheckAllItems(checked, fx);
  Apply(fx);
}

void FListBox::SetScrollPos(int pos) {
  PageListModel::Effects fx;
  model_.SetScrollPos(pos, fx);
  Apply(fx);
}

void FListBox::ScrollToTop() { SetScrollPos(0); }

void FListBox::ScrollToEnd() {
  PageListModel::Effects fx;
  model_.ScrollToEnd(fx);
  Apply(fx);
}

void FListBox::EnsureItemVisible(const PageRecord* page) {
  PageListModel::Effects fx;
  model_.EnsureItemVisible(page, fx);
  Apply(fx);
}

void FListBox::UpdateScrollBars() {
  PageListModel::Effects fx;
  model_.UpdateScrollBars(fx);
  Apply(fx);
}

std::u16string FListBox::GetThumbnailPath(const PageRecord* page, bool source, bool left) const {
  return pagepaths::PageThumbnailPath(model_.Folder(), page, source, left);
}

std::u16string FListBox::GetImagePath(const PageRecord* page, bool source, bool left) const {
  return pagepaths::PageImagePath(model_.Folder(), page, source, left);
}

std::u16string FListBox::GetSplitSourcePath(const PageRecord* page, bool left) const {
  return pagepaths::PageSplitSourcePath(model_.Folder(), page, left);
}

void FListBox::ThumbnailWritten(const std::u16string& thumbnailPath) {
  // Without thumbnails or pages no row can show the file, so no paths are built.
  if (!model_.ThumbnailsShown() || model_.GetCount() == 0) return;
  // Compared by file name: the writers spell the folder in their own ways.
  auto nameOf = [](const std::u16string& path) {
    // Both separators count: "a/b\0001.jpg" and "c/0001.jpg" both give "0001.jpg". A path without
    // a separator is already a name.
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
  };
  const std::u16string name = nameOf(thumbnailPath);
  const VisibleRows v = model_.Visible();
  // Rows outside the visible range are left alone, as DrawItem asks for their files again when
  // they scroll into view. The range includes v.last.
  for (int i = v.first; i <= v.last; ++i) {
    const PageRecord* page = model_.GetItemAt(i);
    if (!page) continue;
    for (bool left : {true, false})
      if (nameOf(GetThumbnailPath(page, false, left)) == name) {
        // This repaints the whole list, so the search can end at the first match.
        update();
        return;
      }
  }
}

void FListBox::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The new size must reach the model before BarRect is read, or the bar would be placed for the
  // old one.
  SyncClient();
  if (m_pBar) m_pBar->setGeometry(ToQRect(model_.BarRect()));
  PageListModel::Effects fx;
  model_.OnSize(fx);
  Apply(fx);
}

void FListBox::mousePressEvent(QMouseEvent* e) {
  const POINT pt = ToPOINT(e->pos());
  if (e->button() == Qt::LeftButton) {
    // Sent first; its result is not read.
    ui::SendMessage(NotifyWindowOf(this), WM_PAGELIST_BEFORE_SELECT, 0, 0);
    PageListModel::Effects fx;
    model_.HitTest(pt, true, fx);
    Apply(fx);
  } else if (e->button() == Qt::RightButton) {
    PageListModel::Effects fx;
    // A click that hits no page gives null and opens no menu. The menu post is added behind the
    // model's own posts, so the parent receives it last.
    if (PageRecord* p = model_.HitTest(pt, false, fx)) fx.posts.push_back({WM_PAGELIST_CONTEXT_MENU, p->id});
    Apply(fx);
  }
}

void FListBox::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends the second press of a quick pair as a double click in place of a press. Passing it on
  // keeps a fast second right click from being lost.
  if (e->button() != Qt::LeftButton) {
    mousePressEvent(e);
    return;
  }
  PageListModel::Effects fx;
  model_.HitTest(ToPOINT(e->pos()), true, fx);
  // Posted after the posts of the hit test, so the parent handles those first. The id of -1 means
  // the message names no page.
  fx.posts.push_back({WM_PAGELIST_OPEN_PAGE, -1});
  Apply(fx);
}

void FListBox::mouseMoveEvent(QMouseEvent* e) {
  PageListModel::Effects fx;
  model_.MouseMove(ToPOINT(e->pos()), fx);
  Apply(fx);
}

void FListBox::leaveEvent(QEvent* e) {
  if (model_.TrackingArmed()) {
    PageListModel::Effects fx;
    model_.MouseLeave(fx);
    Apply(fx);
  }
  QWidget::leaveEvent(e);
}

void FListBox::wheelEvent(QWheelEvent* e) {
  PageListModel::Effects fx;
  model_.Wheel(e->angleDelta().y(), fx);
  Apply(fx);
  // Accepted even when the list cannot scroll further, so the wheel does not move a parent
  // instead.
  e->accept();
}

void FListBox::hideEvent(QHideEvent* e) {
  // Otherwise the auto-scroll ticks would go on scrolling a list nobody sees.
  KillTimer(kAutoScrollTimer);
  QWidget::hideEvent(e);
}

LRESULT FListBox::WindowProc(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_TIMER && wParam == kAutoScrollTimer) {
    PageListModel::Effects fx;
    model_.AutoScrollTick(fx);
    Apply(fx);
  } else if (message == WM_PAGELIST_SCROLLPOS) {
    const int pos = static_cast<int>(wParam);
    // The bar has moved already, so the model only takes over the position. Bar and list then
    // repaint at once to keep up with the drag, before the parent is told synchronously.
    model_.OnBarPosition(pos);
    if (m_pBar) m_pBar->repaint();
    repaint();
    ui::SendMessage(NotifyWindowOf(this), WM_PAGELIST_SCROLLPOS, static_cast<WPARAM>(pos), 0);
  }
  return 0;
}

void FListBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Declared after p and so destroyed before it: the buffer copies itself back while p is still
  // active.
  FMemDC mem(&p, rect(), false);
  QPainter& dc = mem.dc();
  // This colour stays visible where no parent background is copied over it.
  ui::FillSolidRect(dc, rect(), 0x505050);
  DrawParentBackground(this, dc);
  if (model_.GetCount() > 0) DrawItems(dc);
}

void FListBox::DrawItems(QPainter& dc) {
  const RECT items = model_.ItemsRect();
  const int h = model_.GetItemHeight();
  const int w = Width(items);
  const int ih = Height(items);
  if (w <= 0 || ih <= 0 || h <= 0) return;
  const int rows = ListSurfaceRows(ih, h);
  // The surface holds whole rows, so each row is drawn uncut from a multiple of h; the final copy
  // does the pixel scrolling.
  QImage surface(w, rows * h, QImage::Format_ARGB32_Premultiplied);
  surface.fill(0);
  // The caption font follows the screen's resolution: 96 dpi gives 96 / 0.0254, rounded to 3780
  // dots per metre.
  surface.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
  surface.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
  {
    // The inner block ends this painter before the surface is read below.
    QPainter sp(&surface);
    sp.fillRect(0, 0, w - 1, rows * h, ui::ColorFromRef(0x535353));
    const VisibleRows v = model_.Visible();
    for (int i = v.first; i <= v.last; ++i) DrawItem(sp, i, RECT{0, (i - v.first) * h, w, (i - v.first + 1) * h});
  }
  // With h = 120, first visible row 2 and a remainder of 30, row 4 is drawn at y = 240 on the
  // surface and lands 210 below the top of the items.
  dc.drawImage(QPoint(items.left, items.top), surface, QRect(0, model_.Remainder(), w - 1, ih));
}

void FListBox::DrawItem(QPainter& dc, int index, const RECT& row) {
  PageRecord* page = model_.GetItemAt(index);
  if (!page) return;
  const RowLayout l = model_.Layout(row);
  if (model_.CheckBoxesShown() && !m_imgCheckNormal.isNull())
    DrawImageFit(dc, page->isChecked ? m_imgCheckChecked : m_imgCheckNormal, ToQRect(l.check), false);

  const bool hovered = page->id == model_.HoveredId();
  // The current page keeps its selected frame while hovered; the hover frame is for the other
  // rows.
  if (page->isCurrent)
    DrawImageFrame(dc, m_imgFrameSelected, ToQRect(row), true);
  else if (hovered)
    DrawImageFrame(dc, m_imgFrameHover, ToQRect(row), true);

  if (model_.ThumbnailsShown()) {
    const std::u16string left = GetThumbnailPath(page, false, true);
    const std::u16string right = GetThumbnailPath(page, false, false);
    // Both halves need a path, so a page with just one draws neither.
    if (!left.empty() && !right.empty()) {
      const QRect content = ToQRect(l.content);
      // A content width of 201 gives two halves of 100, and the odd pixel on the right stays
      // empty.
      const int half = content.width() / 2;
      DrawImageFileFit(dc, left, QRect(content.left(), content.top(), half, content.height()), false);
      DrawImageFileFit(dc, right, QRect(content.left() + half, content.top(), half, content.height()),
                       false);
    }
  }

  RECT captionRect = row;
  // With thumbnails the caption keeps to a strip at the row's top; without them it is centred over
  // the full row height.
  if (model_.ThumbnailsShown()) captionRect.bottom = row.top + kCaptionStripHeight;
  std::u16string types[4];
  if (m_pTexts) {
    types[0] = m_pTexts->Get(UiTextId::ScanOperator_ScanModeCatelog_book);
    types[1] = m_pTexts->Get(UiTextId::ScanOperator_ScanModeCatelog_document);
    types[2] = m_pTexts->Get(UiTextId::ScanOperator_ScanModeCatelog_zhengjian);
    types[3] = m_pTexts->Get(UiTextId::ScanOperator_ScanModeCatelog_card);
  }
  dc.save();
  // Until CreateScrollBars has run there is no caption font, and the painter's own is used.
  if (m_bHasFont) dc.setFont(m_captionFont);
  dc.setPen(ui::ColorFromRef(0xFFFFFF));
  ui::DrawText(dc, PageCaption(m_strPrefix, index, page->ItemType, types), ToQRect(captionRect),
               DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  dc.restore();

  // Drawn last so that the button lies above the thumbnails and the caption.
  if (model_.ItemButtonsShown() && (page->isCurrent || hovered)) {
    const QImage& img = page->deleteHover     ? m_delete.m_imgHover
                        : page->deletePressed ? m_delete.m_imgDown
                                              : m_delete.m_imgNormal;
    DrawImageFit(dc, img, ToQRect(l.del), false);
  }
}

}  // namespace controls
