// The page list's current page as the tools beside it and the busy dialog's
// jobs read it from their host. The page list implements it, and the hosts
// pass it on (book/BookPanelActions.h).
#pragma once

struct PageRecord;

class SelectedPage {
 public:
  virtual ~SelectedPage() = default;

  // The current page, or null.
  virtual PageRecord* GetCurrentPage() const = 0;
};
