/*
 * Holds the page list's state and answers input by changing it and filling an Effects record,
 * which the caller then carries out. Vertical placement rests on two fields: scrollPos_ selects
 * the first visible row and remainder_ says how far that row is shifted up. SetScrollPos keeps
 * both in step with the bar, while AutoScrollTick moves remainder_ alone until its last step.
 * Geometry is computed afresh from the client rectangle and these fields on each request, so the
 * client rectangle has to be set before OnSize. Pages are borrowed from the bound array, but
 * RemoveItem deletes the one it takes out.
 */
#include "controls/core/PageListModel.h"

#include <algorithm>
#include <atomic>

#include "controls/PageListMessages.h"

namespace controls {
namespace {

// The counter is shared by all models, so two lists don't hold the same token until 32 bits wrap
// around.
uint32_t NextToken() {
  static std::atomic<uint32_t> next{1};
  uint32_t t = next.fetch_add(1);
  if (t == 0) t = next.fetch_add(1);  // 0 never names a binding
  return t;
}

}  // namespace

PageListModel::PageListModel() : token_(NextToken()) {}

void PageListModel::CreateBar() {
  // Range and page start out equal, so Limit() is 0 until UpdateScrollBars measures the content.
  barExists_ = true;
  barMax_ = ItemsHeight();
  barPage_ = ItemsHeight();
  barPos_ = std::min(barPos_, barMax_);
}

void PageListModel::SetItems(PageArray* pages, std::u16string folder, Effects& fx) {
  // Unbinding with a null array keeps the old folder, so the comparison below must use that one
  // and not the argument.
  const std::u16string newFolder = pages ? folder : folder_;
  if (pages != pages_ || newFolder != folder_) token_ = NextToken();
  pages_ = pages;
  // Runs after pages_ is replaced because the range is measured from the new array's count.
  UpdateScrollBars(fx);
  if (pages) folder_ = std::move(folder);
}

PageRecord* PageListModel::FindNotified(int pageId, uint32_t token) const {
  // The token is tested before the id, since an id alone could match a different page after a
  // rebind or a removal.
  if (token != token_ || !pages_) return nullptr;
  for (PageRecord* p : *pages_)
    if (p->id == pageId) return p;
  return nullptr;
}

PageRecord* PageListModel::GetItemAt(int index) const {
  // GetCount is 0 when no array is bound, so this range test also keeps the null pages_ from being
  // used.
  if (index < 0 || index >= GetCount()) return nullptr;
  return pages_->GetAt(index);
}

PageRecord* PageListModel::GetCurrentItem() const {
  if (!pages_) return nullptr;
  for (PageRecord* p : *pages_)
    if (p->isCurrent) return p;
  return nullptr;
}

// Pages are matched by id and not by address, so a copy of a record finds its row too.
int PageListModel::FindItemIndex(const PageRecord* page) const {
  if (!page || !pages_) return -1;
  for (int i = 0; i < pages_->GetSize(); ++i)
    if (pages_->GetAt(i)->id == page->id) return i;
  return -1;
}

void PageListModel::ClearCurrent() {
  if (!pages_) return;
  for (PageRecord* p : *pages_) p->isCurrent = false;
}

PageRecord* PageListModel::SelectItem(int index) {
  PageRecord* p = GetItemAt(index);
  // A bad index returns before ClearCurrent, so the previous selection survives.
  if (!p) return nullptr;
  ClearCurrent();
  p->isCurrent = true;
  return p;
}

PageRecord* PageListModel::SelectPrevItem(Effects& fx) { return StepCurrent(-1, atFirst_, fx); }

PageRecord* PageListModel::SelectNextItem(Effects& fx) { return StepCurrent(+1, atLast_, fx); }

// Moves the current mark one row; at either end it stays and atEnd is set.
PageRecord* PageListModel::StepCurrent(int delta, bool& atEnd, Effects& fx) {
  if (GetCount() == 0) return nullptr;
  // The flag reports an attempt to pass the end, not arrival there: stepping back from row 1 to
  // row 0 leaves it false, and one more step back stays on row 0 and sets it.
  atEnd = false;
  PageRecord* current = GetCurrentItem();
  if (!current) return nullptr;
  const int k = pages_->Find(current);
  ClearCurrent();
  int to = k + delta;
  if (to < 0 || to >= GetCount()) {
    to = k;
    atEnd = true;
  }
  pages_->GetAt(to)->isCurrent = true;
  fx.invalidate = true;
  return pages_->GetAt(to);
}

void PageListModel::CheckAllItems(bool checked, Effects& fx) {
  if (GetCount() == 0) return;
  for (PageRecord* p : *pages_) p->isChecked = checked;
  fx.invalidate = true;
}

bool PageListModel::HasCheckedItem() const {
  if (!pages_) return false;
  return std::any_of(pages_->begin(), pages_->end(), [](const PageRecord* p) { return p->isChecked; });
}

bool PageListModel::HasUncheckedItem() const {
  if (!pages_) return false;
  return std::any_of(pages_->begin(), pages_->end(), [](const PageRecord* p) { return !p->isChecked; });
}

// True when no page contradicts it, which includes an empty list and, with checkedOnly, a list
// with nothing checked. Callers that need at least one match must also ask CountItemsOfType.
bool PageListModel::AllItemsOfType(int itemType, bool checkedOnly) const {
  if (!pages_) return true;
  for (const PageRecord* p : *pages_)
    if ((!checkedOnly || p->isChecked) && p->ItemType != itemType) return false;
  return true;
}

int PageListModel::CountItemsOfType(int itemType, bool checkedOnly) const {
  if (!pages_) return 0;
  int n = 0;
  for (const PageRecord* p : *pages_)
    if ((!checkedOnly || p->isChecked) && p->ItemType == itemType) ++n;
  return n;
}

void PageListModel::RemoveItem(int id) {
  if (!pages_) return;
  for (int i = 0; i < pages_->GetSize(); ++i) {
    PageRecord* p = pages_->GetAt(i);
    if (p->id != id) continue;
    // The pointer leaves the array before the page is deleted, so the array never holds a dead
    // entry. The scroll range isn't measured again here.
    pages_->RemoveAt(i);
    delete p;
    // Ids are reused (the next page takes the largest id plus one), so a
    // notification posted before the removal must not find a new page.
    token_ = NextToken();
    return;
  }
}

int PageListModel::Limit() const {
  // Content of 1000 pixels with 300 visible gives 700, the position at which the last row ends at
  // the lower edge.
  if (barExists_) return barMax_ - barPage_;
  // Without a bar the list still scrolls over its own content.
  return std::max(0, GetCount() * itemHeight_ - ItemsHeight());
}

void PageListModel::SetBarPos(int pos, Effects& fx) {
  if (!barExists_) return;
  barPos_ = std::clamp(pos, 0, std::max(0, barMax_));
  fx.syncBar = true;
}

// Clamps the position and updates everything that depends on it. With rows of 100, position 250
// gives a remainder of 50, so row 2 comes first with its upper half hidden.
void PageListModel::SetScrollPos(int pos, Effects& fx) {
  const int limit = Limit();
  pos = std::clamp(pos, 0, std::max(0, limit));
  scrollPos_ = pos;
  remainder_ = Mod(pos);
  SetBarPos(pos, fx);
  fx.invalidate = true;
}

void PageListModel::ScrollToEnd(Effects& fx) {
  // Content that fits is left where it is.
  if (GetCount() * itemHeight_ > ItemsHeight()) SetScrollPos(Limit(), fx);
}

// Fits the bar to the current page count, row height and client size. It has to run after any of
// these change, as their setters and RemoveItem don't call it.
void PageListModel::UpdateScrollBars(Effects& fx) {
  if (!barExists_) return;
  const int total = GetCount() * itemHeight_;
  // Showing the bar narrows the items rectangle but not its height, so this result can't change
  // its own input.
  barShown_ = ItemsHeight() < total;
  fx.syncBar = true;
  if (!barShown_) {
    SetScrollPos(0, fx);
    return;
  }
  barMax_ = total;
  barPage_ = ItemsHeight();
  barPos_ = std::min(barPos_, barMax_);
  // Needs the new barMax_ and barPage_, which Limit reads. If 10 rows of 100 in a 300 pixel view
  // shrink to 7, the limit falls from 700 to 400 and a position of 700 is pulled back to 400.
  if (Limit() < scrollPos_) SetScrollPos(Limit(), fx);
  // The row height may have changed while the position stayed, so the remainder is taken again.
  remainder_ = Mod(scrollPos_);
}

void PageListModel::EnsureItemVisible(const PageRecord* page, Effects& fx) {
  const int count = GetCount();
  if (count == 0 || itemHeight_ <= 0) return;
  const int idx = FindItemIndex(page);
  const int F = scrollPos_ / itemHeight_;
  const int R = ItemsHeight() / itemHeight_;
  // Tested before the first row, so a list of one page takes this path. A page not found has index
  // -1 and can't match here.
  if (idx == count - 1) {
    ScrollToEnd(fx);
    return;
  }
  if (idx <= 0) {  // the first row, or a page not in the list
    ScrollToTop(fx);
    return;
  }
  // Places the row about as far down the view as it lies down the list. For 20 rows of 100 in a
  // 300 pixel view the limit is 1700, so row 10 gives 10 * 85 = 850 and its top, at 1000, lies 150
  // below the view's top.
  const int target = static_cast<int>(static_cast<float>(idx) * static_cast<float>(Limit() / count));
  if (idx <= F) SetScrollPos(target, fx);
  if (idx >= F + R) SetScrollPos(target, fx);
}

// Follows the bar without clamping and without writing back to it, so a drag isn't disturbed by
// its own report. It raises no effect, so repainting is left to the caller.
void PageListModel::OnBarPosition(int pos) {
  scrollPos_ = pos;
  remainder_ = Mod(pos);
}

void PageListModel::OnSize(Effects& fx) {
  fx.syncBar = true;
  UpdateScrollBars(fx);
  // UpdateScrollBars returns early when there is no bar, so this resets such a list once its
  // content fits.
  if (GetCount() * itemHeight_ <= ItemsHeight() && scrollPos_ != 0) ScrollToTop(fx);
}

RECT PageListModel::BarRect() const { return ListBarRect(client_, marginX_, marginY_, barWidth_); }

RECT PageListModel::ItemsRect() const {
  return ListItemsRect(client_, marginX_, marginY_, barShown_, BarRect());
}

VisibleRows PageListModel::Visible() const {
  return ListVisibleRows(ItemsHeight(), itemHeight_, scrollPos_, GetCount());
}

// Rows are placed by remainder_ and not by scrollPos_, which is what lets AutoScrollTick slide
// them while the first row stays the same.
RECT PageListModel::RowRect(int index) const {
  return ListRowRect(ItemsRect(), index, Visible().first, itemHeight_, remainder_);
}

RowLayout PageListModel::Layout(const RECT& row) const {
  return LayoutListItem(row, checkBoxes_, checkImage_, barShown_, deleteImage_);
}

void PageListModel::DispatchClick(POINT p, PageRecord* page, const RowLayout& layout, Effects& fx) {
  const bool inCheck = PtInRect(layout.check, p);
  // Only a shown delete button can be pressed.
  page->deletePressed = itemButtons_ && PtInRect(layout.del, p);
  // The toggle is queued ahead of the select, so a click on the check box does both, in that
  // order.
  if (inCheck) fx.posts.push_back({WM_PAGELIST_TOGGLE_CHECK, page->id});
  fx.posts.push_back({page->deletePressed ? WM_PAGELIST_DELETE_PAGE : WM_PAGELIST_SELECT_PAGE, page->id});
}

// Makes the row under p current whether or not `dispatch` is set; the flag only governs the
// click's messages. A point outside the rows returns null and leaves selection and auto-scroll as
// they were.
PageRecord* PageListModel::HitTest(POINT p, bool dispatch, Effects& fx) {
  const RECT items = ItemsRect();
  if (!PtInRect(items, p) || GetCount() == 0) return nullptr;
  const VisibleRows v = Visible();
  int hit = -1;
  for (int i = v.first; i <= v.last; ++i)
    if (PtInRect(RowRect(i), p)) {
      hit = i;
      break;
    }
  if (hit < 0) return nullptr;
  PageRecord* page = pages_->GetAt(hit);
  // Has to be read before ClearCurrent wipes the mark.
  const bool wasCurrent = page->isCurrent;
  ClearCurrent();
  const RECT row = RowRect(hit);
  if (dispatch) DispatchClick(p, page, Layout(row), fx);
  page->isCurrent = true;
  if (!wasCurrent) fx.repaintNow = true;

  upArmed_ = downArmed_ = false;
  upAmount_ = downAmount_ = 0;
  if (row.top < items.top) {
    // Only the first visible row can start above the items, and it does so by exactly the
    // remainder.
    upAmount_ = remainder_;
    upArmed_ = true;
    fx.startTimer = true;
  }
  if (row.bottom > items.bottom) {
    // With 300 pixels of items at position 250 and rows of 100, row 5 spans 250 to 350, so 50
    // pixels remain to be scrolled.
    downAmount_ = row.bottom - items.bottom;
    downArmed_ = true;
    fx.startTimer = true;
  }
  return page;
}

void PageListModel::TrackDeleteButtonHover(POINT p, PageRecord* page, const RowLayout& layout,
                                           Effects& fx) {
  RECT fitted{};
  FitRect(layout.del.left, layout.del.top, layout.del.right, layout.del.bottom, deleteImage_.cx,
          deleteImage_.cy, &fitted);
  // Hover is tested against the rectangle fitted to the image, whereas a press counts anywhere in
  // layout.del.
  page->deleteHover = PtInRect(fitted, p);
  if (page->deleteHover != deleteHover_) {
    fx.invalidateRects.push_back(fitted);
    deleteHover_ = page->deleteHover;
  }
}

void PageListModel::MouseMove(POINT p, Effects& fx) {
  if (GetCount() == 0) return;
  tracking_ = true;
  const VisibleRows v = Visible();
  for (int i = v.first; i <= v.last; ++i) {
    const RECT row = RowRect(i);
    if (!PtInRect(row, p)) continue;
    PageRecord* page = pages_->GetAt(i);
    TrackDeleteButtonHover(p, page, Layout(row), fx);
    // Compared before hoveredRow_ is updated, so moving within one row doesn't repaint the whole
    // list.
    if (i != hoveredRow_) fx.invalidate = true;
    hoveredRow_ = i;
    hoveredId_ = page->id;
    break;
  }
  fx.takeFocus = true;
}

void PageListModel::MouseLeave(Effects& fx) {
  // The row left last must not keep showing its delete button as hovered.
  if (pages_)
    for (PageRecord* page : *pages_)
      if (page->id == hoveredId_) page->deleteHover = false;
  tracking_ = false;
  hoveredId_ = -1;
  hoveredRow_ = -1;
  deleteHover_ = false;
  fx.invalidate = true;
}

// Only the sign of delta counts: each call moves kWheelStep pixels, and SetScrollPos cuts the last
// one short, so 650 with a limit of 700 ends at 700.
void PageListModel::Wheel(int delta, Effects& fx) {
  if (!barShown_) return;
  if (delta <= 0) {
    if (scrollPos_ != Limit()) SetScrollPos(scrollPos_ + kWheelStep, fx);
  } else if (scrollPos_ != 0) {
    SetScrollPos(scrollPos_ - kWheelStep, fx);
  }
}

void PageListModel::AutoScrollTick(Effects& fx) {
  const int h = itemHeight_;
  if (upArmed_) {
    // Only the remainder moves until the row is fully in view; then scrollPos_ catches up in one
    // go. From position 270 with rows of 100 it runs 70, 20, 0 and the position becomes 200. The
    // armed flag stays set, so the caller has to obey stopTimer or the amount is taken off again.
    remainder_ -= kAutoScrollStep;
    if (remainder_ <= 0) {
      remainder_ = 0;
      scrollPos_ = std::max(0, scrollPos_ - upAmount_);
      SetBarPos(scrollPos_, fx);
      fx.stopTimer = true;
    }
    fx.invalidate = true;
    // A row cut at both edges scrolls to its top: run together, the two
    // steps cancel and the animation would never end.
    return;
  }
  if (downArmed_ && h > 0) {
    const int itemsH = ItemsHeight();
    // The remainder at which a row ends exactly at the lower edge. With 350 pixels and rows of 100
    // it is 4 * 100 - 350 = 50: from position 20 the cut row needs 30 more, and both position and
    // remainder end at 50.
    const int target = (itemsH / h + 1) * h - itemsH;
    remainder_ += kAutoScrollStep;
    if (remainder_ >= target) {
      const int max = barExists_ ? barMax_ : Limit();
      scrollPos_ = std::min(scrollPos_ + downAmount_, max);
      remainder_ = Mod(scrollPos_);
      SetBarPos(scrollPos_, fx);
      fx.stopTimer = true;
    }
    fx.invalidate = true;
  }
}

}  // namespace controls
