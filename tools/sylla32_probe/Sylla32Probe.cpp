// sylla32-probe: reads the lines of a page through rowsplitk_seg and
// TQ_SYLLA32_RecogIdx and prints them in UTF-8.
//
//   sylla32-probe <page.pbm> <lines.txt> [--nodynamic] [--model <file>] [--dict <folder/>]
//
// lines.txt holds one line box a line, "left top right bottom"; a line
// "region" starts a new region, "region v" a vertical one. The model and
// the dictionary folder default to the program folder.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PnmImage.h"
#include "RowSplitKSeg.h"
#include "glyphk/glyphk.h"
#include "sylla32/sylla32.h"
#include "win/codepage.h"
#include "win/paths.h"

namespace {

std::string Utf8(const char* eucKr) { return win::FromUtf16(win::ToUtf16(eucKr, 949), 65001); }

// A bare line feed is spelled out in words, so that each progress call shows up as visible text.
void PrintProgress(char* text) {
  const std::string s = text;
  if (s == "\n")
    std::printf("progress: line feed\n");
  else
    std::printf("progress: %s\n", Utf8(text).c_str());
}

// Fails if the file cannot be opened or a non-blank line is neither a region line nor four
// numbers. Regions read before the bad line stay in the output.
bool ReadLines(const std::string& path, std::vector<rowsplitk_seg::RegionLines>* regions) {
  std::ifstream in(path);
  if (!in) return false;
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream fields(text);
    std::string first;
    if (!(fields >> first)) continue;
    if (first == "region") {
      std::string flag;
      fields >> flag;
      regions->push_back({});
      // A missing flag leaves the string empty, so the region is horizontal, as it is for any word
      // but "v".
      regions->back().vertical = flag == "v";
      continue;
    }
    rowsplitk_seg::Box b;
    // A second stream is needed because the first has already consumed the left coordinate.
    std::istringstream all(text);
    if (!(all >> b.left >> b.top >> b.right >> b.bottom)) return false;
    // Boxes listed before any "region" line get a horizontal region of their own.
    if (regions->empty()) regions->push_back({});
    rowsplitk_seg::RegionLines& r = regions->back();
    // The first line seeds the region box, so the default box never enters the union. Lines "10 20
    // 200 40" and "5 50 180 70" give 5, 20, 200, 70.
    if (r.lines.empty()) r.box = b;
    r.box.left = std::min(r.box.left, b.left);
    r.box.top = std::min(r.box.top, b.top);
    r.box.right = std::max(r.box.right, b.right);
    r.box.bottom = std::max(r.box.bottom, b.bottom);
    r.lines.push_back(b);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sylla32-probe <page.pbm> <lines.txt> [--nodynamic] [--model <file>] [--dict <folder/>]\n");
    return 2;
  }
  bool noDynamic = false;
  std::string model = win::ProgramFolder() + "/glyphk.db";
  std::string dict = win::ProgramFolder() + "/";
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--nodynamic") {
      noDynamic = true;
    } else if (a == "--model" && i + 1 < argc) {
      model = argv[++i];
    } else if (a == "--dict" && i + 1 < argc) {
      dict = argv[++i];
    } else {
      std::fprintf(stderr, "sylla32-probe: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  glyphprobe::InkImage page;
  std::string error;
  if (!glyphprobe::ReadPnm(argv[1], &page, &error)) {
    std::fprintf(stderr, "sylla32-probe: %s\n", error.c_str());
    return 1;
  }
  std::vector<rowsplitk_seg::RegionLines> regions;
  if (!ReadLines(argv[2], &regions)) {
    std::fprintf(stderr, "sylla32-probe: cannot read the line boxes of %s\n", argv[2]);
    return 1;
  }
  GlyphkHandle* classifier = GTTQ_GLYPHK_Initial(model.c_str());
  if (classifier == nullptr) {
    std::fprintf(stderr, "sylla32-probe: cannot load %s\n", model.c_str());
    return 1;
  }
  std::vector<uint8_t> bits = glyphprobe::PackBits(page);
  _seg_regioninfo* seg = rowsplitk_seg::BuildSegmentation(bits.data(), page.width, page.height, regions);
  // Both entry points take the same arguments, so the switch only selects which function is
  // called.
  const auto recognise = noDynamic ? TQ_SYLLA32_RecogIdx_NODYNAMIC : TQ_SYLLA32_RecogIdx;
  _regioninfo* result =
      recognise(bits.data(), page.width, page.height, seg, 0, dict.data(), classifier, PrintProgress, nullptr);
  int status = 0;
  if (result == nullptr) {
    std::fprintf(stderr, "sylla32-probe: nothing recognised\n");
    // There is no early return here: the loop below does nothing for a null result, and the
    // segmentation and classifier still get released.
    status = 1;
  }
  for (const _regioninfo* r = result; r != nullptr; r = r->next)
    for (const ResultLine* l = r->first; l != nullptr; l = l->next) {
      std::string text;
      for (const ResultChar* c = l->first; c != nullptr; c = c->next) {
        // Any positive count prints as one space, placed before the character.
        text.append(static_cast<size_t>(c->spaces > 0 ? 1 : 0), ' ');
        // The low byte of the code comes first in the text: 0xA1B0 becomes the bytes B0 A1. A
        // one-byte code such as 0x0041 has a zero high byte, which ends the string after "A".
        const char bytes[3] = {static_cast<char>(c->codes[0] & 0xFF), static_cast<char>(c->codes[0] >> 8), 0};
        text += bytes;
      }
      // The line is converted as a whole once its double-byte characters are complete.
      std::printf("%s\n", Utf8(text.c_str()).c_str());
    }
  TQ_SYLLA32_FreeInfo(result);
  rowsplitk_seg::FreeSegmentation(seg);
  GTTQ_GLYPHK_Exit(classifier);
  return status;
}
