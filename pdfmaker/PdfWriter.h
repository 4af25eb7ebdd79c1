// PDF 1.3 object writer: pages with Flate-compressed content streams, Type0
// CID fonts over predefined CMaps (not embedded; each with the widths of its
// half-width glyphs and a ToUnicode map of the codes it showed, so that
// readers find the text's own characters), image XObjects read from
// files (raw CCITT G4 strips and JPEG files, copied unchanged), the
// document information and the cross-reference table. The document is built
// in memory and saved in one write.
//
// Coordinates handed in are pixels at the current resolution (default 300
// dpi), converted to points as value * 72 / resolution. Tables of pages,
// fonts, images and objects grow as needed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "MemoryStream.h"
#include "win/system.h"

namespace pdfmaker {

// Shows a writer error or warning in a message box: a negative level is
// fatal, any other a warning.
void PdfReportError(int level, std::string_view message, std::string_view module);

inline constexpr const char* kDefaultProducer = "ZendrikOCR PdfMaker";
inline constexpr const char* kDefaultAuthor = "ZendrikOCR";

struct PdfWriterSettings {
  // PdfMakerProducer and PdfMakerAuthor of the document information.
  std::string producer = kDefaultProducer;
  std::string author = kDefaultAuthor;
  // Local time of the creation date; empty means the system clock.
  std::function<SYSTEMTIME()> clock;
};

// Image filter kinds.
enum class PdfImageFilter { None = 0, Ccitt = 1, DctGrey = 2, DctColour = 3 };

class PdfWriter {
 public:
  explicit PdfWriter(PdfWriterSettings settings = {});
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;
  ~PdfWriter();

  void Open();
  void Init();
  void SetCompression(int on);
  void SetResolution(int dpi) { resolution_ = dpi > 0 ? dpi : 300; }
  int Resolution() const { return resolution_; }

  // 0, or -1 for a page number below 1.
  int PageInit(int page, std::string_view mediaBox, std::string_view cropBox);
  // 0, -1 not started, -2 finalised.
  int SetCurrentPage(int page);

  void SetFont(std::string_view baseFont, std::string_view cmap, double sizePixels);
  void BeginText(int32_t colour);
  void EndText();
  void ShowChar(int x, int y, double angle, std::string_view text);
  // One word: the characters `text` (one- and two-byte codes) in one string
  // from (x, y) along the line, scaled across so that they span `extent`
  // pixels.
  void ShowRun(int x, int y, std::string_view text, int extent);
  // 0 placed; 2 when the file is missing or empty (nothing is registered,
  // so no image object of length 0 is ever written).
  int ImportImage(const std::string& file, double x, double y, double angle, double width,
                  double height, bool saveState, int pixelWidth, int pixelHeight, int imageKind,
                  int components);
  void SetGray(double grey);
  void SetDash(std::string_view dash);
  void SetLineWidth(double width);
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void Stroke();
  void SaveState();
  void RestoreState();
  void Concat(double a, double b, double c, double d, double e, double f);
  void Translate(double x, double y);

  // Assembles the document and saves it to `path`; 0, or -1 when it could
  // not be written or an earlier allocation or compression failed.
  int WriteFile(const std::string& path, int letter);
  void Close();

  // True after a fatal error: the document cannot be completed.
  bool Failed() const { return failed_; }
 private:
  struct Page;
  struct Font;
  struct Image;

  bool Append(std::string_view s);  // to the current content stream
  void NoteCodes(std::string_view text);  // for the current font's ToUnicode map
  // "n Tz" when the current page's horizontal scaling is not `scale` yet.
  std::string Scaling(const std::string& scale);
  bool Emit(std::string_view s);    // to the document stream
  void Fatal(std::string_view message, std::string_view module);
  bool Compress(Page& page);
  bool AssembleDocument(int letter);

  PdfWriterSettings settings_;
  int state_ = 0;  // 0 closed, 1 opened, 2 initialised
  bool compression_ = false;
  std::string filter_;
  int resolution_ = 300;
  bool failed_ = false;
  double fontSize_ = 0;
  int currentFont_ = -1;
  int currentPage_ = 0;
  int highestPage_ = 0;
  std::vector<std::unique_ptr<Page>> pages_;  // indexed by page number
  std::vector<std::unique_ptr<Font>> fonts_;
  std::vector<std::unique_ptr<Image>> images_;
  unsigned procSet_ = 0;  // bit 0 CCITT placed, bit 1 colour DCT placed
  std::vector<long> offsets_;
  std::unique_ptr<MemoryStream> document_;
  MemoryStream* current_ = nullptr;
};

// Locale-independent "%.<precision>f".
std::string FormatFixed(double value, int precision);

}  // namespace pdfmaker
