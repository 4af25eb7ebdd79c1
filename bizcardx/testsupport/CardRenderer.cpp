/*
 * Draws a card from a scene description, sets it on a desk image and returns the picture together
 * with the place of each character drawn. The card is drawn upright first, with character boxes
 * noted in card pixels; it is then warped, lit, blurred, given noise and turned, and the boxes
 * follow through the same map and turns. The font pair in g_fonts is shared by the measuring and
 * drawing calls. A render sets it at the start and puts the defaults back at the end, so two
 * renders must not run at once.
 */
#include "testsupport/CardRenderer.h"
#include "testsupport/CardPhoto.h"
#include "testsupport/render/FontFaces.h"
#include "testsupport/render/Glyphs.h"
#include "win/strings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace cardtest {

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Chinese characters, which the Latin font lacks.
constexpr const char* kChineseFont = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

glyphrender::FontFaces& Fonts() {
  static glyphrender::FontFaces fonts;
  return fonts;
}

// The fonts of the scene being drawn.
std::pair<std::string, std::string> g_fonts{kFont, kChineseFont};

FT_Face LatinFace() {
  FT_Face face = Fonts().Face(g_fonts.first);
  if (face == nullptr) throw std::runtime_error("card renderer: cannot load the font " + g_fonts.first);
  return face;
}

// The face of a font file.
FT_Face NamedFace(const std::string& file) {
  // Called for its check alone: a card font that cannot be loaded throws here, even if the named
  // file would load.
  LatinFace();
  FT_Face face = Fonts().Face(file);
  if (face == nullptr) throw std::runtime_error("card renderer: cannot load " + file);
  return face;
}

// The face that draws ch at the given size: the named one (a font file)
// when given, else the card's own; the Chinese face for what it lacks.
FT_Face FaceFor(char32_t ch, int pixels, const std::string& file = {}) {
  FT_Face face = file.empty() ? LatinFace() : NamedFace(file);
  FT_Face chinese = Fonts().Face(g_fonts.second);
  // A Chinese font that cannot be loaded is no error here: the first face stays in use, with
  // whatever it draws for a character it lacks.
  if (!glyphrender::HasGlyph(face, ch) && chinese != nullptr) face = chinese;
  // One face serves many sizes and keeps the last one set, so the size is set on each call and the
  // glyph must be measured or drawn before the next.
  glyphrender::SetPixelSize(face, pixels);
  return face;
}

}  // namespace

// The sum of the advances, without letter spacing or a mark's width; callers add those. It
// measures with the fonts in g_fonts, which are the defaults outside a render.
int TextWidth(const std::string& text, int pixels) {
  int w = 0;
  for (char32_t ch : win::Utf8ToUtf32(text)) w += glyphrender::Advance(FaceFor(ch, pixels), ch);
  return w;
}

// Puts the given fonts in g_fonts for the one measurement and then restores the pair from before.
// An empty name stands for the default font.
int TextWidth(const std::string& text, int pixels, const std::string& latinFont, const std::string& chineseFont) {
  const auto saved = g_fonts;
  g_fonts = {latinFont.empty() ? kFont : latinFont, chineseFont.empty() ? kChineseFont : chineseFont};
  const int w = TextWidth(text, pixels);
  g_fonts = saved;
  return w;
}

// Asks the named face alone, without the Chinese fallback that drawing has, and throws if the file
// cannot be loaded.
bool FaceCovers(const std::string& fontFile, const std::string& text) {
  return glyphrender::CoversText(NamedFace(fontFile), win::Utf8ToUtf32(text));
}

