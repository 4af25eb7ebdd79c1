// The seven exports: engine life cycle, language, the card and block
// pipelines, output image release and the version text.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngineState.h"
#include "FieldModel.h"
#include "ImageConvert.h"
#include "ModelFile.h"
#include "Preprocess.h"
#include "ReleaseMarker.h"
#include "RunContext.h"
#include "Stages.h"
#include "Straighten.h"
#include "bizcardx/Card50.h"
#include "chinese/ModelSections.h"
#include "win/regularfile.h"

namespace {

void* g_word4 = nullptr;
void* g_word5 = nullptr;
// True from the end of a successful Card50_Initialize until the next ReleaseEngine. Both pipelines
// refuse with kCardBadArgument while it is false.
bool g_ready = false;

constexpr int kBuildNumber = 1361;
constexpr const char* kProductTitle = "Vellox business-card engine";

// Drops the field model and the section pointers before freeing ModelBlock, since those point into
// the block. Pointer and size are reset, so the function can run again on an engine already
// released: Card50_Initialize calls it before loading and once more when loading fails.
void ReleaseEngine() {
  g_ready = false;
  Card_FreeFieldModel();
  Card_ClearModelSections();
  Card_Stages().freeLatinDictionaries();
  std::free(ModelBlock);
  ModelBlock = nullptr;
  ModelBlockSize = 0;
}

// Stops at the first failing step and leaves what was loaded so far in place. The caller must run
// ReleaseEngine on any nonzero result, as Card50_Initialize does.
int32_t LoadEngine(const char* directory) {
  if (directory == nullptr) return kCardBadArgument;
  LatinLangDesc request{};
  // The language code is read here, at load time, so the dictionaries asked for follow the
  // language set before Card50_Initialize. A later Card50_SetLang changes the code but does not
  // load again.
  if (!Card_BuildLatinLangDesc(Card_LanguageCode, directory, &request)) return kCardBadArgument;
  // No separator is put between directory and file name.
  const std::string path = std::string(directory) + kCardModelFileName;
  std::vector<uint8_t> file;
  // access tells two failures apart: a path it cannot find gives kCardModelMissing, one that
  // exists but could not be read gives kCardBadArgument.
  if (!win::ReadRegularFile(path, &file))
    return access(path.c_str(), F_OK) != 0 ? kCardModelMissing : kCardBadArgument;
  // malloc(0) may return null, which would be reported as lack of memory. One byte lets an empty
  // file reach the size check below and fail there as a bad argument.
  ModelBlock = static_cast<uint8_t*>(std::malloc(file.empty() ? 1 : file.size()));
  if (ModelBlock == nullptr) return kCardNoMemory;
  if (!file.empty()) std::memcpy(ModelBlock, file.data(), file.size());
  ModelBlockSize = file.size();
  // Shorter than the sections and the field model's header: not a model.
  if (ModelBlockSize < kFieldModelOffset + kFieldModelHeaderBytes) return kCardBadArgument;
  // The recogniser sections and their cluster table are checked before
  // anything points into them.
  if (int32_t rc = Card_CheckRecogniserSections(ModelBlock, ModelBlockSize, directory); rc != 0)
    return rc;
  // The offset is where the sections end and the field model begins, and 0 means binding failed.
  // The field model gets the rest of the block from there.
  const int offset = Card_BindModelSections();
  if (offset == 0) return kCardNoMemory;
  if (Card_Stages().loadLatinDictionaries(directory, request) != 0) return kCardNoMemory;
  return Card_LoadFieldModel(ModelBlock + offset, ModelBlockSize - offset);
}

// Sides are 16-bit inside the engine; larger ones would wrap.
bool FitsSixteenBits(int32_t width, int32_t height) {
  // 32767 is the largest int16_t. A side of 32768 would turn into -32768 in the casts that follow
  // this check.
  return width >= 1 && width <= 32767 && height >= 1 && height <= 32767;
}

// Shared ending of both pipelines.
struct PipelineScratch {
  // The image that FreeGrey must not free. When grey is this same pointer, the memory belongs to
  // someone else.
  uint8_t* callerImage = nullptr;
  uint8_t* grey = nullptr;
  LineImage* lines = nullptr;
  // The destructor frees the bits of this many lines, so it has to be set even when preparing the
  // card failed half way.
  int lineCount = 0;
  CharBuffer chars{};
  LayoutRegion* region = nullptr;

