// The print dialog: its controls, texts and start choices, the preview
// following the choices, closing without printing, and every way a print
// can fail being reported with the dialog left open.
#include <QTest>

#include "PrintFixture.h"
#include "print/PrintLayout.h"
#include "win/messagebox.h"

namespace {

// RECT excludes its right and bottom edges while QRect::right() includes the last pixel, so the
// conversion goes through width and height.
QRect ToQ(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The box of pixels in `area` of `surface` that `test` accepts.
template <class Test>
QRect Box(const QImage& surface, const QRect& area, Test test) {
  // Starts as a null rectangle, which it stays if no pixel is accepted; otherwise it grows to
  // enclose each match. The loops use <= because QRect's bottom() and right() are inclusive.
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (test(surface.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}
bool IsWhite(QRgb c) { return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250; }
bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
// Compares the four edges one by one, each allowed to be off by d pixels, since the expected
// rectangles are truncated to whole units.
bool Near(const QRect& a, const QRect& b, int d = 2) {
  return std::abs(a.left() - b.left()) <= d && std::abs(a.top() - b.top()) <= d &&
         std::abs(a.right() - b.right()) <= d && std::abs(a.bottom() - b.bottom()) <= d;
}

using PrintDialogTest = PrintTest;

// Under a display, VELLOX_SCREENSHOT=<file.png> saves the dialog as shown.
TEST_F(PrintDialogTest, OpensWithItsTextsChoicesAndThePreviewedSheet) {
  auto dlg = Open(MakeImage("page.png", 1000, 500));
  const auto items = [](QComboBox* c) {
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i < c->count(); ++i) out.emplace_back(c->itemText(i).toStdString(), c->itemData(i).toInt());
    return out;
  };
  using Items = std::vector<std::pair<std::string, int>>;
  // Checks the item data along with the captions, as the layout code looks papers up by that
  // number; it jumps from 2 to 4.
  EXPECT_EQ(items(dlg->Combo(1018)), (Items{{"A3 (297mm×420mm)", 0}, {"A4 (210mm×297mm)", 1}, {"A5 (148mm×210mm)", 2},
                                            {"B4 (250mm×353mm)", 4}, {"B5 (176mm×250mm)", 5}}));
  EXPECT_EQ(items(dlg->Combo(1019)), (Items{{"Left", 0}, {"Center", 1}, {"Right", 2}}));
  EXPECT_EQ(items(dlg->Combo(1020)), (Items{{"Top", 0}, {"Middle", 1}, {"Bottom", 2}}));
  EXPECT_EQ(items(dlg->Combo(1021)), (Items{{"Actual size", 0}, {"Fit to page", 1}, {"Fill page", 2}}));
  EXPECT_GE(dlg->Combo(1017)->findText(QString::fromUtf16(kPdfPrinter)), 0);
  EXPECT_EQ(dlg->Combo(1018)->currentData().toInt(), 1);
  EXPECT_EQ(dlg->Combo(1019)->currentData().toInt(), 1);
  EXPECT_EQ(dlg->Combo(1020)->currentData().toInt(), 1);
  EXPECT_EQ(dlg->Combo(1021)->currentData().toInt(), 1);
  EXPECT_TRUE(dlg->PortraitRadio().IsChecked());
  EXPECT_FALSE(dlg->LandscapeRadio().IsChecked());
  EXPECT_EQ(dlg->PrintButton().text(), "OK");
  EXPECT_EQ(dlg->CancelButton().text(), "Cancel");
  const SIZE mm = dlg->GetPaperSizeMm();
  EXPECT_EQ(mm.cx, 210);
  EXPECT_EQ(mm.cy, 297);

  // The preview: an A4 portrait sheet in the area right of the controls, the
  // wide image fitted across it, centred.
  const RECT area = dlg->GetPreviewArea();
  EXPECT_EQ(area.left, dlg->width() / 2 - 80);
  EXPECT_EQ(area.bottom, dlg->height() - 10);
  const QImage surface = dlg->BackgroundDC().Surface();
  // The expected layout is computed by the layout code itself: 4960 x 7015 is A4 at 600 dpi, and
  // 1, 1, 1 means centred, middle and fit.
  const auto p = printlayout::PlaceImage(area, SIZE{4960, 7015}, 1000, 500, 1, 1, 1);
  // Red counts as sheet too, because the fitted image spans the full width of the paper and would
  // otherwise leave a hole in it.
  const QRect sheet = Box(surface, ToQ(area), [](QRgb c) { return IsWhite(c) || IsRed(c); });
  EXPECT_TRUE(Near(sheet, ToQ(p.paper))) << sheet.x() << "," << sheet.y() << " " << sheet.width() << "x" << sheet.height();
  EXPECT_GT(sheet.height(), sheet.width());
  // The image's own box must match the computed destination, not just lie somewhere on the sheet.
  EXPECT_TRUE(Near(Box(surface, ToQ(area), IsRed), ToQ(p.dest)));
  if (const char* out = std::getenv("VELLOX_SCREENSHOT")) dlg->grab().save(out);
}

TEST_F(PrintDialogTest, EveryChoiceRedrawsThePreview) {
  auto dlg = Open(MakeImage("page.png", 1000, 500));
  const RECT area = dlg->GetPreviewArea();
  // Both lambdas fetch the surface again on each call, so they measure the preview as it is after
  // the latest choice.
  const auto red = [&] { return Box(dlg->BackgroundDC().Surface(), ToQ(area), IsRed); };
  const auto sheet = [&] {
    return Box(dlg->BackgroundDC().Surface(), ToQ(area), [](QRgb c) { return IsWhite(c) || IsRed(c); });
  };
  QTest::mouseClick(&dlg->LandscapeRadio(), Qt::LeftButton);
  EXPECT_TRUE(dlg->LandscapeRadio().IsChecked());
  EXPECT_FALSE(dlg->PortraitRadio().IsChecked());
  EXPECT_GT(sheet().width(), sheet().height());
  // Landscape swaps the pixel size to 7015 x 4960; placement and scale are still the starting
  // ones.
  EXPECT_TRUE(Near(red(), ToQ(printlayout::PlaceImage(area, SIZE{7015, 4960}, 1000, 500, 1, 1, 1).dest)));
  // At 1000 x 500 the image is smaller than the sheet both ways, so actual size shows it whole and
  // it can move to the top right corner.
  Choose(*dlg, 1021, printlayout::kActualSize);
  Choose(*dlg, 1019, printlayout::kRight);
  Choose(*dlg, 1020, printlayout::kTop);
  // The old picture is gone: only the new one is red.
  EXPECT_TRUE(Near(red(), ToQ(printlayout::PlaceImage(area, SIZE{7015, 4960}, 1000, 500, 2, 0, 0).dest)));
  Choose(*dlg, 1021, printlayout::kFill);
  // Fill stretches the image over the whole sheet, so the two boxes coincide although right and
  // top are still chosen.
  EXPECT_TRUE(Near(red(), sheet()));
  // Portrait has to come back first: A3 is 420 mm high only upright, and landscape would report
  // 297.
  QTest::mouseClick(&dlg->PortraitRadio(), Qt::LeftButton);
  Choose(*dlg, 1018, 0);
  EXPECT_EQ(dlg->GetPaperSizeMm().cy, 420);
  EXPECT_GT(sheet().height(), sheet().width());
}

TEST_F(PrintDialogTest, CloseCancelAndTheWindowsCloseEndWithoutPrinting) {
  const std::string image = MakeImage("page.png", 100, 100);
  // 0 is the title bar's close button, 1 the Cancel button and 2 the window's own close. Each way
  // gets a fresh dialog.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    auto dlg = Open(image);
    // Clears the result first, so that IDCANCEL afterwards can only come from the closing.
    dlg->setResult(0);
    if (way == 0) QTest::mouseClick(&dlg->CloseButton(), Qt::LeftButton);
    if (way == 1) QTest::mouseClick(&dlg->CancelButton(), Qt::LeftButton);
    if (way == 2) dlg->close();
    QApplication::processEvents();
    EXPECT_EQ(dlg->result(), IDCANCEL);
    EXPECT_FALSE(dlg->isVisible());
  }
  // Checked once after the loop, as a file left by any of the three ways would still be there.
  EXPECT_FALSE(std::filesystem::exists(pdf_));
}

TEST_F(PrintDialogTest, AFailedPrintIsReportedAndTheDialogStaysOpen) {
  struct Case {
    const char* name;
    // Only a fragment of the message, searched for inside the full text.
    const char* message;  // what the box says
  };
  const Case cases[] = {{"unreadable image", "The image cannot be read"},
                        {"no printer", "No printer is installed"},
                        {"printer gone", "cannot be opened"},
                        {"document refused", "did not start the document"}};
  const std::string good = MakeImage("page.png", 100, 100);
  // This file exists but holds no image data, so the failure comes from decoding and not from a
  // missing path.
  testsupport::WriteFile(dir_ / "broken.jpg", "not a picture");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    auto dlg = Open(name == "unreadable image" ? dir_ / "broken.jpg" : good);
    // Emptying the list leaves the dialog with no printer selected.
    if (name == "no printer") dlg->Combo(1017)->clear();
    // Removed only after the dialog has opened, so its list still offers a printer that no longer
    // exists.
    if (name == "printer gone") print::RemovePdfPrinter(kPdfPrinter);
    // Registers the same printer name again with an output path below a subfolder called
    // "missing", so the printer is found but its document cannot start.
    if (name == "document refused") print::AddPdfPrinter(kPdfPrinter, U(dir_ / "missing/out.pdf"), 600);
    dlg->setResult(0);
    // Must be in place before the click, because the message box comes up while the click is being
    // handled.
    BoxAnswerer boxes({true});
    QTest::mouseClick(&dlg->PrintButton(), Qt::LeftButton);
    QApplication::processEvents();
    // Stops the test here if there is no box, since the next line reads the first entry.
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_NE(U8(boxes.seen()[0].message).find(c.message), std::string::npos) << U8(boxes.seen()[0].message);
    EXPECT_TRUE(dlg->isVisible());
    // Still the 0 set before the click, so the failed print did not end the dialog with a result.
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf_));
    // Puts the working printer back for the next case, as two of the cases remove or redirect it.
    print::AddPdfPrinter(kPdfPrinter, U(pdf_), 600);
  }
}

}  // namespace