namespace {

// Draws text with extra spacing after each character, horizontally from
// (x, baseline) or, vertical, as a column centred on x from top y;
// records each drawn character's box and word ends when asked.
int DrawGlyphs(cv::Mat& grey, const std::string& text, int x, int y, int pixels, int value,
               int spacing, bool vertical, TruthLine* truth, const std::string& file = {}) {
  int pen = x;
  int penY = y;
  const std::u32string chars = win::Utf8ToUtf32(text);
  for (size_t i = 0; i < chars.size(); ++i) {
    const char32_t ch = chars[i];
    glyphrender::Glyph g;
    // A character that cannot be rendered takes no room and gets no truth entry, so a line may
    // have fewer boxes than its text has characters.
    if (!glyphrender::RenderGlyph(FaceFor(ch, pixels, file), ch, g)) continue;
    const int ox = vertical ? x - g.width / 2 : pen + g.left;
    // In a column the baseline lies 7/8 of the size below the top of the character's cell: 35
    // pixels for size 40.
    const int oy = vertical ? penY + pixels * 7 / 8 - g.top : y - g.top;
    // Starting values that any pixel replaces; x1 still at -1 afterwards means that no pixel
    // counted.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    glyphrender::ForEachCovered(g, ox, oy, grey.cols, grey.rows, [&](int xx, int yy, int a) {
      uint8_t& p = grey.at<uint8_t>(yy, xx);
      p = glyphrender::Over(p, value, a);
      // Fainter edge pixels are drawn but do not widen the box.
      if (a > 96) {
        x0 = std::min(x0, xx);
        y0 = std::min(y0, yy);
        x1 = std::max(x1, xx);
        y1 = std::max(y1, yy);
      }
    });
    // The three lists grow together, so one index means the same character in each. Spaces, and
    // characters wholly off the image, get no entry.
    if (truth != nullptr && ch != U' ' && x1 >= 0) {
      truth->chars.emplace_back(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
      // A word ends before a space or at the end of the text: in "AB C" that is B and C.
      const bool last = i + 1 == chars.size() || chars[i + 1] == U' ';
      truth->wordEnds.push_back(last);
      truth->charCodes.push_back(ch);
    }
    if (vertical) {
      // Columns step by the full size, whatever the glyph's own advance.
      penY += pixels + spacing;
    } else {
      pen += g.advance + spacing;
    }
  }
  return pen - x;
}

// The union of the line's character boxes.
void UniteInk(TruthLine& t) {
  // The first box replaces the empty one, and later boxes are joined to it.
  for (const cv::Rect& r : t.chars) t.ink = t.ink.area() == 0 ? r : (t.ink | r);
}

// Maps a card-pixel box through the placement (a 3 x 3 projective map)
// onto the desk image.
cv::Rect MapBox(const cv::Rect& r, const cv::Mat& m, int iw, int ih, int turns) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  // The corners are pixel centres, hence the - 1 here and the + 1 at the end: unmapped, x = 10
  // with width 5 spans 10 to 14 and comes back as 5. All four are needed, since under a skew any
  // of them can be outermost.
  for (const cv::Point2f p : {cv::Point2f(r.x, r.y), cv::Point2f(r.x + r.width - 1, r.y),
                              cv::Point2f(r.x, r.y + r.height - 1),
                              cv::Point2f(r.x + r.width - 1, r.y + r.height - 1)}) {
    // The divisor of a projective map; it is 1 for a plain turn.
    const double q = m.at<double>(2, 0) * p.x + m.at<double>(2, 1) * p.y + m.at<double>(2, 2);
    float x = static_cast<float>((m.at<double>(0, 0) * p.x + m.at<double>(0, 1) * p.y + m.at<double>(0, 2)) / q);
    float y = static_cast<float>((m.at<double>(1, 0) * p.x + m.at<double>(1, 1) * p.y + m.at<double>(1, 2)) / q);
    int w = iw, h = ih;
    for (int t = 0; t < turns; ++t) {  // clockwise quarter turns of a w x h image
      // In an image 100 wide and 60 high, the point (10, 5) goes to (59 - 5, 10) = (54, 10), and
      // the image is then 60 by 100.
      const float nx = static_cast<float>(h - 1) - y;
      y = x;
      x = nx;
      std::swap(w, h);
    }
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  return cv::Rect(cvRound(x0), cvRound(y0), cvRound(x1 - x0) + 1, cvRound(y1 - y0) + 1);
}

