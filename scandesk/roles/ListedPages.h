// The page list's pages as the tools beside it see them: how many, the
// current one, selecting, showing and scrolling to a page, a redraw, and
// the list's window.
#pragma once

#include "roles/SelectedPage.h"

class QWidget;
struct PageRecord;

class ListedPages : public virtual SelectedPage {
 public:
  virtual ~ListedPages() = default;

  virtual int GetPageCount() const = 0;
  virtual PageRecord* SelectPageAt(int index) = 0;
  // Makes the page the selection's (the views show it); null does nothing.
  virtual int ShowPage(PageRecord* page) = 0;
  virtual void EnsurePageVisible(const PageRecord* page) = 0;
  virtual void RedrawList() = 0;
  // The list's window (the deskew animation flies a capture into it).
  virtual const QWidget& ListWindow() const = 0;
};
