#include "app/Messages.h"

#include <QIcon>
#include <QMessageBox>

namespace lumicast {
namespace {
BoxHook& Hook() {
  static BoxHook hook;
  return hook;
}
}  // namespace

void SetBoxHook(BoxHook hook) { Hook() = std::move(hook); }

void InfoBox(QWidget* parent, const QString& title, const QString& text) {
  if (Hook().show) {
    Hook().show(title, text);
    return;
  }
  QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

void InfoBox(QWidget* parent, const QString& title, const QString& text, const QString& button) {
  if (Hook().show) {
    Hook().show(title, text);
    return;
  }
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
  box.setDefaultButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Open;
}

}  // namespace lumicast
