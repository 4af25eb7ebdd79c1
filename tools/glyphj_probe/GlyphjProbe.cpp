// glyphj-probe <model folder/> <glyph.pbm|pgm> [all|pntex|normal|symbol|fast]
// Classifies one character image and prints the count, then one line per
// candidate: class, character (from glyphj-classes.txt beside the model),
// distance.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "PnmImage.h"
#include "glyphj/glyphj.h"

// Exit status is 2 for a wrong argument count or an unknown search, 1 for an unreadable image, a
// model that does not load or a negative count, and 0 otherwise, even when no candidate came back.
int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: glyphj-probe <model folder/> <glyph.pbm|glyph.pgm> [all|pntex|normal|symbol|fast]\n");
    return 2;
  }
  const std::string search = argc > 3 ? argv[3] : "all";
  glyphprobe::InkImage image;
  std::string error;
  if (!glyphprobe::ReadPnm(argv[2], &image, &error)) {
    std::fprintf(stderr, "glyphj-probe: %s\n", error.c_str());
    return 1;
  }
  if (!GTTQ_GLYPHJ_Initial(argv[1])) {
    std::fprintf(stderr, "glyphj-probe: cannot load the model from %s\n", argv[1]);
    return 1;
  }
  std::map<int, std::string> chars;
  // The folder and the file name are joined as they stand, so argv[1] must end with a slash. A
  // table that does not open is no error: chars stays empty and each candidate prints "?".
  std::ifstream table(std::string(argv[1]) + "glyphj-classes.txt");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    int cls = 0;
    std::string ch;
    // Lines without both a number and a word are skipped; a repeated class keeps its last entry.
    if (fields >> cls >> ch) chars[cls] = ch;
  }
  const std::vector<uint8_t> bits = glyphprobe::PackBits(image);
  const short w = static_cast<short>(image.width), h = static_cast<short>(image.height);
  GlyphCandidates out{};
  int count = -1;
  // The pntex search gets image.ink itself, the other four the packed bits.
  if (search == "all") count = GTTQ_GLYPHJ_ALL_RECG(bits.data(), w, h, &out, 72);
  else if (search == "pntex") count = GTTQ_GLYPHJ_ALL_RECG_PntEx(image.ink.data(), w, h, &out, 72);
  else if (search == "normal") count = GTTQ_GLYPHJ_NORMAL_RECG(bits.data(), w, h, &out, 72);
  else if (search == "symbol") count = GTTQ_GLYPHJ_SYMB_RECG(bits.data(), w, h, &out, 72);
  else if (search == "fast") count = GTTQ_GLYPHJ_ALL_RECG_FAST(bits.data(), w, h, &out, 72);
  else {
    std::fprintf(stderr, "glyphj-probe: unknown search %s\n", search.c_str());
    return 2;
  }
  std::printf("count %d\n", count);
  // At most ten rows are printed, though the count line above may report more; a negative count
  // prints none.
  for (int i = 0; i < count && i < 10; ++i) {
    const auto it = chars.find(out.code[i]);
    std::printf("%d\t%u\t%s\t%u\n", i, out.code[i], it != chars.end() ? it->second.c_str() : "?", out.dist[i]);
  }
  return count < 0 ? 1 : 0;
}
