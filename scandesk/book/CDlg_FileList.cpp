// CDlg_FileList: skins, layout, binding, page paths, showing a page,
// selection, navigation and the button groups.
#include "book/CDlg_FileList.h"

#include <QFontMetrics>
#include <filesystem>
#include <system_error>
#include <utility>

#include "dialogbase/DialogUnits.h"
#include "dialogbase/CaptureMessages.h"
#include "book/PageSelection.h"
#include "config/CAppData.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "controls/PageListMessages.h"
#include "controls/SkinImage.h"
#include "roles/CaptureIntakeHost.h"
#include "roles/PageListHost.h"
#include "roles/SelectedBook.h"
#include "win/paths.h"
#include "win/strings.h"

using controls::SkinPath;

// Shared by all instances, as it is static. OnSelectPage compares with it, so a second
// notification for the page already shown does not send it through the selection again. The start
// value -1 matches no page, as ids below zero mean none.
int CDlg_FileList::s_nLastShownPageId = -1;

namespace {

// Row heights of the two views. InitListSkin and OnThumbnailView use the same value, so the list
// starts in the height of the thumbnail view.
constexpr int kThumbnailRowHeight = 170;
constexpr int kListRowHeight = 50;

std::u16string MovePath(const char16_t* folder, const char16_t* name) {
  return SkinPath(std::u16string(u"Move\\") + folder + u"\\" + name);
}

// Without a host there are neither texts nor a parent window, so the message is left out.
void ShowTip(PageListHost* main, UiTextId text) {
  if (!main) return;
  const UiTextTable& t = main->UiTexts();
  dialogs::ShowMessage(main->Window(), t[UiTextId::MessageBox_Tooltip], t[text], false, false);
}

}  // namespace

CDlg_FileList::CDlg_FileList()
    : ChildPanel(dlu::Size(164, 270), 0x535353),
      m_list(this),
      m_btn1003(this, 1003),
      m_btn1004(this, 1004),
      m_btnImportSettings(this, 1005),
      m_btnDeleteChecked(this, 1006),
      m_btnCheckAll(this, 1007),
      m_btn1008(this, 1008),
      m_btnExportSettings(this, 1009),
      m_btnExportAll(this, 1010),
      m_btnExportChecked(this, 1011),
      m_btn1012(this, 1012),
      m_btn1013(this, 1013),
      m_btnListView(this, 1014),
      m_btnThumbnailView(this, 1015),
      m_btn1016(this, 1016),
      m_btnMoveTop(this, 1017),
      m_btnMoveUp(this, 1018),
      m_btnMoveDown(this, 1019),
      m_btnMoveBottom(this, 1020),
      m_chkOrderAdjust(this, 1021) {
  // The template's small buttons: 1003 gives the layout its unit cell.
  for (controls::FButton* b : {&m_btn1003, &m_btn1004, &m_btn1008, &m_btn1012, &m_btn1013, &m_btn1016}) {
    // These buttons stay hidden, yet the size matters: UnitCell reads it from button 1003, and
    // LayoutList reserves three cell heights around the list.
    b->resize(dlu::Size(20, 18));
    b->hide();
  }
  m_chkOrderAdjust.resize(dlu::Size(60, 14));
  // Template positions in the top band; the layout leaves them in place.
  m_btnListView.move(dlu::X(2), dlu::Y(2));
  m_btnThumbnailView.move(dlu::X(18), dlu::Y(2));
  m_btnImportSettings.move(dlu::X(36), dlu::Y(2));
}

CDlg_FileList::~CDlg_FileList() = default;

// Looks the button up by control id and gives null for an unknown one. The order check box, 1021,
// is not an FButton in this list and is not found here.
controls::FButton* CDlg_FileList::Button(int id) {
  for (controls::FButton* b :
       {&m_btn1003, &m_btn1004, &m_btnImportSettings, &m_btnDeleteChecked, &m_btnCheckAll, &m_btn1008,
        &m_btnExportSettings, &m_btnExportAll, &m_btnExportChecked, &m_btn1012, &m_btn1013, &m_btnListView,
        &m_btnThumbnailView, &m_btn1016, &m_btnMoveTop, &m_btnMoveUp, &m_btnMoveDown, &m_btnMoveBottom})
    if (b->GetDlgCtrlID() == id) return b;
  return nullptr;
}

// --- Initialisation -------------------------------------------------------------

