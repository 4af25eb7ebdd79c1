#include "testsupport/CardRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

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

struct Face {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  FT_Face chinese = nullptr;
  std::map<std::string, FT_Face> named;  // faces asked for by file
  Face(const std::string& latin, const std::string& chineseFile) {
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, latin.c_str(), 0, &face) != 0)
      throw std::runtime_error("card renderer: cannot load the font " + latin);
    if (FT_New_Face(lib, chineseFile.c_str(), 0, &chinese) != 0) chinese = nullptr;
  }
  ~Face() {
    for (auto& [file, f] : named) FT_Done_Face(f);
    if (chinese != nullptr) FT_Done_Face(chinese);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
};

// The fonts of the scene being drawn.
std::pair<std::string, std::string> g_fonts{kFont, kChineseFont};

Face& Faces() {
  static std::map<std::pair<std::string, std::string>, std::unique_ptr<Face>> faces;
  std::unique_ptr<Face>& f = faces[g_fonts];
  if (!f) f = std::make_unique<Face>(g_fonts.first, g_fonts.second);
  return *f;
}

// The face that draws ch at the given size: the named one (a font file)
// when given, else the card's own.
FT_Face FaceFor(char32_t ch, int pixels, const std::string& file = {}) {
  Face& f = Faces();
  FT_Face face = f.face;
  if (!file.empty()) {
    auto it = f.named.find(file);
    if (it == f.named.end()) {
      FT_Face loaded = nullptr;
      if (FT_New_Face(f.lib, file.c_str(), 0, &loaded) != 0)
        throw std::runtime_error("card renderer: cannot load " + file);
      it = f.named.emplace(file, loaded).first;
    }
    face = it->second;
  }
  if (FT_Get_Char_Index(face, ch) == 0 && f.chinese != nullptr) face = f.chinese;
  FT_Set_Pixel_Sizes(face, 0, pixels);
  return face;
}

std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t v = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < s.size(); ++k) v = (v << 6) | (s[i + k] & 0x3F);
    out.push_back(v);
    i += n;
  }
  return out;
}

}  // namespace

int TextWidth(const std::string& text, int pixels) {
  int w = 0;
  for (char32_t ch : Decode(text)) {
    FT_Face face = FaceFor(ch, pixels);
    if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) != 0) continue;
    w += face->glyph->advance.x >> 6;
  }
  return w;
}

