/*
 * Lets the user tick which books and pages of the selected book to export, and in which format.
 * The tree holds the book with its child books, the list shows the pages of the current one, and
 * node pointers kept in the tree items join the two. Ticks go straight into the page records.
 * m_bStarted keeps tree signals from reaching the handlers while code fills the tree or changes a
 * box. Export gathers the ticked nodes, and both ways out pass through Leave, which puts the main
 * window's controls back.
 */
#include "jobs/CDlg_ExportNode.h"

#include <QButtonGroup>
#include <QFont>

#include "dialogbase/MainUiTexts.h"
#include "roles/JobsHost.h"
#include "config/BookModel.h"
#include "config/CAppData.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "controls/CPathDialog.h"
#include "controls/PageListMessages.h"
#include "dialogbase/ExportSkin.h"
#include "roles/SelectedBook.h"
#include "win/messagebox.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

using dialogs::Q;
std::u16string Num(int v) { return win::Utf8ToUtf16(std::to_string(v)); }

using win::Trim;

}  // namespace

CDlg_ExportNode::CDlg_ExportNode(JobsHost* host, QWidget* parent)
    : SkinnedDialog(parent, QSize(640, 520)),
      host_(host),
      m_lblTitle(this),
      m_btnClose(this, 1004),
      m_tree(this),
      m_list(this),
      m_chkSplit(this),
      m_chkSource(this),
      m_chkProcessed(this),
      m_btnExport(this),
      m_btnCancel(this) {
  const char* types[3] = {"Image", "PDF", "OCR"};
  const char* images[4] = {"jpg", "png", "bmp", "tif"};
  // The OCR types as the export dialog names them (type 0 writes RTF).
  const char* ocr[4] = {"rtf", "xls", "txt", "Searchable PDF"};
  // The radio buttons share one parent, and Qt would by default let just one of the eleven be
  // checked. Three groups keep type, image format and OCR format independent.
  auto* typeGroup = new QButtonGroup(this);
  auto* imageGroup = new QButtonGroup(this);
  auto* ocrGroup = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    m_type[i] = new QRadioButton(types[i], this);
    m_type[i]->setGeometry(250 + 100 * i, 300, 95, 20);
    // The id given to the group is the position that goes into the settings when the button is
    // clicked.
    typeGroup->addButton(m_type[i], i);
  }
  for (int i = 0; i < 4; ++i) {
    m_image[i] = new QRadioButton(images[i], this);
    m_image[i]->setGeometry(250 + 80 * i, 330, 75, 20);
    imageGroup->addButton(m_image[i], i);
    m_ocr[i] = new QRadioButton(ocr[i], this);
    // The OCR formats share the row at y 330 with the image formats, and ShowForExportType shows
    // one set at most.
    m_ocr[i]->setGeometry(250 + 90 * i, 330, i == 3 ? 130 : 88, 20);
    ocrGroup->addButton(m_ocr[i], i);
  }
  // idClicked comes from user clicks, not from setChecked, so loading the stored choices in
  // OnInitDialog does not write them again.
  QObject::connect(typeGroup, &QButtonGroup::idClicked, this, [this](int id) {
    if (AppSettings* s = Settings()) s->ExportType = Num(id);
    ShowForExportType(id);
  });
  QObject::connect(imageGroup, &QButtonGroup::idClicked, this, [this](int id) {
    if (AppSettings* s = Settings()) s->Image = Num(id);
  });
  QObject::connect(ocrGroup, &QButtonGroup::idClicked, this, [this](int id) {
    if (AppSettings* s = Settings()) s->OcrSaveType = Num(id);
  });
  m_chkSplit.setText(QStringLiteral("Split processed image"));
  m_chkSplit.setGeometry(250, 370, 300, 20);
  // The hidden boxes keep their state, and the source box still counts in UpdateExportButton.
  m_chkSource.hide();
  m_chkProcessed.hide();
  QObject::connect(&m_chkSplit, &QCheckBox::clicked, this, [this](bool on) {
    if (AppSettings* s = Settings()) s->SplitCheck = on ? u"1" : u"0";
    UpdateExportButton();
  });
  QObject::connect(&m_chkSource, &QCheckBox::clicked, this, [this](bool on) {
    if (AppSettings* s = Settings()) s->ImageType_SourceCheck = on ? u"1" : u"0";
    UpdateExportButton();
  });
  QObject::connect(&m_chkProcessed, &QCheckBox::clicked, this, [this](bool on) {
    if (AppSettings* s = Settings()) s->ImageType_ProcessedCheck = on ? u"1" : u"0";
  });
  QObject::connect(&m_btnExport, &QPushButton::clicked, this, [this] { OnCommand(1006); });
  QObject::connect(&m_btnCancel, &QPushButton::clicked, this, [this] { OnCommand(1007); });
  // Qt also reports a change to no item, for example when the tree is cleared, hence the null
  // test.
  QObject::connect(&m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (m_bStarted && item) ShowNodePages(NodeOf(item));
  });
  // Qt sends itemChanged for new texts and data as well as for ticks, so building the tree would
  // set it off many times; the flag holds those back.
  QObject::connect(&m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    if (m_bStarted) OnItemCheckClicked(item);
  });
}