BOOL CDlg_FileList::OnInitDialog() {
  // The order of these steps matters. InitToolTips measures the check box caption with m_font, so
  // the font comes first, and InitOrderControls sets the check box state that decides on the move
  // buttons.
  InitListSkin();
  m_font = QFont(QStringLiteral("tahoma"));
  // Turns 11 points into pixels with integer division: at 96 dpi 11 * 96 / 72 gives 14.
  m_font.setPixelSize(11 * logicalDpiY() / 72);
  m_font.setStyleHint(QFont::SansSerif);
  InitButtonSkins();
  InitToolTips(false);
  InitOrderControls();
  PageListHost* main = m_host;
  // Without a host the settings are null and the expression below is false. As the parameter means
  // disable, the export buttons are then left enabled.
  const AppSettings* s = main ? &main->Settings() : nullptr;
  // The export buttons are of use while either kind of image is chosen.
  EnableExportButtons(s && win::ParseInt(s->SplitCheck) == 0 && win::ParseInt(s->ImageType_SourceCheck) == 0);
  // Ordering and ticking exclude each other: in order mode the ticks, the check-all, delete and
  // export buttons give way to the move buttons.
  const bool order = OrderAdjustOn();
  ShowExportButtons(!order);
  m_btnCheckAll.setVisible(!order);
  m_btnDeleteChecked.setVisible(!order);
  m_list.ShowCheckBoxes(!order);
  // The list is placed first, because LayoutButtons aligns the buttons with its geometry.
  LayoutList();
  LayoutButtons();
  return TRUE;
}

void CDlg_FileList::InitListSkin() {
  m_strAppDir = win::Utf8ToUtf16(win::ProgramFolder());
  if (m_strAppDir.empty() || m_strAppDir.back() != u'/') m_strAppDir.push_back(u'/');
  // The sets are listed disabled, down, hover, normal; the list takes them
  // the other way round.
  m_list.SetItemFrameImages(SkinPath(u"ListBox\\ItemNormal.png"), SkinPath(u"ListBox\\ItemHover.png"),
                            SkinPath(u"ListBox\\ItemSelect.png"), SkinPath(u"ListBox\\ItemNormal.png"));
  m_list.SetCheckImages(SkinPath(u"CheckBox-Big\\Normal.png"), SkinPath(u"CheckBox-Big\\hover.png"),
                        SkinPath(u"CheckBox-Big\\Normal_selected.png"), SkinPath(u"CheckBox-Big\\Down_selected.png"));
  // Puts kind and state together: "Scan_front" and "_normal.png" give Scan\Scan_front_normal.png.
  auto scan = [](const char16_t* kind, const char16_t* state) {
    return SkinPath(std::u16string(u"Scan\\") + kind + state);
  };
  // Pairs each setter with the name of its picture set, so the three scan buttons are skinned by
  // one call. The pictures go in as normal, hover, down, disabled.
  for (auto [set, kind] : {std::pair{&controls::FListBox::SetScanFrontImages, u"Scan_front"},
                           std::pair{&controls::FListBox::SetScanReplaceImages, u"Scan_replace"},
                           std::pair{&controls::FListBox::SetScanAfterImages, u"Scan_after"}})
    (m_list.*set)(scan(kind, u"_normal.png"), scan(kind, u"_hover.png"), scan(kind, u"_down.png"),
                  scan(kind, u"_disabled.png"));
  m_list.SetDeleteImages(SkinPath(u"deleteItem\\delete_normal.png"), SkinPath(u"deleteItem\\delete_hover.png"),
                         SkinPath(u"deleteItem\\delete_down.png"), SkinPath(u"deleteItem\\delete_disabled.png"));
  m_list.SetItemHeight(kThumbnailRowHeight);
  m_list.SetMargins(1, 1);
  m_list.SetVScrollBarImage(SkinPath(u"ScrollBar\\Vscroll.bmp"));
  m_list.SetBkImage(SkinPath(u"ListBox\\back.png"));
  m_list.SetScrollBarWidth(13);
  m_list.ShowCheckBoxes(true);
  PageListHost* main = m_host;
  // Without a host the list goes without name prefix and text table.
  if (main) {
    m_strCaptionPrefix = main->Settings().ImageNamePrefix;
    m_list.SetNamePrefix(m_strCaptionPrefix);
    m_list.SetTextTable(&main->UiTexts());
  }
  m_list.CreateScrollBars();
  LayoutList();
}

// Callers pass disabled, down, hover, normal, and FButton takes the reverse order. All four are
// strings, so a swapped pair compiles and shows up just as a wrong face.
void CDlg_FileList::SetButtonImages(controls::FButton& b, const std::u16string& disabled,
                                    const std::u16string& down, const std::u16string& hover,
                                    const std::u16string& normal) {
  b.SetImages(normal, hover, down, disabled);
}