  // Sets grey to null, so an early call to release memory sooner does not clash with the one in
  // the destructor.
  void FreeGrey() {
    if (grey != nullptr && grey != callerImage) std::free(grey);
    grey = nullptr;
  }
  // Runs on every way out of a pipeline, early returns and exceptions included, so the error paths
  // need no freeing of their own.
  ~PipelineScratch() {
    Card_FreeLineImages(&lines, lineCount);
    if (chars.chars != nullptr || chars.codes != nullptr || chars.classes != nullptr)
      Card_Stages().freeCharBuffer(&chars);
    Layout_FreeRegionList(&region);
    FreeGrey();
  }
};

}  // namespace

extern "C" {

// Releases any engine loaded before, so a second call replaces the first. The callbacks are stored
// before loading and stay set if loading fails; g_ready turns true only after every load step
// returned 0.
int32_t Card50_Initialize(const char* directory, OcrCancelProc cancel, OcrProgressProc progress,
                          void* word4, void* word5) try {
  Card_CancelProc = cancel;
  Card_ProgressProc = progress;
  g_word4 = word4;
  g_word5 = word5;
  ReleaseEngine();
  const int32_t rc = LoadEngine(directory);
  if (rc != 0) {
    ReleaseEngine();
    return rc;
  }
  g_ready = true;
  return 0;
} catch (...) {
  ReleaseEngine();
  return kCardNoMemory;
}

int32_t Card50_UnInitialize() try {
  ReleaseEngine();
  Card_CancelProc = nullptr;
  Card_ProgressProc = nullptr;
  g_word4 = nullptr;
  g_word5 = nullptr;
  return 0;
} catch (...) {
  return kCardNoMemory;
}

// Codes 0 and 1 set script mode 0, codes 16 to 26 set 16, and 255 leaves the mode as it was: after
// 20 and then 255 it is still 16. A refused code changes nothing.
int32_t Card50_SetLang(int32_t language) try {
  if (language == 255) {
    Card_LanguageCode = 255;
  } else if (language == 0 || language == 1) {
    Card_LanguageCode = language;
    Card_ScriptMode = 0;
  } else if (language >= 16 && language <= 26) {
    Card_LanguageCode = language;
    Card_ScriptMode = 16;
  } else {
    return kCardBadLanguage;
  }
  return 0;
} catch (...) {
  return kCardNoMemory;
}

int32_t Card50_RecogniseSingleCardN(CardField* fields, uint16_t* count, uint8_t** outImage,
                                    uint16_t* outWidth, uint16_t* outHeight, int32_t* angle,
                                    float* scale, uint8_t* image, int32_t width, int32_t height,
                                    int32_t format) try {
  if (fields == nullptr || count == nullptr || outImage == nullptr || outWidth == nullptr ||
      outHeight == nullptr || angle == nullptr || scale == nullptr)
    return kCardBadArgument;
  // Clears kCardMaxFields records, so the caller's array must hold at least that many. The outputs
  // get their defaults before the g_ready test, so early failures return no fields and no image.
  std::memset(fields, 0, sizeof(CardField) * kCardMaxFields);
  *count = 0;
  *outImage = nullptr;
  *outWidth = 0;
  *outHeight = 0;
  *angle = 0;
  *scale = 1.0f;
  if (!g_ready) return kCardBadArgument;
  CardRunScope run;
  if (int32_t rc = run.Run().Progress(0); rc != 0) return rc;

  PipelineScratch scratch;
  scratch.callerImage = image;
  int16_t gw = 0;
  int16_t gh = 0;
  if (!FitsSixteenBits(width, height)) return kCardBadArgument;
  int32_t rc = Card_ConvertInput(image, static_cast<int16_t>(width), static_cast<int16_t>(height),
                                 format, &scratch.grey, &gw, &gh);
  if (rc != 0) return rc;

  // A rolled or slanted card goes on as its straight cut: the cut is then
  // the image the output is made from.
  StraightCard straight;
  // When no cut is made straight.image stays null and the caller's image goes on unchanged.
  Card_StraightenCard(scratch.grey, gw, gh, image, format, &straight);
  uint8_t* source = image;
  int32_t sourceWidth = width, sourceHeight = height, sourceFormat = format;
  if (straight.image != nullptr) {
    // Must come before callerImage is changed: the first grey may be the caller's own image, and
    // FreeGrey knows this only by comparing it with the old pointer.
    scratch.FreeGrey();
    source = scratch.callerImage = straight.image;
    sourceWidth = straight.width;
    sourceHeight = straight.height;
    sourceFormat = straight.format;
    rc = Card_ConvertInput(source, static_cast<int16_t>(sourceWidth), static_cast<int16_t>(sourceHeight),
                           sourceFormat, &scratch.grey, &gw, &gh);
    if (rc != 0) return rc;
  }

  uint16_t lineCount = 0;
  int32_t skew = 0;
  uint16_t W = 0;
  uint16_t H = 0;
  float recScale = 1.0f;
  CardBox box{};
  rc = Card_PrepareCard(run, scratch.grey, gw, gh, &scratch.lines, &lineCount, &skew, &W, &H,
                        &recScale, &box);
  // Copied before rc is tested, so that lines cut before a failure are freed by scratch.
  scratch.lineCount = lineCount;
  if (rc != 0) return rc;

  uint8_t orientation = 255;
  rc = Card_Stages().recogniseLines(run.Run(), &scratch.chars, &orientation, W, H, scratch.lines, scratch.lineCount);
  scratch.FreeGrey();
  // A card without characters is no error here: it goes on, so that the caller still gets the
  // angle and the output image.
  if (rc < 0 && rc != kCardNoCharacter) return rc;

  const int w = W;
  const int h = H;
  // Moves the card box into the frame turned by orientation quarter turns. With w = 100, h = 60
  // and the box 10, 5, 80, 40, case 1 gives 19, 10, 54, 80 and the page becomes 60 x 100. Values 0
  // and 255 leave the box alone.
  switch (orientation) {
    case 1:
      box = {static_cast<int16_t>(h - 1 - box.bottom), box.left, static_cast<int16_t>(h - 1 - box.top),
             box.right};
      std::swap(W, H);
      break;
    case 2:
      box = {static_cast<int16_t>(w - 1 - box.right), static_cast<int16_t>(h - 1 - box.bottom),
             static_cast<int16_t>(w - 1 - box.left), static_cast<int16_t>(h - 1 - box.top)};
      break;
    case 3:
      box = {box.top, static_cast<int16_t>(w - 1 - box.right), box.bottom,
             static_cast<int16_t>(w - 1 - box.left)};
      std::swap(W, H);
      break;
    default:
      break;
  }

  uint16_t written = 0;
  rc = Card_Stages().classifyFields(&scratch.chars, fields, &written, &box, static_cast<int16_t>(W),
                                    static_cast<int16_t>(H), run.Run().settings.languageCode);
  *count = written;
  if (rc < 0) return rc;
  Card_ApplyReleaseMarker(fields, *count);
  if (run.Run().Cancelled()) return kCardCancelled;

  const int turns = orientation == 255 ? 0 : orientation;
  // Angles are radians times 65536, so one quarter turn takes 102943 off the skew. straight.angle
  // is added only to the reported angle, because the source image already has that turn in it.
  const int32_t turn = skew - static_cast<int32_t>(turns * 3.14159265 * 0.5 * 65536);
  *angle = turn + straight.angle;
  const int32_t out = Card_MakeOutputImage(source, sourceWidth, sourceHeight, sourceFormat, turn, outImage,
                                           outWidth, outHeight);
  // The straight cut handed out as it is becomes the caller's to free.
  if (out == 0 && *outImage != nullptr && *outImage == straight.image) Card_RegisterOutputImage(straight.Release());
  // Output coordinates times this factor give recognition coordinates: H = 1200 with an output
  // height of 2400 gives 0.5. H is the height after the swap above, as the output is turned too.
  if (out == 0 && *outHeight > 0) *scale = static_cast<float>(H) / static_cast<float>(*outHeight);
  // The texts leave as UTF-16 whether or not the output image was made.
  Card_FieldsToUtf16(fields, *count);
  // A failed output image sets the return code, but the fields and their count stay filled.
  if (out != 0) rc = out;
  if (int32_t p = run.Run().Progress(100); p != 0) rc = p;
  return rc;
} catch (...) {
  return kCardNoMemory;
}

int32_t Card50_RecogniseBlockN(CardField* fields, uint16_t* count, uint8_t* image, int32_t width,
                               int32_t height, int32_t format, CardBlockRect rect) try {
  if (fields == nullptr || count == nullptr) return kCardBadArgument;
  *count = 0;
  if (!g_ready) return kCardBadArgument;
  // Each corner is packed into one word, x in the low and y in the high 16 bits: 0x00140064 is
  // left 100, top 20.
  const CardBox block{static_cast<int16_t>(rect.leftTop & 0xFFFF), static_cast<int16_t>(rect.leftTop >> 16),
                      static_cast<int16_t>(rect.rightBottom & 0xFFFF),
                      static_cast<int16_t>(rect.rightBottom >> 16)};
  CardRunScope run;
  if (int32_t rc = run.Run().Progress(0); rc != 0) return rc;

  PipelineScratch scratch;
  scratch.callerImage = image;
  int16_t gw = 0;
  int16_t gh = 0;
  if (!FitsSixteenBits(width, height)) return kCardBadArgument;
  int32_t rc = Card_ConvertInput(image, static_cast<int16_t>(width), static_cast<int16_t>(height),
                                 format, &scratch.grey, &gw, &gh);
  if (rc != 0) return rc;
  // Corners are inclusive, so right may be at most gw - 1. The test uses the size of the converted
  // grey image and must come before the rectangle is binarised.
  if (block.left < 0 || block.top < 0 || block.right < block.left || block.bottom < block.top ||
      block.right >= gw || block.bottom >= gh)
    return kCardBadArgument;
  rc = Card_PrepareBlock(run, scratch.grey, gw, gh, block, &scratch.lines, &scratch.region);
  // A block yields at most one line. Its array is zeroed when made, so a count of 1 also suits an
  // entry whose bits were not allocated.
  scratch.lineCount = scratch.lines != nullptr ? 1 : 0;
  if (rc != 0) return rc;
  uint8_t orientation = 255;
  rc = Card_Stages().recogniseLines(run.Run(), &scratch.chars, &orientation, gw, gh, scratch.lines, 1);
  scratch.FreeGrey();
  if (rc < 0 && rc != kCardNoCharacter) return rc;

  uint16_t written = 0;
  rc = Card_Stages().classifyFields(&scratch.chars, fields, &written, &block, gw, gh,
                                    run.Run().settings.languageCode);
  // When characters were read but no field was made of them, the whole text goes out as one
  // record, so the caller does not lose it.
  if (rc >= 0 && written == 0 && scratch.chars.count > 0 && scratch.chars.chars != nullptr) {
    Card_FillRecordFromChars(&fields[0], scratch.chars, 0, scratch.chars.count, run.Run().settings.languageCode);
    written = 1;
  }
  *count = written;
  if (run.Run().Cancelled()) return kCardCancelled;
  if (int32_t p = run.Run().Progress(100); p != 0) return p;
  if (rc >= 0) Card_FieldsToUtf16(fields, *count);
  return rc;
} catch (...) {
  return kCardNoMemory;
}

void Card50_FreeImage(uint8_t* image) try { Card_ReleaseOutputImage(image); } catch (...) {}

const char* Card50_GetVersion() {
  // Written once, so that callers on several threads read the same text.
  static const std::string version = [] {
    char text[128];
    std::snprintf(text, sizeof text, "%s R%d compiled: %s %s", kProductTitle, kBuildNumber, __DATE__,
                  __TIME__);
    return std::string(text);
  }();
  return version.c_str();
}

}  // extern "C"
