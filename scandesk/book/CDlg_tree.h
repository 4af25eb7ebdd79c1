// The book tree panel (dialog 131) at the left of the main window: the book
// store as a tree of a root, its categories and their books. The selected
// node is written into the shared page selection as what was chosen, with
// an opened book and its first page, which the page list, the preview and
// the main window's frame follow; a right-click menu
// creates, renames, deletes and opens nodes. Folders move on disk at once
// and Config.xml is saved right after each change, so the two never
// disagree after a crash. The panel never owns a node: items carry
// pointers into the book store.
#pragma once

#include <QFont>
#include <functional>
#include <string>

#include "dialogbase/ChildPanel.h"
#include "controls/CScrollBarTree.h"
#include "roles/SelectedBook.h"

class BookNode;
class BookTreeHost;
namespace book {
class PageSelection;
enum class ChosenNode;
}
class QTreeWidgetItem;

class CDlg_tree : public ChildPanel, public SelectedBook {
 public:
  static constexpr int IDD = 131;
  CDlg_tree();
  ~CDlg_tree() override;

  // The main window the tree works for; without one it shows nothing and
  // changes nothing.
  void SetHost(BookTreeHost* host) { m_host = host; }
  // The selection the chosen node, book and first page are written into;
  // without one the page list, the preview and the frame are left as they
  // are.
  void SetSelection(book::PageSelection* selection) { m_selection = selection; }

  // --- Queries ---------------------------------------------------------------
  int GetItemCount() const;
  // The node of the selected item, or null.
  BookNode* GetSelectedNode() const override;
  std::u16string GetSelectedItemText() const override;
  std::u16string GetParentItemText() const;
  std::u16string GetSelectedNodeDir() const override;
  std::u16string GetSelectedNodeSourceDir() const override;
  std::u16string GetSelectedNodeProcessedDir() const override;

  // --- Filling and showing ------------------------------------------------------
  // Adds the items of the book store's tree; existing items stay.
  void FillFromBookStore();
  // Writes the selected node (none, a category or the root, a book left
  // closed, or an opened book with its first page) into the selection, which
  // the page list, the preview and the main window's frame follow; the node
  // becomes lastSelNode, and an opened book's folders are swept first.
  void ShowSelectedNode();
  // The root item's text from the UI texts: RootName, or "Books" when it is
  // empty (the root node keeps its own name).
  static std::u16string RootItemText();
  void SetRootItemText();

  // --- Creating, renaming, deleting -----------------------------------------------
  // A node of the name under the selected node, selected and shown. Null
  // (after telling the operator why) when nothing is selected or the name
  // is refused.
  BookNode* CreateChildNode(const std::u16string& name);
  // A category under the root with a book in it, with the given names; both
  // names are checked before either node is made. The book is selected and
  // shown. False (after telling the operator why) when refused.
  bool CreateCategoryAndBook(const std::u16string& category, const std::u16string& book);
  // Both names are usable for a new category under root (null: none yet)
  // and a book in it; otherwise the operator is told and false returned.
  bool AcceptNewNames(const BookNode* root, const std::u16string& category, const std::u16string& book);
  // Base text, then base + 1, 2, ... : the first no child of the selected
  // node is called.
  std::u16string MakeUniqueChildName() const;
  // A category under the root with a book in it, both given default names.
  void OnNewCategoryAndBook();
  void OnNewChildNode();
  void OnRenameNode();
  // A finished label edit: moves the folder, then renames the node. False
  // when nothing changed.
  bool OnEndLabelEdit(QTreeWidgetItem* item, const std::u16string& text);
  void OnDeleteNode();
  void OnOpenNodeFolder();
  // Command 1059: busy-dialog job 8 exports the books chosen in its dialog.
  void OnExportNode();
  void OnRightClick(const QPoint& pos);

  // Items: the root item is inserted at the top; the others under their
  // parent item, bound to their node.
  QTreeWidgetItem* InsertRootItem(BookNode* root);
  // Unsafe names from Config.xml show in red with the reason as tool tip.
  static void MarkIfUnsafe(QTreeWidgetItem* item, const BookNode* node);
  QTreeWidgetItem* InsertItem(BookNode* node, QTreeWidgetItem* parent);
  QTreeWidgetItem* RootItem() const;
  static BookNode* NodeOf(const QTreeWidgetItem* item);
  void SelectItem(QTreeWidgetItem* item);
  controls::CScrollBarTree& Tree() { return m_tree; }

  // Opens a folder with the desktop's file manager; tests replace it.
  // Returns an error text, empty on success.
  using FolderOpener = std::function<std::string(const std::string& path)>;
  void SetFolderOpener(FolderOpener opener) { m_opener = std::move(opener); }

  // Moves a folder without replacing anything at the target; false when the
  // target exists or the move fails.
  static bool MoveFolderNoReplace(const std::string& from, const std::string& to);

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  void resizeEvent(QResizeEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void AddNodeItems(BookNode* node, QTreeWidgetItem* parent);
  void OnSelChanged(QTreeWidgetItem* current);
  // The kind of node chosen, with the book when it is opened, is the
  // selection's.
  void ChooseNode(book::ChosenNode kind, BookNode* book);
  // Saves Config.xml; tells the operator when that failed.
  void SaveStore();
  // Shows the store's gathered notices, one box each.
  void ShowStoreNotices();
  void ShowError(const std::u16string& message);

  BookTreeHost* m_host = nullptr;
  book::PageSelection* m_selection = nullptr;
  QFont m_font;
  int m_nGripCode = 0;
  controls::CScrollBarTree m_tree;
  int m_bInitialised = 0;
  FolderOpener m_opener;
  static bool s_bDragging;
};
