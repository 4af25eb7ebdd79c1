// CAppData: the one owner of the program's persistent state: the settings
// record, the book tree with its folders under OutputDir, and the UI texts,
// all kept in Config.xml plus one language file per language.
//
// Paths are UTF-8 with '/' separators; node names, page paths and other
// stored values are UTF-16 texts. Node and page pointers handed out are
// borrowed; the tree owns them.
#pragma once

#include <string>
#include <vector>

#include "config/AppSettings.h"
#include "config/BookModel.h"
#include "config/StoreBooks.h"
#include "config/UiTextTable.h"

class XmlDocument;

class CAppData final : public StoreBooks {
 public:
  CAppData();
  CAppData(const CAppData&) = delete;
  CAppData& operator=(const CAppData&) = delete;
  // Saves everything unless no-save is set.
  ~CAppData() override;

  // --- Life cycle and persistence ------------------------------------------
  // Writes the default file when none exists, then reads the settings, the
  // book tree and the UI texts of the chosen language. A file that is not
  // well-formed is salvaged (unless no-save is set): the original is kept
  // aside byte for byte, what the parser indexed is taken over and a clean
  // file is written; a file with nothing readable is replaced by a fresh
  // default. Either is reported through TakeNotices().
  void Open(const std::string& path);
  // Rewrites the book tree, then the settings. False when either write failed.
  bool SaveAll() override;
  // Set before Open, it also keeps Open from writing anything but a missing
  // default file.
  void SetNoSave(bool noSave) { noSave_ = noSave; }
  // Loads Resource/Language/<mode>.xml beside Config.xml into the UI texts;
  // a mode that is no plain file name loads nothing.
  void LoadUiTexts(const std::u16string& mode) override;
  // 0 when a file exists at the path, 1 when the default file was written,
  // -1 when writing it failed.
  int WriteDefaultConfig(const std::string& path);
  // Messages for the operator gathered since the last call (salvaged
  // Config.xml, refused folder operations); the main window shows them.
  std::vector<std::u16string> TakeNotices() override;

  AppSettings& Settings() { return settings_; }
  const AppSettings& Settings() const { return settings_; }
  UiTextTable& UiTexts() { return uiTexts_; }
  const UiTextTable& UiTexts() const { return uiTexts_; }
  BookModel& Model() { return model_; }
  const std::string& ConfigPath() const override { return configPath_; }

  // --- Settings accessors --------------------------------------------------
  std::u16string GetOutputDir() const { return settings_.OutputDir; }
  std::u16string GetLanguageMode() const { return settings_.LanguageMode; }
  void SetLanguageMode(const std::u16string& mode) { settings_.LanguageMode = mode; }
  int GetOutputImageFormat() const;
  void SetOutputImageFormat(int format);
  int GetFlatOutputFormat() const;
  void SetFlatOutputFormat(int format);
  bool IsAutoFlatOn() const override;
  void SetAutoFlat(int on) override;
  bool IsRemoveFingerOn() const override;
  void SetRemoveFinger(int on) override;
  bool GetStartScanTipShown() const { return settings_.startScanTipShown; }
  void SetStartScanTipShown(bool shown) { settings_.startScanTipShown = shown; }

  // --- Book store ----------------------------------------------------------
  BookNode* GetRootNode() const override { return model_.root.get(); }
  // The root's name: the UI text RootName, or "Books" when it is empty.
  std::u16string RootNodeName() const override;
  // A name the operator may give a new or renamed node under parent: not
  // empty, no "." or "..", no separators, control or reserved characters,
  // within the file system's limits (NodePathFits) and not the name of
  // another child of parent (`self` excepted).
  bool CanUseNodeName(const BookNode* parent, const std::u16string& name,
                      const BookNode* self = nullptr) const override;
  // Names (one, or "category/book") under parent fit the file system: each
  // at most 255 bytes, and the longest page path below them within the
  // path limit.
  bool NodePathFits(const BookNode* parent, const std::u16string& relative) const override;
  // The node's folder (ending in '/') for writing into it: every name from
  // the root down is safe, OutputDir is absolute, and the path fits and
  // stays inside OutputDir with no symlinked component. Empty otherwise,
  // after a notice naming the node. Every writer into a book's folders
  // asks here before it creates anything.
  std::u16string WritableNodeFolder(const BookNode* node) override;
  // A book being opened: removes the stale temporary files of killed
  // writers from its folder, Source, Processed and their thumbnail folders
  // (nothing for a book that may not be written). How many went.
  int SweepBookFolders(const BookNode* book) override;
  // Creates the node's folder (not for the root), then the node. Null when
  // the name is refused or the folder cannot be placed safely. An empty
  // root name becomes RootNodeName(). When a folder of the name exists
  // already, the node gets the name followed by 2, 3, ... (the first free
  // one) and a notice tells the operator.
  BookNode* CreateNode(const std::u16string& name, int type, BookNode* parent,
                       const std::u16string& createTime) override;
  // OutputDir/ancestors/name with all missing levels; a book also gets its
  // Source and Processed folders, each with KelvoThumbnail. False when
  // refused (no root parent, unsafe names, OutputDir empty or relative).
  bool CreateNodeFolder(const std::u16string& name, BookNode* parent, int type);
  // Makes the node; with a parent it is appended to the parent's children,
  // without one it becomes the root.
  BookNode* AttachNewNode(const std::u16string& name, int type, BookNode* parent,
                          const std::u16string& createTime);
  // base, '/' when missing, then the names from the root down to the node,
  // each followed by '/'. A null node gives base.
  static std::u16string GetNodeFolderPath(const BookNode* node, const std::u16string& base);
  static int GetNodeItemCount(const BookNode* node);
  // Sets the name; false (and no change) for a null node or a refused name.
  // The caller moves the folder first.
  bool RenameNode(BookNode* node, const std::u16string& name) override;
  int CountCategories() const override;
  std::u16string GetCategoryName(int index) const override;
  // Removes exactly this node (by identity) from the tree and deletes it.
  // With deleteFolder its folder goes too (the root's folder is emptied and
  // kept), but only when it lies strictly inside an absolute base, no
  // component is a symlink, no unsafe name is involved and no same-named
  // sibling shares it. False when the folder was refused or not fully
  // removed; the node leaves the tree in every case.
  bool DeleteNode(BookNode* node, BookNode* parent, const std::u16string& base, bool deleteFolder);
  bool DeleteNodeAndFolder(BookNode* node, BookNode* parent) override;
  void ClearBookTree() override;
  // Deletes the folder's contents (and the folder itself with removeSelf);
  // symlinks inside are removed, never followed. False at the first failure.
  static bool DeleteFolderTree(const std::u16string& path, bool removeSelf);

