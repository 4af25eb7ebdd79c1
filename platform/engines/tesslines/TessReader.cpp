// Tesseract behind the line engines (see TessReader.h).
#include "TessReader.h"


#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "win/codepage.h"
#include "win/strings.h"

namespace tesslines {
namespace {

// UTF-8 code points of `text`, each with its bytes; a malformed sequence
// ends the list (Tesseract's text is well-formed: nothing after one is
// trusted).
struct CodePoint {
  std::string utf8;
  char32_t value = 0;
};
std::vector<CodePoint> CodePoints(const std::string& text) {
  std::vector<CodePoint> out;
  for (size_t i = 0; i < text.size();) {
    const size_t from = i;
    const auto c = win::DecodeUtf8Strict(text, i);
    if (!c) break;
    out.push_back({text.substr(from, i - from), *c});
  }
  return out;
}

// ASCII stand-ins of the non-ASCII characters English print shows most.
char FoldToAscii(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  switch (c) {
    case 0x2018: case 0x2019: case 0x201A: case 0x2032: case 0x00B4: return '\'';
    case 0x201C: case 0x201D: case 0x201E: case 0x2033: return '"';
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212: return '-';
    case 0x00A0: return ' ';
    case 0x00B7: case 0x2022: return '.';
    default: break;
  }
  // Latin-1 letters with marks: their base letter.
  static const char kLatin1[] =
      "AAAAAAACEEEEIIII"  // C0-CF
      "DNOOOOOxOUUUUYPs"  // D0-DF
      "aaaaaaaceeeeiiii"  // E0-EF
      "dnooooo/ouuuuypy"; // F0-FF
  if (c >= 0xC0 && c <= 0xFF) return kLatin1[c - 0xC0];
  return 0;
}

// The single code of `utf8` in `codePage`, or 0 when it has none.
uint16_t CodeOf(const std::string& utf8, unsigned codePage, bool english) {
  const auto points = CodePoints(utf8);
  if (points.size() != 1) return 0;
  if (english) {
    const char c = FoldToAscii(points[0].value);
    return c > 0x20 && c < 0x7F ? static_cast<uint16_t>(c) : 0;
  }
  bool lost = false;
  const std::string bytes = win::FromUtf16(win::ToUtf16(utf8, CP_UTF8), codePage, &lost);
  if (lost || bytes.empty() || bytes.size() > 2) return 0;
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 1) return b0 > 0x20 && b0 < 0x80 ? b0 : 0;
  const auto b1 = static_cast<unsigned char>(bytes[1]);
  if (b0 <= 0x80) return 0;
  return static_cast<uint16_t>(b0 | (b1 << 8));
}

// The characters of a model's recogniser: the first field of each line of
// the LSTM character set inside its traineddata file (a count of entries,
// each entry's offset, then the entries).
std::vector<std::string> ModelCharacters(const std::string& file) {
  constexpr int kLstmCharacterSet = 21;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  int32_t entries = 0;
  if (bytes.size() < sizeof entries) return {};
  std::memcpy(&entries, bytes.data(), sizeof entries);
  if (entries <= kLstmCharacterSet || bytes.size() < sizeof entries + sizeof(int64_t) * entries) return {};
  std::vector<int64_t> offsets(entries);
  std::memcpy(offsets.data(), bytes.data() + sizeof entries, sizeof(int64_t) * entries);
  const int64_t from = offsets[kLstmCharacterSet];
  if (from < 0 || static_cast<size_t>(from) >= bytes.size()) return {};
  int64_t to = static_cast<int64_t>(bytes.size());
  for (int64_t o : offsets)
    if (o > from) to = std::min(to, o);
  std::istringstream lines(bytes.substr(from, to - from));
  std::vector<std::string> out;
  std::string line;
  std::getline(lines, line);  // the count
  while (std::getline(lines, line)) out.push_back(line.substr(0, line.find(' ')));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

PagePicture::PagePicture(const unsigned char* bits, int width, int height)
    : width_(width), height_(height) {
  if (bits == nullptr || width <= 0 || height <= 0) return;
  pix_ = pixCreate(width, height, 1);
  if (pix_ == nullptr) return;
  pixSetResolution(pix_, 300, 300);
  const int stride = (width + 7) / 8;
  const int wpl = pixGetWpl(pix_);
  l_uint32* data = pixGetData(pix_);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = bits + static_cast<size_t>(y) * stride;
    l_uint32* dst = data + static_cast<size_t>(y) * wpl;
    for (int b = 0; b < stride; ++b) dst[b / 4] |= l_uint32(row[b]) << (24 - 8 * (b % 4));
    // Padding bits past the width stay white.
    if (width % 32) dst[(width - 1) / 32] &= ~l_uint32(0) << (32 - width % 32);
  }
}

PixBits::PixBits(Pix* pix) : data_(pixGetData(pix)), wpl_(pixGetWpl(pix)) {}

PagePicture::~PagePicture() {
  if (pix_ != nullptr) pixDestroy(&pix_);
}

Reader::Reader(std::string model) : model_(std::move(model)) {}

Reader::~Reader() {
  if (api_) api_->End();
}

bool Reader::Start() {
  if (api_) return true;
  if (failed_) return false;
  // Starting sets some of Tesseract's process-wide parameters: one start at
  // a time, whichever thread it is on.
  static std::mutex starting;
  std::lock_guard<std::mutex> lock(starting);
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  // The system's tessdata folder (TESSDATA_PREFIX when set).
  if (api->Init(nullptr, model_.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
    failed_ = true;
    return false;
  }
  api->SetVariable("debug_file", "/dev/null");
  // No per-character alternates: Tesseract's choice tracking costs about
  // half as much time again as the reading itself. The choice iterator then
  // gives the best character alone.
  api->SetVariable("lstm_choice_mode", "0");
  std::string folder = api->GetDatapath();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  characters_ = ModelCharacters(folder + model_ + ".traineddata");
  api_ = std::move(api);
  return true;
}

bool Reader::Knows(const std::string& utf8) const {
  return std::binary_search(characters_.begin(), characters_.end(), utf8);
}

namespace {

// Block boxes end at the ink; Tesseract reads better with paper around it.
constexpr int kBlockPad = 12;

Box Padded(const Box& box, int pad) {
  return {box.left - pad, box.top - pad, box.right + pad, box.bottom + pad};
}

}  // namespace

bool Reader::ReadBlock(const PagePicture& page, const Box& box, bool vertical, Block* out) {
  out->vertical = vertical;
  out->lines.clear();
  return Read(page, Padded(box, kBlockPad),
              vertical ? tesseract::PSM_SINGLE_BLOCK_VERT_TEXT : tesseract::PSM_SINGLE_BLOCK, &out->lines);
}

bool Reader::ReadLine(const PagePicture& page, const Box& box, bool vertical, Line* out) {
  std::vector<Line> lines;
  // A line reads best with some paper around it.
  const int pad = std::max(4, (vertical ? box.right - box.left : box.bottom - box.top) / 4);
  if (!Read(page, Padded(box, pad),
            vertical ? tesseract::PSM_SINGLE_BLOCK_VERT_TEXT : tesseract::PSM_SINGLE_LINE, &lines))
    return false;
  *out = Line{box.left, box.top, box.right, box.bottom, {}};
  for (auto& l : lines)
    out->symbols.insert(out->symbols.end(), std::make_move_iterator(l.symbols.begin()),
                        std::make_move_iterator(l.symbols.end()));
  if (!out->symbols.empty()) out->symbols.front().wordStart = false;
  return true;
}

namespace {

// `box` clipped to the page; empty when nothing of it is on the page.
Box OnPage(const PagePicture& page, const Box& box) {
  return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, page.Width() - 1),
          std::min(box.bottom, page.Height() - 1)};
}

void SingleThreaded() {
  // Tesseract's own threads stay idle: the caller owns the threading.
  omp_set_num_threads(1);
  omp_set_max_active_levels(0);
}

}  // namespace