CDlg_ExportNode::~CDlg_ExportNode() = default;

BOOL CDlg_ExportNode::OnInitDialog() {
  PaintBackgroundImage(u"bg_small_NoToolBar.png", 1, 33, 1, 31);
  exportskin::SetupCloseButton(m_btnClose, *this);
  const UiTextTable& texts = MainUiTexts();
  m_lblTitle.SetText(texts[UiTextId::ExportSetting_Caption]);
  m_lblTitle.SetTextColor(0xFFFFFF);
  m_lblTitle.SetFont(u"Tahoma", 10, FALSE, 0, 0);
  m_lblTitle.SetParentMemDC(&m_memDC);
  m_lblTitle.setGeometry(10, 8, 300, 20);
  // Falls back to the given text when the language table has no entry.
  auto caption = [&](QAbstractButton& b, UiTextId id, const char* fallback) {
    const std::u16string t = texts[id];
    b.setText(t.empty() ? QString::fromUtf8(fallback) : Q(t));
  };
  caption(m_btnExport, UiTextId::ExportSetting_Export, "导出");
  caption(m_btnCancel, UiTextId::Wizard_ButtonCancel, "取消");
  caption(m_chkSplit, UiTextId::ExportSetting_SplitCheck, "Split processed image");
  caption(*m_type[0], UiTextId::ExportSetting_Image, "Image");
  caption(*m_ocr[3], UiTextId::ExportSetting_SearchablePDF, "Searchable PDF");
  m_btnExport.setGeometry(width() - 200, height() - 30, 90, 22);
  m_btnCancel.setGeometry(width() - 100, height() - 30, 90, 22);
  const QString white = QStringLiteral("color: white; background: #464646;");
  for (QWidget* w : std::initializer_list<QWidget*>{&m_chkSplit, m_type[0], m_type[1], m_type[2]}) w->setStyleSheet(white);
  for (int i = 0; i < 4; ++i) {
    m_image[i]->setStyleSheet(white);
    m_ocr[i]->setStyleSheet(white);
  }

  m_tree.setGeometry(10, 40, 220, height() - 80);
  m_tree.setHeaderHidden(true);
  m_tree.setStyleSheet(QStringLiteral("QTreeWidget { background: #535353; color: white; }"));
  QFont font(QStringLiteral("tahoma"));
  font.setPointSize(9);
  m_tree.setFont(font);
  exportskin::SetupPageList(m_list);
  m_list.setGeometry(240, 40, width() - 250, 250);

  if (AppSettings* s = Settings()) {
    // The copy that Leave restores on cancelling; it must be taken before ExportType is written
    // further down.
    m_saved = *s;
    m_chkSource.setChecked(win::ParseInt(s->ImageType_SourceCheck) != 0);
    m_chkProcessed.setChecked(win::ParseInt(s->ImageType_ProcessedCheck) != 0);
    m_chkSplit.setChecked(win::ParseInt(s->SplitCheck) != 0);
    const int type = win::ParseInt(s->ExportType);
    // An unusable type checks the first button, so that one type is always chosen.
    m_type[type >= 0 && type <= 2 ? type : 0]->setChecked(true);
    const int image = win::ParseInt(s->Image);
    // The other export dialog also knows image format 4, Multi TIFF, which has no button here.
    // Then none is checked, and the stored 4 stays unless the user picks a format.
    if (image >= 0 && image <= 3) m_image[image]->setChecked(true);
    const int ocr = win::ParseInt(s->OcrSaveType);
    if (ocr >= 0 && ocr <= 3) m_ocr[ocr]->setChecked(true);
    ShowForExportType(type);
    s->ExportType = Num(type);
  }
  // Filled while m_bStarted is still false, so the tree's signals are ignored until the dialog is
  // complete.
  FillTree();
  UpdateExportButton();
  m_bStarted = true;
  return TRUE;
}