namespace {

// Draws text with extra spacing after each character, horizontally from
// (x, baseline) or, vertical, as a column centred on x from top y;
// records each drawn character's box and word ends when asked.
int DrawGlyphs(cv::Mat& grey, const std::string& text, int x, int y, int pixels, int value,
               int spacing, bool vertical, TruthLine* truth, const std::string& file = {}) {
  int pen = x;
  int penY = y;
  const std::u32string chars = Decode(text);
  for (size_t i = 0; i < chars.size(); ++i) {
    const char32_t ch = chars[i];
    FT_Face face = FaceFor(ch, pixels, file);
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    const int ox = vertical ? x - static_cast<int>(g->bitmap.width) / 2 : pen + g->bitmap_left;
    const int oy = vertical ? penY + pixels * 7 / 8 - g->bitmap_top : y - g->bitmap_top;
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
      for (unsigned c = 0; c < g->bitmap.width; ++c) {
        const int yy = oy + static_cast<int>(r);
        const int xx = ox + static_cast<int>(c);
        if (yy < 0 || xx < 0 || yy >= grey.rows || xx >= grey.cols) continue;
        const int a = g->bitmap.buffer[r * g->bitmap.pitch + c];
        if (a == 0) continue;
        uint8_t& p = grey.at<uint8_t>(yy, xx);
        p = static_cast<uint8_t>((p * (255 - a) + value * a) / 255);
        if (a > 96) {
          x0 = std::min(x0, xx);
          y0 = std::min(y0, yy);
          x1 = std::max(x1, xx);
          y1 = std::max(y1, yy);
        }
      }
    if (truth != nullptr && ch != U' ' && x1 >= 0) {
      truth->chars.emplace_back(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
      const bool last = i + 1 == chars.size() || chars[i + 1] == U' ';
      truth->wordEnds.push_back(last);
      truth->charCodes.push_back(ch);
    }
    if (vertical) {
      penY += pixels + spacing;
    } else {
      pen += (g->advance.x >> 6) + spacing;
    }
  }
  return pen - x;
}

// The union of the line's character boxes.
void UniteInk(TruthLine& t) {
  for (const cv::Rect& r : t.chars) t.ink = t.ink.area() == 0 ? r : (t.ink | r);
}

// Maps a card-pixel box through the placement onto the desk image.
cv::Rect MapBox(const cv::Rect& r, const cv::Mat& m, int iw, int ih, int turns) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const cv::Point2f p : {cv::Point2f(r.x, r.y), cv::Point2f(r.x + r.width - 1, r.y),
                              cv::Point2f(r.x, r.y + r.height - 1),
                              cv::Point2f(r.x + r.width - 1, r.y + r.height - 1)}) {
    float x = static_cast<float>(m.at<double>(0, 0) * p.x + m.at<double>(0, 1) * p.y + m.at<double>(0, 2));
    float y = static_cast<float>(m.at<double>(1, 0) * p.x + m.at<double>(1, 1) * p.y + m.at<double>(1, 2));
    int w = iw, h = ih;
    for (int t = 0; t < turns; ++t) {  // clockwise quarter turns of a w x h image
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

}  // namespace

void DrawText(cv::Mat& grey, const std::string& text, int x, int baseline, int pixels, int value) {
  DrawGlyphs(grey, text, x, baseline, pixels, value, 0, false, nullptr);
}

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
  const bool turned = scene.quarterTurns % 2 != 0;
  // Draw upright, then turn: the upright image has the turned sizes swapped.
  const int iw = turned ? scene.imageHeight : scene.imageWidth;
  const int ih = turned ? scene.imageWidth : scene.imageHeight;
  const int cw = static_cast<int>(iw * scene.cardShare);
  const int ch = static_cast<int>(ih * scene.cardShare);
  cv::Mat card(ch, cw, CV_8UC1, cv::Scalar(scene.paper));
  std::vector<TruthLine> truth;
  if (scene.items.empty()) {
    const int n = static_cast<int>(scene.lines.size());
    const int px = scene.textPixels > 0 ? scene.textPixels : ch / 12;
    const int pitch = std::min(px * 9 / 4, (ch * 7 / 10) / std::max(n, 1));
    const int x0 = cw / 10;
    for (int i = 0; i < n; ++i) {
      const int baseline = ch / 5 + px + i * pitch;
      const bool inverse = scene.invertLast && i == n - 1;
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
      if (item.besidePrevious > 0 && !truth.empty() && !truth.back().chars.empty()) {
        x = truth.back().ink.x + truth.back().ink.width + item.besidePrevious * item.pixels / 100;
      } else if (!item.vertical && item.align != Align::Left) {
        const int n = static_cast<int>(Decode(item.text).size());
        const int w = TextWidth(item.text, item.pixels) + item.letterSpacing * n;
        x = item.align == Align::Centre ? item.x - w / 2 : item.x - w;
      }
      DrawGlyphs(card, item.text, x, item.y, item.pixels, scene.ink, item.letterSpacing, item.vertical, &t,
                 scene.fontFile);
      UniteInk(t);
      truth.push_back(std::move(t));
    }
  }
  cv::Mat desk(ih, iw, CV_8UC1, cv::Scalar(scene.desk));
  // Card centred on the desk, turned about its centre.
  cv::Mat placed(ih, iw, CV_8UC1, cv::Scalar(0));
  cv::Mat maskSrc(ch, cw, CV_8UC1, cv::Scalar(255));
  cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(cw / 2.0f, ch / 2.0f), -scene.skewDegrees, 1.0);
  m.at<double>(0, 2) += (iw - cw) / 2.0;
  m.at<double>(1, 2) += (ih - ch) / 2.0;
  cv::Mat mask;
  cv::warpAffine(card, placed, m, desk.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
  cv::warpAffine(maskSrc, mask, m, desk.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
  cv::Mat img = desk.clone();
  for (int y = 0; y < ih; ++y)
    for (int x = 0; x < iw; ++x) {
      const int a = mask.at<uint8_t>(y, x);
      img.at<uint8_t>(y, x) =
          static_cast<uint8_t>((scene.desk * (255 - a) + placed.at<uint8_t>(y, x) * a) / 255);
    }
  if (scene.blurSigma > 0) cv::GaussianBlur(img, img, cv::Size(0, 0), scene.blurSigma);
  if (scene.noiseSigma > 0) {
    std::mt19937 rng(scene.noiseSeed);
    std::normal_distribution<double> noise(0.0, scene.noiseSigma);
    for (int y = 0; y < ih; ++y)
      for (int x = 0; x < iw; ++x) img.at<uint8_t>(y, x) = cv::saturate_cast<uint8_t>(img.at<uint8_t>(y, x) + noise(rng));
  }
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
  for (TruthLine& t : truth) {
    cv::Rect u;
    for (cv::Rect& c : t.chars) {
      c = MapBox(c, m, iw, ih, turns);
      u = u.area() == 0 ? c : (u | c);
    }
    t.ink = u;
    if (t.chars.empty()) continue;
    out.lines.push_back(std::move(t));
  }
  out.image = img;
  g_fonts = {kFont, kChineseFont};
  return out;
}

cv::Mat RenderCard(const CardScene& scene) { return RenderCardWithTruth(scene).image; }

}  // namespace cardtest
