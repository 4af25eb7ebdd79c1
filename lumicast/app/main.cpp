// Lumicast: the video booth. One instance at a time; the language follows
// the scanner's registry value.
#include <QApplication>
#include <QFile>
#include <QTranslator>

#include "app/Kiosko.h"
#include "app/Language.h"
#include "ui/QtLanguage.h"
#include "win/namedlock.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Held until the process ends; the kernel frees it when the process dies.
  win::NamedLock instance("Lumicast.exe");
  if (instance.IsOpen() && !instance.TryAcquire()) return 0;

  const QString folder = QCoreApplication::applicationDirPath();
  QTranslator zh, en;
  zh.load("kiosko_zh.qm", folder);
  en.load("kiosko_en.qm", folder);
  const bool chinese = lumicast::ChooseLanguage(lumicast::ReadRegistryLanguage()) == lumicast::UiLanguage::Chinese;
  QCoreApplication::installTranslator(chinese ? &zh : &en);
  // Qt's own buttons and dialogs, and the camera property page.
  ui::SetQtLanguage(chinese, folder);

  QFile sheet(":/Kiosko/Resources/ui.qss");
  if (sheet.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(sheet.readAll()));

  Kiosko window;
  window.show();
  const int result = app.exec();
  if (instance.IsOpen()) instance.Release();
  return result;
}
