/*
 * Builds a PDF in memory and saves it in one go. Drawing calls append operators to the current
 * page's content stream, with text, line and image positions turned from pixels into points
 * through resolution_, while fonts, images and shown codes collect for the whole document.
 * WriteFile has AssembleDocument number the objects, pack the pages and lay everything out with
 * byte offsets, then writes the result to disk. Open comes first and PageInit before any drawing;
 * WriteFile drops the pages, so another document needs a new Open. Errors that spoil the document
 * set failed_, which makes WriteFile refuse.
 */
#include "PdfWriter.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <set>

#include "records/docpage.h"
#include "win/codepage.h"
#include "win/messagebox.h"

namespace pdfmaker {

// Only shows the message; callers whose error must stop the document set failed_ themselves. A
// negative level gets the fatal wording, and levels 1 and 2 look alike.
void PdfReportError(int level, std::string_view message, std::string_view module) {
  std::string text(level < 0 ? "致命错误:" : "警告错误:");
  text.append(message);
  text.append("\n出错模块:");
  text.append(module);
  MessageBoxA(nullptr, text.c_str(), level < 0 ? "致命!" : "警告!", MB_OK);
}

// to_chars ignores the locale, so the decimal mark is a point, as PDF syntax needs: 0.5 at
// precision 3 gives 0.500. PDF has no infinity or NaN, so those become 0, and a number too long
// for the buffer comes out as 0 too.
std::string FormatFixed(double value, int precision) {
  char buf[64];
  if (!std::isfinite(value)) value = 0;
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

namespace {

std::string Int(long v) { return std::to_string(v); }

// "%010ld"
std::string Offset10(long v) {
  // Cross-reference entries have a fixed width, so 1234 must become 0000001234. The size test also
  // keeps the unsigned subtraction from wrapping.
  std::string s = std::to_string(v);
  if (s.size() < 10) s.insert(0, 10 - s.size(), '0');
  return s;
}

// A PDF literal string body: backslash before "(", ")" and "\".
std::string EscapeLiteral(std::string_view s) {
  // An unescaped, unbalanced parenthesis would end the string early or run it into the next
  // operator.
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Keeps the last two digits: 7 gives 07 and the year 2024 gives 24.
std::string Two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v % 100);
  return b;
}

// The half-width glyphs of each collection's one-byte codes (the predefined
// CMaps give them these CIDs); the rest keep the default width of 1000.
std::string HalfWidths(int letter) {
  // The text layout advances a one-byte character by half the font size and ShowRun counts it as
  // one half-width. The width of 500 out of 1000 makes the viewer advance by the same amount.
  switch (letter) {
    case 'B':
    case 'K':
      return "[1 95 500]";
    case 'J':
      return "[231 325 500 631 [500]]";
    default:
      return "[814 907 500 7716 [500]]";
  }
}

// The mask drops the 0x10000 mark of a two-byte code, so such codes can be passed in directly.
std::string Hex4(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
  return b;
}

// ToUnicode CMap: each code shown, as the code page decodes it, in UTF-16.
std::string ToUnicodeMap(const std::set<uint32_t>& codes, int letter) {
  // The code space tells a reader how many bytes each code takes, so it has to agree with the CMap
  // that the text is shown through.
  std::string ranges;
  switch (letter) {
    case 'B':
      ranges = "2 begincodespacerange\n<00> <80>\n<A140> <FEFE>\nendcodespacerange\n";
      break;
    case 'J':
      ranges = "4 begincodespacerange\n<00> <80>\n<8140> <9FFC>\n<A0> <DF>\n<E040> <FCFC>\nendcodespacerange\n";
      break;
    case 'K':
      ranges = "2 begincodespacerange\n<00> <80>\n<8141> <FEFE>\nendcodespacerange\n";
      break;
    default:
      ranges = "2 begincodespacerange\n<00> <80>\n<8140> <FEFE>\nendcodespacerange\n";
      break;
  }
  std::vector<std::string> entries;
  for (uint32_t code : codes) {
    const bool two = (code & 0x10000u) != 0;
    std::string bytes;
    if (two) bytes += static_cast<char>((code >> 8) & 0xFF);
    bytes += static_cast<char>(code & 0xFF);
    const std::u16string text = win::ToUtf16(bytes, DocLetterCodePage(letter));
    // A code that the code page cannot turn into text gets no entry.
    if (text.empty()) continue;
    std::string unicode;
    // A character outside the basic plane comes as two surrogates and is written as eight digits,
    // the form that UTF-16 takes here.
    for (char16_t c : text) unicode += Hex4(c);
    // The source code must have as many digits as its bytes need: one-byte 0x41 loses its leading
    // zeros and gives <41> <0041>, a two-byte code keeps all four.
    entries.push_back("<" + (two ? Hex4(code) : Hex4(code).substr(2)) + "> <" + unicode + ">\n");
  }
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n" +
      ranges;
  // A bfchar block may hold at most 100 entries, so 250 go out as blocks of 100, 100 and 50.
  for (size_t i = 0; i < entries.size(); i += 100) {
    const size_t n = std::min<size_t>(100, entries.size() - i);
    out += Int(static_cast<long>(n)) + " beginbfchar\n";
    for (size_t k = i; k < i + n; ++k) out += entries[k];
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
  return out;
}

}  // namespace

// One entry for each pair of base font and CMap, shared by all pages. Pages refer to it by its
// index in fonts_, which also makes its resource name; object stays 0 until AssembleDocument
// numbers it.
struct PdfWriter::Font {
  int object = 0;
  std::string resource;  // "F<n>"
  std::string baseFont;
  std::string lookup;
  std::string cmap;
  // Codes shown in this font: a one-byte code as it is, a two-byte one as
  // 0x10000 | first << 8 | second.
  std::set<uint32_t> codes;
  // The writer changes only the object number, so these defaults go into the file for each font.
  // No font program is embedded.
  struct Descriptor {
    int object = 0;
    int ascent = 1000, capHeight = 1000, descent = -200;
    long flags = 4;
    int bbox[4] = {0, -200, 1000, 1000};
    int italicAngle = 0, stemV = 100;
  } descriptor;
};

// Holds the path and the measured size, not the data. The file has to stay in place and unchanged
// until AssembleDocument reads it.
struct PdfWriter::Image {
  int object = 0;
  std::string resource;  // "I<n>"
  std::string file;
  long fileSize = 0;
  int width = 0, height = 0;
  PdfImageFilter filter = PdfImageFilter::None;
  int bitsPerComponent = 8;
};

// While pages are drawn, content holds plain operators. Compress moves them into packed and
// empties content, so afterwards compressed tells which of the two to write.
struct PdfWriter::Page {
  int number = -1;
  bool finalised = false;
  bool compressed = false;
  MemoryStream content;
  std::vector<unsigned char> packed;  // compressed content
  int object = 0;
  int contentsObject = 0;
  // Indices into fonts_ and images_, so these vectors must not be reordered while pages exist.
  std::vector<int> fonts;
  std::vector<int> images;
  std::string mediaBox, cropBox;
  int rotation = 0;
  std::string scale = "100.00";  // horizontal scaling (Tz) at the end of the content
};

PdfWriter::PdfWriter(PdfWriterSettings settings) : settings_(std::move(settings)) {}
// Defaulted here because the unique_ptr members need Font, Image and Page to be complete types.
PdfWriter::~PdfWriter() = default;

void PdfWriter::Fatal(std::string_view message, std::string_view module) {
  failed_ = true;
  PdfReportError(-1, message, module);
}

// state_ is 1 after Open, 2 once Init has run, and 0 after WriteFile or Close. WriteFile accepts
// only 2.
void PdfWriter::Open() {
  filter_ = "/FlateDecode";
  state_ = 1;
  Init();
}

void PdfWriter::Init() {
  if (state_ != 1) {
    Fatal("cpdf_open() has not been called.", "Init()");
    return;
  }
  state_ = 2;
  pages_.clear();
  currentPage_ = highestPage_ = 0;
  // It pointed into a page that the clear above has just destroyed.
  current_ = nullptr;
  document_ = std::make_unique<MemoryStream>();
  if (!document_->Valid()) {
    failed_ = true;
    PdfReportError(-2, "Memory allocation failure", "CHECK_MALLOC");
  }
}

// filter_ is the name written beside each packed stream, so packing without it would leave a
// stream that no reader could decode.
void PdfWriter::SetCompression(int on) { compression_ = on != 0 && !filter_.empty(); }

// Without a current page the text is dropped and false returned, with no error recorded. A failed
// write is reported once; failed_ keeps the following calls from opening a message box each.
bool PdfWriter::Append(std::string_view s) {
  if (current_ == nullptr) return false;
  if (current_->Write(s)) return true;
  if (!failed_) {
    failed_ = true;
    PdfReportError(-2, "Memory allocation failure", "CHECK_MALLOC");
  }
  return false;
}

// The counterpart of Append for the finished file. Here a missing document_ counts as a failure as
// well.
bool PdfWriter::Emit(std::string_view s) {
  if (document_ && document_->Write(s)) return true;
  if (!failed_) {
    failed_ = true;
    PdfReportError(-2, "Memory allocation failure", "CHECK_MALLOC");
  }
  return false;
}

// Pages are stored under their own number, so slot 0 stays empty and skipped numbers leave null
// slots that the assembly passes over. A second call for the same page warns, makes it current
// again and keeps its old content and boxes.
int PdfWriter::PageInit(int page, std::string_view mediaBox, std::string_view cropBox) {
  if (page < 1) {
    PdfReportError(1, "Page number must be >= 1 ", "PageInit()");
    return -1;
  }
  // Page 3 needs index 3, hence a size of 4.
  if (static_cast<size_t>(page) >= pages_.size()) pages_.resize(static_cast<size_t>(page) + 1);
  auto& slot = pages_[static_cast<size_t>(page)];
  if (slot) {
    PdfReportError(1, "This page is already initialized", "PageInit()");
    currentPage_ = page;
    current_ = &slot->content;
    return 0;
  }
  slot = std::make_unique<Page>();
  if (!slot->content.Valid()) {
    failed_ = true;
    PdfReportError(-2, "Memory allocation failure", "CHECK_MALLOC");
  }
  slot->number = page;
  slot->mediaBox = std::string(mediaBox.substr(0, 62));
  slot->cropBox = std::string(cropBox.substr(0, 62));
  currentPage_ = page;
  if (page > highestPage_) highestPage_ = page;
  // Points into the Page object, which its unique_ptr keeps in place when pages_ grows.
  current_ = &slot->content;
  return 0;
}

int PdfWriter::SetCurrentPage(int page) {
  if (page == currentPage_ && current_ != nullptr) return 0;
  if (page < 1 || static_cast<size_t>(page) >= pages_.size() || !pages_[page]) {
    PdfReportError(2, "Cannot switch to page,because it has not been initialized",
                   "SetCurrentPage()");
    return -1;
  }
  // Compress may have emptied the content of a finalised page, so operators added now would not
  // reach the file.
  if (pages_[page]->finalised) {
    PdfReportError(2, "Cannot switch to page because it has already been finalized",
                   "SetCurrentPage()");
    return -2;
  }
  currentPage_ = page;
  current_ = &pages_[page]->content;
  return 0;
}

// Finds the font by base name and CMap, or adds it. The size is in pixels: 50 at 300 dpi is
// written as 12.000 points.
void PdfWriter::SetFont(std::string_view baseFont, std::string_view cmap, double sizePixels) {
  int index = -1;
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i]->lookup == baseFont && fonts_[i]->cmap == cmap) index = static_cast<int>(i);
  if (index < 0) {
    auto f = std::make_unique<Font>();
    index = static_cast<int>(fonts_.size());
    f->resource = "F" + Int(index);
    f->baseFont = std::string(baseFont);
    f->lookup = f->baseFont;
    f->cmap = std::string(cmap);
    fonts_.push_back(std::move(f));
  }
  // The page object lists only the fonts recorded here. Without the entry, the name used by Tf
  // would be unknown on that page.
  if (currentPage_ > 0 && static_cast<size_t>(currentPage_) < pages_.size() &&
      pages_[currentPage_]) {
    auto& list = pages_[currentPage_]->fonts;
    bool present = false;
    for (int i : list) present = present || i == index;
    if (!present) list.push_back(index);
  }
  Append("/" + fonts_[index]->resource + " " + FormatFixed(sizePixels * 72 / resolution_, 3) +
         " Tf\n");
  // The pixel size is kept for ShowRun, which compares it with an extent in pixels; the index
  // below tells NoteCodes which font the codes belong to.
  fontSize_ = sizePixels;
  currentFont_ = index;
}

