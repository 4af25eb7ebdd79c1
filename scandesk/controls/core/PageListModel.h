// The thumbnail page list's model: the bound page array, selection and check
// marks, scrolling by pixels with its bar's range, hover, the hit test with
// its click dispatch, and the auto-scroll that brings a clicked, partly
// hidden row into view. FListBox feeds it input and carries out the effects:
// notifications to post, repaints, the bar, the timer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/BookModel.h"
#include "controls/core/PageListLayout.h"
#include "win/types.h"

namespace controls {

using PageArray = CPtrArray_ex<PageRecord>;

inline constexpr int kWheelStep = 100;
inline constexpr int kAutoScrollStep = 50;

class PageListModel {
 public:
  struct Post {
    UINT message;
    int pageId;  // -1: no page
  };
  struct Effects {
    std::vector<Post> posts;   // in order
    bool invalidate = false;
    bool repaintNow = false;
    std::vector<RECT> invalidateRects;
    bool startTimer = false;
    bool stopTimer = false;
    bool syncBar = false;      // range, page, position or visibility changed
    bool takeFocus = false;
  };

  PageListModel();

  // Configuration.
  void SetClientRect(const RECT& client) { client_ = client; }
  void SetItemHeight(int h) { itemHeight_ = h; }
  int GetItemHeight() const { return itemHeight_; }
  void SetMargins(int x, int y) { marginX_ = x; marginY_ = y; }
  void SetScrollBarWidth(int w) { barWidth_ = w; }
  void SetBarShownFlag(bool shown) { barShown_ = shown; }
  void SetCheckImageSize(SIZE s) { checkImage_ = s; }
  void SetDeleteImageSize(SIZE s) { deleteImage_ = s; }
  void ShowItemButtons(bool show) { itemButtons_ = show; }
  void ShowCheckBoxes(bool show) { checkBoxes_ = show; }
  void ShowThumbnails(bool show) { thumbnails_ = show; }
  bool ItemButtonsShown() const { return itemButtons_; }
  bool CheckBoxesShown() const { return checkBoxes_; }
  bool ThumbnailsShown() const { return thumbnails_; }

  // The bar: created with range 0 .. items height and that page.
  void CreateBar();
  bool BarExists() const { return barExists_; }
  bool BarShown() const { return barShown_; }
  int BarMax() const { return barMax_; }
  int BarPage() const { return barPage_; }
  int BarPos() const { return barPos_; }

  // Binding.
  void SetItems(PageArray* pages, std::u16string folder, Effects& fx);
  PageArray* Items() const { return pages_; }
  const std::u16string& Folder() const { return folder_; }
  // Names the current binding; changes when another array or folder is
  // bound and when a page is removed, so notifications posted before then
  // no longer resolve.
  uint32_t BindingToken() const { return token_; }
  // The page a notification names, or null when the binding changed or the
  // page is gone.
  PageRecord* FindNotified(int pageId, uint32_t token) const;

  int GetCount() const { return pages_ ? pages_->GetSize() : 0; }
  PageRecord* GetItemAt(int index) const;
  PageRecord* GetCurrentItem() const;
  int FindItemIndex(const PageRecord* page) const;
  PageRecord* SelectItem(int index);
  PageRecord* SelectPrevItem(Effects& fx);
  PageRecord* SelectNextItem(Effects& fx);
  PageRecord* SelectLastItem() { return SelectItem(GetCount() - 1); }
  bool IsAtFirstItem() const { return atFirst_; }
  bool IsAtLastItem() const { return atLast_; }
  void CheckAllItems(bool checked, Effects& fx);
  bool HasCheckedItem() const;
  bool HasUncheckedItem() const;
  bool AllItemsOfType(int itemType, bool checkedOnly) const;
  int CountItemsOfType(int itemType, bool checkedOnly) const;
  void RemoveItem(int id);

  // Scrolling.
  int GetScrollPos() const { return scrollPos_; }
  int Remainder() const { return remainder_; }
  int Limit() const;
  void SetScrollPos(int pos, Effects& fx);
  void ScrollToTop(Effects& fx) { SetScrollPos(0, fx); }
  void ScrollToEnd(Effects& fx);
  void UpdateScrollBars(Effects& fx);
  void EnsureItemVisible(const PageRecord* page, Effects& fx);
  // The bar reported a position.
  void OnBarPosition(int pos);
  void OnSize(Effects& fx);

  // Geometry.
  RECT BarRect() const;
  RECT ItemsRect() const;
  VisibleRows Visible() const;
  RECT RowRect(int index) const;
  RowLayout Layout(const RECT& row) const;

  // Input.
  PageRecord* HitTest(POINT p, bool dispatch, Effects& fx);
  void MouseMove(POINT p, Effects& fx);
  void MouseLeave(Effects& fx);
  void Wheel(int delta, Effects& fx);
  // One 20 ms step of the auto-scroll: upward while armed so, else downward.
  void AutoScrollTick(Effects& fx);

  int HoveredId() const { return hoveredId_; }
  int HoveredRow() const { return hoveredRow_; }
  bool TrackingArmed() const { return tracking_; }
  bool UpArmed() const { return upArmed_; }
  bool DownArmed() const { return downArmed_; }
  int UpAmount() const { return upAmount_; }
  int DownAmount() const { return downAmount_; }

 private:
  PageRecord* StepCurrent(int delta, bool& atEnd, Effects& fx);
  void DispatchClick(POINT p, PageRecord* page, const RowLayout& layout, Effects& fx);
  void TrackDeleteButtonHover(POINT p, PageRecord* page, const RowLayout& layout, Effects& fx);
  void ClearCurrent();
  void SetBarPos(int pos, Effects& fx);
  int Mod(int pos) const { return itemHeight_ > 0 ? pos % itemHeight_ : 0; }
  int ItemsHeight() const { return Height(ItemsRect()); }

  RECT client_{};
  int itemHeight_ = 20;
  int marginX_ = 3, marginY_ = 3;
  int barWidth_ = 0;
  bool barShown_ = false;
  bool barExists_ = false;
  int barMax_ = 0, barPage_ = 0, barPos_ = 0;
  SIZE checkImage_{0, 0};
  SIZE deleteImage_{0, 0};
  bool itemButtons_ = true;
  bool checkBoxes_ = false;
  bool thumbnails_ = true;
  bool atFirst_ = false, atLast_ = false;
  PageArray* pages_ = nullptr;
  std::u16string folder_;
  uint32_t token_;
  int scrollPos_ = 0;
  int remainder_ = 0;
  int hoveredId_ = -1;
  int hoveredRow_ = -1;
  bool deleteHover_ = false;
  bool tracking_ = false;
  bool upArmed_ = false, downArmed_ = false;
  int upAmount_ = 0, downAmount_ = 0;
};

}  // namespace controls