void CDlg_FileList::InitButtonSkins() {
  SetButtonImages(m_btnCheckAll, SkinPath(u"CheckAll\\disabled.png"), SkinPath(u"CheckAll\\down.png"),
                  SkinPath(u"CheckAll\\hover.png"), SkinPath(u"CheckAll\\normal.png"));
  SetButtonImages(m_btnDeleteChecked, SkinPath(u"Remove\\normal.png"), SkinPath(u"Remove\\down.png"),
                  SkinPath(u"Remove\\hover.png"), SkinPath(u"Remove\\normal.png"));
  SetButtonImages(m_btnImportSettings, SkinPath(u"LoadFiles\\normal.png"), SkinPath(u"LoadFiles\\down.png"),
                  SkinPath(u"LoadFiles\\hover.png"), SkinPath(u"LoadFiles\\normal.png"));
  SetButtonImages(m_btnExportSettings, SkinPath(u"export\\disabled.png"), SkinPath(u"export\\down.png"),
                  SkinPath(u"export\\hover.png"), SkinPath(u"export\\normal.png"));
  SetButtonImages(m_btnExportChecked, SkinPath(u"export\\exportPart\\disabled.png"),
                  SkinPath(u"export\\exportPart\\down.png"), SkinPath(u"export\\exportPart\\hover.png"),
                  SkinPath(u"export\\exportPart\\normal.png"));
  SetButtonImages(m_btnExportAll, SkinPath(u"export\\exportAll\\disabled.png"),
                  SkinPath(u"export\\exportAll\\down.png"), SkinPath(u"export\\exportAll\\hover.png"),
                  SkinPath(u"export\\exportAll\\normal.png"));
  m_bThumbnailView = false;  // the next call gives both view buttons their start look
  // OnThumbnailView sets the button pictures only when the flag changes, which is why it has to be
  // false before this call.
  OnThumbnailView();

  // The buttons take the size of their normal picture; the two view buttons share that of the
  // check-all button. LayoutButtons relies on these widths.
  const QSize checkAll = controls::LoadSkinImage(SkinPath(u"CheckAll\\normal.png")).size();
  for (controls::FButton* b : {&m_btnCheckAll, &m_btnListView, &m_btnThumbnailView}) b->resize(checkAll);
  m_btnDeleteChecked.resize(controls::LoadSkinImage(SkinPath(u"Remove\\normal.png")).size());
  m_btnImportSettings.resize(controls::LoadSkinImage(SkinPath(u"LoadFiles\\normal.png")).size());
  const QSize exportSize = controls::LoadSkinImage(SkinPath(u"export\\normal.png")).size();
  for (controls::FButton* b : {&m_btnExportSettings, &m_btnExportAll, &m_btnExportChecked}) b->resize(exportSize);
  for (controls::FButton* b : {&m_btnCheckAll, &m_btnDeleteChecked, &m_btnImportSettings, &m_btnExportSettings,
                               &m_btnExportChecked, &m_btnExportAll, &m_btnListView, &m_btnThumbnailView})
    b->SetParentMemDC(&m_memDC);
}

// With updating false the tooltips are registered, with true the texts of registered ones are
// replaced after a language change. The first call must therefore pass false, as OnInitDialog
// does.
void CDlg_FileList::InitToolTips(bool updating) {
  PageListHost* main = m_host;
  if (!main) return;
  const UiTextTable& t = main->UiTexts();
  const std::pair<QWidget*, UiTextId> tips[] = {
      {&m_btnCheckAll, UiTextId::Tooltip_ChooseAll},     {&m_btnDeleteChecked, UiTextId::Tooltip_RemoveSel},
      {&m_btnImportSettings, UiTextId::Tooltip_LoadFiles}, {&m_btnExportSettings, UiTextId::Tooltip_Export},
      {&m_btnExportChecked, UiTextId::Tooltip_ExportPart}, {&m_btnExportAll, UiTextId::Tooltip_ExportAll},
      {&m_btnListView, UiTextId::Tooltip_ListView},       {&m_btnThumbnailView, UiTextId::Tooltip_ThumbnailView},
      {&m_btnMoveTop, UiTextId::Tooltip_MoveToTop},       {&m_btnMoveUp, UiTextId::Tooltip_MoveUp},
      {&m_btnMoveDown, UiTextId::Tooltip_MoveDown},       {&m_btnMoveBottom, UiTextId::Tooltip_MoveToBottom}};
  for (const auto& [control, text] : tips) {
    if (updating)
      main->UpdateToolTipText(control, t[text]);
    else
      main->AddToolTip(control, t[text]);
  }
  // The check box shows its text as a caption, not as a tooltip, so it is set in both modes.
  m_chkOrderAdjust.SetWindowText(t[UiTextId::Tooltip_OrderAdjust]);
  // Wide enough for its caption beside the 16-pixel box.
  const QString caption = QString::fromUtf16(m_chkOrderAdjust.GetWindowText().data(),
                                             static_cast<int>(m_chkOrderAdjust.GetWindowText().size()));
  // The 26 pixels are the 16 of the box and 10 to spare: a caption 60 pixels wide gives 86. The
  // upper limit of 90 dialog units keeps a long translation from spreading over the bottom row.
  m_chkOrderAdjust.resize(std::min(QFontMetrics(m_font).horizontalAdvance(caption) + 26, dlu::X(90)),
                          m_chkOrderAdjust.height());
  m_chkOrderAdjust.update();
}