// Gathers what ToUnicodeMap later has to cover. Bytes A1 A3 become 0x1A1A3 and byte 41 stays 0x41,
// so the two lengths cannot collide. A high byte with nothing after it counts as a one-byte code.
void PdfWriter::NoteCodes(std::string_view text) {
  if (currentFont_ < 0) return;
  std::set<uint32_t>& codes = fonts_[static_cast<size_t>(currentFont_)]->codes;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto first = static_cast<unsigned char>(text[i]);
    if ((first & 0x80) != 0 && i + 1 < text.size()) {
      codes.insert(0x10000u | first << 8 | static_cast<unsigned char>(text[i + 1]));
      ++i;
    } else {
      codes.insert(first);
    }
  }
}

// Red sits in the lowest byte, so 0x0000FF gives 1 0 0. Text operators belong between this and
// EndText, so the two calls must be paired.
void PdfWriter::BeginText(int32_t colour) {
  Append("\nBT\n");
  const double r = (colour & 0xFF) / 255.0, g = ((colour >> 8) & 0xFF) / 255.0,
               b = ((colour >> 16) & 0xFF) / 255.0;
  Append(FormatFixed(r, 3) + " " + FormatFixed(g, 3) + " " + FormatFixed(b, 3) + " rg\n");
}

void PdfWriter::EndText() { Append("ET\n"); }

