// CDlg_tree: filling, selection, the right-click commands and the sizing
// grip.
#include "book/CDlg_tree.h"

#include <fcntl.h>
#include <stdio.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <cerrno>

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "book/DefaultBookNames.h"
#include "book/CreateTime.h"
#include "book/PageSelection.h"
#include "config/CAppData.h"
#include "config/LanguageMode.h"
#include "config/NodeNames.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "roles/BookTreeHost.h"
#include "win/messagebox.h"
#include "win/paths.h"
#include "win/shell.h"
#include "win/strings.h"

// True from a left press on the panel until the left button is released; while it is set,
// mouseMoveEvent turns pointer moves into a new panel width.
bool CDlg_tree::s_bDragging = false;

namespace {

// Item data under this role holds the BookNode pointer as a quintptr. InsertRootItem and
// InsertItem write it, NodeOf reads it back, and OnDeleteNode sets it to 0 once the node is freed.
constexpr int kNodeRole = Qt::UserRole + 1;

using dialogs::Q;
using dialogs::U;

constexpr char kTreeStyle[] =
    "QTreeWidget { background: #535353; color: white; border: 1px solid #3c3c3c; }"
    "QTreeWidget::item { height: 28px; }"
    "QTreeWidget::item:selected { background: #2f6fa8; color: white; }"
    "QLineEdit { background: white; color: black; }";

constexpr char kMenuStyle[] =
    "QMenu { background: #464646; color: white; border: 1px solid #8a8a8a; font-family: tahoma; }"
    "QMenu::item { padding: 4px 24px 4px 20px; }"
    "QMenu::item:selected { background: #2f6fa8; }"
    "QMenu::separator { height: 1px; background: #8a8a8a; margin: 2px 6px; }";

bool Chinese() { return MainLanguageMode() == kChineseLanguageMode; }

std::u16string NameRefusedText(const std::u16string& name) {
  if (Chinese())
    return u"名称“" + name + u"”不能使用：名称不能为空，不能含有 \\ / : * ? \" < > | 或控制字符，也不能与同级名称相同。";
  return u"The name \"" + name +
         u"\" cannot be used: it must not be empty, contain \\ / : * ? \" < > | or control characters, or be "
         u"the name of another item at the same level.";
}

std::u16string NameTooLongText(const std::u16string& name) {
  if (Chinese())
    return u"名称“" + name + u"”太长：文件夹名称最多 255 字节（UTF-8），其页面文件的路径最多 4095 字节。";
  return u"The name \"" + name +
         u"\" is too long: a folder name takes at most 255 bytes (UTF-8) and the paths of its page files at "
         u"most 4095 bytes.";
}

// Why a name the store refused cannot be used: too long, or otherwise.
std::u16string RefusalText(const StoreBooks& data, const BookNode* parent, const std::u16string& name,
                           const std::u16string& relative) {
  // The path length is looked at only to choose the wording; callers have already been refused.
  // `relative` is the path below `parent` and may span several levels, such as category/book,
  // while `name` is the single level quoted to the operator.
  return data.NodePathFits(parent, relative) ? NameRefusedText(name) : NameTooLongText(name);
}

std::u16string CreateFailedText(const std::u16string& name) {
  if (Chinese()) return u"无法创建“" + name + u"”：书籍目录未设置，或其文件夹无法安全地放在书籍目录内。";
  return u"\"" + name +
         u"\" could not be created: the books folder is not set, or its folder cannot be placed safely inside it.";
}

std::u16string SaveFailedText() {
  if (Chinese()) return u"无法保存 Config.xml，更改将在下次成功保存时写入。";
  return u"Config.xml could not be saved; the change is written with the next successful save.";
}

std::u16string OpenFailedText(const std::u16string& path, const std::string& why) {
  if (Chinese()) return u"无法打开文件夹 " + path + u"：" + win::Utf8ToUtf16(why);
  return u"The folder " + path + u" could not be opened: " + win::Utf8ToUtf16(why);
}

using win::WithSlash;

// Label edits end here: the panel, not the model, takes the new text.
class LabelDelegate : public QStyledItemDelegate {
 public:
  // The delegate keeps a plain pointer to the panel. It is a child of the panel's own tree, so it
  // goes when the tree does.
  LabelDelegate(CDlg_tree* panel, QObject* parent) : QStyledItemDelegate(parent), panel_(panel) {}