void CDlg_FileList::RefreshTooltips() { InitToolTips(true); }

void CDlg_FileList::InitOrderControls() {
  const std::pair<controls::FButton*, const char16_t*> moves[] = {
      {&m_btnMoveTop, u"toTop"}, {&m_btnMoveUp, u"up"}, {&m_btnMoveDown, u"down"}, {&m_btnMoveBottom, u"toBottom"}};
  for (const auto& [b, folder] : moves) {
    SetButtonImages(*b, MovePath(folder, u"disabled.png"), MovePath(folder, u"down.png"),
                    MovePath(folder, u"hover.png"), MovePath(folder, u"normal.png"));
    b->resize(controls::LoadSkinImage(MovePath(folder, u"normal.png")).size());
    b->SetParentMemDC(&m_memDC);
  }
  m_chkOrderAdjust.SetImages(SkinPath(u"CheckBox\\normal.png"), SkinPath(u"CheckBox\\Normal_Selected.png"),
                             SkinPath(u"CheckBox\\hover.png"), SkinPath(u"CheckBox\\Down_Selected.png"),
                             SkinPath(u"CheckBox\\normal.png"));
  m_chkOrderAdjust.SetParentMemDC(&m_memDC);
  m_chkOrderAdjust.SetFontName(u"tahoma");
  m_chkOrderAdjust.SetFontSize(11);
  m_chkOrderAdjust.SetTextAlign(0);
  // The setting decides the start state, and the move buttons follow the check box.
  m_chkOrderAdjust.SetChecked(OrderAdjustOn());
  ShowMoveButtons(m_chkOrderAdjust.IsChecked());
}

// Off without a host and for values of zero or below.
bool CDlg_FileList::OrderAdjustOn() const {
  PageListHost* main = m_host;
  return main && win::ParseInt(main->Settings().OrderAdjust) > 0;
}

// --- Layout -------------------------------------------------------------------------

QSize CDlg_FileList::UnitCell() const { return m_btn1003.size(); }

void CDlg_FileList::resizeEvent(QResizeEvent* e) {
  ChildPanel::resizeEvent(e);
  // Before creation there are no skinned sizes to lay out by; OnInitDialog does the first layout
  // itself.
  if (!IsCreated()) return;
  LayoutList();
  LayoutButtons();
}

void CDlg_FileList::LayoutList() {
  // Two cells stay free above the list and one below. With a cell height of 30 and a panel height
  // of 600 the list starts at 60 and is 510 high, ending at 570. The limits at zero keep a very
  // small panel from giving a negative size.
  const int h = UnitCell().height();
  m_list.setGeometry(1, 2 * h, std::max(0, width() - 1), std::max(0, height() - 3 * h));
  m_list.show();
}

void CDlg_FileList::LayoutButtons() {
  const int w = UnitCell().width();
  const QRect l = m_list.geometry();
  // The export buttons run inwards from the right edge of the list: with a list width of 300 and a
  // button width of 24 they stand at 276, 252 and 228.
  const int e = m_btnExportSettings.width();
  m_btnExportSettings.move(l.width() - e, 0);
  m_btnExportAll.move(l.width() - 2 * e, 0);
  m_btnExportChecked.move(l.width() - 3 * e, 0);
  // Computed from y and height because QRect::bottom() would give one pixel less and let the
  // buttons overlap the last row.
  const int bottom = l.y() + l.height();
  m_btnCheckAll.move(l.x(), bottom);
  m_btnDeleteChecked.move(l.x() + w, bottom);
  // The width of the "up" picture spaces all four move buttons, and the check box starts three
  // such widths from the left edge of the list.
  const int m = controls::LoadSkinImage(MovePath(u"up", u"normal.png")).width();
  const int right = width();
  m_btnMoveBottom.move(right - m, bottom);
  m_btnMoveDown.move(right - 2 * m, bottom);
  m_btnMoveUp.move(right - 3 * m, bottom);
  m_btnMoveTop.move(right - 4 * m, bottom);
  m_chkOrderAdjust.move(l.x() + 3 * m, bottom);
}

// --- Binding and paths ------------------------------------------------------------

void CDlg_FileList::SetSelection(book::PageSelection* selection) {
  // The observer calls back into this object, so its subscription is kept in a member. A null
  // selection puts an empty subscription in its place, and the list then binds books directly.
  m_selection = selection;
  m_selectionChanges = selection ? selection->Observe([this](const book::PageSelection& s, book::SelectionChange change) {
    OnSelectionChanged(s, change);
  })
                                 : book::PageSelection::Subscription();
}

