// The page recognition flow (see RecognitionFlow.h).
#include "engine/RecognitionFlow.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "RowSplit.h"
#include "Westrec.h"
#include "docpage/DocPageBuild.h"
#include "engine/EngineSegment.h"
#include "engine/ProcessState.h"
#include "engine/WindowClasses.h"
#include "image/Deskew.h"
#include "image/PageBitonal.h"
#include "layout/CColumn.h"
#include "layout/CTable.h"
#include "layout/LayoutTree.h"
#include "layout/SegmentBlocks.h"
#include "output/OutputFiles.h"
#include "rowsplitj.h"
#include "rowsplitk.h"
#include "text/ResultText.h"
#include "win/globalmem.h"

namespace ocr {
namespace {

bool NonEmpty(const RECT& r) { return r.left < r.right && r.top < r.bottom; }

bool IsEnglishBlock(const CRectRoot& n) { return (n.kind & kKindEnglishText) != 0; }
// The English flag wins: a block that also has a horizontal or vertical flag is still left out
// here and goes to RecognizeEnglishBlocks.
bool IsLineBlock(const CRectRoot& n) {
  return !IsEnglishBlock(n) && (n.kind & (kKindHorizontalText | kKindVerticalText)) != 0;
}

// The blocks the CJK engines read, in layout order: text blocks and table
// cells with a non-empty box.
std::vector<CRectRoot*> LineBlocks(CImageBound& root) {
  // BuildRecBlocks and RecognizeLines each call this and pair the list with engine regions by
  // position, so the order and the filter must give the same list both times. The pointers are
  // borrowed from the layout and last only while its blocks do.
  std::vector<CRectRoot*> out;
  for (int i = 0; i < root.GetCount(); ++i) {
    CRectRoot* child = root.Child(i);
    if (child->kind == kKindTable) {
      for (int c = 0; c < child->GetCount(); ++c)
        if (NonEmpty(*child->Child(c))) out.push_back(child->Child(c));
    } else if (IsLineBlock(*child) && NonEmpty(*child)) {
      out.push_back(child);
    }
  }
  return out;
}

bool CarriesLines(const CRectRoot* node) {
  const auto* column = dynamic_cast<const CColumn*>(node);
  return column != nullptr && !column->lines.empty();
}

// Hands the n-th region's line count to the n-th block; a block with lines
// of its own skips its region.
template <class Region>
void HandOutLineCounts(const std::vector<CRectRoot*>& blocks, const Region* regions) {
  const Region* r = regions;
  for (CRectRoot* block : blocks) {
    // With fewer regions than blocks, the remaining blocks keep the counts they had. A null list
    // changes nothing.
    if (r == nullptr) break;
    if (!CarriesLines(block)) block->textLines = r->lineCount;
    // The region advances even when its block was skipped, or later blocks would get the wrong
    // counts. For blocks A, B, C and counts 3, 5, 2, where B has its own lines, A gets 3, B keeps
    // its count and C gets 2.
    r = r->next;
  }
}

// Binarises a grey or colour page for the engines: whole in seal mode,
// else block by block.
void BinarizeForEngines(COCREngine& engine) {
  OcrPageImage& page = *engine.page;
  if (page.bitsPerPixel == 1) return;
  // Seal mode needs a 24-bit page; any other depth above 1 takes the block by block path below
  // even when the mode is on.
  if (engine.sealMode && page.bitsPerPixel == 24) {
    RECT seal{};
    BinarizePageColorMode(page, &seal);
    engine.layoutRoot->KeepSealRect(seal);
    return;
  }
  for (int i = 0; i < engine.layoutRoot->GetCount(); ++i) {
    const RECT& r = *engine.layoutRoot->Child(i);
    BinarizeRegion(page, r.left, r.top, r.right, r.bottom);
  }
}

// A fresh copy of the page's packed bits as the engines' work image.
bool MakeWorkImage(OcrPageImage& page) {
  // GlobalFree returns null on success, so the assignment frees the old copy and clears the handle
  // in one step.
  if (page.work != nullptr) page.work = GlobalFree(page.work);
  const size_t bytes = static_cast<size_t>(page.BitonalRowBytes()) * page.height;
  win::GlobalLockGuard source(page.bitonal);
  // The size check keeps the memcpy below from reading past the end of the packed bits.
  if (source.get() == nullptr || GlobalSize(page.bitonal) < bytes) return false;
  // `copy` owns the memory until release(), so the early returns do not leak it. The inner scope
  // unlocks it before it passes to the page.
  win::GlobalHandle copy(GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!copy) return false;
  {
    win::GlobalLockGuard dst(copy.get());
    if (dst.get() == nullptr) return false;
    std::memcpy(dst.get(), source.get(), bytes);
  }
  page.work = copy.release();
  return true;
}

void FreeWorkImage(OcrPageImage& page) {
  if (page.work != nullptr) page.work = GlobalFree(page.work);
}

// RecognizeLines uses the count to tell a result with characters from one that has only regions or
// empty lines.
int CountCharacters(const _regioninfo* regions) {
  int n = 0;
  for (const _regioninfo* r = regions; r != nullptr; r = r->next)
    for (const ResultLine* l = r->first; l != nullptr; l = l->next)
      for (const ResultChar* c = l->first; c != nullptr; c = c->next) ++n;
  return n;
}

int CountCharacters(const _regioninfoeng* regions) {
  int n = 0;
  for (const _regioninfoeng* r = regions; r != nullptr; r = r->next)
    for (const ResultLineEng* l = r->first; l != nullptr; l = l->next)
      for (const ResultWordEng* w = l->first; w != nullptr; w = w->next)
        for (const ResultCharEng* c = w->first; c != nullptr; c = c->next) ++n;
  return n;
}

// The record's edges run top, bottom, left, right, unlike RECT's left, top, right, bottom, and are
// narrowed to 16 bits.
_recblockeng EnglishRecord(const RECT& r) {
  return {static_cast<int16_t>(r.top), static_cast<int16_t>(r.bottom), static_cast<int16_t>(r.left),
          static_cast<int16_t>(r.right), nullptr};
}

// The links point into the vector's own storage, so this must run after the last push_back; growth
// would leave them dangling. The last record keeps the null `next` set by EnglishRecord.
void Link(std::vector<_recblockeng>& list) {
  for (size_t i = 0; i + 1 < list.size(); ++i) list[i].next = &list[i + 1];
}

_regioninfoeng* CallEnglishEngine(OcrPageImage& page, HGLOBAL bits, std::vector<_recblockeng>& list) {
  if (list.empty()) return nullptr;
  Link(list);
  // The lock has to outlive the engine call, which reads the bits through the locked pointer.
  win::GlobalLockGuard lock(bits);
  if (lock.get() == nullptr) return nullptr;
  return TQ_WESTREC_RECOGIMG_ENGSTR(lock.as<unsigned char>(), static_cast<short>(page.width),
                                    static_cast<short>(page.height), list.data(), nullptr, nullptr);
}

void DoNothing(char*) {}
int NeverCancel() { return 0; }

// Steps 1 to 10 of both recognition calls: 0, 2, 3, 4 or 6.
int ReadAndRecognise(COCREngine& engine, const std::string& imagePath) {
  // Done first, so that a return with an error code below leaves no earlier page in the engine.
  engine.FreePage();
  int type = 0;
  if (ImageTypeOf(imagePath, &type) != 0) return kOcrBadInputType;
  engine.pagePath = imagePath;
  {
    std::unique_ptr<CImageFile> reader = CreateImageFile(type, imagePath);
    auto page = std::make_unique<OcrPageImage>();
    page->dpi = 300;
    if (!reader || reader->Read(*page) != 1 || page->Empty()) return kOcrInputUnreadable;
    if (page->width > kMaxPageSide || page->height > kMaxPageSide) return kOcrInputUnreadable;
    engine.page = std::move(page);
  }
  AutoInvertPage(*engine.page, State().colorInvert);
  engine.layoutRoot = std::make_unique<CImageBound>(0, 0, engine.page->width, engine.page->height);
  DeleteLayoutFiles(engine.pagePath);
  // DeskewPage is given the root pointer itself, so the root must exist by now. Straightening
  // comes before SegmentBlocks so that the blocks are found on the straightened page.
  if (engine.deskew != 0 &&
      DeskewPage(*engine.page, engine.layoutRoot, engine.sealMode != 0, State().blockcut.skew))
    engine.pageRewritten = 1;
  SegmentBlocks(engine);
  return DispatchEngines(engine);
}

}  // namespace

int ImageTypeOf(const std::string& path, int* type) {
  *type = 0;
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder name: "/scans.v2/page" has no extension and is
  // refused.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return kOcrBadInputType;
  std::string ext = path.substr(dot + 1);
  // The cast to unsigned char matters because toupper is undefined for negative values, which
  // bytes above 0x7F can be in a signed char.
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const struct {
    const char* ext;
    int type;
  } kTypes[] = {{"BMP", kImageBmp}, {"TIF", kImageTif}, {"TIFF", kImageTiff}, {"PNG", kImagePng},
                {"BKI", kImageBki}, {"JPG", kImageJpg}, {"PDF", kImagePdf}};
  // PCX passes the original's extension test but has no reader: refused here.
  for (const auto& t : kTypes)
    if (ext == t.ext) {
      *type = t.type;
      return 0;
    }
  return kOcrBadInputType;
}

// Gives null for an unlisted type; ReadAndRecognise and ProbeOrientation both test for it before
// reading.
std::unique_ptr<CImageFile> CreateImageFile(int type, const std::string& path) {
  switch (type) {
    case kImageBmp: return std::make_unique<CDIBImageFile>(path);
    case kImageTif:
    case kImageTiff:
    case kImageBki: return std::make_unique<CTIFFImageFile>(path);
    case kImagePng:
    case kImageJpg: return std::make_unique<CJPGImageFile>(path);
    case kImagePdf: return std::make_unique<CPDFImageFile>(path);
    default: return nullptr;
  }
}

// Both file types are checked before the page is read, so a bad name costs no recognition.
// WriteOutput needs the engine's page, so FreePage comes last.
int RecognizePage(COCREngine& engine, const std::string& imagePath, const std::string& outputPath) {
  int type = 0;
  if (ImageTypeOf(imagePath, &type) != 0) {
    engine.FreePage();
    return kOcrBadInputType;
  }
  const int outputType = TypeCodeFor(engine.outputLetter, outputPath);
  if (outputType == kTypeUnknown) {
    engine.FreePage();
    return kOcrUnknownOutput;
  }
  int code = ReadAndRecognise(engine, imagePath);
  // Output is attempted even when recognition found nothing. If writing then fails, a text output
  // returns kOcrOutputNotWritten, while a document output keeps the recognition's own code.
  if (code != kOcrInputUnreadable) {
    // The page itself is never written over.
    const int written = IsSameFile(outputPath, imagePath) ? 0 : WriteOutput(engine, outputPath);
    // A text file is always written; a document only for a recognised page
    // (a page without anything to write has its own code).
    if (written == 0 && (outputType == kTypeText || code == kOcrOk)) code = kOcrOutputNotWritten;
  }
  engine.FreePage();
  return code;
}

// Exceptions end here as a null page, just like a failed recognition, so callers cannot tell the
// two apart. Only the page is freed, not the results: ReadFile in MultiFileRun.cpp writes the text
// from the engine after this returns.
DocPage* RecognizeDocPage(COCREngine& engine, const std::string& imagePath, int typeCode) {
  try {
    const int code = ReadAndRecognise(engine, imagePath);
    DocPage* page = code == kOcrOk ? BuildDocPage(engine, typeCode) : nullptr;
    engine.FreePage();
    // With either of these two codes, ReadAndRecognise returned before it reached the layout
    // files, so there is nothing of this run to delete.
    if (code != kOcrBadInputType && code != kOcrInputUnreadable) DeleteLayoutFiles(imagePath);
    return page;
  } catch (...) {
    engine.FreePage();
    return nullptr;
  }
}

int DispatchEngines(COCREngine& engine) {
  // Reset so that the test at the end cannot take the text of an earlier page for this one's.
  engine.textLength = 0;
  CImageBound& root = *engine.layoutRoot;
  FirstChild(root);
  if (root.GetCount() == 0) return kOcrNothingRecognised;

  if (engine.recognitionLetter == 'E') {
    _regioninfoeng* english = nullptr;
    if (RecognizeEnglishPage(engine, &english)) {
      LoadEnglishResults(engine, english);
      engine.textAssembled = true;
      AssembleEnglishText(engine);
    }
    // If RecognizeEnglishPage failed, it has already freed its regions and `english` is null here.
    TQ_WESTREC_FREERGNINFO_ENGSTR(english);
  } else {
    _regioninfoeng* english = nullptr;
    const bool hasEnglish = RecognizeEnglishBlocks(engine, &english);
    // LineBlocks leaves out blocks with the English flag, so without this replacement no engine
    // would read them once the English engine has given no result.
    if (!hasEnglish) {
      for (int i = 0; i < root.GetCount(); ++i)
        if (IsEnglishBlock(*root.Child(i))) ReplaceWithTextBlock(root, root.Child(i));
    }
    _seg_regioninfo* seg = BuildRecBlocks(engine);
    bool lines = false;
    if (seg != nullptr) {
      _regioninfo* result = nullptr;
      lines = RecognizeLines(engine, seg, &result);
      // The segmentation is needed only for the recognition call, so it is freed whether or not
      // that found any characters.
      FreeSegResult(engine.recognitionLetter, seg);
      if (lines) {
        LoadLineResults(engine, result);
        FreeLineResult(engine.recognitionLetter, result);
        // The English results are merged before AssembleText so that the text is put together from
        // both engines' results.
        if (hasEnglish) MergeEnglishResults(english, engine);
        TQ_WESTREC_FREERGNINFO_ENGSTR(english);
        english = nullptr;
        AssembleText(engine);
        engine.textAssembled = true;
      } else {
        // RecognizeLines hands its regions over even when it returns false, for instance when they
        // hold no characters, so they must be freed here too.
        FreeLineResult(engine.recognitionLetter, result);
      }
    }
    if (!lines) {
      // With no lines and no English results the call ends here, before a layout file is written.
      if (!hasEnglish) return kOcrNothingRecognised;
      MergeEnglishResults(english, engine);
      TQ_WESTREC_FREERGNINFO_ENGSTR(english);
      engine.textAssembled = true;
    }
  }
  // A layout file that cannot be written outranks the text: the page then fails even if characters
  // were recognised.
  if (WriteLayoutFile(engine) == 0) return kOcrLayoutFileFailed;
  return engine.textLength != 0 && engine.text != nullptr ? kOcrOk : kOcrNothingRecognised;
}

// On success page.work stays filled for RecognizeLines, which reads it and frees it, so the two
// calls go together. Null means that there was no work image, no block to read or no segmentation.
_seg_regioninfo* BuildRecBlocks(COCREngine& engine) {
  OcrPageImage& page = *engine.page;
  CImageBound& root = *engine.layoutRoot;
  BinarizeForEngines(engine);
  // Tables are rebuilt before the engines' copy is made, so that the copy
  // has their rules erased.
  for (int i = 0; i < root.GetCount(); ++i)
    if (auto* table = dynamic_cast<CTable*>(root.Child(i))) BuildTable(*table, page);
  if (!MakeWorkImage(page)) return nullptr;
  // Collected after the tables are rebuilt, so that the list holds their new cells.
  const std::vector<CRectRoot*> blocks = LineBlocks(root);
  if (blocks.empty()) return nullptr;
  std::vector<_recblock> list;
  list.reserve(blocks.size());
  for (CRectRoot* b : blocks)
    list.push_back({b->kind == kKindVerticalText ? 1 : 0, b->left, b->top, b->right,
                    b->bottom, nullptr});
  // Linked in block order, since HandOutLineCounts matches the returned regions to the blocks by
  // position alone.
  for (size_t i = 0; i + 1 < list.size(); ++i) list[i].next = &list[i + 1];
  std::string folder = engine.dataFolder + "/";
  const auto w = static_cast<short>(page.width);
  const auto h = static_cast<short>(page.height);
  _seg_regioninfo* seg = nullptr;
  switch (engine.recognitionLetter) {
    case 'J': seg = TQ_JPN40_SegImg(page.work, w, h, list.data(), folder.data()); break;
    case 'K': seg = TQ_KR40_SegImg(page.work, w, h, list.data(), folder.data()); break;
    default: seg = TQ_CHN40_SegImg(page.work, w, h, list.data(), folder.data()); break;
  }
  HandOutLineCounts(blocks, seg);
  return seg;
}

// `*result` is set whether or not the call succeeds, and the caller frees it with FreeLineResult.
// False means no regions or regions without a single character.
bool RecognizeLines(COCREngine& engine, _seg_regioninfo* seg, _regioninfo** result) {
  OcrPageImage& page = *engine.page;
  RegisterWindowClasses();
  const auto w = static_cast<short>(page.width);
  const auto h = static_cast<short>(page.height);
  _regioninfo* regions = nullptr;
  switch (engine.recognitionLetter) {
    case 'J': {
      std::string folder = engine.dataFolder + "/";
      regions = TQ_JPN40_Recog(seg, page.work, w, h, folder.data(), 0, 0, 0, DoNothing, nullptr);
      break;
    }
    case 'K': {
      std::string folder = engine.dataFolder + "/";
      regions = TQ_KR40_Recog(seg, page.work, w, h, folder.data(), 0, 0, 0, DoNothing, nullptr);
      break;
    }
    default: {
      // Passed without the trailing '/', unlike the two branches above and the segmentation call
      // for the same engine.
      std::string folder = engine.dataFolder;
      // An output letter of 'E' is replaced by the recognition letter. With output 'E' and
      // recognition 'B', the engine gets 'B' and a flag of 1; with any other output letter it gets
      // that letter, and the flag still follows the recognition letter.
      const char letter = engine.outputLetter == 'E' ? engine.recognitionLetter : engine.outputLetter;
      regions = TQ_CHN40_Recog(seg, page.work, w, h, folder.data(), letter,
                               engine.recognitionLetter == 'B' ? 1 : 0, 0, DoNothing, NeverCancel);
      break;
    }
  }
  FreeWorkImage(page);
  // Replaces the counts from the segmentation with those of the recognition; blocks that carry
  // lines of their own are passed over again.
  HandOutLineCounts(LineBlocks(*engine.layoutRoot), regions);
  *result = regions;
  return regions != nullptr && CountCharacters(regions) > 0;
}

// Reads the page's own packed bits rather than a work copy, so binarising and rebuilding the
// tables must come before the engine call.
bool RecognizeEnglishPage(COCREngine& engine, _regioninfoeng** result) {
  *result = nullptr;
  OcrPageImage& page = *engine.page;
  CImageBound& root = *engine.layoutRoot;
  BinarizeForEngines(engine);
  std::vector<CRectRoot*> blocks;
  for (int i = 0; i < root.GetCount(); ++i) {
    CRectRoot* child = root.Child(i);
    if (auto* table = dynamic_cast<CTable*>(child)) {
      BuildTable(*table, page);
      for (int c = 0; c < table->GetCount(); ++c)
        if (NonEmpty(*table->Child(c))) blocks.push_back(table->Child(c));
    } else if ((child->kind & (kKindHorizontalText | kKindVerticalText)) != 0 && NonEmpty(*child)) {
      blocks.push_back(child);
    }
  }
  std::vector<_recblockeng> list;
  for (CRectRoot* b : blocks) list.push_back(EnglishRecord(*b));
  _regioninfoeng* regions = CallEnglishEngine(page, page.bitonal, list);
  // An empty result is freed here and `*result` stays null, so a false return leaves the caller
  // nothing to own.
  if (regions == nullptr || CountCharacters(regions) == 0) {
    TQ_WESTREC_FREERGNINFO_ENGSTR(regions);
    return false;
  }
  HandOutLineCounts(blocks, regions);
  *result = regions;
  return true;
}

// Unlike RecognizeEnglishPage, only a null result counts as failure: regions without characters
// still return true, and the blocks then stay English blocks. On success the caller owns
// `*result`.
bool RecognizeEnglishBlocks(COCREngine& engine, _regioninfoeng** result) {
  *result = nullptr;
  OcrPageImage& page = *engine.page;
  CImageBound& root = *engine.layoutRoot;
  std::vector<CRectRoot*> blocks;
  for (int i = 0; i < root.GetCount(); ++i)
    if (IsEnglishBlock(*root.Child(i))) blocks.push_back(root.Child(i));
  // No English block: the English engine has nothing to read.
  if (blocks.empty()) return false;
  if (!MakeWorkImage(page)) return false;
  std::vector<_recblockeng> list;
  for (CRectRoot* b : blocks) list.push_back(EnglishRecord(*b));
  _regioninfoeng* regions = CallEnglishEngine(page, page.work, list);
  // Freed before BuildRecBlocks makes its own work copy for the other engines.
  FreeWorkImage(page);
  if (regions == nullptr) return false;
  const _regioninfoeng* r = regions;
  for (CRectRoot* b : blocks) {
    if (r == nullptr) break;
    // Lines already in the block are dropped and the engine's count is taken, whereas
    // HandOutLineCounts leaves such a block alone.
    if (auto* column = dynamic_cast<CColumn*>(b); column != nullptr && !column->lines.empty())
      column->Clear();
    b->textLines = r->lineCount;
    r = r->next;
  }
  *result = regions;
  return true;
}

// The segmentation must go back to the library that made it, so the letter has to be the one
// BuildRecBlocks used; letters other than 'J' and 'K' share the default branch in both.
void FreeSegResult(char recognitionLetter, _seg_regioninfo* seg) {
  switch (recognitionLetter) {
    case 'J': TQ_JPN40_FreeSegInfo(seg); break;
    case 'K': TQ_KR40_FreeSegInfo(seg); break;
    default: TQ_CHN40_FreeSegInfo(seg); break;
  }
}

// The same pairing holds for the regions made by RecognizeLines, so the recognition letter must
// not change between the two calls.
void FreeLineResult(char recognitionLetter, _regioninfo* result) {
  switch (recognitionLetter) {
    case 'J': TQ_JPN40_FREERGNINFO(result); break;
    case 'K': TQ_KR40_FREERGNINFO(result); break;
    default: TQ_CHN40_FreeRgnInfo(result); break;
  }
}

}  // namespace ocr