void PdfWriter::ShowChar(int x, int y, double angle, std::string_view text) {
  const double a = angle * M_PI / 180.0;
  const int c = static_cast<int>(std::cos(a)), s = static_cast<int>(std::sin(a));
  const long px = static_cast<long>(static_cast<double>(x) * 72 / resolution_);
  const long py = static_cast<long>(static_cast<double>(y) * 72 / resolution_);
  std::string op = Int(c) + " " + Int(s) + " " + Int(-s) + " " + Int(c) + " " + Int(px) + " " +
                   Int(py) + " Tm\n";
  if (text.empty()) return;
  // ShowRun may have left another horizontal scaling on this page, and a single character is drawn
  // at its natural width.
  op = Scaling("100.00") + op;
  const auto first = static_cast<unsigned char>(text[0]);
  // Two-byte codes go out as hexadecimal, which needs no escaping even when the second byte is a
  // backslash or a parenthesis. A missing second byte is written as 00.
  if (first == 0 || (first & 0x80) != 0) {
    static const char* hex = "0123456789ABCDEF";
    const auto second = text.size() > 1 ? static_cast<unsigned char>(text[1]) : 0;
    op += '<';
    op += hex[first >> 4];
    op += hex[first & 15];
    op += hex[second >> 4];
    op += hex[second & 15];
    op += "> Tj\n";
  } else {
    op += "(" + EscapeLiteral(text) + ") Tj\n";
  }
  Append(op);
  NoteCodes(text.substr(0, (first & 0x80) != 0 || first == 0 ? 2 : text.size()));
}

