// PdfMaker: pages in list order become PDF pages of the same physical size;
// items are drawn in array order. The output is written through a temporary
// file beside it and renamed, so a failure leaves the old file as it was.
#include "pdfmaker.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <new>

#include "PdfDocument.h"
#include "records/doccoordinates.h"
#include "win/atomicfile.h"
#include "win/messagebox.h"
#include "win/paths.h"

namespace pdfmaker {

// Imported image files are read only in WriteFile, so anything kept in workFolder must last until
// that call is over. The error_code overload reports file errors through ec instead of throwing
// out of a destructor.
PdfDocument::~PdfDocument() {
  if (!workFolder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(workFolder, ec);
  }
}

// mkdtemp replaces the X characters in place, hence the writable buffer. workFolder is set only
// after success, so the destructor has nothing to remove when no folder was made.
bool PdfDocument::MakeWorkFolder() {
  std::string tmpl = win::JoinPath(win::TempFolder(), "pdfmaker-XXXXXX");
  if (mkdtemp(tmpl.data()) == nullptr) return false;
  workFolder = tmpl;
  return true;
}

// The counter is used first and then raised, so successive calls give TQOCR0.jpg, TQOCR1.jpg if it
// starts at 0. Without a work folder the result is empty and the counter stays put.
std::string PdfDocument::NextJpegName() {
  if (workFolder.empty()) return {};
  return workFolder + "/TQOCR" + std::to_string(workCounter++) + ".jpg";
}

// Unlike NextJpegName this gives the same path on each call while the folder stays the same.
std::string PdfDocument::TiffName() const {
  return workFolder.empty() ? std::string() : workFolder + "/TQOCRTOM.tif";
}

namespace {

void CreationFailed(const char* fileName) {
  std::string text = "创建文件 ";
  // Appending a null char pointer to a std::string is undefined, so a null name becomes an empty
  // one.
  text += fileName != nullptr ? fileName : "";
  text += " 失败, 检查是否已关闭同名文件!";
  MessageBoxA(nullptr, text.c_str(), "Error!", MB_OK);
}

// 0 normal, 4 bilevel background, 5 colour background: set by the page's
// last item.
int BackgroundMode(const DocPage& page) {
  if (page.itemCount <= 0 || page.items == nullptr) return 0;
  const DocItem& last = page.items[page.itemCount - 1];
  if (last.type != kDocItemImage || last.object == nullptr) return 0;
  const int kind = static_cast<const DocImage*>(last.object)->kind;
  return kind == kDocImageBilevelBackground || kind == kDocImageColourBackground ? kind : 0;
}

void HoldBox(int32_t* left, int32_t* top, int32_t* width, int32_t* height) {
  for (int32_t* v : {left, top, width, height}) *v = HeldDocCoordinate(*v);
}

// Holds the page's coordinates within the range the drawing computes with
// (a page's own values are far inside it), in place as the drawing writes
// its results back there.
void HoldCoordinates(DocPage& page) {
  page.width = HeldDocCoordinate(page.width);
  page.height = HeldDocCoordinate(page.height);
  for (int i = 0; page.items != nullptr && i < page.itemCount; ++i) {
    void* object = page.items[i].object;
    if (object == nullptr) continue;
    switch (page.items[i].type) {
      case kDocItemText: {
        auto& t = *static_cast<DocTextBlock*>(object);
        HoldBox(&t.left, &t.top, &t.width, &t.height);
        break;
      }
      case kDocItemImage: {
        auto& image = *static_cast<DocImage*>(object);
        HoldBox(&image.left, &image.top, &image.width, &image.height);
        break;
      }
      case kDocItemTable: {
        auto& table = *static_cast<DocTable*>(object);
        HoldBox(&table.left, &table.top, &table.width, &table.height);
        for (int c = 0; table.cells != nullptr && c < table.cellCount; ++c) {
          DocTableCell& cell = table.cells[c];
          HoldBox(&cell.x, &cell.y, &cell.cellWidth, &cell.cellHeight);
          // HoldBox serves here as a holder of any four values; the border widths form no box.
          HoldBox(&cell.topBorderWidth, &cell.leftBorderWidth, &cell.bottomBorderWidth,
                  &cell.rightBorderWidth);
          if (DocTextBlock* t = cell.text) HoldBox(&t->left, &t->top, &t->width, &t->height);
        }
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

// Returns 1 when the file is in place and no picture was left out, otherwise 0. Since the left-out
// count is looked at after Commit, a 0 can also come with a new file already in place.
int MakeDocument(DocPage* pages, const char* fileName, int32_t letter,
                 PdfWriterSettings settings) {
  if (pages == nullptr) {
    MessageBoxA(nullptr, "Page is empty.", "pdfmaker", MB_OK);
    return 0;
  }
  std::unique_ptr<PdfWriter> writer(new (std::nothrow) PdfWriter(std::move(settings)));
  if (!writer) {
    MessageBoxA(nullptr, "Memory can't alloc", "pdfmaker", MB_OK);
    return 0;
  }
  // Declared after writer, so it is destroyed first, and its destructor removes the work folder
  // only after WriteFile has run.
  PdfDocument doc(*writer);
  doc.letter = letter;
  // A failure does not stop the run: workFolder stays empty and the two name methods then return
  // empty strings.
  doc.MakeWorkFolder();
  writer->Open();
  // Has to follow Open, which fills filter_; SetCompression stays off while that is empty.
  writer->SetCompression(1);

  int number = 1;
  for (DocPage* page = pages; page != nullptr && !writer->Failed(); page = page->next, ++number) {
    doc.page = page;
    HoldCoordinates(*page);
    doc.dpi = page->dpi > 0 ? page->dpi : 300;
    // The smallest wanted text size in pixels, scaled so that it is the same on paper: 36 at 300
    // dpi and 24 at 200 dpi are both 8.64 points. The 64-bit product keeps a huge dpi from
    // overflowing.
    doc.sizeFloor = page->dpi > 0 ? static_cast<int>(int64_t{page->dpi} * 36 / 300) : 36;
    writer->SetResolution(doc.dpi);
    // Pixels to whole points, rounded down: 2480 pixels at 300 dpi give 595.2, so 595.
    const long w = static_cast<long>(page->width) * 72 / doc.dpi;
    const long h = static_cast<long>(page->height) * 72 / doc.dpi;
    const std::string box = "0 0 " + std::to_string(w) + " " + std::to_string(h);
    writer->PageInit(number, box, box);
    // Worked out before the drawing starts, because the background is the last item and the images
    // ahead of it are drawn with the same mode.
    const int mode = BackgroundMode(*page);
    for (int i = 0; page->items != nullptr && i < page->itemCount; ++i) {
      DocItem& item = page->items[i];
      switch (item.type) {
        case kDocItemNone:
          break;
        case kDocItemText:
          if (item.object != nullptr)
            DrawTextBlock(doc, *static_cast<DocTextBlock*>(item.object), false);
          break;
        case kDocItemImage:
          if (item.object != nullptr && !DrawImage(doc, *static_cast<DocImage*>(item.object), mode))
            return 0;
          break;
        case kDocItemTable:
          if (item.object != nullptr) DrawTable(doc, *static_cast<DocTable*>(item.object));
          break;
        default:
          MessageBoxA(nullptr, "无法标识类型!", "", MB_OK);
          return 0;
      }
    }
  }
  // Drawing calls that return nothing leave their errors in the writer's flag, which also ends the
  // page loop early.
  if (writer->Failed()) return 0;

  if (fileName == nullptr || *fileName == 0) {
    CreationFailed(fileName);
    return 0;
  }
  win::AtomicFileReplacer output(fileName);
  if (output.TempPath().empty()) {
    CreationFailed(fileName);
    return 0;
  }
  if (writer->WriteFile(output.TempPath(), letter) != 0) return 0;
  // The bytes are on disk by now, so the assembled copy in memory can go before the rename.
  writer->Close();
  if (!output.Commit().ok) {
    CreationFailed(fileName);
    return 0;
  }
  // Written, but not whole: the caller must not take it for success.
  return doc.picturesLeftOut == 0 ? 1 : 0;
}

}  // namespace pdfmaker

// The function try block keeps exceptions from crossing the C interface. Unwinding has destroyed
// the document and writer by the time 0 is returned.
extern "C" VX_EXPORT int32_t PdfMaker(DocPage* pages, const char* fileName, int32_t letter) try {
  return pdfmaker::MakeDocument(pages, fileName, letter, {});
} catch (...) {
  return 0;
}