bool Reader::FindLines(const PagePicture& page, const Box& box, bool vertical,
                       std::vector<Box>* out) {
  out->clear();
  if (!Start() || page.get() == nullptr) return false;
  const Box b = OnPage(page, Padded(box, kBlockPad));
  if (b.Empty()) return true;
  SingleThreaded();
  api_->SetPageSegMode(vertical ? tesseract::PSM_SINGLE_BLOCK_VERT_TEXT : tesseract::PSM_SINGLE_BLOCK);
  api_->SetImage(page.get());
  api_->SetRectangle(b.left, b.top, b.right - b.left + 1, b.bottom - b.top + 1);
  std::unique_ptr<tesseract::PageIterator> it(api_->AnalyseLayout());
  if (!it) return true;
  do {
    Box line;
    if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &line.left, &line.top, &line.right, &line.bottom))
      continue;
    --line.right;
    --line.bottom;
    if (!line.Empty()) out->push_back(line);
  } while (it->Next(tesseract::RIL_TEXTLINE));
  return true;
}

bool Reader::ReadPicture(Pix* picture, std::vector<Line>* lines, bool oneLine) {
  if (!Start() || picture == nullptr) return false;
  SingleThreaded();
  api_->SetPageSegMode(oneLine ? tesseract::PSM_SINGLE_LINE : tesseract::PSM_SINGLE_BLOCK);
  api_->SetImage(picture);
  return api_->Recognize(nullptr) == 0 && Collect(false, lines);
}

