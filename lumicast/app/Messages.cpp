/*
 * Shows the message boxes, or passes their texts to a hook when one is set. The hook is checked
 * before a box is created, so no modal loop starts while it is in place.
 */
#include "app/Messages.h"

#include <QIcon>
#include <QMessageBox>

#include "app/Language.h"
#include "win/reasons.h"

namespace lumicast {
namespace {
// A function-local static is built at its first use, so the hook is ready even for a call made
// during static initialisation.
BoxHook& Hook() {
  static BoxHook hook;
  return hook;
}

// The system's reasons a text holds, in the interface's language.
QString InLanguage(const QString& text) {
  if (!ChineseInstalled()) return text;
  return QString::fromStdString(win::ReasonsInChinese(text.toStdString()));
}
}  // namespace

// Passing an empty BoxHook brings the real boxes back, since an empty function tests as false.
void SetBoxHook(BoxHook hook) { Hook() = std::move(hook); }

void InfoBox(QWidget* parent, const QString& title, const QString& message) {
  const QString text = InLanguage(message);
  if (Hook().show) {
    Hook().show(title, text);
    return;
  }
  QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

void InfoBox(QWidget* parent, const QString& title, const QString& message, const QString& button) {
  const QString text = InLanguage(message);
  if (Hook().show) {
    Hook().show(title, text);
    return;
  }
  // NoButton keeps the standard buttons out, leaving the one added below.
  QMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, parent);
  box.addButton(button, QMessageBox::AcceptRole);
  box.exec();
}

bool AskOpenPhoto(const QString& title, const QString& text, const QString& path) {
  if (Hook().show) return Hook().show(title, text + "\n" + path);
  QMessageBox box;
  box.setWindowTitle(title);
  box.setWindowIcon(QIcon(":/Kiosko/Resources/vellox.ico"));
  box.setText(text);
  box.setInformativeText(path);
  box.setStandardButtons(QMessageBox::Open | QMessageBox::Cancel);
  // Enter without a choice therefore does not open the photo.
  box.setDefaultButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Open;
}

}  // namespace lumicast
