// FScrollBar: a self-drawn scroll bar from a 5 x 4 cell skin bitmap. It
// steps with the arrows and the track (repeating every 100 ms while held),
// drags its thumb, and posts every new position to its parent window:
// WM_PAGELIST_SCROLLPOS when vertical (SBS_VERT), WM_HSCROLL otherwise. It
// scrolls nothing itself.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <string>

#include "controls/core/ScrollBarModel.h"
#include "ui/message.h"
#include "win/types.h"

namespace controls {

inline constexpr UINT_PTR kScrollRepeatTimer = 10001;

class FScrollBar : public QWidget, public ui::MessageTarget {
 public:
  explicit FScrollBar(QWidget* parent = nullptr);
  ~FScrollBar() override;

  // Becomes a visible child of `parent` over `rect`; SBS_VERT in `style`
  // makes it vertical.
  BOOL Create(DWORD style, const QRect& rect, QWidget* parent, UINT id);
  // Loads a .bmp skin; false leaves the old skin in place.
  bool LoadSkin(std::u16string path);

  int SetScrollInfo(const SCROLLINFO& si, BOOL redraw);
  void SetScrollRange(int min, int max, BOOL redraw);
  int SetScrollPos(int pos, BOOL redraw);
  void SetScrollPage(UINT page, BOOL redraw);
  int GetScrollPos() const { return model_.GetScrollPos(); }
  int GetScrollLimitMax() const { return model_.GetScrollLimitMax(); }
  int GetScrollLimit() const { return model_.GetScrollLimit(); }
  bool IsHorizontal() const { return model_.IsHorizontal(); }
  UINT GetDlgCtrlID() const { return id_; }

  const ScrollBarModel& Model() const { return model_; }
  bool HasSkin() const { return !skin_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Apply(const ScrollBarModel::Effects& fx);
  void ReleaseSkin();
  QRect Cell(int column, int row) const;

  ScrollBarModel model_;
  QImage skin_;
  std::array<QImage, 3> grips_;  // column 4 per state row, white made transparent
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  UINT id_ = 0;
  bool tracking_ = false;
};

}  // namespace controls
