/*
 * Draws an invented identity card and turns it into the picture a scanner or camera would give.
 * RenderIdCard tints the ground, prints one side, lays the card on a desk or scanner lid, and then
 * adds light, blur, noise and JPEG loss. Printing works in card units, which the Pen scales to
 * pixels; the front is 856 units wide and the back 1000, so their coordinates cannot be mixed.
 * IdSetScene derives a scene's settings from the person's number.
 */
#include "id_card_renderer.h"

#include "testsupport/CardPhoto.h"
#include "testsupport/render/FontFaces.h"
#include "testsupport/render/Glyphs.h"
#include "win/strings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <stdexcept>
#include <vector>

namespace idcardtest {

namespace {

FT_Face Face(const std::string& path) {
  // Made on first use and kept until the process ends. Both failures below throw, so callers need
  // no null check.
  static glyphrender::FontFaces faces;
  if (!faces.Ready()) throw std::runtime_error("card renderer: no FreeType");
  FT_Face face = faces.Face(path);
  if (face == nullptr) throw std::runtime_error("card renderer: cannot load " + path);
  return face;
}

// Draws straight into the caller's card, which must outlive the pen. One scale serves both axes.
struct Pen {
  cv::Mat* card;  // BGR
  double unit;    // pixels per card unit
};

// Width in pixels of the text at `pixels`.
int TextWidth(const std::string& font, const std::string& text, int pixels) {
  return glyphrender::LineWidth(Face(font), win::Utf8ToUtf32(text), pixels);
}

// Draws text from (x, baseline) in card units, `size` units high, blending
// `colour` into the card; `spacing` extra units after each character.
void Draw(const Pen& pen, const std::string& font, const std::string& text, double x, double baseline, double size,
          cv::Vec3b colour, double spacing = 0) {
  FT_Face face = Face(font);
  // The size is cut to whole pixels: 22 units on a card 1360 pixels wide are 34.95, so 34.
  // TextWidth must be given the same cut size for spacing to fit.
  glyphrender::SetPixelSize(face, std::max(4, int(size * pen.unit)));
  // Kept as a fraction, so that small spacings add up over a line instead of being lost at each
  // character.
  double penX = x * pen.unit;
  const int by = int(baseline * pen.unit);
  cv::Mat& card = *pen.card;
  for (char32_t ch : win::Utf8ToUtf32(text)) {
    glyphrender::Glyph g;
    // A character that cannot be rendered is skipped without moving the pen, so the rest closes
    // up. IdSetScene therefore looks for a face that covers the texts.
    if (!glyphrender::RenderGlyph(face, ch, g)) continue;
    glyphrender::ForEachCovered(g, int(penX) + g.left, by - g.top, card.cols, card.rows, [&](int xx, int yy, int a) {
      cv::Vec3b& p = card.at<cv::Vec3b>(yy, xx);
      for (int k = 0; k < 3; ++k) p[k] = glyphrender::Over(p[k], colour[k], a);
    });
    penX += g.advance + spacing * pen.unit;
  }
}

// Whether the face draws every character of the text.
bool Covers(const std::string& font, const std::string& text) {
  return glyphrender::CoversText(Face(font), win::Utf8ToUtf32(text));
}

// Centred vertically in a box of the reference frame.
double Baseline(double top, double height, double size) { return top + height / 2 + size * 0.36; }

// Colours are in BGR order, like the card's pixels.
const cv::Vec3b kInk{38, 36, 40};
const cv::Vec3b kLabel{205, 140, 70};  // light blue print, pale in grey

// The printed ground: a tint with a fine guilloche whose strength picks the variant.
cv::Mat Ground(int w, int h, int variant, bool back, std::mt19937& rng) {
  cv::Mat card(h, w, CV_8UC3);
  const double phase = std::uniform_real_distribution<double>(0, 6.28)(rng);
  // Only variant 1 gets the wave; any other value leaves the smooth tint.
  const double amp = variant == 1 ? 16.0 : 0.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The stripes repeat about every 14 pixels, and the inner sine bends them from row to row.
      // The period is in pixels, not card units, so a larger card shows more stripes. Blue peaks
      // just under 255 at an amplitude of 16; a stronger wave would be clipped.
      const double wave = amp * std::sin(x / 2.2 + 2.5 * std::sin(y / 11.0 + phase));
      const double tint = 6.0 * double(x) / w;
      const int b = int(236 + tint / 2 + wave), gch = int(226 + wave * 0.8), r = int((back ? 196 : 188) - tint + wave * 0.5);
      card.at<cv::Vec3b>(y, x) = {uint8_t(std::clamp(b, 0, 255)), uint8_t(std::clamp(gch, 0, 255)),
                                  uint8_t(std::clamp(r, 0, 255))};
    }
  return card;
}

void DrawFront(const Pen& pen, const IdCardScene& s) {
  const IdPerson& p = s.person;
  const std::string& f = s.font;
  const std::string labelFont = kMicroHei;
  // Label and field are each centred in the same box, so their baselines differ: 115.92 for the
  // label at size 22 and 120.24 for the name at 34.
  Draw(pen, labelFont, "姓名", 80, Baseline(68, 80, 22), 22, kLabel, 8);
  Draw(pen, f, p.name, 168, Baseline(68, 80, 34), 34, kInk, 3);
  Draw(pen, labelFont, "性别", 80, Baseline(140, 65, 22), 22, kLabel, 8);
  Draw(pen, f, p.sex, 170, Baseline(140, 65, 27), 27, kInk);
  Draw(pen, labelFont, "民族", 250, Baseline(140, 65, 22), 22, kLabel, 6);
  Draw(pen, f, p.nation, 314, Baseline(140, 65, 27), 27, kInk);
  Draw(pen, labelFont, "出生", 80, Baseline(200, 58, 22), 22, kLabel, 8);
  Draw(pen, f, p.birthYear, 166, Baseline(200, 58, 27), 27, kInk, 1);
  Draw(pen, labelFont, "年", 256, Baseline(200, 58, 22), 22, kLabel);
  Draw(pen, f, p.birthMonth, 296, Baseline(200, 58, 27), 27, kInk, 1);
  Draw(pen, labelFont, "月", 336, Baseline(200, 58, 22), 22, kLabel);
  Draw(pen, f, p.birthDay, 366, Baseline(200, 58, 27), 27, kInk, 1);
  Draw(pen, labelFont, "日", 406, Baseline(200, 58, 22), 22, kLabel);
  // Uses the size of the address, not of the label, so that both stand on the address's first
  // baseline.
  Draw(pen, labelFont, "住址", 80, 262 + 6 + 27 * 0.86, 22, kLabel, 8);
  // The address wraps at the box's width.
  const std::u32string addr = win::Utf8ToUtf32(p.address);
  const double size = 27, pitch = 27 * 1.32;
  // 340 / 28.5 is 11.9, so 11 characters fit a line; an address of 25 gives lines of 11, 11 and 3.
  // Cutting in UTF-32 keeps characters whole.
  const int perLine = int(340 / (size + 1.5));
  for (size_t i = 0, line = 0; i < addr.size(); i += size_t(perLine), ++line) {
    const std::string part = win::Utf32ToUtf8(std::u32string_view(addr).substr(i, size_t(perLine)));
    Draw(pen, f, part, 168, 262 + 6 + size * 0.86 + double(line) * pitch, size, kInk, 1.5);
  }
  Draw(pen, labelFont, "公民身份号码", 80, Baseline(435, 38, 22), 22, kLabel, 2);
  // The number in OCR-B spread over the number line.
  const double numSize = 33;
  const int natural = TextWidth(kOcrB, p.number, int(numSize * pen.unit));
  // The width left of 404 units is shared among the 17 gaps between 18 characters. A natural width
  // of 300 units gives about 6.1 each.
  const double spacing = (404 - natural / pen.unit) / 17.0;
  Draw(pen, kOcrB, p.number, 304, Baseline(435, 38, numSize) - 2, numSize, kInk, spacing);
  // An invented grey portrait.
  cv::Mat& card = *pen.card;
  const double u = pen.unit;
  cv::rectangle(card, cv::Rect(int(540 * u), int(70 * u), int(200 * u), int(300 * u)), cv::Scalar(214, 212, 210), cv::FILLED);
  cv::ellipse(card, cv::Point(int(640 * u), int(190 * u)), cv::Size(int(55 * u), int(72 * u)), 0, 0, 360,
              cv::Scalar(150, 150, 152), cv::FILLED);
  // The arc from 180 to 360 degrees is the upper half, so the shoulders rise from the portrait's
  // bottom edge at 370.
  cv::ellipse(card, cv::Point(int(640 * u), int(370 * u)), cv::Size(int(100 * u), int(95 * u)), 0, 180, 360,
              cv::Scalar(90, 92, 95), cv::FILLED);
}

void DrawBack(const Pen& pen, const IdCardScene& s) {
  const IdPerson& p = s.person;
  cv::Mat& card = *pen.card;
  const double u = pen.unit;
  cv::circle(card, cv::Point(int(170 * u), int(170 * u)), int(95 * u), cv::Scalar(70, 90, 225), cv::FILLED);
  cv::circle(card, cv::Point(int(170 * u), int(170 * u)), int(55 * u), cv::Scalar(90, 190, 240), cv::FILLED);
  Draw(pen, kMicroHei, "中华人民共和国", 340, 150, 58, kInk, 10);
  Draw(pen, kMicroHei, "居民身份证", 340, 290, 82, kInk, 16);
  Draw(pen, kMicroHei, "签发机关", 300, Baseline(470, 60, 28), 28, kInk, 5);
  Draw(pen, s.font, p.authority, 468, Baseline(470, 60, 30), 30, kInk, 1);
  Draw(pen, kMicroHei, "有效期限", 300, Baseline(580, 35, 28), 28, kInk, 5);
  // The dates spread over the validity line as printed.
  const int natural = TextWidth(s.font, "0000.00.00-0000.00.00", int(30 * pen.unit));
  Draw(pen, s.font, p.validity, 476, Baseline(580, 35, 30), 30, kInk, (426 - natural / pen.unit) / 20.0);
}

}  // namespace

