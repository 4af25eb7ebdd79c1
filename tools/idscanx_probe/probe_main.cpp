// idscanx-probe: a command-line look into the engine.
//   idscanx-probe init <folder/>                 load the model, print the code
//   idscanx-probe classify <folder/> <glyph.pbm> print the candidates
//   idscanx-probe jpeg2raw <in.jpg> <out.raw>    convert a JPEG to a raw file
//   idscanx-probe line <folder/> <field.pbm> <mode> [multi]
//                                                recognise a field: text, distances, boxes
//   idscanx-probe runs <folder/> <line.pbm> [mode] the runs, estimates and cuts of a line
//   idscanx-probe card <folder/> <photo.jpg>     read a card: side, orientation, variant, fields
//   idscanx-probe prepare <folder/> <photo.jpg> <out.pgm>
//                                                the prepared grey card image
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "card_steps.h"
#include "class_codes.h"
#include "classifier.h"
#include "engine_state.h"
#include "glyph_image.h"
#include "idscanx/idscanx.h"
#include "line_driver.h"
#include "line_engine.h"
#include "line_prepare.h"
#include "raw_image.h"
#include "segment_runs.h"
#include "win/codepage.h"

namespace {

// Turns one byte per pixel into one bit per pixel, the leftmost pixel in the highest bit and each
// row padded to a whole byte. A row 10 pixels wide takes (10 + 7) / 8 = 2 bytes, and its pixel x =
// 9 sets 0x80 >> 1 = 0x40 in the second.
std::vector<uint8_t> PackBits(const idscanx::GlyphImage& g) {
  const int stride = (g.width + 7) / 8;
  std::vector<uint8_t> bits(size_t(stride) * size_t(g.height), 0);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.pixels[size_t(y * g.width + x)]) bits[size_t(y * stride + x / 8)] |= uint8_t(0x80 >> (x % 8));
  return bits;
}

// Here n counts UTF-16 units, so the text needs no terminator and a length of 0 gives an empty
// view.
std::string Utf8(const uint16_t* units, int n) {
  return win::FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(units), size_t(n)), CP_UTF8);
}

int ProbeLine(const idscanx::GlyphImage& g, int mode, bool multi) {
  const std::vector<uint8_t> bits = PackBits(g);
  idscanx::RegionDesc work{};
  // Starts null so that the check before printing can tell a delivered result from none.
  idscanx::TextRectResult* out = nullptr;
  // The region's corners are inclusive, hence width - 1 and height - 1 for the whole image.
  const int rc = idscanx::RecognizeFieldText(&work, &out, g.height, bits.data(), g.width, 0, 0,
                                             g.width - 1, g.height - 1, 0, multi ? 0 : 1, 0, mode);
  std::printf("result %d\n", rc);
  if (rc == 0 && out) {
    for (int i = 0; i < out->lineCount; ++i) {
      const idscanx::TextLineResult& l = out->lines[i];
      std::printf("line %d (%d,%d)-(%d,%d): %s\n", i, l.left, l.top, l.right, l.bottom,
                  Utf8(l.codes, l.count).c_str());
      // Codes, distances and boxes are parallel arrays: index k picks the same character in all
      // three.
      for (int k = 0; k < l.count; ++k)
        std::printf("  %s\t%d\t(%d,%d)-(%d,%d)\n", Utf8(l.codes + k, 1).c_str(), l.distances[k],
                    l.boxes[k].left, l.boxes[k].top, l.boxes[k].right, l.boxes[k].bottom);
    }
  }
  // Nothing above returns early, so both releases run whatever the result was. The lines printed
  // above belong to out and must not be used after this.
  idscanx::FreeTextRectResult(out);
  idscanx::FreeRegionLines(&work);
  return rc == 0 ? 0 : 1;
}

