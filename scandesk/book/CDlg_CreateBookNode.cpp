/*
 * Runs a small dialog that adds a category and a book to the store and the tree. OnInitDialog
 * chooses the hint and the proposed names from the state of the tree, and OnCreate looks at that
 * state again to decide what has to be made. In between, the names live in the two edit fields.
 * CDlg_tree judges the names and makes the category and book nodes, and its answer decides whether
 * the dialog ends. Enter and the Create button meet in OnCreate, Cancel and control 1004 in
 * OnCancel.
 */
#include "book/CDlg_CreateBookNode.h"

#include <QKeyEvent>

#include "dialogbase/DialogFunctions.h"
#include "dialogbase/DialogUnits.h"
#include "dialogbase/TextRules.h"
#include "book/CDlg_tree.h"
#include "book/CreateTime.h"
#include "book/DefaultBookNames.h"
#include "config/BookModel.h"
#include "config/StoreBooks.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "controls/SkinImage.h"
#include "win/messagebox.h"

namespace {

using dialogs::kButtonStyle;
constexpr char kEditStyle[] =
    "QLineEdit { background: #3a3a3a; color: white; border: 1px solid #8a8a8a; font-family: tahoma;"
    " font-size: 9pt; padding: 1px 3px; }"
    "QLineEdit:disabled { color: #b0b0b0; background: #4a4a4a; }";

using dialogs::Q;
using dialogs::U;

// An empty entry counts as missing, so a language file without this text still gives a readable
// caption.
std::u16string TextOr(const UiTextTable& texts, UiTextId id, const char16_t* fallback) {
  const std::u16string& t = texts[id];
  return t.empty() ? std::u16string(fallback) : t;
}

void SetLabel(controls::FStatic& label, const std::u16string& text, controls::FMemDC* dc) {
  label.SetText(text);
  label.SetFont(u"Tahoma", 10, FALSE, 0, 0);
  label.SetTextColor(0xFFFFFF);
  label.SetTextFormat(0);
  label.SetParentMemDC(dc);
  label.update();
}

}  // namespace

