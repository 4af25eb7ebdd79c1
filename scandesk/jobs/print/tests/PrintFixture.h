// The print dialog on the settings dialogs' fake main window (language
// files, UI texts) with the program's real skin images, printing into PDF
// printers that the tests add, and the PDF read back with poppler's tools.
#pragma once

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "settings/tests/DialogFixture.h"
#include "jobs/CDlg_Print.h"
#include "print/print.h"
#include "testsupport/Shell.h"

using testsupport::Shell;

class PrintTest : public DialogTest {
 protected:
  static constexpr char16_t kPdfPrinter[] = u"Test PDF printer";

  PrintTest() {
    std::filesystem::create_directory_symlink(VELLOX_PROGRAM_DIR "/resource", Bin("resource"));
    data_.LoadUiTexts(u"English");
    StartMain();
    pdf_ = dir_ / "out.pdf";
    print::AddPdfPrinter(kPdfPrinter, U(pdf_), 600);
  }
  ~PrintTest() override { print::RemovePdfPrinter(kPdfPrinter); }

  // A solid image, with a differently coloured top-left block when asked.
  std::string MakeImage(const std::string& name, int w, int h, int marker = 0) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    for (int y = 0; y < marker; ++y)
      for (int x = 0; x < marker; ++x) image.setPixel(x, y, qRgb(0, 0, 255));
    const std::string path = dir_ / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
  }

  // Opens the dialog modelessly on `image`, with the test printer chosen.
  std::unique_ptr<CDlg_Print> Open(const std::string& image) {
    auto dlg = std::make_unique<CDlg_Print>(&main_->window);
    dlg->SetImagePath(U(image));
    dlg->Create();
    dlg->show();
    QComboBox* printers = dlg->Combo(1017);
    printers->setCurrentIndex(printers->findText(QString::fromUtf16(kPdfPrinter)));
    // Another printer does not redraw the preview; a choice does.
    dlg->DrawPreview();
    QApplication::processEvents();
    return dlg;
  }

  static void Choose(CDlg_Print& dlg, int combo, int data) {
    QComboBox* c = dlg.Combo(combo);
    c->setCurrentIndex(c->findData(data));
  }

  std::string pdf_;
};