int ProbeRuns(const idscanx::GlyphImage& g, int mode) {
  const std::vector<uint8_t> bits = PackBits(g);
  auto ws = std::make_unique<idscanx::SegmentWorkspace>();
  // The line recogniser takes no mode argument; the mode reaches it through the shared engine
  // state. It is put back to 0 right after the call, so that a later call does not inherit it.
  idscanx::Engine().recognitionMode = mode;
  // The return value n bounds the character records, while ws->runCount bounds the runs. The two
  // counts are separate and must not be swapped in the loops below.
  const int n = idscanx::RecognizeLineImage(g.height, ws.get(), bits.data(), g.width);
  idscanx::Engine().recognitionMode = 0;
  const idscanx::LineEstimates& e = ws->est;
  std::printf("text rows %d..%d, slant %d\nH %d W %d N %d G %d Hmax %d tight %d\n", ws->textTop,
              ws->textBottom, ws->slantClass, e.H, e.W, e.N, e.G, e.Hmax, e.tight ? 1 : 0);
  // A run without a letter holds 0 there and prints as '-', which keeps a NUL byte out of the
  // output.
  for (int i = 0; i < ws->runCount; ++i) {
    const idscanx::RunEntry& r = ws->runs[i];
    std::printf("run %d: %d..%d gap %d width %d height %d rows %d..%d letter %c\n", i, r.start, r.end,
                r.gap, r.width, r.height, r.top, r.bottom, r.letter ? char(r.letter) : '-');
  }
  for (int i = 0; i < n; ++i) {
    // Only the first entry of the record's codes and distances is shown.
    const idscanx::CharRecord& r = ws->records[i];
    // Kept in a named variable because the string view below points at it.
    const char16_t u = idscanx::Utf16OfCode(r.codes[0]);
    // Records store a start and a size, but the output shows inclusive ends: left 12 with width 5
    // prints as 12..16.
    std::printf("char %d: x %d..%d rows %d..%d merged %d rule %d %s %d\n", i, r.left,
                r.left + r.width - 1, r.top, r.top + r.height - 1, r.flags & 3, r.cutRule,
                win::FromUtf16(std::u16string_view(&u, 1), CP_UTF8).c_str(), r.distances[0]);
  }
  return 0;
}

// A decoded JPEG photo as 24-bit pixels, freed on every path.
struct Photo {
  idscanx::RawBuffer raw;
  // The buffer is released with std::free, so it has to come from malloc or its kin. A copied
  // Photo would free the same buffer twice, so pass it by reference.
  ~Photo() { std::free(raw.data); }
  // Valid only after LoadPhoto has succeeded; the pixels begin after the raw header.
  const unsigned char* Pixels() const { return raw.data + idscanx::kRawHeaderSize; }
};

bool LoadPhoto(const char* path, Photo& p) {
  // The depth is looked at only once decoding has succeeded. When a decoded picture is refused for
  // its depth, the caller's Photo still frees it.
  if (!idscanx::DecodeJpegFile(path, p.raw) || p.raw.bits != 24) {
    std::fprintf(stderr, "cannot read %s as a colour JPEG\n", path);
    return false;
  }
  return true;
}

int ProbeCard(const char* path) {
  Photo p;
  if (!LoadPhoto(path, p)) return 1;
  // Zeroed because the fields are printed even when the call fails: a field that was not filled
  // has length 0 and prints empty.
  IdCardResult r{};
  int side = 0;
  const int rc = TQOCR_IdScanXBoth(p.Pixels(), p.raw.width, p.raw.height, 2, 0, 0, p.raw.width - 1,
                                   p.raw.height - 1, &side, &r);
  // Orientation and variant are not returned by the call, so they are read from the engine state,
  // before main shuts the engine down.
  const idscanx::EngineState& s = idscanx::Engine();
  std::printf("result %d\nside %d\norientation %d\nvariant %d\n", rc, side, s.orientation, s.variant);
  const struct {
    const char* name;
    const uint16_t* units;
    int len;
  } fields[] = {{"name", r.name, r.nameLen},         {"sex", r.sex, r.sexLen},
                {"nation", r.nation, r.nationLen},   {"birthYear", r.birthYear, r.birthYearLen},
                {"birthMonth", r.birthMonth, r.birthMonthLen}, {"birthDay", r.birthDay, r.birthDayLen},
                {"address", r.address, r.addressLen}, {"number", r.number, r.numberLen},
                {"authority", r.authority, r.authorityLen}, {"validity", r.validity, r.validityLen}};
  for (const auto& f : fields) std::printf("%s\t%s\n", f.name, Utf8(f.units, f.len).c_str());
  return rc == 0 ? 0 : 1;
}