  // Pages. The image lies already in the book's Source folder.
  PageRecord* AppendPageFile(const std::u16string& imagePath, BookNode* book,
                             const std::u16string& bookName, bool paperType, bool seal,
                             bool extraFlag, int scanPaperType, int colorMode) override;
  PageRecord* InsertPageFile(const std::u16string& imagePath, BookNode* book, int index,
                             const std::u16string& bookName, bool paperType, bool seal,
                             bool extraFlag, int scanPaperType, int colorMode) override;
  // The book's folder, "Source/" and the image path's file name.
  std::u16string GetSourceFilePath(const std::u16string& imagePath, const BookNode* book) const;
  PageRecord* AppendPageRecord(const std::u16string& filePath, BookNode* book,
                               const std::u16string& bookName, bool paperType, bool seal,
                               bool extraFlag, int scanPaperType, int colorMode, int itemType);
  PageRecord* AddPageRecord(const std::u16string& filePath, BookNode* book, int index,
                            const std::u16string& bookName, bool paperType, bool seal,
                            bool extraFlag, int scanPaperType, int colorMode, int itemType,
                            int shenFenZhengType) override;
  static int NextPageId(const CPtrArray_ex<PageRecord>& pages);
  // Characters after the last '/' and before the last dot.
  static std::u16string BaseNameOf(const std::u16string& path);

  // Thumbnails: the image scaled so that its longer side is 200 pixels,
  // written to KelvoThumbnail/<file name> beside it in the format of its
  // extension. False when nothing was written.
  bool MakeThumbnail(const std::u16string& imagePath);
  bool MakeThumbnail(const std::u16string& imagePath, BookNode* node, int position,
                     const std::u16string& bookName) override;
  static bool WriteThumbnail(const std::u16string& imagePath);
  // The image writer for a format name ("jpg", "JPEG", "tif", "png", …).
  static bool GetEncoderClsid(const std::u16string& formatName, std::string* writerFormat);

  // --- Tree persistence ----------------------------------------------------
  // Reads the tree from the file into an empty model. False when the file
  // yields no readable document.
  bool LoadBookTree(const std::string& path);
  // Rewrites the stored tree from the model (without a root: removes the
  // stored tree when this run deleted the root).
  bool SaveBookTree();
  // The model's tree in place of the document's stored one.
  void PutBookTree(XmlDocument& doc) const;
  bool RemoveBookTreeFromFile() override;
  void WriteNodeElement(XmlDocument& doc, const BookNode* node) const;
  void LoadChildNodes(XmlDocument& doc, BookNode* parent);
  void ReadTreeFrom(XmlDocument& doc);

  // False when the node or an ancestor carries an unsafe name: no folder
  // operation may touch its folder.
  bool FolderOperationAllowed(const BookNode* node) const override;

 private:
  void Notice(std::u16string text) { notices_.push_back(std::move(text)); }
  bool Salvage(XmlDocument& doc, bool indexed);

  BookModel model_;
  AppSettings settings_;
  UiTextTable uiTexts_;
  std::string configPath_;
  bool noSave_ = false;
  std::vector<std::u16string> notices_;
};

// True when the path names an existing folder.
bool FolderExists(const std::u16string& path);
