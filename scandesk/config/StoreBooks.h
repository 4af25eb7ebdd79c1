// The book store as the panels and jobs change it: saving the store, the
// book tree and its nodes, a book's page files and their thumbnails, and
// the two capture flags (AutoFlat, RemoveFinger). CAppData implements it
// (its comments tell each call); the hosts hand it out, and StoreSettings
// where only the settings, the texts or the books folder are read. Node and
// page pointers are borrowed; the tree owns them.
#pragma once

#include <string>
#include <vector>

class BookNode;
struct PageRecord;

class StoreBooks {
 public:
  virtual ~StoreBooks() = default;

  // --- The store's file ----------------------------------------------------
  // Rewrites the book tree, then the settings. False when either write failed.
  virtual bool SaveAll() = 0;
  // Messages for the operator gathered since the last call.
  virtual std::vector<std::u16string> TakeNotices() = 0;
  virtual const std::string& ConfigPath() const = 0;
  // The UI texts of the language read from its file.
  virtual void LoadUiTexts(const std::u16string& mode) = 0;

  // --- The book tree -------------------------------------------------------
  virtual BookNode* GetRootNode() const = 0;
  virtual std::u16string RootNodeName() const = 0;
  virtual bool CanUseNodeName(const BookNode* parent, const std::u16string& name,
                              const BookNode* self = nullptr) const = 0;
  virtual bool NodePathFits(const BookNode* parent, const std::u16string& relative) const = 0;
  virtual bool FolderOperationAllowed(const BookNode* node) const = 0;
  // The node's folder for writing into it, or empty after a notice.
  virtual std::u16string WritableNodeFolder(const BookNode* node) = 0;
  virtual int SweepBookFolders(const BookNode* book) = 0;
  virtual BookNode* CreateNode(const std::u16string& name, int type, BookNode* parent,
                               const std::u16string& createTime) = 0;
  virtual bool RenameNode(BookNode* node, const std::u16string& name) = 0;
  virtual bool DeleteNodeAndFolder(BookNode* node, BookNode* parent) = 0;
  virtual int CountCategories() const = 0;
  virtual std::u16string GetCategoryName(int index) const = 0;
  // The tree dropped from memory; the stored tree removed from the file.
  virtual void ClearBookTree() = 0;
  virtual bool RemoveBookTreeFromFile() = 0;

  // --- A book's page files -------------------------------------------------
  virtual PageRecord* AppendPageFile(const std::u16string& imagePath, BookNode* book,
                                     const std::u16string& bookName, bool paperType, bool seal,
                                     bool extraFlag, int scanPaperType, int colorMode) = 0;
  virtual PageRecord* InsertPageFile(const std::u16string& imagePath, BookNode* book, int index,
                                     const std::u16string& bookName, bool paperType, bool seal,
                                     bool extraFlag, int scanPaperType, int colorMode) = 0;
  virtual PageRecord* AddPageRecord(const std::u16string& filePath, BookNode* book, int index,
                                    const std::u16string& bookName, bool paperType, bool seal,
                                    bool extraFlag, int scanPaperType, int colorMode, int itemType,
                                    int shenFenZhengType) = 0;
  virtual bool MakeThumbnail(const std::u16string& imagePath, BookNode* node, int position,
                             const std::u16string& bookName) = 0;

  // --- The capture flags ---------------------------------------------------
  // Flatten every capture; take the fingers out of flattened pages.
  virtual bool IsAutoFlatOn() const = 0;
  virtual void SetAutoFlat(int on) = 0;
  virtual bool IsRemoveFingerOn() const = 0;
  virtual void SetRemoveFinger(int on) = 0;
};