// Gives one unit per code point, so the text must stay within U+FFFF.
std::u16string Utf16(const std::string& s) {
  std::u16string out;
  for (char32_t c : win::Utf8ToUtf32(s)) out.push_back(char16_t(c));
  return out;
}

cv::Mat RenderIdCard(const IdCardScene& s) {
  std::mt19937 rng(s.seed);
  const double unitsW = s.back ? 1000.0 : 856.0, unitsH = s.back ? 631.0 : 540.0;
  const bool tight = s.capture == IdCardScene::Capture::TightScan;
  // A loose scan's picture is sized from the card, 122/100 of it each way: a card 1011 wide gives
  // a picture of 1233. The scene's imageHeight counts only for photos.
  const bool loose = s.capture == IdCardScene::Capture::LooseScan;
  // The height follows from the side's own frame. At 1011 pixels wide both sides come out 637
  // high.
  const int cw = tight ? s.imageWidth : int(s.imageWidth * s.cardShare), ch = int(cw * unitsH / unitsW);
  cv::Mat card = Ground(cw, ch, s.variant, s.back, rng);
  const Pen pen{&card, cw / unitsW};
  if (s.back) DrawBack(pen, s);
  else DrawFront(pen, s);

  cv::Mat photo;
  if (tight) {
    // The picture is the card itself, so skew, pitch and card share have no effect here.
    photo = card;
    if (s.upsideDown) cv::rotate(photo, photo, cv::ROTATE_180);
  } else {
    // On the desk or the lid: turned about the image centre, seen at the
    // camera's pitch.
    const int iw = loose ? cw * 122 / 100 : s.imageWidth, ih = loose ? ch * 122 / 100 : s.imageHeight;
    const cv::Scalar ground = loose ? cv::Scalar(s.lid, s.lid, s.lid) : cv::Scalar(62, 66, 72);
    photo.create(ih, iw, CV_8UC3);
    // The ground must be painted before the warp, which leaves pixels outside the card untouched.
    // The picture must also already have its final size and type, or the warp would allocate a new
    // one.
    cv::randn(photo, ground, cv::Scalar(6, 6, 6));
    // OpenCV turns counter-clockwise for positive angles, while a positive skew lowers the text to
    // the right, hence the minus.
    const double angle = -s.skewDegrees + (s.upsideDown ? 180.0 : 0.0);
    if (s.pitchDegrees == 0) {
      cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(cw / 2.0f, ch / 2.0f), angle, 1.0);
      // The matrix turns the card about its own centre; the shift then moves that centre to the
      // picture's. A card 1360 wide in a picture of 1600 moves by 120.
      m.at<double>(0, 2) += (iw - cw) / 2.0;
      m.at<double>(1, 2) += (ih - ch) / 2.0;
      cv::warpAffine(card, photo, m, photo.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    } else {
      // The angle goes in with its sign turned back, so a skew of 3 is passed as 3.
      const cv::Mat m = testsupport::CardPlacement(cw, ch, iw, ih, -angle, s.pitchDegrees);
      cv::warpPerspective(card, photo, m, photo.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    }
  }

  // The order matters: noise comes after the blur so that it stays sharp, and JPEG comes last so
  // that it compresses everything before it.
  if (s.unevenLight) testsupport::FallingLight(photo);
  if (s.blurSigma > 0) cv::GaussianBlur(photo, photo, cv::Size(0, 0), s.blurSigma);
  if (s.noiseSigma > 0) {
    // Signed 16-bit values keep the negative half of the noise, and converting back clips to 0 to
    // 255 instead of wrapping round.
    cv::Mat noise(photo.size(), CV_16SC3);
    // Seeds OpenCV's shared generator from the scene, so the same scene gets the same noise.
    cv::theRNG().state = s.seed + 99;
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(s.noiseSigma));
    cv::Mat wide;
    photo.convertTo(wide, CV_16SC3);
    wide += noise;
    wide.convertTo(photo, CV_8UC3);
  }
  if (s.jpegQuality > 0) {
    std::vector<uchar> bytes;
    cv::imencode(".jpg", photo, bytes, {cv::IMWRITE_JPEG_QUALITY, s.jpegQuality});
    photo = cv::imdecode(bytes, cv::IMREAD_COLOR);
  }
  return photo;
}