bool Reader::Read(const PagePicture& page, const Box& box, int segMode, std::vector<Line>* lines) {
  if (!Start() || page.get() == nullptr) return false;
  const Box b = OnPage(page, box);
  if (b.Empty()) return true;
  SingleThreaded();
  api_->SetPageSegMode(static_cast<tesseract::PageSegMode>(segMode));
  api_->SetImage(page.get());
  api_->SetRectangle(b.left, b.top, b.right - b.left + 1, b.bottom - b.top + 1);
  if (api_->Recognize(nullptr) != 0) return false;
  return Collect(segMode == tesseract::PSM_SINGLE_BLOCK_VERT_TEXT, lines);
}

bool Reader::Collect(bool down, std::vector<Line>* lines) {
  std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
  if (!it) return true;
  using tesseract::RIL_SYMBOL;
  using tesseract::RIL_TEXTLINE;
  using tesseract::RIL_WORD;
  Line* line = nullptr;
  do {
    if (it->Empty(RIL_SYMBOL)) continue;
    if (line == nullptr || it->IsAtBeginningOf(RIL_TEXTLINE)) {
      lines->emplace_back();
      line = &lines->back();
      it->BoundingBox(RIL_TEXTLINE, &line->left, &line->top, &line->right, &line->bottom);
      --line->right;
      --line->bottom;
    }
    const bool wordStart = it->IsAtBeginningOf(RIL_WORD) && !line->symbols.empty();
    std::unique_ptr<char[]> text(it->GetUTF8Text(RIL_SYMBOL));
    if (!text || text[0] == 0) continue;
    Symbol s;
    it->BoundingBox(RIL_SYMBOL, &s.left, &s.top, &s.right, &s.bottom);
    // Inclusive boxes of at least one pixel.
    s.right = std::max(s.right - 1, s.left);
    s.bottom = std::max(s.bottom - 1, s.top);
    s.wordStart = wordStart;
    s.choices.push_back({text.get(), it->Confidence(RIL_SYMBOL)});
    tesseract::ChoiceIterator ci(*it);
    do {
      const char* alt = ci.GetUTF8Text();
      if (alt == nullptr || !*alt || s.choices.front().utf8 == alt) continue;
      s.choices.push_back({alt, ci.Confidence()});
    } while (s.choices.size() < 10 && ci.Next());
    // A symbol of several characters (a ligature) becomes one per
    // character, sharing its box out along the line.
    const auto points = CodePoints(s.choices.front().utf8);
    if (points.size() <= 1) {
      line->symbols.push_back(std::move(s));
      continue;
    }
    const int n = static_cast<int>(points.size());
    for (int i = 0; i < n; ++i) {
      Symbol part = s;
      part.choices = {{points[i].utf8, s.choices.front().confidence}};
      part.wordStart = i == 0 && wordStart;
      if (down) {
        const int h = s.bottom - s.top + 1;
        part.top = s.top + h * i / n;
        part.bottom = s.top + h * (i + 1) / n - 1;
      } else {
        const int w = s.right - s.left + 1;
        part.left = s.left + w * i / n;
        part.right = s.left + w * (i + 1) / n - 1;
      }
      line->symbols.push_back(std::move(part));
    }
  } while (it->Next(RIL_SYMBOL));
  return true;
}

std::string FoldedToAscii(const std::string& utf8) {
  const auto points = CodePoints(utf8);
  if (points.size() != 1 || points[0].utf8.size() == 1) return utf8;
  const char c = FoldToAscii(points[0].value);
  return c > 0x20 && c < 0x7F ? std::string(1, c) : utf8;
}

std::string FullWidthForm(const std::string& utf8) {
  static const std::pair<const char*, const char*> kForms[] = {
      {",", "，"}, {".", "。"}, {":", "："}, {";", "；"}, {"!", "！"}, {"?", "？"}, {"(", "（"}, {")", "）"}};
  for (const auto& [ascii, wide] : kForms)
    if (utf8 == ascii) return wide;
  return utf8;
}

unsigned DistanceOf(float confidence, bool english) {
  const float c = std::clamp(confidence, 0.0f, 100.0f);
  const float sure = english ? 100.0f : 80.0f;      // top of class 'A'
  const float doubtful = english ? 126.0f : 150.0f;  // top of class 'D'
  float d;
  if (c >= 90.0f)
    d = (100.0f - c) / 10.0f * sure;
  else if (c >= 60.0f)
    d = sure + (90.0f - c) / 30.0f * (doubtful - sure);
  else
    d = doubtful + 1.0f + (60.0f - c) / 60.0f * (250.0f - doubtful);
  return static_cast<unsigned>(d + 0.5f);
}

int EncodeChoices(const std::vector<Choice>& choices, unsigned codePage, bool english,
                  uint16_t codes[10], int sources[10]) {
  int n = 0;
  for (size_t i = 0; i < choices.size() && n < 10; ++i) {
    const uint16_t code = CodeOf(choices[i].utf8, codePage, english);
    if (code == 0 || std::find(codes, codes + n, code) != codes + n) continue;
    codes[n] = code;
    sources[n] = static_cast<int>(i);
    ++n;
  }
  return n;
}

}  // namespace tesslines
