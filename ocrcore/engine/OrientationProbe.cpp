// The orientation probe (see OrientationProbe.h).
#include "engine/OrientationProbe.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/EngineSegment.h"
#include "engine/ProcessState.h"
#include "engine/RecognitionFlow.h"
#include "image/DibImage.h"
#include "image/PageBitonal.h"
#include "image/PageFromDib.h"
#include "layout/CTable.h"
#include "layout/SegmentBlocks.h"
#include "text/EscapedText.h"

namespace ocr {
namespace {

// Strict lower bound, in pixels, on the side across the reading direction: a block of exactly 150
// does not count as large in PickProbeRegions.
constexpr int32_t kTallBlock = 150;
// Measured after clamping to the page; a region of exactly 8 pixels still counts as text.
constexpr int32_t kSmallestTextSide = 8;

bool NonEmpty(const RECT& r) { return r.left < r.right && r.top < r.bottom; }

bool UncountedLead(uint8_t b) { return b == 0x84 || b == 0xA2 || b == 0xA6 || b == 0xA9; }

// A folder of its own for the passes' layout files, removed with the object.
class PrivateFolder {
 public:
  // mkdtemp fills in the X's of the pattern in place and creates the folder. If it fails, path_
  // stays empty, which ProbeOrientation tests before it runs any pass.
  PrivateFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "ocrcore-probe-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  // The error_code form keeps a failed removal from throwing out of the destructor.
  ~PrivateFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, possibly while the other object still uses
  // it.
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Leaves the engine without a page on every way out of the probe.
struct PageRelease {
  COCREngine& engine;
  ~PageRelease() {
    engine.FreePage();
    engine.FreeResults();
  }
};

// One pass over the current page and layout: its sureness.
int Pass(COCREngine& engine, const std::vector<ProbeRegion>& regions, int* passes) {
  // Counted before the engines run, so a pass that recognises nothing is counted too.
  ++*passes;
  SetProbeLayout(engine, regions);
  // Any failure of the engines counts as sureness 0, so the probe goes on to the next turn instead
  // of ending.
  if (DispatchEngines(engine) != kOcrOk) return 0;
  return Sureness(engine);
}

// A 1-bit bitmap of the page's packed copy: white entry 0, black entry 1.
DibPtr BitonalToDib(const OcrPageImage& page) {
  DibPtr dib = DibCreate(kDibMono, page.width, page.height);
  if (!dib) return nullptr;
  dib->Table()[0] = RGBQUAD{255, 255, 255, 0};
  dib->Table()[1] = RGBQUAD{0, 0, 0, 0};
  win::GlobalLockGuard lock(page.bitonal);
  if (lock.get() == nullptr) return nullptr;
  const size_t rowBytes = static_cast<size_t>(page.BitonalRowBytes());
  const uint8_t* bits = lock.as<uint8_t>();
  for (int32_t y = 0; y < page.height; ++y) std::copy_n(bits + rowBytes * y, rowBytes, dib->Row(y));
  return dib;
}

// Makes a turned bitmap the engine's page: bitonal at 300 dpi, the
// colour-invert pass, a new layout root.
bool UseAsPage(COCREngine& engine, const DibImage& turned) {
  // DibToHandle consumes its bitmap, while the caller still needs `turned` to build the next turn
  // from, so a copy is handed over.
  DibPtr copy = DibCrop(turned);
  if (!copy) return false;
  HGLOBAL handle = DibToHandle(std::move(copy));
  auto page = std::make_unique<OcrPageImage>();
  if (handle == nullptr || LoadPageFromDib(*page, handle) != 0) return false;
  page->dpi = 300;
  AutoInvertPage(*page, State().colorInvert);
  // The root takes its size from `page` before the move below empties that pointer. Up to here
  // nothing in the engine has changed, so a failed load leaves its former page and layout in
  // place.
  engine.layoutRoot = std::make_unique<CImageBound>(0, 0, page->width, page->height);
  engine.page = std::move(page);
  return true;
}

}  // namespace

// Walks the text item by item. Only escape items lead to a record that can make them unsure; other
// counted items add to the total alone. With 40 counted items, 4 of them escapes whose record is
// not 'A', the result is (40 - 4) * 100 / 40 = 90.
int Sureness(const COCREditor& editor) {
  const auto text = TextOf(editor);
  if (text.empty()) return 0;
  const uint8_t* p = text.data();
  const uint8_t* end = p + text.size();
  long total = 0, unsure = 0;
  while (p < end) {
    // At least one byte is consumed per round, so the loop ends even if an item's length comes
    // back as 0.
    const size_t n = std::max<size_t>(1, ItemLength(p, end));
    if (IsEscape(p, end)) {
      const uint8_t first = p[1];
      if (!(first == 0 && p[2] == ' ') && !UncountedLead(first)) {
        ++total;
        if (RecordAt(editor, EscapeIndex(p)).certainty != 'A') ++unsure;
      }
    } else if (n == 2) {
      if (!UncountedLead(p[0])) ++total;
    } else if (p[0] != ' ' && p[0] != '\r') {
      ++total;
    }
    p += n;
  }
  // Keeps the division below from dividing by zero when the text holds only items that do not
  // count.
  if (total == 0) total = 1;
  return static_cast<int>((total - unsure) * 100 / total);
}

// All comparisons are strict, so a tie goes to the answer tested later. With s0 = 40, s2 = 60, s1
// = 60 and s3 = 50, neither s3 nor s2 beats all its rivals, and s0 < s1 gives the clockwise turn.
// Four zeros give upright.
int ChooseOrientation(int s0, int s2, int s1, int s3) {
  if (s0 <= 0) s0 = 0;
  if (s3 > std::max({s2, s0, s1})) return kTurnCounterClockwise;
  if (s2 > std::max(s0, s1)) return kTurnHalf;
  if (s0 < s1) return kTurnClockwise;
  return kReadsUpright;
}

std::vector<ProbeRegion> PickProbeRegions(COCREngine& engine, bool* uprightAtOnce) {
  *uprightAtOnce = false;
  CImageBound& root = *engine.layoutRoot;
  std::vector<CRectRoot*> horizontal, vertical;
  std::vector<CTable*> tables;
  for (int i = 0; i < root.GetCount(); ++i) {
    CRectRoot* b = root.Child(i);
    if (!NonEmpty(*b)) continue;
    // A table must match its kind exactly, while text kinds are tested as flags. Vertical is
    // tested first, so a block with both flags is listed as vertical only.
    if (b->kind == kKindTable) {
      if (auto* t = dynamic_cast<CTable*>(b)) tables.push_back(t);
    } else if ((b->kind & kKindVerticalText) != 0) {
      vertical.push_back(b);
    } else if ((b->kind & (kKindHorizontalText | kKindEnglishText)) != 0) {
      horizontal.push_back(b);
    }
  }
  // One block alone, else the first one large across the reading
  // direction, else the first two.
  auto pick = [](const std::vector<CRectRoot*>& blocks, bool byWidth, int kind) {
    std::vector<ProbeRegion> out;
    if (blocks.size() == 1) return std::vector<ProbeRegion>{{*blocks[0], kind}};
    // For horizontal blocks 40, 180 and 200 high, only the second is returned; for heights 40, 60
    // and 90 none exceeds the limit and the first two are.
    for (CRectRoot* b : blocks) {
      const int32_t side = byWidth ? b->right - b->left : b->bottom - b->top;
      if (side > kTallBlock) return std::vector<ProbeRegion>{{*b, kind}};
    }
    for (size_t i = 0; i < 2 && i < blocks.size(); ++i) out.push_back({*blocks[i], kind});
    return out;
  };
  if (horizontal.size() > vertical.size()) return pick(horizontal, false, 0);
  if (vertical.empty() || vertical.size() <= horizontal.size()) {
    if (tables.empty()) {
      *uprightAtOnce = true;
      return {};
    }
    std::vector<ProbeRegion> out;
    CTable& table = *tables.front();
    // If the rebuild fails, the list is empty but `uprightAtOnce` stays false. The passes then run
    // on an empty layout, and each scores 0.
    if (BuildTable(table, *engine.page) != 1) return out;
    for (int c = 0; c < table.GetCount() && out.size() < kMaxProbeRegions; ++c)
      if (NonEmpty(*table.Child(c))) out.push_back({*table.Child(c), 0});
    return out;
  }
  return pick(vertical, true, 1);
}

void SetProbeLayout(COCREngine& engine, const std::vector<ProbeRegion>& regions) {
  const int32_t w = engine.page->width, h = engine.page->height;
  engine.layoutRoot = std::make_unique<CImageBound>(0, 0, w, h);
  CImageBound& root = *engine.layoutRoot;
  for (const ProbeRegion& region : regions) {
    RECT r = region.box;
    // Edges are put in order before clamping. On a page 100 wide, a box from 120 to 150 becomes
    // 100 to 100; its width of 0 then makes it a picture block below.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    r.left = std::clamp<LONG>(r.left, 0, w);
    r.right = std::clamp<LONG>(r.right, 0, w);
    r.top = std::clamp<LONG>(r.top, 0, h);
    r.bottom = std::clamp<LONG>(r.bottom, 0, h);
    int kind = region.kind == 1 ? kKindVerticalText : kKindHorizontalText;
    if (r.right - r.left < kSmallestTextSide || r.bottom - r.top < kSmallestTextSide) kind = kKindPicture;
    if (auto child = root.CreateChild(r, kind)) root.Append(std::move(child));
  }
}

// `w` and `h` are the size before any turn. On a 1000 x 600 page the box {100, 50, 300, 90}
// becomes {700, 510, 900, 550} after a half turn, {510, 100, 550, 300} clockwise and {50, 700, 90,
// 900} counter-clockwise.
std::vector<ProbeRegion> TurnRegions(const std::vector<ProbeRegion>& regions, int turn, int32_t w, int32_t h) {
  std::vector<ProbeRegion> out;
  out.reserve(regions.size());
  for (const ProbeRegion& g : regions) {
    const RECT& r = g.box;
    switch (turn) {
      case kTurnHalf: out.push_back({{w - r.right, h - r.bottom, w - r.left, h - r.top}, g.kind}); break;
      // Clockwise: (x, y) goes to (h - y, x) on a page h wide.
      case kTurnClockwise: out.push_back({{h - r.bottom, r.left, h - r.top, r.right}, 1 - g.kind}); break;
      // Counter-clockwise: (x, y) goes to (y, w - x).
      default: out.push_back({{r.top, w - r.right, r.bottom, w - r.left}, 1 - g.kind}); break;
    }
  }
  return out;
}

int ProbeOrientation(COCREngine& engine, const std::string& imagePath, int* passes) {
  int passCount = 0;
  if (passes == nullptr) passes = &passCount;
  *passes = 0;
  // Declared before the page is loaded, so that the failure returns below release it as well.
  PageRelease release{engine};
  engine.FreePage();
  int type = 0;
  if (ImageTypeOf(imagePath, &type) != 0) return kProbeFailed;
  {
    std::unique_ptr<CImageFile> reader = CreateImageFile(type, imagePath);
    auto page = std::make_unique<OcrPageImage>();
    page->dpi = 300;
    if (!reader || reader->Read(*page) != 1 || page->Empty()) return kProbeFailed;
    if (page->width > kMaxPageSide || page->height > kMaxPageSide) return kProbeFailed;
    // The engine gets the page only after the read and size checks, so it never holds a rejected
    // one.
    engine.page = std::move(page);
  }
  PrivateFolder folder;
  if (folder.path().empty()) return kProbeFailed;
  // Every pass writes its layout file here, never beside the caller's image.
  engine.pagePath = folder.path() + "/tqocrtmp.tif";
  engine.deskew = 0;
  // With seal mode off, BinarizeForEngines works block by block in the first pass, even on a
  // 24-bit page.
  engine.sealMode = 0;
  engine.pageRewritten = 0;
  AutoInvertPage(*engine.page, State().colorInvert);
  engine.layoutRoot = std::make_unique<CImageBound>(0, 0, engine.page->width, engine.page->height);
  SegmentBlocks(engine);
  if (engine.layoutRoot->GetCount() == 0) return kProbeFailed;
  bool upright = false;
  const std::vector<ProbeRegion> regions = PickProbeRegions(engine, &upright);
  if (upright) return kReadsUpright;

  // Kept from the unturned page, because UseAsPage replaces engine.page while each TurnRegions
  // call starts from the original regions.
  const int32_t w = engine.page->width, h = engine.page->height;
  const int s0 = Pass(engine, regions, passes);
  if (s0 >= kSureEnough) return kReadsUpright;

  // Taken after the first pass, so the turned pages start from the packed bits as that pass left
  // them.
  DibPtr upright1 = BitonalToDib(*engine.page);
  if (!upright1) return kProbeFailed;
  DibPtr half = DibFlip(*upright1, 2);
  upright1.reset();
  if (!half || !UseAsPage(engine, *half)) return kProbeFailed;
  const int s2 = Pass(engine, TurnRegions(regions, kTurnHalf, w, h), passes);
  if (s2 >= kSureEnough) return kTurnHalf;

  // A counter-clockwise quarter turn of the half-turned page is the
  // original turned clockwise.
  DibPtr clockwise = DibRotate90(*half, 0);
  half.reset();
  if (!clockwise || !UseAsPage(engine, *clockwise)) return kProbeFailed;
  const int s1 = Pass(engine, TurnRegions(regions, kTurnClockwise, w, h), passes);
  if (s1 >= kSureEnough) return kTurnClockwise;

  // A clockwise quarter turn followed by a half turn equals one quarter turn counter-clockwise.
  DibPtr counter = DibFlip(*clockwise, 2);
  clockwise.reset();
  if (!counter || !UseAsPage(engine, *counter)) return kProbeFailed;
  const int s3 = Pass(engine, TurnRegions(regions, kTurnCounterClockwise, w, h), passes);
  if (s3 >= kSureEnough) return kTurnCounterClockwise;
  // The arguments follow the order of the passes, not their numbers: s2 comes before s1.
  return ChooseOrientation(s0, s2, s1, s3);
}

}  // namespace ocr