const std::vector<std::string>& HeldOutIdFaces() {
  static const std::vector<std::string> faces = [] {
    std::vector<std::string> out;
    std::string list = VELLOX_HELD_OUT_CJK_FACES;
    // Splits at each bar and drops empty names, so "a||b" gives a and b. With no bar left, the end
    // of the list serves as one, and the next start passes the size and ends the loop.
    for (size_t at = 0; at <= list.size();) {
      const size_t bar = std::min(list.find('|', at), list.size());
      if (bar > at) out.push_back(list.substr(at, bar - at));
      at = bar + 1;
    }
    return out;
  }();
  return faces;
}

IdCardScene IdSetScene(int person, bool back, IdCardScene::Capture capture, double roll) {
  IdCardScene s;
  const uint32_t k = uint32_t(person);
  // Person 1 gets 7202 for the front and 7203 for the back, so no two cards share a seed. The
  // person's own seed ignores the side, so both sides show the same person.
  s.seed = 7200 + 2 * k + (back ? 1 : 0);
  s.person = InventedPerson(7200 + k);
  s.back = back;
  s.capture = capture;
  s.variant = person % 2 ? 1 : 2;
  const auto& faces = HeldOutIdFaces();
  const IdPerson& p = s.person;
  // The number is left out because it is drawn in OCR-B, not in this face.
  const std::string all = p.name + p.sex + p.nation + p.birthYear + p.address + p.authority + p.validity;
  size_t f = k % faces.size();
  // Starts at the person's own face and moves on until one covers the texts. If none does, it ends
  // back at the first choice. The face list must not be empty.
  for (size_t tries = 0; tries < faces.size() && !Covers(faces[f], all); ++tries) f = (f + 1) % faces.size();
  s.font = faces[f];
  switch (capture) {
    case IdCardScene::Capture::TightScan:
      s.imageWidth = k % 2 ? 1011 : 1350;  // 300 and 400 dots per inch
      s.blurSigma = 0.4;
      s.noiseSigma = 1.5;
      s.jpegQuality = k % 3 == 0 ? 85 : 0;
      break;
    case IdCardScene::Capture::LooseScan:
      s.imageWidth = k % 2 ? 1011 : 1350;
      s.cardShare = 1.0;
      // Gives greys from 190 to 219; person 5 gets 35 % 30 = 5, so 195.
      s.lid = 190 + int(k * 7 % 30);
      // The skew is 0, 0.4 or 0.8 degrees: person 1 gets -0.4 and person 2 gets 0.8.
      s.skewDegrees = (k % 2 ? -0.4 : 0.4) * (k % 3);
      s.blurSigma = 0.4;
      s.noiseSigma = 1.5;
      s.jpegQuality = k % 3 == 1 ? 85 : 0;
      break;
    case IdCardScene::Capture::Photo: {
      // Person 3 gets 21 % 11 = 10 degrees, made negative below because 3 is odd. A given roll
      // changes sign for odd persons too.
      const double r = roll >= 0 ? roll : double(k * 7 % 11);
      s.skewDegrees = k % 2 ? -r : r;
      // Persons 0 to 4 get 0, 6, 2, 8 and 4 degrees. Zero takes the plain rotation in
      // RenderIdCard.
      s.pitchDegrees = 2.0 * (k * 3 % 5);
      s.cardShare = 0.7 + 0.05 * (k % 4);
      s.upsideDown = k % 7 == 3;
      s.unevenLight = k % 3 != 0;
      s.blurSigma = 0.5 + 0.3 * (k % 3);
      s.noiseSigma = 2.0 + k % 4;
      s.jpegQuality = 80;
      break;
    }
  }
  return s;
}

std::vector<cv::Mat> PicturesWithoutACard() {
  std::vector<cv::Mat> out;
  for (const int seed : {1, 2, 3}) {
    cv::Mat noise(540, 856, CV_8UC3);
    // Seeds each noise picture by itself. The last seed also fixes the blank page, which draws on
    // from the same generator.
    cv::theRNG().state = uint64_t(seed);
    // The upper bound is exclusive, so 256 lets 255 occur.
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(256));
    out.push_back(noise);
  }
  cv::Mat blank(1200, 1600, CV_8UC3);
  cv::randn(blank, cv::Scalar(236, 238, 240), cv::Scalar(3, 3, 3));
  out.push_back(blank);
  return out;
}

}  // namespace idcardtest
