// A line of text drawn with extra pixels after each character (negative:
// touching) on a rendered card, cut out with a margin as a packed 1-bit
// line image, with the drawn characters' boxes in its columns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/CardRenderer.h"
#include "testsupport/RenderedField.h"

namespace latintest {

struct SpacedLine {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;
  std::vector<cv::Rect> chars;
};

inline SpacedLine RenderSpaced(const std::string& text, const std::string& face, int px, int spacing) {
  cardtest::CardScene scene;
  scene.imageWidth = 1600;
  scene.imageHeight = 400;
  scene.cardShare = 0.96;
  scene.latinFont = face;
  cardtest::PlacedText t;
  t.text = text;
  t.x = 40;
  t.y = 100 + px;
  t.pixels = px;
  t.letterSpacing = spacing;
  scene.items = {t};
  const cardtest::RenderedCard card = cardtest::RenderCardWithTruth(scene);
  const cv::Rect ink = card.lines.at(0).ink;
  const int m = px / 3;
  const cv::Rect crop = cv::Rect(ink.x - m, ink.y - m, ink.width + 2 * m, ink.height + 2 * m) &
                        cv::Rect(0, 0, card.image.cols, card.image.rows);
  const cv::Mat grey = card.image(crop).clone();
  SpacedLine s;
  s.width = grey.cols;
  s.height = grey.rows;
  s.bits = cardtest::PackInk(grey);
  for (const cv::Rect& r : card.lines[0].chars) s.chars.push_back(r - crop.tl());
  return s;
}

}  // namespace latintest
