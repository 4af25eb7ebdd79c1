// A packed 1-bit line image (rows of (width + 7) / 8 bytes, most significant
// bit first) read by the Latin line recogniser and by Tesseract, for the line
// benchmarks.
#pragma once

#include <tesseract/baseapi.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "latin/LineRecogniser.h"
#include "latin/PassState.h"
#include "latin/Records.h"
#include "testsupport/EditDistance.h"

namespace latinbench {

// The recogniser's first codes, words joined by one space; codes outside
// [0x20, codeEnd) read '?', a character without a code '~'.
inline std::string ReadLatin(LatinRunContext& run, const std::vector<uint8_t>& bits, int width, int height,
                             uint16_t codeEnd) {
  LatinRegionNode node{0, static_cast<int16_t>(height - 1), 0, static_cast<int16_t>(width - 1), nullptr};
  LatinLineResults r =
      Latin_RecogniseLine(run, bits.data(), static_cast<int16_t>(width), static_cast<int16_t>(height), &node);
  std::string text;
  for (LatinLineResult* x = r.get(); x != nullptr; x = x->next.get())
    for (LatinWordSlot* s = x->lines.get(); s != nullptr; s = s->next.get())
      for (LatinWordCand* w = s->words.get(); w != nullptr; w = w->next.get()) {
        if (!text.empty()) text += ' ';
        for (LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
          const uint16_t code = c->count > 0 ? c->codes[0] : '~';
          text += code >= 0x20 && code < codeEnd ? static_cast<char>(code) : '?';
        }
      }
  return text;
}

// Tesseract's UTF-8 text of the same image, black ink on white.
inline std::string ReadTesseract(tesseract::TessBaseAPI& tess, const std::vector<uint8_t>& bits, int width,
                                 int height) {
  std::vector<uint8_t> grey(static_cast<size_t>(width) * height, 255);
  const int stride = (width + 7) / 8;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (bits[static_cast<size_t>(y * stride + x / 8)] & (0x80 >> (x % 8))) grey[static_cast<size_t>(y) * width + x] = 0;
  tess.SetImage(grey.data(), width, height, 1, width);
  std::unique_ptr<char[]> text(tess.GetUTF8Text());
  return text ? text.get() : "";
}

// Lower case, byte by byte.
inline std::string Fold(const std::string& t) {
  std::string out = t;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Character errors (edit distance) and words read exactly, over lines.
struct Score {
  size_t errors = 0, chars = 0, words = 0, right = 0;
  void Add(const std::string& want, const std::string& got) {
    errors += testsupport::EditDistance(want, got);
    chars += want.size();
    auto split = [](const std::string& t) {
      std::vector<std::string> v;
      size_t i = 0;
      while (i < t.size()) {
        const size_t j = t.find(' ', i);
        v.push_back(t.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
      }
      return v;
    };
    const auto a = split(want), b = split(got);
    words += a.size();
    for (const std::string& w : a)
      for (const std::string& g : b)
        if (w == g) {
          ++right;
          break;
        }
  }
  double Cer() const { return chars ? 100.0 * static_cast<double>(errors) / static_cast<double>(chars) : 0; }
  double Words() const { return words ? 100.0 * static_cast<double>(right) / static_cast<double>(words) : 0; }
};

}  // namespace latinbench
