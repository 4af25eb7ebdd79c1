/*
 * Holds the chosen node, the bound book with its folder, and the current page with its file paths,
 * and tells the observers of changes. The public changes store the new state first and call Notify
 * last, so an observer already reads the new values. SetPage keeps the page id and the paths in
 * step; Captured alone sets paths while no page is current.
 */
#include "book/PageSelection.h"

#include <algorithm>

#include "config/BookModel.h"
#include "config/PagePaths.h"

namespace book {

PageFilePaths FilesOfPage(const std::u16string& folder, const PageRecord* page) {
  using namespace pagepaths;
  if (!page) return {};
  // The values fill PageFilePaths by position: source, left, right, the split halves, then the
  // thumbnails. All are strings, so a swapped pair would still compile.
  return {PageImagePath(folder, page, true, false),        PageImagePath(folder, page, false, true),
          PageImagePath(folder, page, false, false),       PageSplitSourcePath(folder, page, true),
          PageSplitSourcePath(folder, page, false),        PageThumbnailPath(folder, page, true, false),
          PageThumbnailPath(folder, page, false, true),    PageThumbnailPath(folder, page, false, false)};
}

PageFilePaths FilesOfCapture(const std::u16string& folder, const std::u16string& captureFile) {
  if (captureFile.empty()) return {};
  // The page the file becomes: its base name is the file name up to the last dot.
  PageRecord page;
  page.filePath = captureFile;
  const size_t sep = captureFile.find_last_of(u"/\\");
  page.baseName = captureFile.substr(sep == std::u16string::npos ? 0 : sep + 1);
  // The min keeps the unsigned subtraction from wrapping when the extension is as long as the name
  // or longer. For "Source/0001.jpg" the name has 8 characters, and an extension of 4 leaves
  // "0001".
  page.baseName.resize(page.baseName.size() - std::min(page.baseName.size(),
                                                       pagepaths::PageExtension(captureFile).size()));
  PageFilePaths files = FilesOfPage(folder, &page);
  files.source = captureFile;  // the capture is read where it was written
  return files;
}

bool ShowsPageAfresh(const PageSelection& selection, SelectionChange change) {
  const bool shown = change == SelectionChange::kChosen || change == SelectionChange::kPage ||
                     change == SelectionChange::kMoved || change == SelectionChange::kDeleted;
  return shown && selection.Page() != nullptr;
}

PageSelection::Subscription::~Subscription() { Reset(); }

PageSelection::Subscription& PageSelection::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // Leaves the old list while id_ still names the old entry; overwriting the members first would
    // strand that observer there.
    Reset();
    list_ = std::move(other.list_);
    id_ = other.id_;
  }
  return *this;
}

void PageSelection::Subscription::Reset() {
  // The lock fails once the selection is gone, and then there is nothing to remove. A repeated
  // Reset ends here too.
  if (auto list = list_.lock()) std::erase_if(*list, [this](const auto& entry) { return entry.first == id_; });
  list_.reset();
}

PageSelection::Subscription PageSelection::Observe(Observer observer) {
  const int id = nextId_++;
  observers_->emplace_back(id, std::move(observer));
  return Subscription(observers_, id);
}

void PageSelection::Notify(SelectionChange change) {
  // A copy: an observer may subscribe or leave while it is told.
  const auto observers = *observers_;
  for (const auto& [id, observer] : observers) observer(*this, change);
}

PageRecord* PageSelection::Page() const {
  if (!book_ || pageId_ < 0) return nullptr;
  for (PageRecord* p : book_->pages)
    if (p && p->id == pageId_) return p;
  return nullptr;
}

void PageSelection::SetPage(const PageRecord* page) {
  // Needs book_ and folder_ already set, as membership and paths are worked out from them.
  if (page && (!book_ || book_->pages.Find(page) < 0)) page = nullptr;
  pageId_ = page ? page->id : -1;
  files_ = FilesOfPage(folder_, page);
}

void PageSelection::ChooseNode(ChosenNode node, BookNode* book, std::u16string folder, const PageRecord* page) {
  chosen_ = node;
  book_ = node == ChosenNode::kBook ? book : nullptr;
  folder_ = book_ ? std::move(folder) : std::u16string();
  SetPage(page);
  Notify(SelectionChange::kChosen);
}

void PageSelection::SelectBook(BookNode* book, std::u16string folder) {
  // Compared before book_ is overwritten: binding the same book again keeps the chosen node.
  if (book != book_) chosen_ = book ? ChosenNode::kBook : ChosenNode::kNone;
  book_ = book;
  folder_ = book ? std::move(folder) : std::u16string();
  SetPage(nullptr);
  Notify(SelectionChange::kBook);
}

void PageSelection::SelectPage(const PageRecord* page) {
  SetPage(page);
  Notify(SelectionChange::kPage);
}

void PageSelection::Captured(const std::u16string& captureFile) {
  pageId_ = -1;
  files_ = FilesOfCapture(folder_, captureFile);
  Notify(SelectionChange::kCaptured);
}

void PageSelection::Deleted(const PageRecord* next) {
  SetPage(next);
  Notify(SelectionChange::kDeleted);
}

void PageSelection::Moved(const PageRecord* page) {
  SetPage(page);
  Notify(SelectionChange::kMoved);
}

}  // namespace book