CDlg_CreateBookNode::CDlg_CreateBookNode(StoreBooks& store, const UiTextTable& texts, CDlg_tree& tree,
                                         QWidget* parent)
    : SkinnedDialog(parent, dlu::Size(262, 150)),
      m_store(store),
      m_texts(texts),
      m_tree(tree),
      m_btnClose(this, 1004),
      m_lblTitle(this, 1005),
      m_picLogo(this, 1008),
      m_lblCategory(this, 1002),
      m_lblBook(this, 1003),
      m_editCategory(this),
      m_editBook(this),
      m_btnCreate(this),
      m_btnCancel(this),
      m_picHint(this, 1009),
      m_lblHint(this, 1012),
      m_lblNum(this, 1055),
      m_spinNum(this) {
  m_btnClose.setGeometry(dlu::Rect(232, 0, 27, 17));
  m_picLogo.setGeometry(dlu::Rect(4, 2, 14, 14));
  m_lblTitle.setGeometry(dlu::Rect(22, 0, 150, 17));
  m_picHint.setGeometry(dlu::Rect(12, 28, 22, 22));
  m_lblHint.setGeometry(dlu::Rect(40, 26, 214, 28));
  m_lblCategory.setGeometry(dlu::Rect(12, 62, 86, 12));
  m_editCategory.setGeometry(dlu::Rect(100, 60, 150, 14));
  m_lblBook.setGeometry(dlu::Rect(12, 84, 86, 12));
  m_editBook.setGeometry(dlu::Rect(100, 82, 150, 14));
  m_lblNum.setGeometry(dlu::Rect(12, 104, 30, 12));
  m_spinNum.setGeometry(dlu::Rect(100, 102, 40, 14));
  m_btnCreate.setGeometry(dlu::Rect(124, 124, 60, 17));
  m_btnCancel.setGeometry(dlu::Rect(190, 124, 60, 17));
  m_btnCreate.setText(QStringLiteral("Create"));
  m_btnCancel.setText(QStringLiteral("Cancel"));
  for (QPushButton* b : {&m_btnCreate, &m_btnCancel}) {
    b->setStyleSheet(kButtonStyle);
    // Without auto-default a focused button leaves Enter to the dialog, so keyPressEvent alone
    // decides what the key does.
    b->setAutoDefault(false);
  }
  for (QLineEdit* e : {&m_editCategory, &m_editBook}) e->setStyleSheet(kEditStyle);
  QObject::connect(&m_btnCreate, &QPushButton::clicked, this, [this] { OnCreate(); });
  QObject::connect(&m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CDlg_CreateBookNode::~CDlg_CreateBookNode() = default;

// Replaces the two characters backslash and n by CR and LF, so the length stays the same and the
// reserve fits. A backslash at the very end is copied, because the next character is looked at
// only if there is one.
std::u16string CDlg_CreateBookNode::ConvertLineBreaks(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
      out += u"\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

BOOL CDlg_CreateBookNode::OnInitDialog() {
  PaintBackgroundImage(u"bg_small.png", 1, 33, 1, 31);
  dialogs::SkinCloseButton(m_btnClose, &m_memDC);
  m_picLogo.SetImage(controls::SkinPath(u"logo.ico"));
  m_picLogo.SetFitMode(1);
  m_picLogo.SetParentMemDC(&m_memDC);
  const UiTextTable& t = m_texts;
  SetLabel(m_lblTitle, TextOr(t, UiTextId::Wizard_Caption, u"Create wizard"), &m_memDC);
  SetLabel(m_lblCategory, TextOr(t, UiTextId::Wizard_LabelCategoryName, u"CategoryName"), &m_memDC);
  SetLabel(m_lblBook, TextOr(t, UiTextId::Wizard_LabelBookName, u"BookName"), &m_memDC);
  m_strHint = ConvertLineBreaks(t[UiTextId::Wizard_WizardTooltip_Welcome]);
  m_picHint.SetImage(controls::SkinPath(u"tooltip\\light.png"));
  m_picHint.SetFitMode(1);
  m_picHint.SetParentMemDC(&m_memDC);
  PlaceCloseButtonTopRight(this, &m_btnClose);

  m_spinNum.setRange(1, 100);
  m_spinNum.setValue(1);
  SetLabel(m_lblNum, t[UiTextId::Wizard_Num], &m_memDC);
  m_lblNum.hide();
  m_spinNum.hide();

  // Both default names are set first; the category case below then replaces the category name.
  const BookNode* selected = m_tree.GetSelectedNode();
  m_editCategory.setText(Q(DefaultCategoryName(m_store, t)));
  m_editBook.setText(Q(DefaultBookName(t, nullptr)));
  // The empty tree is tested before the missing selection, since it has no selection either and
  // would otherwise get the wrong hint.
  if (m_tree.GetItemCount() == 0) {
    // The welcome hint stands.
  } else if (!selected) {
    m_strHint = ConvertLineBreaks(t[UiTextId::Wizard_WizardTooltip_Default]);
  } else if (selected->type == kBookNodeCategory) {
    m_strHint = ConvertLineBreaks(t[UiTextId::Wizard_WizardTooltip_Category]);
    // The book goes under the selected category, so its name is shown but locked. OnCreate passes
    // on just the book name in this case.
    m_editCategory.setText(Q(m_tree.GetSelectedItemText()));
    m_editCategory.setEnabled(false);
  } else {
    m_strHint = ConvertLineBreaks(t[UiTextId::Wizard_WizardTooltip_Root]);
  }
  // This also turns the whole hint to lower case, as StripBrandWords does with what it leaves.
  m_strHint = text::StripBrandWords(m_strHint);
  SetLabel(m_lblHint, m_strHint, &m_memDC);
  m_lblHint.SetMultiLine();
  m_btnCreate.setText(Q(TextOr(t, UiTextId::Wizard_ButtonCreate, u"Confirm")));
  m_btnCancel.setText(Q(TextOr(t, UiTextId::Wizard_ButtonCancel, u"Cancel")));
  // Focus is set by hand, and the FALSE below reports that, so that the dialog start does not move
  // it elsewhere.
  m_btnCreate.setFocus();
  return FALSE;
}

void CDlg_CreateBookNode::OnCommand(int id) {
  if (id == 1004) OnCancel();
}

void CDlg_CreateBookNode::keyPressEvent(QKeyEvent* e) {
  // Create is the default button; Esc does not close the wizard.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !m_btnCancel.hasFocus()) {
    e->accept();
    OnCreate();
    return;
  }
  SkinnedDialog::keyPressEvent(e);
}

void CDlg_CreateBookNode::OnCreate() {
  CDlg_tree& tree = m_tree;
  StoreBooks& data = m_store;
  const std::u16string category = U(m_editCategory.text());
  const std::u16string book = U(m_editBook.text());
  bool done = false;
  // The names are checked before a root is made, so a refused name does not leave a lone root in
  // the store. The root passed to the check may be null on a first start.
  if (tree.GetItemCount() == 0) {
    // A store read without items (none shown yet) keeps its root.
    if (!tree.AcceptNewNames(data.GetRootNode(), category, book)) return;
    BookNode* root = data.GetRootNode();
    if (!root) root = data.CreateNode(m_texts[UiTextId::MainDialog_RootName], kBookNodeRoot, nullptr,
                                      FormatCreateTime(ReadNodeClock()));
    if (!root) return;
    // The root item goes in before the category and the book that hang below it.
    tree.InsertRootItem(root);
    done = tree.CreateCategoryAndBook(category, book);
  } else {
    // The selection is read afresh, not remembered from OnInitDialog. A selected category gets one
    // new child; a selected root or book, or no selection, leads to a new category with its book.
    const BookNode* selected = tree.GetSelectedNode();
    if (selected && selected->type == kBookNodeCategory)
      done = tree.CreateChildNode(book) != nullptr;
    else
      done = tree.CreateCategoryAndBook(category, book);
  }
  // A failed creation leaves the dialog open with the typed names, ready for another try.
  if (done) EndDialog(IDOK);
}