  // The base class is not called, so the typed text never reaches the item by itself. A refused
  // edit therefore leaves the old label standing, and only OnEndLabelEdit writes the new one.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) return;
    QTreeWidgetItem* item = FindItem(panel_->Tree(), index);
    panel_->OnEndLabelEdit(item, U(edit->text()));
  }

 private:
  static QTreeWidgetItem* FindItem(QTreeWidget& tree, const QModelIndex& index) {
    // The row path from the top gives the item without the protected lookup.
    std::vector<int> rows;
    // Rows are gathered from the item upwards and then walked backwards. For the second book of
    // the first category, `rows` is {1, 0, 0}, which is read as topLevelItem(0), child(0),
    // child(1).
    for (QModelIndex i = index; i.isValid(); i = i.parent()) rows.push_back(i.row());
    QTreeWidgetItem* item = nullptr;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
      item = item ? item->child(*it) : tree.topLevelItem(*it);
    return item;
  }

  CDlg_tree* panel_;
};

}  // namespace

CDlg_tree::CDlg_tree() : ChildPanel(dlu::Size(180, 300), 0x535353), m_tree(this) {
  // An empty result means success to OnOpenNodeFolder, so a failed launch that brings no error
  // text of its own is given one here.
  m_opener = [](const std::string& path) {
    const win::LaunchResult r = win::ShellOpen(path);
    return r.ok ? std::string() : (r.error.empty() ? std::string("no program opened it") : r.error);
  };
  // Without tracking, Qt sends move events only while a button is held, and the sizing cursor
  // would not appear when the pointer merely hovers over the grip.
  setMouseTracking(true);
}

CDlg_tree::~CDlg_tree() = default;

BOOL CDlg_tree::OnInitDialog() {
  m_font = QFont(QStringLiteral("tahoma"));
  // Eleven points converted to pixels in whole numbers: at 96 dpi, 11 * 96 / 72 gives 14.
  m_font.setPixelSize(11 * logicalDpiY() / 72);
  m_font.setStyleHint(QFont::SansSerif);
  m_tree.setFont(m_font);
  m_tree.setStyleSheet(kTreeStyle);
  m_tree.setHeaderHidden(true);
  m_tree.setColumnCount(1);
  m_tree.setRootIsDecorated(true);
  // Clicks and keys never open an editor by themselves. Editing starts through editItem, in
  // OnRenameNode and OnNewChildNode.
  m_tree.setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_tree.setSelectionMode(QAbstractItemView::SingleSelection);
  m_tree.setContextMenuPolicy(Qt::CustomContextMenu);
  m_tree.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The column is as wide as its longest visible label instead of being fitted to the view, so
  // long names bring up the horizontal scroll bar rather than being cut short.
  m_tree.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_tree.header()->setStretchLastSection(false);
  // setItemDelegate does not take ownership; the parent passed to the constructor is what frees
  // the delegate.
  m_tree.setItemDelegate(new LabelDelegate(this, &m_tree));
  QObject::connect(&m_tree, &QTreeWidget::currentItemChanged, this,
                   [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelChanged(current); });
  QObject::connect(&m_tree, &QTreeWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { OnRightClick(pos); });
  // Filling may select the last used node while m_bInitialised is still 0, so OnSelChanged ignores
  // that signal. The explicit ShowSelectedNode then publishes the result once, after the whole
  // tree exists.
  FillFromBookStore();
  ShowSelectedNode();
  m_bInitialised = 1;
  // The tree leaves the three rightmost pixels uncovered, so that the pointer there reaches the
  // panel's own mouse handlers. The max keeps the width from going negative when the panel is
  // narrower than that.
  m_tree.setGeometry(0, 0, std::max(0, width() - 3), height());
  m_tree.show();
  return TRUE;
}

// --- Queries ----------------------------------------------------------------------

