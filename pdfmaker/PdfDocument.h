// One PdfMaker call: the writer, the language letter, the page being drawn
// and the private folder that holds the image work files until the
// document is saved.
#pragma once

#include <string>

#include "PdfWriter.h"
#include "records/docpage.h"
#include "engines/imgconv/imgconv.h"
#include "win/dynlib.h"

namespace pdfmaker {

struct PdfDocument {
  explicit PdfDocument(PdfWriter& w) : writer(w) {}
  ~PdfDocument();  // removes the work folder and what is in it

  PdfWriter& writer;
  int letter = 'G';
  std::string workFolder;  // private; empty when it could not be made
  int workCounter = 0;
  // Current page.
  const DocPage* page = nullptr;
  int dpi = 300;
  int sizeFloor = 36;
  // imgconv, loaded on the first colour picture held in memory.
  win::Library imgconv;
  HDIB2JpgProc hdib2jpg = nullptr;
  Bmp2HDIBProc bmp2hdib = nullptr;
  // Pictures the document was written without (after their message).
  int picturesLeftOut = 0;

  bool MakeWorkFolder();
  std::string NextJpegName();
  std::string TiffName() const;
};

// Item drawing. DrawImage returns false only when the document must stop
// (imgconv cannot be loaded); a failed image is skipped, and a picture
// whose file is missing or cannot be decoded is counted as left out.
bool DrawImage(PdfDocument& doc, DocImage& image, int backgroundMode);
void DrawTextBlock(PdfDocument& doc, DocTextBlock& block, bool cellText);
void DrawTable(PdfDocument& doc, DocTable& table);

}  // namespace pdfmaker

namespace pdfmaker {
// PdfMaker with chosen writer settings (fixed clock and texts in tests).
int MakeDocument(DocPage* pages, const char* fileName, int32_t letter, PdfWriterSettings settings);
}  // namespace pdfmaker