// A pictogram `pixels` high whose left edge is at x, standing on the
// baseline; its width.
int DrawMark(cv::Mat& grey, PlacedText::Mark mark, int x, int baseline, int pixels, int value) {
  const cv::Scalar ink(value);
  // Size 36 gives a mark 27 high and 24 wide. The item loop in RenderCardWithTruth works out this
  // width again for itself, so the two must stay equal.
  const int h = pixels * 3 / 4, w = pixels * 2 / 3;
  const int top = baseline - h;
  const int stroke = std::max(2, pixels / 10);
  switch (mark) {
    case PlacedText::Mark::Pin: {
      const cv::Point c(x + w / 2, top + h / 3);
      cv::circle(grey, c, h / 3, ink, cv::FILLED, cv::LINE_AA);
      const std::vector<cv::Point> tip = {{x + w / 2 - h / 3 + 1, top + h / 3 + 2}, {x + w / 2 + h / 3 - 1, top + h / 3 + 2},
                                          {x + w / 2, baseline}};
      cv::fillConvexPoly(grey, tip, ink, cv::LINE_AA);
      // The hole is the inverse of the ink, not the paper's grey, which this function does not
      // know.
      cv::circle(grey, c, std::max(1, h / 9), cv::Scalar(255 - value), cv::FILLED, cv::LINE_AA);
      break;
    }
    case PlacedText::Mark::Phone:
      cv::ellipse(grey, cv::Point(x + w / 2, top + h / 2), cv::Size(w / 2, h / 2), 45, 60, 300, ink, stroke + 1,
                  cv::LINE_AA);
      cv::circle(grey, cv::Point(x + w / 2 + w / 4, top + h / 8), stroke, ink, cv::FILLED, cv::LINE_AA);
      cv::circle(grey, cv::Point(x + w / 8, top + h - h / 4), stroke, ink, cv::FILLED, cv::LINE_AA);
      break;
    case PlacedText::Mark::Mobile:
      cv::rectangle(grey, cv::Rect(x + w / 5, top, w * 3 / 5, h), ink, stroke, cv::LINE_AA);
      cv::circle(grey, cv::Point(x + w / 2, baseline - stroke * 2), std::max(1, stroke / 2), ink, cv::FILLED);
      break;
    case PlacedText::Mark::Mail:
      cv::rectangle(grey, cv::Rect(x, top + h / 5, w, h * 4 / 5), ink, stroke, cv::LINE_AA);
      cv::line(grey, cv::Point(x, top + h / 5), cv::Point(x + w / 2, top + h * 3 / 5), ink, stroke, cv::LINE_AA);
      cv::line(grey, cv::Point(x + w, top + h / 5), cv::Point(x + w / 2, top + h * 3 / 5), ink, stroke, cv::LINE_AA);
      break;
    case PlacedText::Mark::Web:
      cv::circle(grey, cv::Point(x + w / 2, top + h / 2), h / 2, ink, stroke, cv::LINE_AA);
      cv::ellipse(grey, cv::Point(x + w / 2, top + h / 2), cv::Size(h / 5, h / 2), 0, 0, 360, ink, std::max(1, stroke / 2),
                  cv::LINE_AA);
      cv::line(grey, cv::Point(x + w / 2 - h / 2, top + h / 2), cv::Point(x + w / 2 + h / 2, top + h / 2), ink,
               std::max(1, stroke / 2), cv::LINE_AA);
      break;
    case PlacedText::Mark::None:
      return 0;
  }
  return w;
}

}  // namespace

void DrawText(cv::Mat& grey, const std::string& text, int x, int baseline, int pixels, int value) {
  DrawGlyphs(grey, text, x, baseline, pixels, value, 0, false, nullptr);
}

// Characters that the named font lacks come from the Chinese one. The boxes stay in pixels of the
// given image, as no placement follows.
TruthLine DrawTextInFace(cv::Mat& grey, const std::string& text, int x, int baseline, int pixels, int value,
                         const std::string& fontFile) {
  TruthLine t;
  t.text = text;
  DrawGlyphs(grey, text, x, baseline, pixels, value, 0, false, &t, fontFile);
  UniteInk(t);
  return t;
}

