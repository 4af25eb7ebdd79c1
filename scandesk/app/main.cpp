// scandesk: the book scanner program. It takes no arguments.
#include <QApplication>

#include "app/ScanDeskApp.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("scandesk"));
  CScanDeskApp theApp;
  theApp.InitInstance();
  return theApp.ExitInstance();
}