// Horizontal scaling outlasts a text object, so the operator is needed only on a change. On a new
// page 100.00 yields nothing, then 97.50 yields an operator, and a second 97.50 nothing again. The
// caller must put the returned text before its own operators.
std::string PdfWriter::Scaling(const std::string& scale) {
  if (currentPage_ <= 0 || static_cast<size_t>(currentPage_) >= pages_.size() || !pages_[currentPage_]) return {};
  std::string& now = pages_[currentPage_]->scale;
  if (now == scale) return {};
  now = scale;
  return scale + " Tz\n";
}

// Shows a whole run with one Tj and stretches it so that it fills extent pixels from x.
void PdfWriter::ShowRun(int x, int y, std::string_view text, int extent) {
  if (text.empty()) return;
  static const char* hex = "0123456789ABCDEF";
  std::string digits;
  int units = 0;  // half-widths: a one-byte code 1, a two-byte one 2
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    digits += hex[c >> 4];
    digits += hex[c & 15];
    // The second byte belongs to the pair whatever its value, as some of the encodings use trail
    // bytes below 0x80.
    if ((c & 0x80) != 0 && i + 1 < text.size()) {
      const auto d = static_cast<unsigned char>(text[++i]);
      digits += hex[d >> 4];
      digits += hex[d & 15];
      units += 2;
    } else {
      units += 1;
    }
  }
  // Three two-byte and two one-byte characters are 8 units; at size 40 that is 160 pixels, and an
  // extent of 200 gives a scaling of 125.00. With no natural width or no positive extent the run
  // keeps 100.
  const double natural = units * fontSize_ / 2;
  const double scale = natural > 0 && extent > 0 ? 100.0 * extent / natural : 100.0;
  const long px = static_cast<long>(static_cast<double>(x) * 72 / resolution_);
  const long py = static_cast<long>(static_cast<double>(y) * 72 / resolution_);
 Append(Scaling(FormatFixed(scale, 2)) + "1 0 0 1 " + Int(px) + " " + Int(py) + " Tm\n<" + digits + "> Tj\n");
  NoteCodes(text);
}

