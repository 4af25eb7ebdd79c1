// Lumicast: the video booth. One instance at a time; the language follows
// the scanner's registry value.
#include <QApplication>
#include <QFile>

#include "app/Kiosko.h"
#include "app/Language.h"
#include "win/namedlock.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Held until the process ends; the kernel frees it when the process dies.
  win::NamedLock instance("Lumicast.exe");
  if (instance.IsOpen() && !instance.TryAcquire()) return 0;

  lumicast::InstallLanguage(lumicast::ChooseLanguage(lumicast::ReadRegistryLanguage()),
                            QCoreApplication::applicationDirPath());

  QFile sheet(":/Kiosko/Resources/ui.qss");
  if (sheet.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(sheet.readAll()));

  Kiosko window;
  window.show();
  const int result = app.exec();
  if (instance.IsOpen()) instance.Release();
  return result;
}