BookNode* CDlg_tree::NodeOf(const QTreeWidgetItem* item) {
  // Gives null for a null item as well as for one whose pointer was set to 0. The pointer is good
  // only as long as the store keeps the node.
  return item ? reinterpret_cast<BookNode*>(item->data(0, kNodeRole).value<quintptr>()) : nullptr;
}

int CDlg_tree::GetItemCount() const {
  int count = 0;
  // An explicit stack visits each item once, the root and collapsed branches included. The
  // visiting order does not matter for a count.
  std::vector<const QTreeWidgetItem*> stack;
  for (int i = 0; i < m_tree.topLevelItemCount(); ++i) stack.push_back(m_tree.topLevelItem(i));
  while (!stack.empty()) {
    const QTreeWidgetItem* item = stack.back();
    stack.pop_back();
    ++count;
    for (int i = 0; i < item->childCount(); ++i) stack.push_back(item->child(i));
  }
  return count;
}

BookNode* CDlg_tree::GetSelectedNode() const { return NodeOf(m_tree.currentItem()); }

std::u16string CDlg_tree::GetSelectedItemText() const {
  const QTreeWidgetItem* item = m_tree.currentItem();
  return item ? U(item->text(0)) : std::u16string();
}

std::u16string CDlg_tree::GetParentItemText() const {
  const QTreeWidgetItem* item = m_tree.currentItem();
  return item && item->parent() ? U(item->parent()->text(0)) : std::u16string();
}

std::u16string CDlg_tree::GetSelectedNodeDir() const {
  BookTreeHost* main = m_host;
  // Without a host the path is empty, which OnOpenNodeFolder takes as nothing to open.
  if (!main) return {};
  const std::u16string base = WithSlash(main->BooksFolder());
  return CAppData::GetNodeFolderPath(GetSelectedNode(), base);
}

std::u16string CDlg_tree::GetSelectedNodeSourceDir() const {
  BookTreeHost* main = m_host;
  if (!main) return {};
  // The slash is ensured after the node's folder is built, so that the subfolder name cannot run
  // into the last folder's name.
  return WithSlash(CAppData::GetNodeFolderPath(GetSelectedNode(), main->BooksFolder())) + u"Source/";
}

std::u16string CDlg_tree::GetSelectedNodeProcessedDir() const {
  BookTreeHost* main = m_host;
  if (!main) return {};
  return WithSlash(CAppData::GetNodeFolderPath(GetSelectedNode(), main->BooksFolder())) +
         u"Processed/";
}

QTreeWidgetItem* CDlg_tree::RootItem() const { return m_tree.topLevelItemCount() ? m_tree.topLevelItem(0) : nullptr; }

// --- Filling --------------------------------------------------------------------------

QTreeWidgetItem* CDlg_tree::InsertRootItem(BookNode* root) {
  // The root keeps the name it was created with (its folder); its item
  // reads as the interface's language says.
  auto* item = new QTreeWidgetItem(QStringList(Q(RootItemText())));
  item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(root)));
  // The root's name is the first folder level of every book: it is not edited.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  MarkIfUnsafe(item, root);
  // RootItem takes whatever stands at top-level position 0 as the root, so the item has to go in
  // there.
  m_tree.insertTopLevelItem(0, item);
  return item;
}

QTreeWidgetItem* CDlg_tree::InsertItem(BookNode* node, QTreeWidgetItem* parent) {
  // A null parent marks the root; AddNodeItems starts its descent that way.
  if (!parent) return InsertRootItem(node);
  auto* item = new QTreeWidgetItem(QStringList(Q(node->name)));
  item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
  // editItem opens no editor on an item without the editable flag, so this flag is what makes
  // renaming possible for categories and books.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
  MarkIfUnsafe(item, node);
  parent->addChild(item);
  return item;
}

void CDlg_tree::MarkIfUnsafe(QTreeWidgetItem* item, const BookNode* node) {
  // Only the look of the item changes. Whether a book may be opened is decided separately, by the
  // store's check in ShowSelectedNode.
  if (!node->unsafeName) return;
  item->setForeground(0, QColor(0xE0, 0x40, 0x40));
  item->setToolTip(0, Q(MainUiTexts()[UiTextId::MessageBox_UnsafeNodeName]));
}

