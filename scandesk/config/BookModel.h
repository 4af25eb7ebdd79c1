// The book tree: a root, its categories, their books and the books' pages.
// Nodes own their children and pages; CPtrArray_ex holds them without
// owning, so removing an entry never deletes the object.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

enum BookNodeType : int {
  kBookNodeNone = -1,     // not yet typed; never written to the file
  kBookNodeRoot = 0,
  kBookNodeCategory = 1,
  kBookNodeBook = 2,      // only books hold pages
  kBookNodePage = 3,      // marks a page element in the stored tree
};

// A pointer array with a name and an index, which the book model leaves at
// their initial values.
template <class T>
class CPtrArray_ex {
 public:
  std::u16string name;
  int index = -1;

  int GetSize() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  T* GetAt(int i) const { return items_[static_cast<size_t>(i)]; }
  T* operator[](int i) const { return GetAt(i); }
  int Add(T* item) {
    items_.push_back(item);
    return GetSize() - 1;
  }
  // Inserts before position i (clamped to the array).
  void InsertAt(int i, T* item) {
    const size_t at = static_cast<size_t>(std::clamp(i, 0, GetSize()));
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), item);
  }
  void RemoveAt(int i) { items_.erase(items_.begin() + i); }
  void RemoveAll() { items_.clear(); }
  // Position of the item, or -1.
  int Find(const T* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<T*> items_;
};

// Removes the entry at index when 0 <= index < size; the object is not
// deleted (the caller still owns it).
template <class T>
void RemoveArrayItem(int index, CPtrArray_ex<T>* array) {
  if (array != nullptr && index >= 0 && index < array->GetSize()) array->RemoveAt(index);
}

struct PageRecord {
  int id = 0;                      // unique within its book
  std::u16string baseName;         // file name without folder and extension
  bool isCurrent = false;          // shown in the views (page list state)
  bool isChecked = false;          // ticked in the page list
  bool deleteHover = false;        // mouse over the row's delete button
  bool deletePressed = false;      // the row's delete button is down
  std::u16string filePath;         // full path of the source image
  std::u16string bookName;         // the book the page was added to
  bool PaperType = true;
  bool Seal = false;
  bool extraFlag = false;          // copied when pages are reordered
  int ScanPaperType = 0;           // 0: _left and _right halves; 1: one image
  int ColorMode = 1;
  int ItemType = 0;                // 0 book page, 1 document, 2 identity document, 3 card
  int ShenFenZhengType = 0;        // card side, 1 or 2
};

class BookNode {
 public:
  BookNode() = default;
  BookNode(BookNode* parentNode, int nodeType, std::u16string nodeName, std::u16string time)
      : parent(parentNode), type(nodeType), name(std::move(nodeName)), createTime(std::move(time)) {}
  BookNode(const BookNode&) = delete;
  BookNode& operator=(const BookNode&) = delete;
  // Deletes the pages and, recursively, the children.
  ~BookNode();

  BookNode* parent = nullptr;
  CPtrArray_ex<BookNode> children;
  CPtrArray_ex<PageRecord> pages;
  int type = kBookNodeNone;
  std::u16string name;             // folder name and tree text
  int listScrollPos = 0;           // the page list's scroll position (memory only)
  std::u16string createTime;       // "%04d-%02d-%02d %02d:%02d:%02d_%03d": the identity
  // A name read from Config.xml that is no safe folder name: the node is
  // kept and saved, but no folder operation touches it or its subtree.
  bool unsafeName = false;
};

inline BookNode::~BookNode() {
  for (PageRecord* p : pages) delete p;
  for (BookNode* c : children) delete c;
}

struct BookModel {
  std::unique_ptr<BookNode> root;  // null while the tree is empty
  std::string treeFilePath;        // the Config.xml the tree was read from
  // This run deleted the root: the next save removes the stored tree.
  bool rootDeleted = false;
};
