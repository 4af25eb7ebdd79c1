/*
 * Runs the probe's Latin commands: one prints what the dictionaries of a folder hold, one looks up
 * a word, one classifies a glyph image. Each loads the dictionaries into shared global tables,
 * prints its results from them and frees them before returning 0. Failures to load or to read an
 * image give 1.
 */
#include "LatinCommands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "card/ModelFile.h"
#include "latin/Classifier.h"
#include "latin/Dictionaries.h"
#include "latin/KnownWord.h"
#include "latin/Stemmer.h"
#include "latin/WordTrie.h"

namespace {

// Loads the dictionaries of a folder (its path ends with '/': names are
// joined to it directly) for a language code; false with a message on failure.
bool Load(const char* folder, int language) {
  LatinLangDesc request{};
  if (!Card_BuildLatinLangDesc(language, folder, &request)) {
    std::fprintf(stderr, "folder too long\n");
    return false;
  }
  const int32_t rc = Card_LoadLatinDictionaries(folder, request);
  if (rc != 0) std::fprintf(stderr, "Card_LoadLatinDictionaries: %d\n", rc);
  return rc == 0;
}

int Dict(int argc, char** argv) {
  const int language = argc > 3 ? std::atoi(argv[3]) : 16;
  if (!Load(argv[2], language)) return 1;
  for (int s = 0; s < latinModelCount; ++s) {
    const LatinModel& m = latinModels[s];
    std::string codes;
    // Several prototypes can share a code, so each code is collected once to count the distinct
    // ones.
    for (int i = 0; i < m.protoCount; ++i)
      if (codes.find(static_cast<char>(m.protoCodes[i])) == std::string::npos) codes += static_cast<char>(m.protoCodes[i]);
    std::printf("slot %d: %d prototypes, %d clusters, %d on the shortlist, %zu codes\n", s, m.protoCount,
                m.clusterCount, m.shortlistCount, codes.size());
  }
  for (int code = 99; code <= 112; ++code)
    if (latinLangLoaded[code]) std::printf("loaded %d %s\n", code, Card_DictionaryName(code));
  std::printf("word list: %d cells\n", latinWordTrie->cellCount);
  Card_FreeLatinDictionaries();
  return 0;
}

int Word(int argc, char** argv) {
  if (argc < 4) return 2;
  if (!Load(argv[2], 16)) return 1;
  const std::string w = argv[3];
  const int n = static_cast<int>(w.size());
  // The extra zero byte ends a stem as long as the word itself, since it is printed as a C string.
  std::vector<char> stem(w.size() + 1);
  int stemLength = 0;
  Latin_StemWord(w.data(), stem.data(), n, &stemLength);
  std::printf("contains %d, prefix %d, stem \"%s\", known %d\n", Latin_TrieContains(latinWordTrie, w.data(), n),
              Latin_TriePrefixLength(latinWordTrie, w.data(), n), stem.data(), Latin_IsKnownWord(w.data(), n));
  Card_FreeLatinDictionaries();
  return 0;
}

// A glyph image file (dark ink on light paper) read with the English model.
int Classify(int argc, char** argv) {
  if (argc < 4) return 2;
  cv::Mat img = cv::imread(argv[3], cv::IMREAD_GRAYSCALE);
  if (img.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[3]);
    return 1;
  }
  if (!Load(argv[2], 16)) return 1;
  // Otsu's method picks the threshold, so the 0 passed is ignored. The inversion makes dark ink
  // nonzero, which the packing below takes as set bits.
  cv::threshold(img, img, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
  // Rows are padded to whole bytes, so 10 columns take 2. The leftmost pixel is the highest bit: x
  // = 10 sets 0x20 in the second byte.
  const int stride = (img.cols + 7) / 8;
  std::vector<uint8_t> bits(static_cast<size_t>(stride * img.rows), 0);
  for (int y = 0; y < img.rows; ++y)
    for (int x = 0; x < img.cols; ++x)
      if (img.at<uint8_t>(y, x) != 0) bits[static_cast<size_t>(y * stride + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
  uint16_t codes[10], distances[10], attributes[10];
  uint8_t features[64];
  const int n = Latin_DecodeClassString(bits.data(), img.cols, img.rows, codes, distances, attributes, features);
  for (int i = 0; i < n; ++i)
    std::printf("%d: code %3u '%c' distance %5u attributes 0x%04X\n", i, codes[i],
                codes[i] >= 0x20 && codes[i] < 0x7F ? codes[i] : '?', distances[i], attributes[i]);
  Card_FreeLatinDictionaries();
  return 0;
}

}  // namespace

// Needs argv[1] to be present. Returns -1 for a command it does not know, which differs from the
// results of the commands themselves.
int RunLatinCommand(int argc, char** argv) {
  const std::string cmd = argv[1];
  if (cmd == "latin-dict") return Dict(argc, argv);
  if (cmd == "latin-word") return Word(argc, argv);
  if (cmd == "latin-classify") return Classify(argc, argv);
  return -1;
}