int PdfWriter::ImportImage(const std::string& file, double x, double y, double angle,
                           double width, double height, bool saveState, int pixelWidth,
                           int pixelHeight, int imageKind, int components) {
  struct stat st {};
  // A missing or empty file returns 2 before anything is recorded, so the document stays as it
  // was.
  if (::stat(file.c_str(), &st) != 0 || st.st_size <= 0) return 2;
  auto img = std::make_unique<Image>();
  const int index = static_cast<int>(images_.size());
  img->resource = "I" + Int(index);
  img->file = file;
  img->fileSize = static_cast<long>(st.st_size);
  img->width = pixelWidth;
  img->height = pixelHeight;
  img->bitsPerComponent = imageKind == 1 ? 1 : 8;
  img->filter = components == 0   ? PdfImageFilter::Ccitt
                : components == 1 ? PdfImageFilter::DctGrey
                : components == 3 ? PdfImageFilter::DctColour
                                  : PdfImageFilter::None;
  // Bit 1 asks for ImageB and bit 2 for ImageC in the procedure set that all pages share.
  if (img->filter == PdfImageFilter::Ccitt) procSet_ |= 1;
  if (img->filter == PdfImageFilter::DctColour) procSet_ |= 2;
  images_.push_back(std::move(img));
  if (currentPage_ > 0 && static_cast<size_t>(currentPage_) < pages_.size() &&
      pages_[currentPage_])
    pages_[currentPage_]->images.push_back(index);

  const double k = 72.0 / resolution_;
  // Without the saved state the matrices below stay in force for whatever the page draws next.
  if (saveState) Append("\nq\n");
  // Each matrix acts before those already set, so the image is scaled first, then turned, and
  // moved last.
  Concat(1, 0, 0, 1, x * k, y * k);
  if (std::fabs(angle) > 0.001) {
    const double a = angle * M_PI / 180.0;
    Concat(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0);
  }
  // PDF draws an image into a square of side 1, so this matrix is its size in points: 600 pixels
  // at 300 dpi give 144.
  Concat(width * k, 0, 0, height * k, 0, 0);
  Append("/" + images_[index]->resource + " Do\n");
  if (saveState) Append("Q\n");
  return 0;
}

// Sets both colours: g for fills and text, G for strokes.
void PdfWriter::SetGray(double grey) {
  Append(FormatFixed(grey, 4) + " g\n");
  Append(FormatFixed(grey, 4) + " G\n");
}
void PdfWriter::SetDash(std::string_view dash) { Append(std::string(dash) + " d\n"); }
void PdfWriter::SetLineWidth(double width) { Append(FormatFixed(width, 4) + " w\n"); }
// Starts a new path; LineTo extends it and Stroke paints and ends it. At 300 dpi, 300 pixels
// become 72.000.
void PdfWriter::MoveTo(double x, double y) {
  const double k = 72.0 / resolution_;
  Append(FormatFixed(x * k, 3) + " " + FormatFixed(y * k, 3) + " m\n");
}
void PdfWriter::LineTo(double x, double y) {
  const double k = 72.0 / resolution_;
  Append(FormatFixed(x * k, 3) + " " + FormatFixed(y * k, 3) + " l\n");
}
void PdfWriter::Stroke() { Append("S\n"); }
// Each call needs a RestoreState on the same page, because the graphics state stack does not carry
// over to another page.
void PdfWriter::SaveState() { Append("\nq\n"); }
void PdfWriter::RestoreState() { Append("Q\n"); }
// The numbers go out without conversion by resolution_, which is why ImportImage multiplies by k
// before calling.
void PdfWriter::Concat(double a, double b, double c, double d, double e, double f) {
  Append(FormatFixed(a, 4) + " " + FormatFixed(b, 4) + " " + FormatFixed(c, 4) + " " +
         FormatFixed(d, 4) + " " + FormatFixed(e, 4) + " " + FormatFixed(f, 4) + " cm\n");
}
void PdfWriter::Translate(double x, double y) { Concat(1, 0, 0, 1, x, y); }