void CDlg_FileList::OnSelectionChanged(const book::PageSelection& selection, book::SelectionChange change) {
  using book::SelectionChange;
  // kChosen runs through both halves of this method: the book is bound first, because the page is
  // then looked up among the bound pages. kBook stops after the binding, and kPage skips it.
  if (change == SelectionChange::kChosen || change == SelectionChange::kBook) {
    BindBook(selection.Book());
    // The list's own rebinds keep its buttons as they are.
    if (!m_bBindingBook) ShowButtonsForBook(selection.Book());
  }
  // The list's own pages reach the selection through ShowPage; another
  // panel's choice (a page, or a chosen book's first page) is selected here
  // as a click on it would be.
  if ((change != SelectionChange::kPage && change != SelectionChange::kChosen) || m_bWritingPage) return;
  PageRecord* page = selection.Page();
  // A chosen book without pages has no page to select.
  if (!page) return;
  SelectPageAt(m_list.FindItemIndex(page));
  RedrawList();
  // Noting the page as shown keeps OnSelectPage from sending it to the selection once more.
  SetLastShownPageId(page->id);
}

void CDlg_FileList::SetBookNode(BookNode* node) {
  PageListHost* main = m_host;
  const std::u16string base = main ? main->BooksFolder() : std::u16string();
  // Without a selection the node is bound at once. Otherwise SelectBook reports the change and
  // OnSelectionChanged does the binding, with the flag telling it that the list asked for this
  // itself.
  if (!m_selection) return BindBook(node);
  const bool binding = std::exchange(m_bBindingBook, true);
  m_selection->SelectBook(node, CAppData::GetNodeFolderPath(node, base));
  // The former value is put back, not false, so a nested call does not end the guard of the outer
  // one.
  m_bBindingBook = binding;
}

// Expects the book to be bound already, since the page count decides what is shown. Without a book
// the button groups are hidden.
void CDlg_FileList::ShowButtonsForBook(const BookNode* node) {
  if (!node) {
    RedrawList();
    ShowListButtons(false);
    ShowViewButtons(false);
    ShowExportButtons(false);
    return;
  }
  UpdateButtonsAfterLoad();
  UpdateExportButtons();
  ShowViewButtons(true);
  SetCheckAllState(true);
  // Brings back the position that OnListScrolled stored in the node, after the list has been laid
  // out above.
  SetListScrollPos(node->listScrollPos);
  if (CAppData::GetNodeItemCount(node) == 0) RedrawList();
}

// Ends tracking of the former page before the new pages go in. The list receives the address of
// the node's own pages, so a book must be unbound before its node is freed, as
// bookpanels::ReleaseBookTree does.
void CDlg_FileList::BindBook(BookNode* node) {
  PageListHost* main = m_host;
  const std::u16string base = main ? main->BooksFolder() : std::u16string();
  m_pBookNode = node;
  m_nCurrentPageId = -1;
  // Page ids are unique only within a book.
  ResetCurrentPageId();
  m_list.SetItems(node ? &node->pages : nullptr, CAppData::GetNodeFolderPath(node, base));
}

PageRecord* CDlg_FileList::SelectPageAt(int index) {
  PageRecord* page = m_list.SelectItem(index);
  // An index without a page gives null, which ends the tracking as well.
  TrackPage(page);
  return page;
}

// Keeps the id and not the pointer, so a deleted page leaves nothing dangling here.
void CDlg_FileList::TrackPage(const PageRecord* page) { m_nCurrentPageId = page ? page->id : -1; }

// Searches the bound pages for the tracked id. Null means that nothing is tracked or that the page
// has left the list.
PageRecord* CDlg_FileList::GetTrackedPage() const {
  if (m_nCurrentPageId < 0) return nullptr;
  for (int i = 0; i < m_list.GetCount(); ++i)
    if (PageRecord* p = m_list.GetItemAt(i); p && p->id == m_nCurrentPageId) return p;
  return nullptr;
}

std::u16string CDlg_FileList::GetPagePath(const PageRecord* page, bool source, bool left) const {
  return m_list.GetImagePath(page, source, left);
}

std::u16string CDlg_FileList::GetThumbnailPath(const PageRecord* page, bool source, bool left) const {
  return m_list.GetThumbnailPath(page, source, left);
}

// True means that no file is left at the path, so a file that was not there counts as success. An
// empty path and a directory give false.
bool CDlg_FileList::DeleteFileIfExists(const std::u16string& path) {
  if (path.empty()) return false;
  const std::filesystem::path p(win::Utf16ToUtf8(path));
  std::error_code ec;
  // symlink_status looks at a link itself, so a link whose target is gone still counts as present
  // and gets removed, and the target is not touched.
  const std::filesystem::file_status st = std::filesystem::symlink_status(p, ec);
  if (!std::filesystem::exists(st)) return true;
  if (std::filesystem::is_directory(st)) return false;
  return std::filesystem::remove(p, ec) && !ec;
}

