// FListBox: the skinned thumbnail list of one book's pages. Rows show a
// check box, the two processed half-page thumbnails, a caption and a delete
// button; the list scrolls by pixels through its own FScrollBar and reports
// clicks to its parent window by private messages (PageListMessages.h).
//
// A notification about a page carries the page's id in wParam and the
// list's binding token in lParam; the parent resolves it with
// FindNotifiedItem when it arrives and drops it when that gives null (the
// page was removed, or another book was bound, in between).
#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>
#include <memory>
#include <string>

#include "config/BookModel.h"
#include "config/UiTextTable.h"
#include "controls/FBitmap_4State.h"
#include "controls/FCommonAPI.h"
#include "controls/FScrollBar.h"
#include "controls/core/PageListModel.h"
#include "ui/message.h"

namespace controls {

inline constexpr UINT kListBarId = 20000;
inline constexpr UINT_PTR kAutoScrollTimer = 1;

class FListBox : public QWidget, public ui::MessageTarget, public FCommonAPI {
 public:
  explicit FListBox(QWidget* parent = nullptr);
  ~FListBox() override;

  // Skin and look.
  void SetItemFrameImages(std::u16string normal, std::u16string hover, std::u16string selected,
                          std::u16string fourth);
  void SetCheckImages(std::u16string normal, std::u16string hover, std::u16string checked,
                      std::u16string checkedDown);
  void SetScanFrontImages(std::u16string n, std::u16string h, std::u16string d, std::u16string x);
  void SetScanReplaceImages(std::u16string n, std::u16string h, std::u16string d, std::u16string x);
  void SetScanAfterImages(std::u16string n, std::u16string h, std::u16string d, std::u16string x);
  void SetDeleteImages(std::u16string n, std::u16string h, std::u16string d, std::u16string x);
  void SetBkImage(std::u16string path);
  void SetVScrollBarImage(std::u16string path);
  void SetMargins(int x, int y);
  void SetScrollBarWidth(int width);
  void SetItemHeight(int height);
  void ShowItemButtons(bool show);
  void ShowCheckBoxes(bool show);
  void ShowThumbnails(bool show);
  void SetNamePrefix(std::u16string prefix) { m_strPrefix = std::move(prefix); }
  // The UI texts the captions take the page types from (the running main
  // window's); without one the type text is empty.
  void SetTextTable(const UiTextTable* texts) { m_pTexts = texts; }
  void CreateScrollBars();

  // Binding, queries and selection.
  void SetItems(PageArray* pages, std::u16string folder);
  int GetCount() const { return model_.GetCount(); }
  PageRecord* GetItemAt(int index) const { return model_.GetItemAt(index); }
  PageRecord* GetCurrentItem() const { return model_.GetCurrentItem(); }
  int FindItemIndex(const PageRecord* page) const { return model_.FindItemIndex(page); }
  PageRecord* SelectItem(int index) { return model_.SelectItem(index); }
  PageRecord* SelectPrevItem();
  PageRecord* SelectNextItem();
  PageRecord* SelectLastItem() { return model_.SelectLastItem(); }
  bool IsAtFirstItem() const { return model_.IsAtFirstItem(); }
  bool IsAtLastItem() const { return model_.IsAtLastItem(); }
  void CheckAllItems(bool checked);
  bool HasCheckedItem() const { return model_.HasCheckedItem(); }
  bool HasUncheckedItem() const { return model_.HasUncheckedItem(); }
  bool NoItemChecked() const { return !model_.HasCheckedItem(); }
  bool AllItemsChecked() const { return !model_.HasUncheckedItem(); }
  bool AllItemsOfType(int itemType, bool checkedOnly) const {
    return model_.AllItemsOfType(itemType, checkedOnly);
  }
  int CountItemsOfType(int itemType, bool checkedOnly) const {
    return model_.CountItemsOfType(itemType, checkedOnly);
  }
  void RemoveItem(int id) { model_.RemoveItem(id); }
  int GetItemHeight() const { return model_.GetItemHeight(); }
  int GetScrollPos() const { return model_.GetScrollPos(); }

  // The page a notification names, or null: drop the message then.
  PageRecord* FindNotifiedItem(WPARAM wParam, LPARAM lParam) const;

  // Scrolling (none of these notifies the parent).
  void SetScrollPos(int pos);
  void ScrollToTop();
  void ScrollToEnd();
  void EnsureItemVisible(const PageRecord* page);
  void UpdateScrollBars();

  // Paths of a page's files.
  std::u16string GetThumbnailPath(const PageRecord* page, bool source, bool left) const;
  std::u16string GetImagePath(const PageRecord* page, bool source, bool left) const;
  std::u16string GetSplitSourcePath(const PageRecord* page, bool left) const;
  // A thumbnail file was written or replaced: the rows that show it repaint.
  void ThumbnailWritten(const std::u16string& thumbnailPath);

  const PageListModel& Model() const { return model_; }
  FScrollBar* ScrollBar() const { return m_pBar.get(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Apply(const PageListModel::Effects& fx);
  void PostToParent(UINT message, int pageId);
  void DrawItems(QPainter& dc);
  void DrawItem(QPainter& dc, int index, const RECT& row);
  void SyncClient();

  PageListModel model_;
  std::u16string m_strPrefix = u"Image";
  std::u16string m_strBarSkin;
  std::unique_ptr<FScrollBar> m_pBar;
  QImage m_imgFrameNormal, m_imgFrameHover, m_imgFrameSelected, m_imgFrameFourth;
  QImage m_imgBack;
  QImage m_imgCheckNormal, m_imgCheckHover, m_imgCheckChecked, m_imgCheckDown;
  FBitmap_4State m_scanBefore, m_scanReplace, m_scanAfter, m_delete;
  QFont m_captionFont;
  bool m_bHasFont = false;
  const UiTextTable* m_pTexts = nullptr;
};

}  // namespace controls
