// The selection the book panels share, without Qt: the node chosen in the
// tree, its book with the book's folder, the page the views show and that
// page's files. The tree chooses the node (with a book's first page), the
// page list makes the other changes; the page list, the preview, the tool
// panels and the main window's frame observe them, and every change reaches
// each observer once.
//
// The page is held by id and resolved in the book when asked for, so a
// removed page never leaves the selection pointing at a freed record.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class BookNode;
struct PageRecord;

namespace book {

// A page's files below its book folder; all empty without a page.
struct PageFilePaths {
  std::u16string source;                   // the Source image
  std::u16string left, right;              // its Processed halves
  std::u16string sourceLeft, sourceRight;  // the halves of a split Source
  std::u16string thumbSource, thumbLeft, thumbRight;
  bool operator==(const PageFilePaths&) const = default;
};

// The files of a page (or of a capture's file not yet a page) in a book folder.
PageFilePaths FilesOfPage(const std::u16string& folder, const PageRecord* page);
PageFilePaths FilesOfCapture(const std::u16string& folder, const std::u16string& captureFile);

// The kind of node chosen in the tree.
enum class ChosenNode {
  kNone,        // nothing is selected
  kRoot,        // the root item, clicked
  kCategory,    // a category, or the root as the tree shows its selection again
  kUnsafeBook,  // a book left closed: its folder cannot be written safely
  kBook,        // a book, opened
};

enum class SelectionChange {
  kChosen,    // the tree chose a node; an opened book comes with its first page
  kBook,      // another book (or none) bound; no page is current
  kPage,      // a page of the book is shown
  kCaptured,  // a capture's file is on its way to becoming a page
  kDeleted,   // pages were removed; the next one (or none) is current
  kMoved,     // the current page changed its place in the book
};

class PageSelection;

// The views now show the selection's page afresh (chosen, moved, or the next
// one after a removal): what the tool panels drew over the old one is gone.
bool ShowsPageAfresh(const PageSelection& selection, SelectionChange change);

class PageSelection {
 public:
  using Observer = std::function<void(const PageSelection&, SelectionChange)>;

  // Removes its observer when it goes.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    // The observer held before leaves first.
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription();
    void Reset();

   private:
    friend class PageSelection;
    Subscription(std::weak_ptr<std::vector<std::pair<int, Observer>>> list, int id)
        : list_(std::move(list)), id_(id) {}
    std::weak_ptr<std::vector<std::pair<int, Observer>>> list_;
    int id_ = 0;
  };

  [[nodiscard]] Subscription Observe(Observer observer);

  // Each change below tells every observer once.
  // The node chosen in the tree. Only an opened book (kBook) is bound, with
  // its folder and the page given (its first, or null) current.
  void ChooseNode(ChosenNode node, BookNode* book, std::u16string folder, const PageRecord* page);
  // The book (null for none) and its folder; no page is current then. The
  // chosen node stays while the book does; else it follows the book.
  void SelectBook(BookNode* book, std::u16string folder);
  // A page of the book; another page (or null) leaves none current.
  void SelectPage(const PageRecord* page);
  // The capture's file, filed below the book's Source folder.
  void Captured(const std::u16string& captureFile);
  // After a removal: the page now current, or null.
  void Deleted(const PageRecord* next);
  // After the current page moved (it may be a new record of the same file).
  void Moved(const PageRecord* page);

  ChosenNode Chosen() const { return chosen_; }
  BookNode* Book() const { return book_; }
  const std::u16string& Folder() const { return folder_; }
  // The current page while it is still in the book; else null.
  PageRecord* Page() const;
  int PageId() const { return pageId_; }
  const PageFilePaths& Files() const { return files_; }

 private:
  void SetPage(const PageRecord* page);
  void Notify(SelectionChange change);

  ChosenNode chosen_ = ChosenNode::kNone;
  BookNode* book_ = nullptr;
  std::u16string folder_;
  int pageId_ = -1;
  PageFilePaths files_;
  int nextId_ = 1;
  std::shared_ptr<std::vector<std::pair<int, Observer>>> observers_ =
      std::make_shared<std::vector<std::pair<int, Observer>>>();
};

}  // namespace book
