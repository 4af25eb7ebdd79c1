/*
 * Filters the text that reaches a line edit. Key presses and input-method commits both go through
 * AcceptedNameInput, together with the current text length and the length about to be replaced,
 * and only what it returns is inserted. The mouse and context-menu handlers swallow the events
 * through which QLineEdit would take in text by itself.
 */
#include "controls/CNumberEdit.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>

#include "controls/core/NameFilter.h"

namespace controls {

CNumberEdit::CNumberEdit(QWidget* parent) : QLineEdit(parent) { setAcceptDrops(false); }

CNumberEdit::~CNumberEdit() = default;

// Counted in UTF-16 units like the text length passed beside it, so the two can be set against
// each other.
int CNumberEdit::SelectedLength() const { return hasSelectedText() ? selectedText().size() : 0; }

void CNumberEdit::keyPressEvent(QKeyEvent* e) {
  if (isReadOnly()) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  // No paste from the keyboard: Ctrl+V, Shift+Insert and the paste key.
  if (e->matches(QKeySequence::Paste) ||
      (e->key() == Qt::Key_V && (e->modifiers() & Qt::ControlModifier))) {
    e->accept();
    return;
  }
  const QString text = e->text();
  // Arrow keys carry no text and Backspace carries a control character, so both count as not
  // printable and go on to QLineEdit, as does Ctrl+C. Only the first character is looked at.
  const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                         !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
  if (!printable) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  // insert() replaces the selection, so its length goes along: 20 characters with 5 selected leave
  // 15 once the new text lands.
  const std::u16string kept =
      AcceptedNameInput(text.toStdU16String(), QLineEdit::text().size(), SelectedLength());
  e->accept();
  // Calling insert() with an empty string would still delete the selection, so a refused character
  // must stop here.
  if (kept.empty()) return;
  insert(QString::fromStdU16String(kept));
}

void CNumberEdit::inputMethodEvent(QInputMethodEvent* e) {
  // Events that commit nothing, such as preedit updates, need no filter and pass unchanged.
  if (isReadOnly() || e->commitString().isEmpty()) {
    QLineEdit::inputMethodEvent(e);
    return;
  }
  // The committed text is filtered like typed text; the preedit is shown as
  // it is until committed.
  const int replaced = e->replacementLength() > 0 ? e->replacementLength() : SelectedLength();
  const std::u16string kept =
      AcceptedNameInput(e->commitString().toStdU16String(), QLineEdit::text().size(), replaced);
  // The rebuilt event keeps the preedit, its attributes and the replacement range, so the base
  // class replaces the same characters even when the filter has shortened the commit.
  QInputMethodEvent filtered(e->preeditString(), e->attributes());
  filtered.setCommitString(QString::fromStdU16String(kept), e->replacementStart(),
                           e->replacementLength());
  QLineEdit::inputMethodEvent(&filtered);
  e->accept();
}

void CNumberEdit::mousePressEvent(QMouseEvent* e) {
  // Right presses never reach the edit; middle presses would paste the
  // selection.
  if (e->button() == Qt::RightButton || e->button() == Qt::MiddleButton) {
    e->accept();
    return;
  }
  QLineEdit::mousePressEvent(e);
}

// QLineEdit pastes the selection clipboard on the middle button's release, so stopping the press
// alone would not be enough.
void CNumberEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton || e->button() == Qt::MiddleButton) {
    e->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
}

// Accepting the event keeps the standard menu, with its Paste entry, from opening and the event
// from passing to the parent.
void CNumberEdit::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

void CNumberEdit::dragEnterEvent(QDragEnterEvent* e) { e->ignore(); }

void CNumberEdit::dropEvent(QDropEvent* e) { e->ignore(); }

}  // namespace controls