// Packs a page once and marks it finalised; with compression off it is only marked. The plain
// content is dropped straight after packing, so that a long document does not hold both copies of
// each page.
bool PdfWriter::Compress(Page& page) {
  if (compression_ && !page.compressed) {
    // compressBound gives the largest size the result can need. compress then puts the real size
    // into the same variable, and the resize after it trims the buffer, whose size becomes
    // /Length.
    uLongf size = compressBound(static_cast<uLong>(page.content.size()));
    try {
      page.packed.resize(size);
    } catch (const std::bad_alloc&) {
      failed_ = true;
      PdfReportError(-2, "Memory allocation failure", "CHECK_MALLOC");
      return false;
    }
    if (compress(page.packed.data(), &size, reinterpret_cast<const Bytef*>(page.content.data()),
                 static_cast<uLong>(page.content.size())) != Z_OK) {
      Fatal("ZLIB compress", "Compress()");
      return false;
    }
    page.packed.resize(size);
    page.content.Clear();
    page.compressed = true;
  }
  page.finalised = true;
  return true;
}

// Numbers all objects first, because pages and fonts refer to objects that are written later, and
// then writes them in the same order. Returns false on any recorded failure.
bool PdfWriter::AssembleDocument(int letter) {
  MemoryStream& d = *document_;
  auto obj = [&](int n) {
    if (static_cast<size_t>(n) >= offsets_.size()) offsets_.resize(static_cast<size_t>(n) + 1);
    // Takes the position before the header is written, so obj must be called directly before the
    // object's own text.
    offsets_[static_cast<size_t>(n)] = static_cast<long>(d.size());
    return Emit(Int(n) + " 0 obj\n");
  };
  d.Clear();
  offsets_.clear();
  // The second line is a comment of bytes above 127, by which other programs recognise the file as
  // binary.
  Emit("%PDF-1.3\n\x25\xE2\xE3\xCF\xD3\n");

  // Numbering.
  int n = 5;
  for (auto& p : pages_) {
    if (!p) continue;
    p->object = n;
    p->contentsObject = n + 1;
    n += 2;
    if (!Compress(*p)) return false;
  }
  for (auto& f : fonts_) {
    f->object = n;
    f->descriptor.object = n + 2;
    // The order within a font is the font itself, its descendant, the descriptor and then the map.
    // The writing loop below uses the same offsets, and both must change together.
    n += f->codes.empty() ? 3 : 4;  // the ToUnicode map last
  }
  for (auto& i : images_) i->object = n++;
  const int info = n;
  const int size = info + 1;

  obj(1);
  Emit("<<\n/Type /Catalog\n/Pages 3 0 R\n/Outlines 2 0 R\n>>\nendobj\n");
  obj(2);
  Emit("<<\n/Type /Outlines\n/Count 0\n>>\nendobj\n");
  obj(3);
  std::string kids;
  int count = 0;
  // Runs through pages_ by index, so the reading order follows the page numbers and not the order
  // of the PageInit calls.
  for (auto& p : pages_)
    if (p) {
      kids += Int(p->object) + " 0 R ";
      ++count;
    }
  Emit("<<\n/Type /Pages\n/Count " + Int(count) + "\n/Kids [ " + kids + "]\n>>\nendobj\n");
  obj(4);
  if (procSet_ == 0) {
    Emit("[/PDF /Text]\n");
  } else {
    Emit(std::string("[/PDF /Text ") + ((procSet_ & 1) ? "/ImageB " : "") +
         ((procSet_ & 2) ? "/ImageC " : "") + "]\n");
  }
  Emit("endobj\n");

  for (auto& p : pages_) {
    if (!p) continue;
    obj(p->object);
    std::string s = "<<\n/Type /Page\n/Parent 3 0 R\n/Resources <</Font <<";
    for (int f : p->fonts) s += "/" + fonts_[f]->resource + " " + Int(fonts_[f]->object) + " 0 R";
    s += ">>";
    if (!p->images.empty()) {
      s += "/XObject <<";
      for (int i : p->images)
        s += "/" + images_[i]->resource + " " + Int(images_[i]->object) + " 0 R";
      s += ">>\n";
    }
    s += "/ProcSet 4 0 R >>\n/MediaBox [" + p->mediaBox + "]\n/CropBox [" + p->cropBox +
         "]\n/Rotate " + Int(p->rotation) + "\n/Contents " + Int(p->contentsObject) +
         " 0 R\n>>\nendobj\n";
    Emit(s);
    obj(p->contentsObject);
    if (p->compressed) {
      // The length counts the packed bytes only, not the line break before endstream.
      Emit("<<\n/Length " + Int(static_cast<long>(p->packed.size())) + "\n/Filter [" + filter_ +
           "]\n>>\nstream\n");
      Emit(std::string_view(reinterpret_cast<const char*>(p->packed.data()), p->packed.size()));
    } else {
      Emit("<</Length " + Int(static_cast<long>(p->content.size())) + ">>\nstream\n");
      Emit(std::string_view(p->content.data(), p->content.size()));
    }
    Emit("\nendstream\nendobj\n");
  }

  // The collection must fit the CMap named by the fonts, and HalfWidths chooses by the same
  // letter. Any other letter takes the last branch in both.
  const char* ordering = letter == 'B'   ? "CNS1"
                         : letter == 'J' ? "Japan1"
                         : letter == 'K' ? "Korea1"
                                         : "GB1";
  for (auto& f : fonts_) {
    // The same test decided how many numbers the font got, so codes must not change in between, or
    // references would miss their objects.
    const bool mapped = !f->codes.empty();
    obj(f->object);
    Emit("<<\n/Type /Font\n/Subtype /Type0\n/Name /" + f->resource + "\n/BaseFont /" +
         f->baseFont + "-" + f->cmap + "\n/Encoding /" + f->cmap + "\n/DescendantFonts [" +
         Int(f->object + 1) + " 0 R]\n" +
         (mapped ? "/ToUnicode " + Int(f->object + 3) + " 0 R\n" : std::string()) + ">>\nendobj\n");
    obj(f->object + 1);
    Emit("<<\n/Type /Font\n/Subtype /CIDFontType0\n/BaseFont /" + f->baseFont +
         "\n/FontDescriptor " + Int(f->descriptor.object) +
         " 0 R\n/CIDSystemInfo<</Registry(Adobe)/Ordering(" + ordering +
         ")/Supplement 0>>\n/W " + HalfWidths(letter) + "\n>>\nendobj\n");
    const auto& fd = f->descriptor;
    obj(fd.object);
    Emit("<<\n/Type /FontDescriptor\n/Ascent " + Int(fd.ascent) + "\n/CapHeight " +
         Int(fd.capHeight) + "\n/Descent " + Int(fd.descent) + "\n/Flags " + Int(fd.flags) +
         "\n/FontBBox [" + Int(fd.bbox[0]) + " " + Int(fd.bbox[1]) + " " + Int(fd.bbox[2]) + " " +
         Int(fd.bbox[3]) + "]\n/ItalicAngle " + Int(fd.italicAngle) + "\n/StemV " +
         Int(fd.stemV) + "\n>>\nendobj\n");
    if (mapped) {
      const std::string map = ToUnicodeMap(f->codes, letter);
      obj(f->object + 3);
      Emit("<<\n/Length " + Int(static_cast<long>(map.size())) + "\n>>\nstream\n");
      Emit(map);
      Emit("\nendstream\nendobj\n");
    }
  }

  for (auto& i : images_) {
    // The file is read now: it must be exactly what was measured at import.
    std::FILE* in = std::fopen(i->file.c_str(), "rb");
    std::string bytes;
    if (in != nullptr) {
      try {
        // Reads as many bytes as were measured at import, since the same figure is written as
        // /Length. A file that has become shorter is an error.
        bytes.resize(static_cast<size_t>(i->fileSize));
      } catch (const std::bad_alloc&) {
        std::fclose(in);
        failed_ = true;
        PdfReportError(-2, "Memory allocation failure", "CHECK_MALLOC");
        return false;
      }
      const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
      std::fclose(in);
      // The file is closed already; null serves as the sign that sends a short read into the same
      // error branch as a failed open.
      if (got != bytes.size()) in = nullptr;
    }
    if (in == nullptr) {
      Fatal("Cannot read image file:" + i->file, "WriteFile()");
      return false;
    }
    obj(i->object);
    const bool ccitt = i->filter == PdfImageFilter::Ccitt;
    std::string s = "<<\n/Type /XObject\n/Subtype /Image\n/Name /" + i->resource + "\n/Width " +
                    Int(i->width) + "\n/Height " + Int(i->height) + "\n";
    if (ccitt) s += "/Filter /CCITTFaxDecode\n/Decode [0 1]\n";
    if (i->filter == PdfImageFilter::DctGrey || i->filter == PdfImageFilter::DctColour)
      s += "/Filter /DCTDecode\n";
    s += "/BitsPerComponent " + Int(i->bitsPerComponent) + "\n/ColorSpace /" +
         (i->filter == PdfImageFilter::DctColour ? "DeviceRGB" : "DeviceGray") + "\n/Length " +
         Int(i->fileSize) + "\n";
    // K -1 means Group 4 coding. Columns must equal the pixel width, or the decoder would break
    // the rows in the wrong place, and with no end marker expected the image height tells where
    // the data stops.
    if (ccitt) s += "/DecodeParms<</K -1/EndOfBlock false/Columns " + Int(i->width) + ">>\n";
    s += ">>\nstream\n";
    Emit(s);
    Emit(bytes);
    Emit("\nendstream\nendobj\n");
  }

  SYSTEMTIME t{};
  // A clock from the settings replaces the system time, so that a fixed one gives the same date
  // text on each run.
  if (settings_.clock)
    t = settings_.clock();
  else
    GetLocalTime(&t);
  obj(info);
  Emit("<<\n/Creator (ZendrikOCR)\n/CreationDate (" + Two(t.wMonth) + "/" + Two(t.wDay) + "/" +
       Two(t.wYear) + " " + Two(t.wHour) + ":" + Two(t.wMinute) + ":" + Two(t.wSecond) +
       ")\n/Producer (" + EscapeLiteral(settings_.producer) + ")\n/Title (NONE)\n/Author (" +
       EscapeLiteral(settings_.author) + ")\n/Subject (OCR-PDF)\n/Keywords (ZendrikOCR)\n>>\n" +
       "endobj\n");

  // Taken before the table is written, as startxref must give the position of the word xref
  // itself.
  const long xref = static_cast<long>(d.size());
  std::string x = "xref\n0 " + Int(size) + "\n0000000000 65535 f \n";
  // Each entry is exactly 20 bytes, with the space before the line break included, because readers
  // find entries by multiplication. The information object has the highest number, so offsets_
  // reaches up to size - 1.
  for (int k = 1; k < size; ++k) x += Offset10(offsets_[static_cast<size_t>(k)]) + " 00000 n \n";
  x += "trailer\n<<\n/Size " + Int(size) + "\n/Root 1 0 R\n/Info " + Int(info) +
       " 0 R\n>>\nstartxref\n" + Int(xref) + "\n%%EOF\n";
  Emit(x);
  // The results of the single Emit calls are not looked at; a failed one has left its mark in
  // failed_.
  return !failed_;
}