RenderedCard RenderCardWithTruth(const CardScene& scene) {
  g_fonts = {scene.latinFont.empty() ? kFont : scene.latinFont,
             scene.chineseFont.empty() ? kChineseFont : scene.chineseFont};
  RenderedCard out;
  out.scene = scene;
  // Tested against 0 because a negative odd count leaves -1, not 1.
  const bool turned = scene.quarterTurns % 2 != 0;
  // Draw upright, then turn: the upright image has the turned sizes swapped.
  int iw = turned ? scene.imageHeight : scene.imageWidth;
  int ih = turned ? scene.imageWidth : scene.imageHeight;
  // A card size given in the scene wins over the share of the image.
  const int cw = scene.cardWidth > 0 ? scene.cardWidth : static_cast<int>(iw * scene.cardShare);
  const int ch = scene.cardHeight > 0 ? scene.cardHeight : static_cast<int>(ih * scene.cardShare);
  // Without a desk the image is exactly the card, and the box mapping below uses the new size as
  // well.
  if (scene.tightScan) iw = cw, ih = ch;
  cv::Mat card(ch, cw, CV_8UC1, cv::Scalar(scene.paper));
  // Drawn first, so that frames, logos and text lie over the bands.
  for (const BandShape& b : scene.bands)
    cv::rectangle(card, cv::Rect(b.left, b.top, b.width, b.height), cv::Scalar(b.grey), cv::FILLED);
  std::vector<TruthLine> truth;
  // A scene with placed items ignores its plain lines; these are set in one column by the rules
  // below.
  if (scene.items.empty()) {
    const int n = static_cast<int>(scene.lines.size());
    const int px = scene.textPixels > 0 ? scene.textPixels : ch / 12;
    // The pitch shrinks when there are many lines. With ch = 600 and px = 50, two lines get
    // min(112, 210) = 112, and four get min(112, 105) = 105. The max avoids a division by zero for
    // no lines.
    const int pitch = std::min(px * 9 / 4, (ch * 7 / 10) / std::max(n, 1));
    const int x0 = cw / 10;
    for (int i = 0; i < n; ++i) {
      const int baseline = ch / 5 + px + i * pitch;
      const bool inverse = scene.invertLast && i == n - 1;
      // The dark box must be there before the text, which is then drawn in the paper's grey.
      if (inverse) {
        const int w = TextWidth(scene.lines[i], px);
        cv::rectangle(card, cv::Rect(x0 - px / 2, baseline - px * 5 / 4, w + px, px * 7 / 4),
                      cv::Scalar(scene.ink), cv::FILLED);
      }
      TruthLine t;
      t.text = scene.lines[i];
      DrawGlyphs(card, scene.lines[i], x0, baseline, px, inverse ? scene.paper : scene.ink, 0, false, &t,
                 scene.fontFile);
      truth.push_back(std::move(t));
      if (scene.rules && i == 0) {
        const int y = baseline + px / 2;
        cv::rectangle(card, cv::Rect(cw / 20, y, cw * 9 / 10, std::max(2, px / 10)),
                      cv::Scalar(scene.ink), cv::FILLED);
      }
    }
    if (scene.rules)
      cv::rectangle(card, cv::Rect(cw / 20, ch / 8, std::max(2, px / 10), ch * 3 / 4),
                    cv::Scalar(scene.ink), cv::FILLED);
  } else {
    for (const FrameShape& f : scene.frames)
      cv::rectangle(card, cv::Rect(f.left, f.top, f.width, f.height), cv::Scalar(scene.ink), f.thickness);
    for (const LogoShape& l : scene.logos) {
      if (l.ellipse) {
        cv::ellipse(card, cv::Point(l.left + l.width / 2, l.top + l.height / 2),
                    cv::Size(l.width / 2, l.height / 2), 0, 0, 360, cv::Scalar(scene.ink), cv::FILLED);
      } else {
        cv::rectangle(card, cv::Rect(l.left, l.top, l.width, l.height), cv::Scalar(scene.ink), cv::FILLED);
      }
    }
    for (const PlacedText& item : scene.items) {
      TruthLine t;
      t.text = item.text;
      t.fieldType = item.fieldType;
      t.vertical = item.vertical;
      int x = item.x;
      // The mark's own width plus a gap: 24 + 10 = 34 pixels for size 36.
      const int markWidth = item.mark == PlacedText::Mark::None ? 0 : item.pixels * 2 / 3 + item.pixels * 3 / 10;
      // Boxes are still in card pixels here. With ink from 100, 200 wide, and a gap of 300 at size
      // 36, the text starts at 100 + 200 + 108 = 408. If the line before drew nothing, the item's
      // own x and alignment apply.
      if (item.besidePrevious > 0 && !truth.empty() && !truth.back().chars.empty()) {
        x = truth.back().ink.x + truth.back().ink.width + item.besidePrevious * item.pixels / 100;
      } else if (!item.vertical && item.align != Align::Left) {
        const int n = static_cast<int>(win::Utf8ToUtf32(item.text).size());
        const int w = TextWidth(item.text, item.pixels) + item.letterSpacing * n + markWidth;
        x = item.align == Align::Centre ? item.x - w / 2 : item.x - w;
      }
      if (markWidth > 0) {
        DrawMark(card, item.mark, x, item.y, item.pixels, scene.ink);
        x += markWidth;
      }
      DrawGlyphs(card, item.text, x, item.y, item.pixels, scene.ink, item.letterSpacing, item.vertical, &t,
                 scene.fontFile);
      // Needed before the next item, which may be placed beside this line's ink.
      UniteInk(t);
      truth.push_back(std::move(t));
    }
  }
  // Card centred on the desk, turned about its centre and seen at the
  // camera's pitch; a tight scan is the card itself.
  cv::Mat m = scene.tightScan ? cv::Mat::eye(3, 3, CV_64F)
                              : testsupport::CardPlacement(cw, ch, iw, ih, scene.skewDegrees, scene.pitchDegrees);
  cv::Mat img;
  if (scene.tightScan) {
    img = card.clone();
  } else {
    cv::Mat placed, mask;
    const cv::Mat maskSrc(ch, cw, CV_8UC1, cv::Scalar(255));
    // Card and mask go through the same map, so the mask tells how far each image pixel is card
    // (255) or desk (0).
    for (const auto& [from, to] : {std::pair<const cv::Mat*, cv::Mat*>{&card, &placed}, {&maskSrc, &mask}}) {
      if (scene.pitchDegrees == 0.0)  // a plain turn: the affine warp
        cv::warpAffine(*from, *to, m.rowRange(0, 2), cv::Size(iw, ih), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar(0));
      else
        cv::warpPerspective(*from, *to, m, cv::Size(iw, ih), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    }
    img.create(ih, iw, CV_8UC1);
    for (int y = 0; y < ih; ++y)
      for (int x = 0; x < iw; ++x) {
        const int a = mask.at<uint8_t>(y, x);
        img.at<uint8_t>(y, x) =
            static_cast<uint8_t>((scene.desk * (255 - a) + placed.at<uint8_t>(y, x) * a) / 255);
      }
  }
  if (scene.unevenLight) testsupport::FallingLight(img);
  if (scene.blurSigma > 0) cv::GaussianBlur(img, img, cv::Size(0, 0), scene.blurSigma);
  // Noise comes after the blur, which would otherwise smooth it away. The generator is seeded from
  // the scene, so the same scene gives the same noise.
  if (scene.noiseSigma > 0) {
    std::mt19937 rng(scene.noiseSeed);
    std::normal_distribution<double> noise(0.0, scene.noiseSigma);
    for (int y = 0; y < ih; ++y)
      for (int x = 0; x < iw; ++x) img.at<uint8_t>(y, x) = cv::saturate_cast<uint8_t>(img.at<uint8_t>(y, x) + noise(rng));
  }
  // Brings any count into 0 to 3, negative ones too: -1 becomes 3, one turn anticlockwise. MapBox
  // takes the same number as clockwise turns.
  const int turns = ((scene.quarterTurns % 4) + 4) % 4;
  switch (turns) {
    case 1:
      cv::rotate(img, img, cv::ROTATE_90_CLOCKWISE);
      break;
    case 2:
      cv::rotate(img, img, cv::ROTATE_180);
      break;
    case 3:
      cv::rotate(img, img, cv::ROTATE_90_COUNTERCLOCKWISE);
      break;
    default:
      break;
  }
  // The line's ink is built again from the mapped characters. Mapping the old long box as a whole
  // would give a much taller one on a skewed card.
  for (TruthLine& t : truth) {
    cv::Rect u;
    for (cv::Rect& c : t.chars) {
      c = MapBox(c, m, iw, ih, turns);
      u = u.area() == 0 ? c : (u | c);
    }
    t.ink = u;
    // Lines without a drawn character are left out, so an index into out.lines need not match one
    // into the scene's items or lines.
    if (t.chars.empty()) continue;
    out.lines.push_back(std::move(t));
  }
  out.image = img;
  // Later measuring and drawing calls outside a render get the default fonts again.
  g_fonts = {kFont, kChineseFont};
  return out;
}

cv::Mat RenderCard(const CardScene& scene) { return RenderCardWithTruth(scene).image; }

}  // namespace cardtest