void CDlg_tree::FillFromBookStore() {
  BookTreeHost* main = m_host;
  if (!main || !main->Store().GetRootNode()) return;
  AddNodeItems(main->Store().GetRootNode(), nullptr);
}

void CDlg_tree::AddNodeItems(BookNode* node, QTreeWidgetItem* parent) {
  // Pages and untyped nodes get no item, and their children are not visited either.
  if (!node || node->type == kBookNodeNone || node->type == kBookNodePage) return;
  QTreeWidgetItem* item = InsertItem(node, parent);
  BookTreeHost* main = m_host;
  // The empty check matters: a node without a creation time would otherwise match an empty
  // lastSelNode and be selected although nothing had been remembered.
  if (main && !node->createTime.empty() && node->createTime == main->Settings().lastSelNode)
    SelectItem(item);
  // The parent's item already exists at this point, so each child can be attached to it directly.
  for (BookNode* child : node->children) AddNodeItems(child, item);
}

void CDlg_tree::SelectItem(QTreeWidgetItem* item) {
  // When this changes the current item, Qt emits currentItemChanged before the call returns. Once
  // the panel is initialised, selecting an item therefore also runs OnSelChanged and publishes the
  // node.
  m_tree.setCurrentItem(item);
  if (item) m_tree.scrollToItem(item);
}

std::u16string CDlg_tree::RootItemText() {
  const std::u16string& text = MainUiTexts()[UiTextId::MainDialog_RootName];
  return text.empty() ? std::u16string(u"Books") : text;
}

void CDlg_tree::SetRootItemText() {
  if (QTreeWidgetItem* root = RootItem()) root->setText(0, Q(RootItemText()));
}

// --- Selection ---------------------------------------------------------------------------

void CDlg_tree::OnSelChanged(QTreeWidgetItem* current) {
  if (!m_bInitialised) return;
  // The root clicked leaves lastSelNode as it is.
  if (m_host && current && current == RootItem()) return ChooseNode(book::ChosenNode::kRoot, nullptr);
  ShowSelectedNode();
}

void CDlg_tree::ChooseNode(book::ChosenNode kind, BookNode* book) {
  if (!m_selection || !m_host) return;
  // `first` stays null for a book without pages; the page list is read only when the count is
  // above zero.
  const PageRecord* first = CAppData::GetNodeItemCount(book) > 0 ? book->pages.GetAt(0) : nullptr;
  m_selection->ChooseNode(kind, book, CAppData::GetNodeFolderPath(book, m_host->BooksFolder()), first);
}

void CDlg_tree::ShowSelectedNode() {
  BookTreeHost* main = m_host;
  if (!main) return;
  BookNode* node = GetSelectedNode();
  if (!node) return ChooseNode(book::ChosenNode::kNone, nullptr);
  // Recorded before the type and folder checks, so a category, or a book that is then left closed,
  // also becomes the last selected node.
  main->Settings().lastSelNode = node->createTime;
  if (node->type != kBookNodeBook) return ChooseNode(book::ChosenNode::kCategory, nullptr);
  // A book with an unsafe name on its way is not opened: the page list,
  // captures, imports and edits get no book to write into. The operator is
  // told why once the frame shows it closed.
  if (!main->Store().FolderOperationAllowed(node)) {
    const bool refused = main->Store().WritableNodeFolder(node).empty();
    ChooseNode(book::ChosenNode::kUnsafeBook, nullptr);
    if (refused) ShowStoreNotices();
    return;
  }
  // Temporary files of writers killed in this book go before it is shown.
  main->Store().SweepBookFolders(node);
  ChooseNode(book::ChosenNode::kBook, node);
}

// --- Creating -------------------------------------------------------------------------------

