#include "engine/CardCalls.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DocWriter.h"
#include "docpage/DocPageBuild.h"
#include "engine/CardEngines.h"
#include "engine/CardImages.h"
#include "engine/CardTable.h"
#include "engine/ProcessState.h"
#include "engine/RecognitionFlow.h"
#include "output/OutputFiles.h"

namespace ocr {
namespace {

// The cards' tables go to the writers as text of the letter 'G'.
constexpr char kCardLetter = 'G';
constexpr int kIdFront = 1;

// Reads a card file as it stands (no colour invert, no deskew); null when
// its type is refused or it cannot be read.
std::unique_ptr<OcrPageImage> ReadCardPage(const char* path) {
  int type = 0;
  if (ImageTypeOf(path, &type) != 0) return nullptr;
  std::unique_ptr<CImageFile> reader = CreateImageFile(type, path);
  auto page = std::make_unique<OcrPageImage>();
  if (!reader || reader->Read(*page) != 1 || page->Empty()) return nullptr;
  return page;
}

// The card image of a file of the batch: 8-bit grey, or 24-bit colour for
// the ID engine. A file that gives none is named (the batch goes on
// without it) and the image is empty.
std::vector<uint8_t> CardImageOf(const char* call, const char* file, bool colour, int* width, int* height) {
  std::vector<uint8_t> image;
  if (file != nullptr)
    if (const auto page = ReadCardPage(file)) {
      image = colour ? ColorImageOf(*page) : GreyImageOf(*page);
      *width = page->width;
      *height = page->height;
    }
  if (image.empty())
    std::fprintf(stderr, "ocrcore: %s: cannot read %s; the card is left out\n", call, file ? file : "(no name)");
  return image;
}

void ReportProgress(int percent) {
  if (State().progress != nullptr) State().progress(percent);
}
bool CancelAsked() { return State().cancel != nullptr && State().cancel() == 1; }

// Checks shared by both calls: 0 to go on, else the call's result.
int CheckCall(int count, char** imageFiles, const char* outputFile, int* type) {
  if (State().cardModelFolder.empty()) return kOcrNotReady;
  if (count < 0 || (count > 0 && imageFiles == nullptr) || outputFile == nullptr)
    return kOcrBadArgument;
  *type = TypeCodeFor(kCardLetter, outputFile);
  return *type == kTypeUnknown ? kOcrUnknownOutput : kOcrOk;
}

struct PageDeleter {
  void operator()(DocPage* page) const { DocPageFree(page); }
};

// Writes the table: a text file here, any other type through DocWriter.
int WriteCardTable(const CardGrid& grid, const char* outputFile, int type) {
  if (type == kTypeText) {
    const char textCode = State().engine ? State().engine->textCode : 'S';
    const std::string contents =
        ByteOrderMark(textCode) + TextInCode(CardTableText(grid), kCardCodePage, textCode);
    return WriteFileReplacing(outputFile, contents) ? kOcrOk : kOcrOutputNotWritten;
  }
  const std::unique_ptr<DocPage, PageDeleter> page(BuildCardTablePage(grid));
  if (!page) return kOcrOutputNotWritten;
  return DocWriter(page.get(), outputFile, static_cast<uint32_t>(type)) == 1 ? kOcrOk
                                                                          : kOcrOutputNotWritten;
}

// Releases a started engine on every way out.
class EngineSession {
 public:
  explicit EngineSession(void (*release)()) : release_(release) {}
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;
  ~EngineSession() { release_(); }