int ProbePrepare(const char* path, const char* out) {
  Photo p;
  if (!LoadPhoto(path, p)) return 1;
  idscanx::PreparedCard card;
  const int rc = idscanx::PrepareCardImage(p.Pixels(), p.raw.width, p.raw.height, 0, 0, p.raw.width - 1,
                                           p.raw.height - 1, card);
  const idscanx::EngineState& s = idscanx::Engine();
  // Printed before the result is checked, so a failed preparation still shows the engine state.
  std::printf("result %d\nside %d\norientation %d\nvariant %d\nscale %.4f\n", rc, s.side, s.orientation,
              s.variant, s.scale);
  if (rc != 0) return 1;
  // Binary mode keeps the pixel bytes from newline translation.
  FILE* f = std::fopen(out, "wb");
  if (!f) return 1;
  std::fprintf(f, "P5\n%d %d\n255\n", card.width, card.height);
  const bool ok = std::fwrite(card.grey.data(), 1, card.grey.size(), f) == card.grey.size();
  // Closing flushes buffered bytes, so its failure counts too. It is tested before ok, so the file
  // is closed even after a short write.
  return std::fclose(f) == 0 && ok ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: idscanx-probe init <folder/>\n"
               "       idscanx-probe classify <folder/> <glyph.pbm>\n"
               "       idscanx-probe jpeg2raw <in.jpg> <out.raw>\n"
               "       idscanx-probe line <folder/> <field.pbm> <mode> [multi]\n"
               "       idscanx-probe runs <folder/> <line.pbm> [mode]\n"
               "       idscanx-probe card <folder/> <photo.jpg>\n"
               "       idscanx-probe prepare <folder/> <photo.jpg> <out.pgm>\n");
  // Exit code 2 sets a wrong command line apart from a failed run, which gives 1.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string cmd = argv[1];
  if (cmd == "init" && argc == 3) {
    const int rc = TQOCR_IdScanXInit(argv[2]);
    std::printf("%d\n", rc);
    TQOCR_IdScanXExit();
    return rc == 0 ? 0 : 1;
  }
  if (cmd == "classify" && argc == 4) {
    const int rc = TQOCR_IdScanXInit(argv[2]);
    if (rc != 0) {
      std::fprintf(stderr, "init failed: %d\n", rc);
      return 1;
    }
    idscanx::GlyphImage g;
    if (!idscanx::ReadPbm(argv[3], g)) {
      std::fprintf(stderr, "cannot read %s\n", argv[3]);
      TQOCR_IdScanXExit();
      return 1;
    }
    // The block carries input and output. The first five entries describe the box, and the
    // classifier then puts class indexes from entry 0 and distances from entry 20, which leaves
    // room for ten: 20 to 29.
    uint16_t block[30] = {};
    block[0] = 0;
    block[1] = uint16_t(g.height - 1);
    block[2] = 0;
    block[3] = uint16_t(g.height - 1);
    block[4] = 0;
    // Takes the pixels one byte each, unlike the line commands, which pack them to bits first.
    const int n = idscanx::ClassifySingleBox(g.width, block, g.height, g.pixels.data());
    for (int i = 0; i < n; ++i) {
      // The block holds a class index, not a character; the code table turns it into a UTF-16
      // unit.
      const char16_t unit = idscanx::ClassCodeTable()[block[i]];
      std::printf("%d\t%s\t%d\n", block[i],
                  win::FromUtf16(std::u16string_view(&unit, 1), CP_UTF8).c_str(), block[20 + i]);
    }
    TQOCR_IdScanXExit();
    return 0;
  }
  // A sixth argument other than "multi" matches no command and ends in the usage text.
  if ((cmd == "line" && (argc == 5 || (argc == 6 && std::strcmp(argv[5], "multi") == 0))) ||
      (cmd == "runs" && (argc == 4 || argc == 5))) {
    const int rc = TQOCR_IdScanXInit(argv[2]);
    if (rc != 0) {
      std::fprintf(stderr, "init failed: %d\n", rc);
      return 1;
    }
    idscanx::GlyphImage g;
    if (!idscanx::ReadPbm(argv[3], g)) {
      std::fprintf(stderr, "cannot read %s\n", argv[3]);
      TQOCR_IdScanXExit();
      return 1;
    }
    // The result is kept so that the engine is shut down before returning. A mode that is not a
    // number becomes 0 through atoi, the same as leaving it out for runs.
    const int result = cmd == "line" ? ProbeLine(g, std::atoi(argv[4]), argc == 6)
                                     : ProbeRuns(g, argc == 5 ? std::atoi(argv[4]) : 0);
    TQOCR_IdScanXExit();
    return result;
  }
  if ((cmd == "card" && argc == 4) || (cmd == "prepare" && argc == 5)) {
    const int rc = TQOCR_IdScanXInit(argv[2]);
    if (rc != 0) {
      std::fprintf(stderr, "init failed: %d\n", rc);
      return 1;
    }
    const int result = cmd == "card" ? ProbeCard(argv[3]) : ProbePrepare(argv[3], argv[4]);
    TQOCR_IdScanXExit();
    return result;
  }
  if (cmd == "jpeg2raw" && argc == 4) {
    // Needs no engine start, as no model folder is involved. Non-zero means success here, the
    // reverse of the init result.
    const int ok = JpegFileToRawFile(argv[2], argv[3]);
    if (!ok) std::fprintf(stderr, "conversion failed\n");
    return ok ? 0 : 1;
  }
  return Usage();
}