std::u16string CDlg_tree::MakeUniqueChildName() const {
  const BookNode* node = GetSelectedNode();
  if (!node) return {};
  const UiTextTable& t = MainUiTexts();
  // The selected node's type picks the base text. The store's texts come first and the English
  // words stand in when the entry is empty.
  std::u16string base = node->type == kBookNodeBook ? t[UiTextId::Wizard_AddNewFolder] : t[UiTextId::Wizard_DefaultBookName];
  if (base.empty()) base = node->type == kBookNodeBook ? u"New Folder" : u"Default Book";
  auto taken = [node](const std::u16string& name) {
    for (const BookNode* c : node->children)
      if (c->name == name) return true;
    return false;
  };
  if (!taken(base)) return base;
  // With children "Default Book" and "Default Book1", the base is taken, 1 is taken, and 2 gives
  // "Default Book2". The base and the n numbered names are n + 1 candidates, more than n children
  // can occupy.
  for (int i = 1; i <= node->children.GetSize(); ++i) {
    const std::string n = std::to_string(i);
    std::u16string candidate = base + std::u16string(n.begin(), n.end());
    if (!taken(candidate)) return candidate;
  }
  return base;  // unreachable: n children leave one of n + 1 names free
}

BookNode* CDlg_tree::CreateChildNode(const std::u16string& name) {
  BookTreeHost* main = m_host;
  // The parent item is fetched before anything is created, because SelectItem below makes the new
  // item the current one.
  QTreeWidgetItem* parentItem = m_tree.currentItem();
  BookNode* parent = NodeOf(parentItem);
  if (!main || !parent) return nullptr;
  StoreBooks& data = main->Store();
  if (!data.CanUseNodeName(parent, name)) {
    ShowError(RefusalText(data, parent, name, name));
    return nullptr;
  }
  // Only children of the root become categories. Under any other node the new child is a book, so
  // a book can hold further books.
  const int type = parent->type == kBookNodeRoot ? kBookNodeCategory : kBookNodeBook;
  BookNode* node = data.CreateNode(name, type, parent, FormatCreateTime(ReadNodeClock()));
  // Notices are shown whether or not the node was made, and before the general error, so the
  // operator reads the particular cause first.
  ShowStoreNotices();
  if (!node) {
    ShowError(CreateFailedText(name));
    return nullptr;
  }
  // The item is added only after the store has made the node, so a failed creation leaves the tree
  // as it was. Selecting it publishes the new node through OnSelChanged.
  QTreeWidgetItem* item = InsertItem(node, parentItem);
  SelectItem(item);
  parentItem->setExpanded(true);
  SaveStore();
  return node;
}

bool CDlg_tree::CreateCategoryAndBook(const std::u16string& categoryName, const std::u16string& bookName) {
  BookTreeHost* main = m_host;
  QTreeWidgetItem* rootItem = RootItem();
  if (!main || !rootItem) return false;
  StoreBooks& data = main->Store();
  BookNode* root = data.GetRootNode();
  // The root item must be bound to the root the store holds now; otherwise the new items would
  // hang under an item that stands for another node.
  if (!root || NodeOf(rootItem) != root) return false;
  if (!AcceptNewNames(root, categoryName, bookName)) return false;
  // One clock reading serves both nodes, and the book gets one millisecond more: a category ending
  // in _120 has a book ending in _121. The texts must differ because lastSelNode finds a node by
  // its creation time.
  const NodeClock clock = ReadNodeClock();
  BookNode* category = data.CreateNode(categoryName, kBookNodeCategory, root, FormatCreateTime(clock));
  BookNode* book = category ? data.CreateNode(bookName, kBookNodeBook, category, FormatCreateTime(clock, 1)) : nullptr;
  // A category whose book could not be made is taken back, so the operation leaves either both
  // nodes or neither.
  if (category && !book) data.DeleteNodeAndFolder(category, root);
  ShowStoreNotices();
  if (!book) {
    // A null category means the first step failed, so its name is reported; otherwise it was the
    // book.
    ShowError(CreateFailedText(category ? bookName : categoryName));
    return false;
  }
  QTreeWidgetItem* categoryItem = InsertItem(category, rootItem);
  QTreeWidgetItem* bookItem = InsertItem(book, categoryItem);
  SelectItem(bookItem);
  rootItem->setExpanded(true);
  categoryItem->setExpanded(true);
  SaveStore();
  return true;
}

