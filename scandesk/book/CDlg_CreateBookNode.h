// The new-book wizard (dialog 146): names a new category and book, proposes
// unique default names, and on Create adds the nodes to the book store and
// the book tree, selecting the new book. On a first start it makes the
// store's root too.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <string>

#include "dialogbase/SkinnedDialog.h"
#include "controls/FButton.h"
#include "controls/FPictureCtrl.h"
#include "controls/FStatic.h"
#include "win/messagebox.h"

class BookNode;
class CDlg_tree;
class StoreBooks;
class UiTextTable;

class CDlg_CreateBookNode : public SkinnedDialog {
 public:
  static constexpr int IDD = 146;
  // The nodes go into the store and the tree; the texts are the store's.
  CDlg_CreateBookNode(StoreBooks& store, const UiTextTable& texts, CDlg_tree& tree, QWidget* parent = nullptr);
  ~CDlg_CreateBookNode() override;

  static std::u16string ConvertLineBreaks(const std::u16string& text);

  // Create: the nodes are made and the dialog ends with IDOK; a refused
  // name keeps the dialog open.
  void OnCreate();
  void OnCancel() { EndDialog(IDCANCEL); }

  QLineEdit& CategoryField() { return m_editCategory; }
  QLineEdit& BookField() { return m_editBook; }
  const std::u16string& HintText() const { return m_strHint; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  StoreBooks& m_store;
  const UiTextTable& m_texts;
  CDlg_tree& m_tree;
  controls::FButton m_btnClose;
  controls::FStatic m_lblTitle;
  controls::FPictureCtrl m_picLogo;
  controls::FStatic m_lblCategory, m_lblBook;
  QLineEdit m_editCategory, m_editBook;
  QPushButton m_btnCreate, m_btnCancel;
  controls::FPictureCtrl m_picHint;
  controls::FStatic m_lblHint;
  controls::FStatic m_lblNum;
  QSpinBox m_spinNum;  // the number field with its spin buttons
  std::u16string m_strHint;
};
