/*
 * Lets the user tick pages of the selected book and closes with OK or Cancel; it runs no export
 * itself. Opening fills the list from the host's selected book and sets the Export button and the
 * check-all look to match its ticks. Later changes come either from the check-all button through
 * OnCommand or from a single page through a list message in WindowProc. Both paths end in
 * UpdateExportState, which keeps Export in step with the ticks.
 */
#include "jobs/CDlg_ExportPart.h"

#include "dialogbase/MainUiTexts.h"
#include "roles/JobsHost.h"
#include "config/BookModel.h"
#include "config/CAppData.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "controls/PageListMessages.h"
#include "controls/SkinImage.h"
#include "dialogbase/ExportSkin.h"
#include "roles/SelectedBook.h"
#include "win/messagebox.h"

using controls::SkinPath;

namespace {
using dialogs::Q;
}  // namespace

CDlg_ExportPart::CDlg_ExportPart(JobsHost* host, QWidget* parent)
    : SkinnedDialog(parent, QSize(420, 560)),
      host_(host),
      m_lblTitle(this),
      m_btnClose(this, 1004),
      m_btnCheckAll(this, 1003),
      m_list(this),
      m_btnExport(this),
      m_btnCancel(this) {
  // The two plain Qt buttons carry no command id, so their clicks are passed on as 1007 and 1008
  // and end up in the same switch as the skinned buttons' 1003 and 1004.
  QObject::connect(&m_btnExport, &QPushButton::clicked, this, [this] { OnCommand(1007); });
  QObject::connect(&m_btnCancel, &QPushButton::clicked, this, [this] { OnCommand(1008); });
}

CDlg_ExportPart::~CDlg_ExportPart() = default;

BOOL CDlg_ExportPart::OnInitDialog() {
  PaintBackgroundImage(u"bg_small_NoToolBar.png", 1, 33, 1, 31);
  exportskin::SetupCloseButton(m_btnClose, *this);
  const UiTextTable& texts = MainUiTexts();
  const std::u16string title = texts[UiTextId::Tooltip_ExportPart];
  m_lblTitle.SetText(title.empty() ? u"Export Setting" : title);
  m_lblTitle.SetTextColor(0xFFFFFF);
  m_lblTitle.SetFont(u"Tahoma", 10, FALSE, 0, 0);
  m_lblTitle.SetParentMemDC(&m_memDC);
  m_lblTitle.setGeometry(10, 8, 300, 20);

  const std::u16string exportText = texts[UiTextId::ExportSetting_Export];
  const std::u16string cancelText = texts[UiTextId::Wizard_ButtonCancel];
  m_btnExport.setText(exportText.empty() ? QStringLiteral("导出") : Q(exportText));
  m_btnCancel.setText(cancelText.empty() ? QStringLiteral("取消") : Q(cancelText));
  m_btnExport.setGeometry(width() - 200, height() - 26, 90, 22);
  m_btnCancel.setGeometry(width() - 100, height() - 26, 90, 22);

  exportskin::SetupPageList(m_list);
  m_list.setGeometry(10, 70, width() - 20, height() - 110);
  SetCheckAllLook(1);
  // The button takes its width from the skin image, or 80 if that image cannot be loaded; the
  // height is fixed.
  const QSize checkAll = controls::LoadSkinImage(SkinPath(u"CheckAll\\normal.png")).size();
  m_btnCheckAll.setGeometry(10, 40, checkAll.isValid() ? checkAll.width() : 80, 24);
  m_btnCheckAll.SetParentMemDC(&m_memDC);
  m_btnCheckAll.show();

  JobsHost* main = host_;
  BookNode* node = main ? main->GetSelectedNode() : nullptr;
  // With no host, no selection or a node that is not a book, the list stays empty and
  // UpdateExportState below disables Export.
  if (node && node->type == kBookNodeBook) {
    m_list.SetItems(&node->pages, CAppData::GetNodeFolderPath(node, main->BooksFolder()));
    if (m_list.GetCount() > 0) m_list.SelectItem(0);
    m_list.ScrollToTop();
  }
  UpdateExportState();
  // The look has been 1 since the setup above. It turns to 0 only when every page is already
  // ticked, so that the first click clears them; the count test keeps an empty list at 1.
  if (!m_list.NoItemChecked() && m_list.AllItemsChecked() && m_list.GetCount() > 0) SetCheckAllLook(0);
  return TRUE;
}

void CDlg_ExportPart::UpdateExportState() {
  m_btnExport.setEnabled(m_list.GetCount() > 0 && m_list.HasCheckedItem());
}

void CDlg_ExportPart::SetCheckAllLook(int look) {
  // Kept because OnCommand reads it to decide what the next click does. Any value other than 1
  // gives the uncheck look.
  m_nCheckAllLook = look;
  if (look == 1)
    m_btnCheckAll.SetImages(SkinPath(u"CheckAll\\normal.png"), SkinPath(u"CheckAll\\hover.png"),
                            SkinPath(u"CheckAll\\normal_sel.png"), SkinPath(u"CheckAll\\disabled.png"));
  else
    m_btnCheckAll.SetImages(SkinPath(u"CheckAll\\normal_sel.png"), SkinPath(u"CheckAll\\hover_sel.png"),
                            SkinPath(u"CheckAll\\normal.png"), SkinPath(u"CheckAll\\disabled_sel.png"));
  m_btnCheckAll.update();
}

void CDlg_ExportPart::OnCommand(int id) {
  switch (id) {
    case 1003: {
      // Read before the look is flipped: at 1 the click ticks all pages and sets 0, and the next
      // click unticks them and sets 1 again.
      const bool checkAll = m_nCheckAllLook == 1;
      m_list.CheckAllItems(checkAll);
      m_list.update();
      UpdateExportState();
      SetCheckAllLook(checkAll ? 0 : 1);
      break;
    }
    case 1007: EndDialog(IDOK); break;
    case 1008:
    case 1004: EndDialog(IDCANCEL); break;
    default: break;
  }
}

LRESULT CDlg_ExportPart::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAGELIST_TOGGLE_CHECK) {
    // If the parameters match no page, nothing changes, but the message still counts as handled.
    if (PageRecord* page = m_list.FindNotifiedItem(wParam, lParam)) {
      page->isChecked = !page->isChecked;
      m_list.update();
      UpdateExportState();
    }
    return 0;
  }
  return SkinnedDialog::WindowProc(message, wParam, lParam);
}