bool CDlg_tree::AcceptNewNames(const BookNode* root, const std::u16string& categoryName,
                               const std::u16string& bookName) {
  BookTreeHost* main = m_host;
  if (!main) return false;
  const StoreBooks& data = main->Store();
  // Without a root there are no siblings to compare with, so only the name itself is checked here.
  const bool categoryOk = root ? data.CanUseNodeName(root, categoryName) : IsSafeNodeName(categoryName);
  // Without a root yet, the root's folder comes first.
  const std::u16string below = (root ? u"" : data.RootNodeName() + u"/") + categoryName;
  if (!categoryOk) {
    ShowError(RefusalText(data, root, categoryName, below));
    return false;
  }
  // The book needs no check against siblings, since its category is new and has no children yet.
  if (!IsSafeNodeName(bookName) || !data.NodePathFits(root, below + u"/" + bookName)) {
    ShowError(RefusalText(data, root, bookName, below + u"/" + bookName));
    return false;
  }
  return true;
}

void CDlg_tree::OnNewCategoryAndBook() {
  BookTreeHost* main = m_host;
  if (!main || !main->Store().GetRootNode()) return;
  CreateCategoryAndBook(DefaultCategoryName(main->Store(), main->UiTexts()),
                        DefaultBookName(main->UiTexts(), main->Store().GetRootNode()));
}

void CDlg_tree::OnNewChildNode() {
  // The child is created under its default name first, so cancelling the edit that follows leaves
  // a complete node. With nothing selected the name is empty and CreateChildNode returns null, so
  // no editor opens.
  if (!CreateChildNode(MakeUniqueChildName())) return;
  if (QTreeWidgetItem* item = m_tree.currentItem()) m_tree.editItem(item, 0);
}

// --- Renaming and deleting --------------------------------------------------------------------

void CDlg_tree::OnRenameNode() {
  QTreeWidgetItem* item = m_tree.currentItem();
  if (!item || item == RootItem()) return;
  // This only opens the editor. The rename itself happens when the delegate hands the finished
  // text to OnEndLabelEdit.
  m_tree.editItem(item, 0);
}