// --- Showing, selection and navigation ------------------------------------------------

int CDlg_FileList::ShowPage(PageRecord* page) {
  if (!page || !m_selection) return 0;
  // While the flag is set, OnSelectionChanged ignores the page change that this very call causes;
  // without it the row would be selected and redrawn again.
  const bool writing = std::exchange(m_bWritingPage, true);
  m_selection->SelectPage(page);
  m_bWritingPage = writing;
  return 0;
}

// Runs before the row changes, so edits in the views can still be saved to the page they belong
// to. Outside preview mode nothing is done.
LRESULT CDlg_FileList::OnBeforeSelect() {
  PageListHost* main = m_host;
  if (!main || !main->IsPreviewMode()) return 0;
  main->ConfirmSaveViews();
  main->ShowSideButtons(false);
  return 0;
}

LRESULT CDlg_FileList::OnSelectPage(PageRecord* page) {
  if (!page) return 0;
  // The page is tracked outside preview mode too, where the rest of the method is skipped.
  TrackPage(page);
  PageListHost* main = m_host;
  if (!main || !main->IsPreviewMode()) return 0;
  // Choosing the shown page again leaves the selection alone, but the colour mode and the
  // correction button are still brought up to date.
  if (page->id != s_nLastShownPageId) ShowPage(page);
  s_nLastShownPageId = page->id;
  main->HighlightColorMode(page->ColorMode);
  main->UpdateCorrectionButton(page->ScanPaperType);
  return 0;
}

LRESULT CDlg_FileList::OnToggleCheck(PageRecord* page) {
  if (!page) return 0;
  page->isChecked = !page->isChecked;
  RedrawList();
  // The check-all button changes its face only at the two ends. With three pages, ticking the
  // third makes the next click untick them; unticking one again leaves that state, until the last
  // tick is gone.
  if (m_list.NoItemChecked())
    SetCheckAllState(true);
  else
    QueueReplaceTarget(page);
  if (m_list.AllItemsChecked()) SetCheckAllState(false);
  return 0;
}

LRESULT CDlg_FileList::OnListScrolled(int pixels) {
  PageListHost* main = m_host;
  BookNode* node = main ? main->GetSelectedNode() : nullptr;
  // The position is stored only while the tree's selected book is the bound one. During a change
  // of books the two can differ, and the position would otherwise land in the wrong node.
  if (node && node == m_pBookNode) node->listScrollPos = pixels;
  return 0;
}

// Common end of both navigation steps. It does for a step what OnSelectPage does for a click, but
// shows the page without comparing it with the last one, and scrolls it into view.
void CDlg_FileList::ShowNavigatedPage(PageRecord* page, bool atEnd, bool first) {
  if (!page) return;
  TrackPage(page);
  ShowPage(page);
  EnsurePageVisible(page);
  s_nLastShownPageId = page->id;
  PageListHost* main = m_host;
  if (main) {
    main->HighlightColorMode(page->ColorMode);
    main->UpdateCorrectionButton(page->ScanPaperType);
  }
  // The message comes last, when the page is already on show. The flag first chooses between the
  // two texts.
  if (atEnd) ShowTip(main, first ? UiTextId::MessageBox_FirstImageYet : UiTextId::MessageBox_LastImageYet);
}

void CDlg_FileList::ShowPreviousPage() {
  PageRecord* page = m_list.SelectPrevItem();
  // The position is asked for after the step, so it concerns the new row. An empty list gives
  // null, and then neither a page nor a message appears.
  ShowNavigatedPage(page, page && m_list.IsAtFirstItem(), true);
}

void CDlg_FileList::ShowNextPage() {
  PageRecord* page = m_list.SelectNextItem();
  ShowNavigatedPage(page, page && m_list.IsAtLastItem(), false);
}

bool CDlg_FileList::RequireCheckedPages() {
  if (!m_list.NoItemChecked()) return true;
  // A shown page is not enough: the work is on the ticked pages.
  ShowTip(m_host, UiTextId::MessageBox_NoPageTicked);
  return false;
}

// --- View switch ------------------------------------------------------------------------