// Returns 0 on success and -1 otherwise. Pages, fonts and images are dropped even when the
// assembly fails, so the call cannot be repeated for the same document.
int PdfWriter::WriteFile(const std::string& path, int letter) {
  if (failed_ || !document_ || state_ != 2) return -1;
  const bool assembled = AssembleDocument(letter);
  pages_.clear();
  fonts_.clear();
  images_.clear();
  current_ = nullptr;
  state_ = 0;
  if (!assembled) return -1;
  // Opened only after the assembly has succeeded, so a document that cannot be built creates no
  // file.
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    PdfReportError(1, "Cannot open output file:" + path, "SaveFile()");
    return -1;
  }
  // A short write or a failed close (full disk) is a failed save.
  const bool written = std::fwrite(document_->data(), 1, document_->size(), out) ==
                       document_->size();
  // Closed even after a short write, so the handle is released on both paths.
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    PdfReportError(1, "Cannot write output file:" + path, "SaveFile()");
    return -1;
  }
  return 0;
}

// Also frees the assembled bytes, which WriteFile leaves in document_. failed_ is not reset.
void PdfWriter::Close() {
  pages_.clear();
  fonts_.clear();
  images_.clear();
  document_.reset();
  current_ = nullptr;
  state_ = 0;
}

}  // namespace pdfmaker
