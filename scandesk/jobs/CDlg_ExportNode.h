// The export-node dialog (dialog 161): the selected book and its child books
// in a tree with check boxes, the pages of the selected one, and the export
// settings. Export asks for the target folder and ends with OK, handing the
// checked books to the job; Cancel and the close button restore the
// settings as they were when the dialog opened.
#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <map>
#include <vector>

#include "dialogbase/SkinnedDialog.h"
#include "config/AppSettings.h"
#include "controls/FButton.h"
#include "controls/FListBox.h"
#include "controls/FStatic.h"

class BookNode;

class JobsHost;

class CDlg_ExportNode : public SkinnedDialog {
 public:
  static constexpr int IDD = 161;
  explicit CDlg_ExportNode(JobsHost* host, QWidget* parent = nullptr);
  ~CDlg_ExportNode() override;

  void FillTree();
  void ShowNodePages(BookNode* node);
  void OnExport();
  void CollectCheckedNodes();
  void RestoreMainView();

  // The checked books, in tree order, and every listed book whose export
  // flag is set (the job reads both after OK).
  std::vector<BookNode*> m_nodeList;
  std::vector<BookNode*> m_exportFlagged;

  QTreeWidget& Tree() { return m_tree; }
  controls::FListBox& List() { return m_list; }
  QPushButton& ExportButton() { return m_btnExport; }
  QCheckBox& SplitBox() { return m_chkSplit; }
  QRadioButton& TypeButton(int i) { return *m_type[i]; }
  // A click on the tree item's check box, as the tree reports it.
  void OnItemCheckClicked(QTreeWidgetItem* item);

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The settings the dialog edits; null without a host.
  AppSettings* Settings() const;
  void ShowForExportType(int type);
  void UpdateExportButton();
  void InsertBook(BookNode* node, QTreeWidgetItem* parent);
  BookNode* NodeOf(QTreeWidgetItem* item) const;
  void Leave(int result);

  JobsHost* const host_;
  controls::FStatic m_lblTitle;
  controls::FButton m_btnClose;
  QTreeWidget m_tree;
  controls::FListBox m_list;
  QRadioButton* m_type[3];
  QRadioButton* m_image[4];
  QRadioButton* m_ocr[4];
  QCheckBox m_chkSplit, m_chkSource, m_chkProcessed;
  QPushButton m_btnExport, m_btnCancel;
  AppSettings m_saved;
  bool m_bStarted = false;
};
