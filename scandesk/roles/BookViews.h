// The main window's book panels as the tree, the page list and the new-book
// wizard reach each other: the window itself (parent of the boxes they
// open), the book store and the three panels. The main dialog implements it.
#pragma once

class CAppData;
class CDlg_FileList;
class CDlg_ImgPreview;
class CDlg_tree;
class QWidget;

class BookViews {
 public:
  virtual ~BookViews() = default;

  virtual QWidget* Window() = 0;
  virtual CAppData& AppData() = 0;
  virtual CDlg_tree& BookTree() = 0;
  virtual CDlg_FileList& PageList() = 0;
  virtual CDlg_ImgPreview& Preview() = 0;
};
