// Rendered business cards for the engine's tests and benchmarks: FreeType
// text on a light card lying on a darker desk, optionally skewed, turned by
// quarter turns, ruled, or with one light-on-dark line.
#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace cardtest {

enum class Align { Left, Centre, Right };

// A text placed on the card: anchor in card pixels (x by the alignment,
// y the baseline; for vertical text the column's centre x and top y).
struct PlacedText {
  std::string text;
  int fieldType = -1;  // 0..16, -1 none
  int x = 0;
  int y = 0;
  Align align = Align::Left;
  int pixels = 40;
  int letterSpacing = 0;  // extra pixels after each character
  bool vertical = false;
  // Above 0: x is ignored, the text starts this many hundredths of its
  // pixel size right of the previous item's ink (on the same baseline).
  int besidePrevious = 0;
  // A pictogram drawn in front of the text (not part of it).
  enum class Mark { None, Pin, Phone, Mobile, Mail, Web } mark = Mark::None;
};

// A solid logo shape (ellipse or rectangle) in card pixels.
struct LogoShape {
  int left, top, width, height;
  bool ellipse = true;
};

// A rectangular frame in card pixels.
struct FrameShape {
  int left, top, width, height;
  int thickness = 3;
};

// A filled band of one grey (a colour bar as grey) in card pixels.
struct BandShape {
  int left, top, width, height;
  int grey = 120;
};

struct CardScene {
  int imageWidth = 1600;
  int imageHeight = 1200;
  // Card size as a share of the image (the desk shows around it).
  double cardShare = 0.86;
  std::vector<std::string> lines = {"Jane Doe", "Sales Manager", "Tel 555 0100 2200",
                                    "Example Trading Ltd"};
  // Text height in image pixels; 0 picks one from the card height.
  int textPixels = 0;
  // Positive: text descends to the right.
  double skewDegrees = 0.0;
  int quarterTurns = 0;  // clockwise
  bool rules = false;    // a long horizontal rule under the first line, a vertical one at the left
  bool invertLast = false;
  int desk = 70;
  int paper = 235;
  int ink = 25;
  // The face of the text (a font file); empty: the default face.
  std::string fontFile;
  // Light blur (Gaussian sigma in pixels, 0 none) and seeded grey noise
  // (standard deviation in grey levels, 0 none) over the whole image.
  double blurSigma = 0.0;
  double noiseSigma = 0.0;
  unsigned noiseSeed = 1;
  // When items are given they replace lines; card pixels are those of the
  // card before it is placed on the desk (cardShare of the image sides).
  std::vector<PlacedText> items;
  std::vector<LogoShape> logos;
  std::vector<FrameShape> frames;
  // Font files; empty: the renderer's own (DejaVu Sans, WenQuanYi Zen Hei).
  std::string latinFont;
  std::string chineseFont;
  std::vector<BandShape> bands;
  // Card size in pixels; 0: cardShare of the image's sides.
  int cardWidth = 0;
  int cardHeight = 0;
  // The picture is the card alone (a scan cropped to it): no desk, no skew.
  bool tightScan = false;
  // Camera pitch about the card's horizontal axis (degrees; positive: the
  // top edge further away), and light falling off across the picture.
  double pitchDegrees = 0.0;
  bool unevenLight = false;
};

// One rendered line of text with its ground truth in image pixels.
struct TruthLine {
  std::string text;
  int fieldType = -1;
  cv::Rect ink;                     // union of the character boxes
  std::vector<cv::Rect> chars;      // each drawn (non-space) character
  std::vector<bool> wordEnds;       // per character: last of its word
  std::vector<char32_t> charCodes;  // per character: what was drawn
  bool vertical = false;
};

struct RenderedCard {
  CardScene scene;
  std::string layout;
  bool chinese = false;
  cv::Mat image;
  std::vector<TruthLine> lines;  // in the order they were placed
};

// Renders the scene and reports each placed item's ground truth.
RenderedCard RenderCardWithTruth(const CardScene& scene);

// The layouts of the rendered set.
const std::vector<std::string>& CardLayouts();
// A card of the given layout; rng picks the content.
RenderedCard MakeLayoutCard(const std::string& layout, bool chinese, unsigned seed);
// A Chinese card with a letter-spaced name over an address, a phone, a fax
// and a mobile line, each labelled.
RenderedCard SpacedChineseCard();
// count cards, every layout in turn, Chinese and English alternating per
// round; the same seed gives the same set.
std::vector<RenderedCard> CardSet(unsigned seed, int count);

// 8-bit grey, top row first, no padding.
cv::Mat RenderCard(const CardScene& scene);

// Text drawn into a grey image at (x, baseline y) in the given pixel height.
void DrawText(cv::Mat& grey, const std::string& text, int x, int baseline, int pixels, int value);

// Text drawn in the face of a font file; its characters' boxes and their
// union in truth.
TruthLine DrawTextInFace(cv::Mat& grey, const std::string& text, int x, int baseline, int pixels, int value,
                         const std::string& fontFile);

// Width in pixels the text would take.
int TextWidth(const std::string& text, int pixels);
// The same in a scene's faces (the Latin face first, the Chinese one for
// what it lacks); empty names take the renderer's own.
int TextWidth(const std::string& text, int pixels, const std::string& latinFont, const std::string& chineseFont);
// Whether the font file draws every character of the text.
bool FaceCovers(const std::string& fontFile, const std::string& text);

}  // namespace cardtest