// Tests for 1 and 2 rather than for 0, so an unusable type such as 5 shows the image formats, in
// line with the first button being checked for it. PDF, type 1, shows neither set.
void CDlg_ExportNode::ShowForExportType(int type) {
  for (int i = 0; i < 4; ++i) {
    m_image[i]->setVisible(type != 1 && type != 2);
    m_ocr[i]->setVisible(type == 2);
  }
}

// An export needs source or split images; the processed box does not count.
void CDlg_ExportNode::UpdateExportButton() {
  m_btnExport.setEnabled(m_chkSource.isChecked() || m_chkSplit.isChecked());
}

// Reads back the pointer that InsertBook stored. The item does not own the node, so the book must
// outlive the tree's use of it.
BookNode* CDlg_ExportNode::NodeOf(QTreeWidgetItem* item) const {
  return item ? static_cast<BookNode*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// Adds a book and then its child books below it, so the tree repeats the nesting of the books;
// children of another type are left out. The boxes start ticked, and the pages are ticked with
// them so that both agree, whatever ticks an earlier use left behind.
void CDlg_ExportNode::InsertBook(BookNode* node, QTreeWidgetItem* parent) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&m_tree);
  item->setText(0, Q(node->name));
  item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(node)));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(0, Qt::Checked);
  for (PageRecord* page : node->pages) page->isChecked = true;
  // Keeps a node from being listed twice when it is inserted again.
  if (std::find(m_exportFlagged.begin(), m_exportFlagged.end(), node) == m_exportFlagged.end())
    m_exportFlagged.push_back(node);
  for (BookNode* child : node->children)
    if (child->type == kBookNodeBook) InsertBook(child, item);
}

AppSettings* CDlg_ExportNode::Settings() const { return host_ ? &host_->Settings() : nullptr; }

void CDlg_ExportNode::FillTree() {
  m_tree.clear();
  JobsHost* main = host_;
  BookNode* node = main ? main->GetSelectedNode() : nullptr;
  // The tree stays empty without a host, without a selected node, or when that node is not a book.
  if (!node || node->type != kBookNodeBook) return;
  InsertBook(node, nullptr);
  QTreeWidgetItem* top = m_tree.topLevelItem(m_tree.topLevelItemCount() - 1);
  m_tree.setCurrentItem(top);
  top->setExpanded(true);
  // Called directly because the handler for the changed current item still ignores signals at this
  // point.
  ShowNodePages(node);
}

void CDlg_ExportNode::ShowNodePages(BookNode* node) {
  JobsHost* main = host_;
  if (!node || !main) return;
  m_list.SetItems(&node->pages, CAppData::GetNodeFolderPath(node, main->BooksFolder()));
  // An empty book has no item 0 to select.
  if (!node->pages.IsEmpty()) {
    m_list.SelectItem(0);
    m_list.ScrollToTop();
  }
  m_list.update();
}

// Passes the tick of a book on to its own pages; child books keep theirs and have to be ticked
// separately.
void CDlg_ExportNode::OnItemCheckClicked(QTreeWidgetItem* item) {
  BookNode* node = NodeOf(item);
  if (!node) return;
  const bool checked = item->checkState(0) == Qt::Checked;
  for (PageRecord* page : node->pages) page->isChecked = checked;
  // Changing the current item already shows its pages through the signal. The call below is still
  // needed when the item was current before, as no signal comes then and the list has to show the
  // new ticks.
  if (m_tree.currentItem() != item) m_tree.setCurrentItem(item);
  ShowNodePages(node);
}