void CDlg_FileList::SetViewButtonImages() {
  // The button of the active view gets its selected picture for down, hover and normal alike, so
  // it does not react to the mouse. The other button keeps separate faces.
  if (m_bThumbnailView) {
    SetButtonImages(m_btnListView, SkinPath(u"ListBoxView\\ListView\\normal.png"),
                    SkinPath(u"ListBoxView\\ListView\\sel.png"), SkinPath(u"ListBoxView\\ListView\\hover.png"),
                    SkinPath(u"ListBoxView\\ListView\\normal.png"));
    const std::u16string sel = SkinPath(u"ListBoxView\\ThumbnailView\\sel.png");
    SetButtonImages(m_btnThumbnailView, SkinPath(u"ListBoxView\\ThumbnailView\\normal.png"), sel, sel, sel);
  } else {
    const std::u16string sel = SkinPath(u"ListBoxView\\ListView\\sel.png");
    SetButtonImages(m_btnListView, SkinPath(u"ListBoxView\\ListView\\normal.png"), sel, sel, sel);
    SetButtonImages(m_btnThumbnailView, SkinPath(u"ListBoxView\\ThumbnailView\\normal.png"),
                    SkinPath(u"ListBoxView\\ThumbnailView\\sel.png"),
                    SkinPath(u"ListBoxView\\ThumbnailView\\hover.png"),
                    SkinPath(u"ListBoxView\\ThumbnailView\\normal.png"));
  }
  m_btnListView.update();
  m_btnThumbnailView.update();
}

void CDlg_FileList::OnListView() {
  // The row height is set before the scroll bars are updated, as their range depends on it.
  m_list.SetItemHeight(kListRowHeight);
  m_list.UpdateScrollBars();
  m_list.ShowThumbnails(false);
  if (m_bThumbnailView) {
    m_bThumbnailView = false;
    SetViewButtonImages();
  }
}

void CDlg_FileList::OnThumbnailView() {
  m_list.SetItemHeight(kThumbnailRowHeight);
  m_list.UpdateScrollBars();
  m_list.ShowThumbnails(true);
  // The pictures are reloaded only on a real change of view; a second click on the active view
  // leaves them alone.
  if (!m_bThumbnailView) {
    m_bThumbnailView = true;
    SetViewButtonImages();
  }
}

// --- Button groups ------------------------------------------------------------------------

void CDlg_FileList::UpdateMainButtonsForPages() {
  if (m_host) m_host->ShowEditButtons(GetPageCount() > 0);
}

void CDlg_FileList::UpdateButtonsForCount() {
  if (GetPageCount() > 0) {
    // With pages present the buttons depend on the order mode alone.
    const bool shown = !OrderAdjustOn();
    m_btnCheckAll.setVisible(shown);
    m_btnDeleteChecked.setVisible(shown);
    ShowExportButtons(shown);
    return;
  }
  SetCheckAllState(true);
  if (PageListHost* main = m_host) {
    // After the last page is gone the preview must not go on showing it.
    main->EmptyViews(true, true, true);
  }
  m_list.UpdateScrollBars();
  m_btnCheckAll.hide();
  m_btnDeleteChecked.hide();
  m_chkOrderAdjust.hide();
  ShowExportButtons(false);
}

void CDlg_FileList::UpdateButtonsAfterLoad() {
  // Three outcomes: no pages hide these controls; pages in order mode show the check box and the
  // move buttons; pages otherwise show check-all, delete and the check box.
  const int n = GetPageCount();
  const bool order = OrderAdjustOn();
  m_btnCheckAll.setVisible(n > 0 && !order);
  m_btnDeleteChecked.setVisible(n > 0 && !order);
  m_chkOrderAdjust.setVisible(n > 0);
  ShowMoveButtons(n > 0 && order);
  LayoutList();
}

// Covers the import button as well, and hides the move buttons when show is false, whatever the
// order mode.
void CDlg_FileList::ShowViewButtons(bool show) {
  for (QWidget* w : {static_cast<QWidget*>(&m_btnListView), static_cast<QWidget*>(&m_btnThumbnailView),
                     static_cast<QWidget*>(&m_btnImportSettings)})
    w->setVisible(show);
  ShowMoveButtons(show && OrderAdjustOn());
}

void CDlg_FileList::ShowListButtons(bool show) {
  m_btnCheckAll.setVisible(show);
  m_btnDeleteChecked.setVisible(show);
  m_chkOrderAdjust.setVisible(show);
  LayoutList();
}

void CDlg_FileList::ShowExportButtons(bool show) {
  m_btnExportSettings.setVisible(show);
  m_btnExportAll.setVisible(show);
  m_btnExportChecked.setVisible(show);
}

void CDlg_FileList::ShowMoveButtons(bool show) {
  for (controls::FButton* b : {&m_btnMoveTop, &m_btnMoveUp, &m_btnMoveDown, &m_btnMoveBottom}) b->setVisible(show);
}

void CDlg_FileList::ShowImportSettingsButton(bool show) { m_btnImportSettings.setVisible(show); }

void CDlg_FileList::ShowImportExportButtons(bool show) {
  m_btnImportSettings.setVisible(show);
  ShowExportButtons(show);
}

