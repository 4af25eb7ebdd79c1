// CAppData: nodes, their folders under OutputDir, and pages.
#include <filesystem>
#include <system_error>

#include "config/CAppData.h"
#include "config/LanguageMode.h"
#include "config/NodeNames.h"
#include "win/atomicfile.h"
#include "win/paths.h"
#include "win/strings.h"

namespace fs = std::filesystem;

namespace {

// Keeps the book tree in memory and the folders that mirror it under OutputDir. A node's folder
// path is not stored: GetNodeFolderPath rebuilds it from the names on the way up to the root, so
// the methods that create, sweep or delete folders first check those names and the absolute base.
// CreateNode picks a name, makes the folder and then attaches the node; DeleteNode handles the
// folder first and then frees the node. The page methods funnel into AddPageRecord, which adds a
// record to the book's list and touches no file.
std::string Utf8(const std::u16string& text) { return win::Utf16ToUtf8(text); }

// An empty base must be caught here because GetNodeFolderPath turns it into "/", so an unset
// OutputDir would yield "/Books/..." at the top of the file system.
bool IsAbsoluteFolder(const std::u16string& path) { return !path.empty() && path[0] == u'/'; }

std::u16string FileNameOf(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool FolderExists(const std::u16string& path) {
  std::u16string p = path;
  while (p.size() > 1 && p.back() == u'/') p.pop_back();
  return win::DirectoryExists(Utf8(p));
}

// The user-interface text is used if it can serve as a folder name, since the root's name becomes
// the first folder under OutputDir.
std::u16string CAppData::RootNodeName() const {
  const std::u16string& name = uiTexts_.Get(UiTextId::MainDialog_RootName);
  return IsSafeNodeName(name) ? name : std::u16string(u"Books");
}

// The name must be safe, fit the path limits and differ from the names of its siblings, because
// two nodes of one name would share a folder. A rename passes the node as self so that it does not
// clash with its own current name. The comparison is exact, so "Trip" and "trip" may stand side by
// side.
bool CAppData::CanUseNodeName(const BookNode* parent, const std::u16string& name,
                              const BookNode* self) const {
  if (!IsSafeNodeName(name) || (parent != nullptr && !NodePathFits(parent, name))) return false;
  if (parent == nullptr) {
    const BookNode* root = model_.root.get();
    return root == nullptr || root == self || root->name != name;
  }
  for (const BookNode* sibling : parent->children)
    if (sibling != self && sibling->name == name) return false;
  return true;
}

// Accepts one name or several joined by slashes. For "A/BC" the loop tests "A", moves from to 2,
// tests "BC", then sets from to 5, past the size of 4, and ends.
bool CAppData::NodePathFits(const BookNode* parent, const std::u16string& relative) const {
  for (size_t from = 0; from <= relative.size();) {
    size_t slash = relative.find(u'/', from);
    if (slash == std::u16string::npos) slash = relative.size();
    if (!NodeNameFits(std::u16string_view(relative).substr(from, slash - from))) return false;
    from = slash + 1;
  }
  const std::u16string folder = GetNodeFolderPath(parent, settings_.OutputDir) + relative + u'/';
  // Limits count UTF-8 bytes, not characters: a two-character Chinese name takes 6 bytes. The
  // reserve leaves room for the page files that go below the folder.
  return Utf8(folder).size() + kPageFileRoomBytes <= kPathMaxBytes;
}

// Returns the folder with its trailing slash, or an empty string after telling the user why
// nothing was written. The folder need not exist yet, as StaysInside accepts missing components.
std::u16string CAppData::WritableNodeFolder(const BookNode* node) {
  if (node == nullptr) return {};
  const std::u16string folder = GetNodeFolderPath(node, settings_.OutputDir);
  if (IsAbsoluteFolder(settings_.OutputDir) && FolderOperationAllowed(node) &&
      Utf8(folder).size() + kPageFileRoomBytes <= kPathMaxBytes &&
      StaysInside(Utf8(folder), Utf8(settings_.OutputDir)))
    return folder;
  Notice(settings_.LanguageMode == kChineseLanguageMode
             ? u"“" + node->name + u"”未写入：它或其上级的名称不能用作文件夹名称，或其文件夹不在书籍目录 " +
                   settings_.OutputDir + u" 内。"
             : u"Nothing was written to \"" + node->name +
                   u"\": its name or a name above it cannot be a folder name, or its folder is not "
                   u"inside the books folder " + settings_.OutputDir + u".");
  return {};
}

int CAppData::SweepBookFolders(const BookNode* book) {
  if (book == nullptr || book->type != kBookNodeBook || !FolderOperationAllowed(book) ||
      !IsAbsoluteFolder(settings_.OutputDir))
    return 0;
  const std::string folder = Utf8(GetNodeFolderPath(book, settings_.OutputDir));
  // Unlike WritableNodeFolder, this needs the folder to exist, so a book without one counts 0
  // files removed.
  if (!IsStrictlyInside(folder, Utf8(settings_.OutputDir))) return 0;
  int removed = 0;
  // The path already ends in a slash, so the empty entry stands for the book folder itself and the
  // others can be appended directly.
  for (const char* sub : {"", "Source", "Source/KelvoThumbnail", "Processed", "Processed/KelvoThumbnail"})
    removed += win::RemoveStaleTemporaryFilesIn(folder + sub);
  return removed;
}

// The whole chain is tested because a single bad name above the node would misdirect the path of
// everything below it. unsafeName is set when a stored tree is loaded with such a name.
bool CAppData::FolderOperationAllowed(const BookNode* node) const {
  for (const BookNode* n = node; n != nullptr; n = n->parent)
    if (n->unsafeName || !IsSafeNodeName(n->name)) return false;
  return true;
}

BookNode* CAppData::CreateNode(const std::u16string& name, int type, BookNode* parent,
                               const std::u16string& createTime) {
  std::u16string nodeName = name;
  if (parent == nullptr) {
    if (model_.root) return nullptr;  // one root only: never drop the tree
    if (nodeName.empty()) nodeName = RootNodeName();
  }
  // A name that a sibling holds is refused outright; the numbering below starts when a leftover
  // folder on disk is in the way.
  if (!CanUseNodeName(parent, nodeName)) return nullptr;
  if (parent != nullptr && IsAbsoluteFolder(settings_.OutputDir)) {
    // A folder of that name that no node uses (an earlier tree's) is not
    // shared: deleting one node would delete the other's pages.
    const std::u16string parentFolder = GetNodeFolderPath(parent, settings_.OutputDir);
    // Numbers are added to the wanted name, not to the last attempt: if "Trip" and "Trip2" exist
    // as folders, the next try is "Trip3", not "Trip23".
    const std::u16string wanted = nodeName;
    for (int n = 2; FolderExists(parentFolder + nodeName) || !CanUseNodeName(parent, nodeName); ++n)
      nodeName = wanted + win::Utf8ToUtf16(std::to_string(n));
    if (nodeName != wanted)
      Notice(settings_.LanguageMode == kChineseLanguageMode
                 ? u"文件夹 " + parentFolder + wanted + u" 已存在，新建的项目命名为“" + nodeName + u"”。"
                 : u"The folder " + parentFolder + wanted + u" already exists: the new item is named \"" +
                       nodeName + u"\".");
  }
  // The folder step comes before the node is attached, so a refusal leaves the tree unchanged.
  // With a relative or empty OutputDir it refuses, and no child node can be created.
  if (parent != nullptr && !CreateNodeFolder(nodeName, parent, type)) return nullptr;
  return AttachNewNode(nodeName, type, parent, createTime);
}

bool CAppData::CreateNodeFolder(const std::u16string& name, BookNode* parent, int type) {
  if (parent == nullptr) return true;  // the root has no folder of its own yet
  if (!IsAbsoluteFolder(settings_.OutputDir) || !IsSafeNodeName(name) ||
      !FolderOperationAllowed(parent) || !NodePathFits(parent, name))
    return false;
  const std::string folder = Utf8(GetNodeFolderPath(parent, settings_.OutputDir) + name);
  // Checked before anything is made, so that a symlink already on the path cannot lead the new
  // directories outside OutputDir.
  if (!StaysInside(folder, Utf8(settings_.OutputDir))) return false;
  // Creation failures surface when the first page is saved.
  win::MakeDirectories(folder);
  if (type == kBookNodeBook) {
    win::MakeDirectories(folder + "/Source/KelvoThumbnail");
    win::MakeDirectories(folder + "/Processed/KelvoThumbnail");
  }
  return true;
}

// Makes no checks of its own: CreateNode has tested the name by now, while the tree loader
// attaches stored names as they are and flags the bad ones afterwards. The returned pointer is
// borrowed; the parent's list or model_.root holds the node.
BookNode* CAppData::AttachNewNode(const std::u16string& name, int type, BookNode* parent,
                                  const std::u16string& createTime) {
  auto node = std::make_unique<BookNode>(parent, type, name, createTime);
  BookNode* raw = node.get();
  if (parent != nullptr) {
    parent->children.Add(node.release());
  } else {
    model_.root = std::move(node);
    // With a root present again, SaveBookTree must no longer act on an earlier deletion.
    model_.rootDeleted = false;
  }
  return raw;
}

// The chain is gathered from the node upwards and then walked backwards, root first. With base
// "/data" and a book "Trip" under the root "Books" the result is "/data/Books/Trip/". A null node
// gives base exactly as passed, with no slash added.
std::u16string CAppData::GetNodeFolderPath(const BookNode* node, const std::u16string& base) {
  if (node == nullptr) return base;
  std::vector<const BookNode*> chain;
  for (const BookNode* n = node; n != nullptr; n = n->parent) chain.push_back(n);
  std::u16string path = base;
  if (path.empty() || path.back() != u'/') path += u'/';
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += (*it)->name + u'/';
  return path;
}

// A book counts its pages and a category its direct children, without descending further. Other
// types, the root included, give 0.
int CAppData::GetNodeItemCount(const BookNode* node) {
  if (node == nullptr) return 0;
  if (node->type == kBookNodeBook) return node->pages.GetSize();
  if (node->type == kBookNodeCategory) return node->children.GetSize();
  return 0;
}

// Changes the name in memory and moves nothing on disk, yet GetNodeFolderPath gives the new path
// from here on. The unsafe mark can be cleared because CanUseNodeName has just tested the new
// name.
bool CAppData::RenameNode(BookNode* node, const std::u16string& name) {
  if (node == nullptr || !CanUseNodeName(node->parent, name, node)) return false;
  node->name = name;
  node->unsafeName = false;
  return true;
}

int CAppData::CountCategories() const {
  if (!model_.root) return 0;
  int count = 0;
  for (const BookNode* c : model_.root->children) count += c->type == kBookNodeCategory;
  return count;
}

std::u16string CAppData::GetCategoryName(int index) const {
  if (!model_.root || index < 0 || index >= CountCategories()) return {};
  return model_.root->children.GetAt(index)->name;
}

// The result tells how the folder fared, not the node: a node found in its parent's list is
// removed and freed even when its folder had to stay. The caller must not use the node pointer
// afterwards.
bool CAppData::DeleteNode(BookNode* node, BookNode* parent, const std::u16string& base,
                          bool deleteFolder) {
  if (node == nullptr) return false;
  const bool isRoot = node == model_.root.get();
  bool folderDone = true;
  if (deleteFolder) {
    // Built while the node is still alive, since its name and parent links make up the path.
    const std::u16string folder = GetNodeFolderPath(node, base);
    // Same-named siblings (from an older file) share one folder: it stays
    // while another node uses it.
    bool shared = false;
    if (!isRoot && parent != nullptr)
      for (const BookNode* s : parent->children) shared |= s != node && s->name == node->name;
    if (!shared) {
      const bool safe = IsAbsoluteFolder(base) && FolderOperationAllowed(node);
      // A missing folder is sorted out before the inside test, which demands that the folder
      // exists and would otherwise report a failure for a node that has nothing on disk.
      if (safe && !FolderExists(folder)) {
        // Nothing on disk to delete.
      } else if (!safe || !IsStrictlyInside(Utf8(folder), Utf8(base))) {
        folderDone = false;
        Notice(settings_.LanguageMode == kChineseLanguageMode
                   ? u"文件夹 " + folder + u" 不在书籍目录内或名称不安全，未删除。"
                   : u"The folder " + folder +
                         u" was not deleted: it is not safely inside the books folder.");
      } else {
        // For the root the contents go but the folder itself is kept.
        folderDone = DeleteFolderTree(folder, !isRoot);
      }
    }
  }
  if (isRoot) {
    model_.root.reset();
    // Tells SaveBookTree that the missing root is deliberate, so the stored tree is removed as
    // well.
    model_.rootDeleted = true;
  } else if (parent != nullptr) {
    const int index = parent->children.Find(node);
    if (index >= 0) {
      parent->children.RemoveAt(index);
      delete node;
    }
  }
  return folderDone;
}

bool CAppData::DeleteNodeAndFolder(BookNode* node, BookNode* parent) {
  return DeleteNode(node, parent, settings_.OutputDir, true);
}

// Leaves rootDeleted alone, so clearing the tree in memory does not by itself make SaveBookTree
// erase the stored one.
void CAppData::ClearBookTree() { model_.root.reset(); }

// Deletes depth first and stops at the first failure; what was removed by then stays removed. A
// missing path or a plain file gives false.
bool CAppData::DeleteFolderTree(const std::u16string& path, bool removeSelf) {
  if (path.empty()) return false;
  std::u16string p = path;
  // With a trailing slash the system would resolve a symlink to its target, and the link test
  // below would miss it.
  if (p.size() > 1 && p.back() == u'/') p.pop_back();
  const fs::path folder(Utf8(p));
  std::error_code ec;
  const fs::file_status self = fs::symlink_status(folder, ec);
  if (ec) return false;
  if (fs::is_symlink(self)) return removeSelf && fs::remove(folder, ec);  // never followed
  if (!fs::is_directory(self)) return false;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    if (ec) return false;
    if (fs::is_directory(st)) {
      if (!DeleteFolderTree(win::Utf8ToUtf16(it->path().string()), true)) return false;
    } else if (!fs::remove(it->path(), ec)) {
      return false;
    }
  }
  // An error while opening or advancing the iterator ends the loop like a normal finish, so it has
  // to be told apart here before the folder is removed.
  if (ec) return false;
  if (removeSelf && !fs::remove(folder, ec)) return false;
  return true;
}

PageRecord* CAppData::AppendPageFile(const std::u16string& imagePath, BookNode* book,
                                     const std::u16string& bookName, bool paperType, bool seal,
                                     bool extraFlag, int scanPaperType, int colorMode) {
  if (book == nullptr) return nullptr;
  return InsertPageFile(imagePath, book, book->pages.GetSize(), bookName, paperType, seal,
                        extraFlag, scanPaperType, colorMode);
}

// Takes just the file name from imagePath and places it in the book's Source folder: "/tmp/p1.jpg"
// is recorded as ".../Trip/Source/p1.jpg". No file is copied here. The item type and card side
// come from the current settings.
PageRecord* CAppData::InsertPageFile(const std::u16string& imagePath, BookNode* book, int index,
                                     const std::u16string& bookName, bool paperType, bool seal,
                                     bool extraFlag, int scanPaperType, int colorMode) {
  if (book == nullptr) return nullptr;
  const std::u16string filePath = GetSourceFilePath(imagePath, book);
  int itemType = 0;
  switch (win::ParseInt(settings_.TQProcessMode)) {
    case 1: itemType = 2; break;  // identity document
    case 2: itemType = 3; break;  // card
    case 3: itemType = 1; break;  // document
    default: itemType = 0; break; // book
  }
  const int cardSide = settings_.cardSideFlag ? 1 : 2;
  return AddPageRecord(filePath, book, index, bookName, paperType, seal, extraFlag, scanPaperType,
                       colorMode, itemType, cardSide);
}

std::u16string CAppData::GetSourceFilePath(const std::u16string& imagePath,
                                           const BookNode* book) const {
  return GetNodeFolderPath(book, settings_.OutputDir) + u"Source/" + FileNameOf(imagePath);
}

// Records filePath as given, without moving it to the Source folder, and takes the item type from
// the caller instead of the settings.
PageRecord* CAppData::AppendPageRecord(const std::u16string& filePath, BookNode* book,
                                       const std::u16string& bookName, bool paperType, bool seal,
                                       bool extraFlag, int scanPaperType, int colorMode,
                                       int itemType) {
  if (book == nullptr) return nullptr;
  return AddPageRecord(filePath, book, book->pages.GetSize(), bookName, paperType, seal, extraFlag,
                       scanPaperType, colorMode, itemType, 1);
}

PageRecord* CAppData::AddPageRecord(const std::u16string& filePath, BookNode* book, int index,
                                    const std::u16string& bookName, bool paperType, bool seal,
                                    bool extraFlag, int scanPaperType, int colorMode, int itemType,
                                    int shenFenZhengType) {
  if (book == nullptr) return nullptr;
  auto page = std::make_unique<PageRecord>();
  // Taken before the insertion, so the new record does not count itself. The id is independent of
  // index, which sets the position in the list.
  page->id = NextPageId(book->pages);
  page->filePath = filePath;
  page->baseName = BaseNameOf(filePath);
  page->bookName = bookName;
  page->PaperType = paperType;
  page->Seal = seal;
  page->extraFlag = extraFlag;
  page->ScanPaperType = scanPaperType;
  page->ColorMode = colorMode;
  page->ItemType = itemType;
  page->ShenFenZhengType = shenFenZhengType;
  // The book's list takes over the record here; the pointer returned to the caller is for use, not
  // for deletion.
  PageRecord* raw = page.release();
  book->pages.InsertAt(index, raw);
  return raw;
}

// One above the highest id, so that gaps cannot produce a duplicate: ids 0, 1 and 5 give 6, where
// the page count would give 3. An empty book starts at 0. If the page with the highest id is
// removed, its number can be given out again.
int CAppData::NextPageId(const CPtrArray_ex<PageRecord>& pages) {
  if (pages.IsEmpty()) return 0;
  unsigned highest = 0;
  for (const PageRecord* p : pages) highest = std::max(highest, static_cast<unsigned>(p->id));
  return static_cast<int>(highest + 1);
}

std::u16string CAppData::BaseNameOf(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  const size_t from = slash == std::u16string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind(u'.');
  // A dot before the last slash belongs to a folder name: "/a.b/page" gives "page". Just the last
  // extension is dropped, so "/a/p1.tar.gz" gives "p1.tar".
  if (dot == std::u16string::npos || dot < from) return path.substr(from);
  return path.substr(from, dot - from);
}