bool CDlg_tree::MoveFolderNoReplace(const std::string& from, const std::string& to) {
  // rename(2) would replace an empty folder at the target.
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// The order is checks, folder move, node, label, save, publish. Each early return comes before the
// node is touched, so a refused or failed rename leaves the store and the label unchanged.
bool CDlg_tree::OnEndLabelEdit(QTreeWidgetItem* item, const std::u16string& text) {
  BookTreeHost* main = m_host;
  QTreeWidgetItem* selected = m_tree.currentItem();
  if (!main || !selected || !item || text.empty()) return false;
  BookNode* node = NodeOf(selected);
  if (!node || selected == RootItem() || node->type == kBookNodeRoot) return false;
  const std::u16string oldText = U(selected->text(0));
  if (text == oldText) return false;
  StoreBooks& data = main->Store();
  const UiTextTable& t = main->UiTexts();
  if (!data.CanUseNodeName(node->parent, text, node) || !data.FolderOperationAllowed(node)) {
    // The name is tested again to tell the two refusals apart. If it is usable, the folder
    // operation was what the store disallowed and the general text is shown; otherwise the reason
    // lies in the name.
    ShowError(data.CanUseNodeName(node->parent, text, node) ? t[UiTextId::MessageBox_FailToRename]
                                                             : RefusalText(data, node->parent, text, text));
    return false;
  }
  const std::u16string parentFolder = CAppData::GetNodeFolderPath(node->parent, main->BooksFolder());
  if (node->type == kBookNodeCategory || node->type == kBookNodeBook) {
    // The folder moves before the node is renamed. If the move fails, the node still carries the
    // name its folder has on disk.
    if (!MoveFolderNoReplace(win::Utf16ToUtf8(parentFolder + oldText), win::Utf16ToUtf8(parentFolder + text))) {
      ShowError(t[UiTextId::MessageBox_FailToRename]);
      return false;
    }
  }
  data.RenameNode(node, text);
  item->setText(0, Q(text));
  SaveStore();
  // Renaming does not change the current item, so no signal comes. The call is needed to give the
  // selection the folder path under the new name.
  ShowSelectedNode();
  return true;
}

void CDlg_tree::OnDeleteNode() {
  BookTreeHost* main = m_host;
  QTreeWidgetItem* item = m_tree.currentItem();
  BookNode* node = NodeOf(item);
  if (!main || !node || item == RootItem()) return;
  // The root was turned away above, so the item has a parent item here.
  BookNode* parent = NodeOf(item->parent());
  const UiTextTable& t = main->UiTexts();
  // Any answer but OK ends the command before the selection, the store or the disk is touched.
  if (dialogs::ShowMessage(main->Window(), t[UiTextId::MessageBox_Warning],
                           t[UiTextId::MessageBox_RemoveAllImageUnderNode] + U(item->text(0)) + u"\n" +
                               t[UiTextId::MessageBox_Click_Tooltip] + u"\n" + t[UiTextId::MessageBox_CannotRestore],
                           true, true) != IDOK)
    return;
  // The page list and the preview let go of the book's pages and files.
  if (m_selection) m_selection->SelectBook(nullptr, {});
  // From here on `node` points at freed memory and must not be used, and the same holds for the
  // nodes below it.
  main->Store().DeleteNodeAndFolder(node, parent);
  // The item's subtree points at freed nodes: unbind it before the tree
  // moves the selection to a neighbour.
  std::vector<QTreeWidgetItem*> stack{item};
  while (!stack.empty()) {
    QTreeWidgetItem* i = stack.back();
    stack.pop_back();
    i->setData(0, kNodeRole, QVariant::fromValue(quintptr{0}));
    for (int c = 0; c < i->childCount(); ++c) stack.push_back(i->child(c));
  }
  // Deleting the item takes its child items along and moves the current item, which runs
  // OnSelChanged and publishes the neighbour. The save comes after that.
  delete item;
  SaveStore();
  ShowStoreNotices();
}

void CDlg_tree::OnOpenNodeFolder() {
  const std::u16string path = GetSelectedNodeDir();
  if (path.empty()) return;
  const std::string why = m_opener(win::Utf16ToUtf8(path));
  // The opener's result is an error text, so anything not empty is reported together with the path
  // that was tried.
  if (!why.empty()) ShowError(OpenFailedText(path, why));
}

void CDlg_tree::OnExportNode() {
  BookTreeHost* main = m_host;
  if (!main) return;
  main->RunBusyJob({8, 1, 1, 0, 0, 0});
}

// --- Menus and commands ---------------------------------------------------------------------

void CDlg_tree::OnRightClick(const QPoint& pos) {
  QTreeWidgetItem* item = m_tree.itemAt(pos);
  BookNode* node = NodeOf(item);
  // A click on empty space finds no item and opens no menu.
  if (!item || !node) return;
  // The commands act on the current item, not on the clicked one, so the clicked item is selected
  // before the menu appears.
  SelectItem(item);
  const UiTextTable& t = MainUiTexts();
  QMenu menu(this);
  menu.setStyleSheet(kMenuStyle);
  // Each action carries its command number as data, which is handed to OnCommand when chosen. The
  // numbers used here must match the cases there.
  auto add = [&menu, &t](UiTextId text, int id) { menu.addAction(Q(t[text]))->setData(id); };
  // The root offers neither rename nor remove, in line with OnRenameNode and OnDeleteNode, which
  // both turn the root away.
  if (node->type == kBookNodeRoot) {
    add(UiTextId::TreeMenu_CreateCategory, 1041);
    add(UiTextId::TreeMenu_OpenInIE, 1045);
  } else {
    add(UiTextId::TreeMenu_CreateSubNode, 1058);
    menu.addSeparator();
    add(UiTextId::TreeMenu_Rename, 1043);
    add(UiTextId::TreeMenu_Remove, 1044);
    menu.addSeparator();
    add(UiTextId::TreeMenu_OpenInIE, 1045);
    add(UiTextId::TreeMenu_ExportNode, 1059);
  }
  // The position is relative to the tree's viewport and is mapped to the screen from there. exec
  // waits for the operator and returns null when the menu is dismissed, in which case no command
  // runs.
  if (QAction* chosen = menu.exec(m_tree.viewport()->mapToGlobal(pos))) OnCommand(chosen->data().toInt());
}

void CDlg_tree::OnCommand(int id) {
  switch (id) {
    case 1041: OnNewCategoryAndBook(); break;
    case 1043: OnRenameNode(); break;
    case 1044: OnDeleteNode(); break;
    case 1045: OnOpenNodeFolder(); break;
    case 1058: OnNewChildNode(); break;
    case 1059: OnExportNode(); break;
    default: break;  // IDOK and IDCANCEL: the panel never closes
  }
}

// --- Store and messages -------------------------------------------------------------------------

void CDlg_tree::SaveStore() {
  BookTreeHost* main = m_host;
  // A failed save undoes nothing: the change stays in the store, the tree and the folders, and the
  // operator is told.
  if (main && !main->Store().SaveAll()) ShowError(SaveFailedText());
}

void CDlg_tree::ShowStoreNotices() {
  BookTreeHost* main = m_host;
  if (!main) return;
  for (const std::u16string& notice : main->Store().TakeNotices()) {
    dialogs::ShowMessage(main->Window(), MainUiTexts()[UiTextId::MessageBox_Warning], notice, false, true);
  }
}

void CDlg_tree::ShowError(const std::u16string& message) {
  BookTreeHost* main = m_host;
  // Errors are shown even without a host; the box then simply has no parent window.
  dialogs::ShowMessage(main ? main->Window() : nullptr, MainUiTexts()[UiTextId::MessageBox_Error], message, false,
                       false);
}

// --- Resizing -------------------------------------------------------------------------------------

void CDlg_tree::resizeEvent(QResizeEvent* e) {
  ChildPanel::resizeEvent(e);
  // Resize events can arrive before the dialog is created, when the tree is not set up yet.
  if (!IsCreated()) return;
  m_tree.setGeometry(0, 0, std::max(0, width() - 3), height());
  m_tree.show();
  BookTreeHost* main = m_host;
  if (!main) return;
  // The panel beside the tree has to follow its new width; which one that is depends on the
  // window's mode.
  if (main->IsPreviewMode())
    main->LayoutPageListPanel();
  else
    main->LayoutPreviewPanel();
  main->SetSwitchButtonImages(width() >= 3);
  // Only widths above 200 are remembered, so closing or nearly closing the panel does not
  // overwrite the useful width: 240 is stored, 180 is not.
  if (width() > 200) main->SetTreeWidth(width());
}

void CDlg_tree::mouseMoveEvent(QMouseEvent* e) {
  // The grip zone is the last ten pixels: in a panel 240 wide it starts at x = 230.
  if (e->pos().x() >= width() - 10) {
    setCursor(Qt::SizeHorCursor);
    m_nGripCode = 11;
  } else if (!s_bDragging) {
    unsetCursor();
  }
  if (s_bDragging && parentWidget()) {
    QRect r = geometry();
    // The left edge stays put and the right edge follows the pointer. The pointer may be left of
    // the panel during a drag, which gives a negative x, so it is held at 0. setGeometry leads to
    // resizeEvent, so the neighbouring panel is laid out during the drag.
    r.setRight(r.left() + std::max(0, e->pos().x()));
    setGeometry(r);
  }
}

void CDlg_tree::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (m_nGripCode == 11) setCursor(Qt::SizeHorCursor);
  s_bDragging = true;
  // The grab keeps move and release events coming to this panel when the pointer leaves it, as it
  // does when the panel is being widened. mouseReleaseEvent has to give it back.
  grabMouse();
}

void CDlg_tree::mouseReleaseEvent(QMouseEvent* e) {
  // Releasing another button during a drag neither ends it nor gives up the mouse.
  if (e->button() != Qt::LeftButton) return;
  s_bDragging = false;
  releaseMouse();
}