 private:
  void (*release_)();
};

void ReleaseCardEngine() { CardEngines().cardUnInitialize(); }
void ReleaseIdEngine() { CardEngines().idExit(); }

// A record's UTF-16 text, up to its 0 unit.
std::u16string FieldText(const CardField& field) {
  std::u16string text;
  for (size_t i = 0; i + 1 < sizeof field.text; i += 2) {
    const auto unit = static_cast<char16_t>(field.text[i] | field.text[i + 1] << 8);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// An ID-card text of `count` units, the count clamped to the field; a 0
// unit ends it early.
template <size_t N>
std::string IdText(const uint16_t (&units)[N], int32_t count) {
  const size_t n = static_cast<size_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(N)));
  std::u16string text(units, units + n);
  text.resize(std::min(text.size(), text.find(u'\0')));
  return CardText(text);
}

}  // namespace

int RunNameCards(int count, char** imageFiles, const char* outputFile) {
  int type = 0;
  if (const int code = CheckCall(count, imageFiles, outputFile, &type); code != kOcrOk) return code;
  const CardEngineTable& engines = CardEngines();
  if (engines.cardInitialize(State().cardModelFolder.c_str(), nullptr, nullptr, nullptr, nullptr) != 0)
    return kOcrNotReady;
  const EngineSession session(ReleaseCardEngine);
  CardGrid grid(NameCardColumns());
  std::vector<CardField> fields(kCardMaxFields);
  const int columns = grid.Columns();
  int read = 0;
  for (int i = 0; i < count; ++i) {
    int width = 0, height = 0;
    std::vector<uint8_t> grey = CardImageOf("TQOCRMultiNameCard70", imageFiles[i], false, &width, &height);
    if (grey.empty()) continue;
    ++read;
    uint16_t found = kCardMaxFields;
    uint8_t* outImage = nullptr;
    uint16_t outWidth = 0, outHeight = 0;
    int32_t angle = 0;
    float scale = 0;
    engines.cardRecognise(fields.data(), &found, &outImage, &outWidth, &outHeight, &angle, &scale,
                          grey.data(), width, height, 1);
    if (outImage != nullptr && outImage != grey.data()) engines.cardFreeImage(outImage);
    found = std::min<uint16_t>(found, kCardMaxFields);
    if (found == 0) continue;
    const int row = grid.AddRow();
    for (uint16_t k = 0; k < found; ++k)
      if (fields[k].type >= 0 && fields[k].type < columns)
        grid.Append(row, fields[k].type, CardText(FieldText(fields[k])));
    ReportProgress(95 * (i + 1) / count);
    if (CancelAsked()) return kOcrCancelled;
  }
  // A batch of which no file could be read fails as a single file does.
  if (count > 0 && read == 0) return kOcrInputUnreadable;
  const int code = WriteCardTable(grid, outputFile, type);
  ReportProgress(100);
  return code;
}

int RunIdCards(int count, char** imageFiles, const char* outputFile) {
  int type = 0;
  if (const int code = CheckCall(count, imageFiles, outputFile, &type); code != kOcrOk) return code;
  const CardEngineTable& engines = CardEngines();
  if (engines.idInit(State().cardModelFolder.c_str()) != 0) return kOcrNotReady;
  const EngineSession session(ReleaseIdEngine);
  CardGrid grid(IdCardColumns());
  int row = -1;  // the open row, or -1
  int previousSide = 0;
  int read = 0;
  for (int i = 0; i < count; ++i) {
    int width = 0, height = 0;
    std::vector<uint8_t> colour = CardImageOf("TQOCRMultiIDCard70", imageFiles[i], true, &width, &height);
    if (colour.empty()) continue;
    ++read;
    int side = 0;
    IdCardResult result{};
    engines.idBoth(colour.data(), width, height, 2, 0, 0, width - 1, height - 1, &side, &result);
    colour.clear();
    if (side == 0) continue;
    if (side == kIdFront) {
      // A front after a front closes the first card's row.
      if (row < 0 || previousSide == kIdFront) row = grid.AddRow();
      grid.Append(row, 0, IdText(result.name, result.nameLen));
      grid.Append(row, 1, IdText(result.sex, result.sexLen));
      grid.Append(row, 2, IdText(result.nation, result.nationLen));
      // A birth date of which nothing was read stays empty.
      const std::string year = IdText(result.birthYear, result.birthYearLen),
                        month = IdText(result.birthMonth, result.birthMonthLen),
                        day = IdText(result.birthDay, result.birthDayLen);
      grid.Append(row, 3, year.empty() && month.empty() && day.empty() ? "" : year + "-" + month + "-" + day);
      grid.Append(row, 4, IdText(result.address, result.addressLen));
      grid.Append(row, 5, IdText(result.number, result.numberLen));
    } else {
      if (row < 0) row = grid.AddRow();
      grid.Append(row, 6, IdText(result.authority, result.authorityLen));
      grid.Append(row, 7, IdText(result.validity, result.validityLen));
      row = -1;
    }
    previousSide = side;
    ReportProgress(95 * (i + 1) / count);
    if (CancelAsked()) return kOcrCancelled;
  }
  if (count > 0 && read == 0) return kOcrInputUnreadable;
  const int code = WriteCardTable(grid, outputFile, type);
  ReportProgress(100);
  return code;
}

}  // namespace ocr