void CDlg_FileList::UpdateExportButtons() {
  ShowExportButtons(GetPageCount() > 0 && !OrderAdjustOn());
}

// The parameter works against the name: true disables. The export settings button is left out and
// stays usable.
void CDlg_FileList::EnableExportButtons(bool disable) {
  m_btnExportAll.SetDisabled(disable);
  m_btnExportChecked.SetDisabled(disable);
  m_btnExportAll.update();
  m_btnExportChecked.update();
}

// The flag tells what the next click does: true ticks the pages, false unticks them. Pictures and
// m_bCheckAllMode are changed together here, so the face matches the action.
void CDlg_FileList::SetCheckAllState(bool checkAllNext) {
  if (checkAllNext)
    SetButtonImages(m_btnCheckAll, SkinPath(u"CheckAll\\disabled.png"), SkinPath(u"CheckAll\\normal_sel.png"),
                    SkinPath(u"CheckAll\\hover.png"), SkinPath(u"CheckAll\\normal.png"));
  else
    SetButtonImages(m_btnCheckAll, SkinPath(u"CheckAll\\disabled_sel.png"), SkinPath(u"CheckAll\\normal.png"),
                    SkinPath(u"CheckAll\\hover_sel.png"), SkinPath(u"CheckAll\\normal_sel.png"));
  m_bCheckAllMode = checkAllNext;
  m_btnCheckAll.update();
}

// --- Commands and messages -----------------------------------------------------------------

void CDlg_FileList::OnCommand(int id) {
  // The ids are those given to the controls in the constructor. 1087, 1090 and 1091 belong to none
  // of them, and the hidden buttons other than 1003 end in the default branch.
  switch (id) {
    case 1003: OnButton1003(); break;
    case 1005: OnImportSettings(); break;
    case 1006: OnDeleteCheckedPages(); break;
    case 1007: OnToggleCheckAll(); break;
    case 1009: OnExportSettings(); break;
    case 1010: OnExportAll(); break;
    case 1011: OnExportChecked(); break;
    case 1014: OnListView(); break;
    case 1015: OnThumbnailView(); break;
    case 1017: OnMovePageToTop(); break;
    case 1018: OnMovePageUp(); break;
    case 1019: OnMovePageDown(); break;
    case 1020: OnMovePageToBottom(); break;
    case 1021: OnToggleOrderAdjust(); break;
    case 1087: OnShowInExplorer(); break;
    case 1090: OnDeleteLeftHalf(); break;
    case 1091: OnDeleteRightHalf(); break;
    default: break;
  }
}

LRESULT CDlg_FileList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Called only in the scan cases below, because just there does wParam stand for a capture;
  // fetching it up front would hand the intake numbers of other messages. Without an intake the
  // handlers get a null image.
  auto capture = [this, wParam] { return m_intake ? m_intake->TakeCapture(wParam) : QImage(); };
  switch (message) {
    case WM_PAGELIST_BEFORE_SELECT: return OnBeforeSelect();
    // The message carries numbers, which the list turns back into one of its pages. The result can
    // be null, which OnSelectPage and OnToggleCheck check first.
    case WM_PAGELIST_SELECT_PAGE: return OnSelectPage(m_list.FindNotifiedItem(wParam, lParam));
    case WM_PAGELIST_TOGGLE_CHECK: return OnToggleCheck(m_list.FindNotifiedItem(wParam, lParam));
    case WM_PAGELIST_SCROLLPOS: return OnListScrolled(static_cast<int>(wParam));
    case WM_PAGELIST_DELETE_PAGE: return OnDeletePage(m_list.FindNotifiedItem(wParam, lParam));
    case WM_PAGELIST_CONTEXT_MENU: return OnPageContextMenu(m_list.FindNotifiedItem(wParam, lParam));
    case WM_PAGELIST_OPEN_PAGE: return OnOpenPageFiles();
    case WM_PAGELIST_SCAN_BEFORE: return OnScanBefore(m_list.FindNotifiedItem(wParam, lParam));
    case WM_PAGELIST_SCAN_REPLACE: return OnScanReplace(m_list.FindNotifiedItem(wParam, lParam));
    case WM_PAGELIST_SCAN_AFTER: return OnScanAfter(m_list.FindNotifiedItem(wParam, lParam));
    case WM_SCAN_INSERT_BEFORE: return OnScanInsertBefore(capture());
    case WM_SCAN_REPLACE: return OnScanReplacePage(capture());
    case WM_SCAN_INSERT_AFTER: return OnScanInsertAfter(capture());
    case WM_SCAN_APPEND_BACK: return Custom_ScanAppend_ImgBack(capture());
    default: return ChildPanel::WindowProc(message, wParam, lParam);
  }
}