LRESULT CDlg_ExportNode::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAGELIST_TOGGLE_CHECK) {
    // Finds the page the message is about; a page that is not found ends the message without a
    // change.
    PageRecord* page = m_list.FindNotifiedItem(wParam, lParam);
    if (!page) return 0;
    page->isChecked = !page->isChecked;
    m_list.update();
    if (QTreeWidgetItem* item = m_tree.currentItem()) {
      // The box stands for at least one ticked page. With three pages, unticking one leaves the
      // box on, unticking the last one clears it, and ticking any of them sets it again.
      const bool any = m_list.HasCheckedItem();
      const bool boxChecked = item->checkState(0) == Qt::Checked;
      if (boxChecked != any) {
        // Only the box follows: the pages keep their own ticks.
        m_bStarted = false;
        // setCheckState sends itemChanged before it returns. With m_bStarted still true,
        // OnItemCheckClicked would run and, after a single page was ticked, tick the other pages
        // of the book too.
        item->setCheckState(0, any ? Qt::Checked : Qt::Unchecked);
        m_bStarted = true;
      }
    }
    return 0;
  }
  return SkinnedDialog::WindowProc(message, wParam, lParam);
}

// Rebuilds both lists from the boxes, replacing the nodes flagged while the tree was filled.
// Parents come before their children, and the walk goes on below an unticked book, so a ticked
// child is still taken.
void CDlg_ExportNode::CollectCheckedNodes() {
  m_nodeList.clear();
  m_exportFlagged.clear();
  // A std::function, because the lambda has to call itself by name.
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    BookNode* node = NodeOf(item);
    if (node && item->checkState(0) == Qt::Checked) {
      m_nodeList.push_back(node);
      m_exportFlagged.push_back(node);
    }
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < m_tree.topLevelItemCount(); ++i) walk(m_tree.topLevelItem(i));
}

void CDlg_ExportNode::OnExport() {
  const std::u16string title = MainUiTexts()[UiTextId::Tooltip_ChooseDstDir];
  const AppSettings* settings = Settings();
  // The chooser starts at the stored folder, or with an empty path when there is no host.
  controls::CPathDialog chooser(this, nullptr, title, settings ? Trim(settings->ExportDirectory) : std::u16string(), 9);
  if (chooser.DoModal() != 1) return;  // the dialog stays open
  if (AppSettings* s = Settings()) s->ExportDirectory = Trim(chooser.GetPathName());
  // Gathered while the tree still holds the user's ticks and before Leave ends the dialog.
  CollectCheckedNodes();
  Leave(IDOK);
}

// Sets the main window by what the selected node holds: with no items, toolbar state 1 with the
// scan buttons instead of the edit buttons; otherwise state 0 with the edit buttons.
void CDlg_ExportNode::RestoreMainView() {
  JobsHost* main = host_;
  if (!main) return;
  main->FrameSingleView();
  if (CAppData::GetNodeItemCount(main->GetSelectedNode()) < 1) {
    main->SetToolbarState(1);
    main->ShowEditButtons(false);
    main->ShowScanButtons(true);
  } else {
    main->SetToolbarState(0);
    main->ShowEditButtons(true);
  }
}

// The common way out. IDOK keeps the settings as clicked, while other results restore the copy
// taken on opening; the main view is put back in both cases, before the dialog ends.
void CDlg_ExportNode::Leave(int result) {
  if (result != IDOK) {
    // Cancel undoes the settings clicked here.
    if (AppSettings* s = Settings()) *s = m_saved;
  }
  RestoreMainView();
  EndDialog(result);
}

void CDlg_ExportNode::OnCommand(int id) {
  switch (id) {
    case 1006: OnExport(); break;
    case 1007:
    // The close button has id 1004 and acts exactly like Cancel.
    case 1004: Leave(IDCANCEL); break;
    default: break;
  }
}
