/*
 * Holds the outline and deskew detectors to recorded results on drawn desk pictures. One table of
 * cases feeds both tests: Frame draws the picture, the first test compares the outlines, the
 * second the angles and boxes. The expected values depend on the drawing as much as on the
 * detectors, so a change to either can fail them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "DeskFixtures.h"
#include "capture/core/DocumentOutline.h"
#include "imaging/core/DeskewDetector.h"

namespace {

using capture::Outline;

struct OutlineCase {
  const char* name;
  cv::Size size;
  int channels;
  uint64_t seed;
  std::vector<deskfix::Sheet> sheets;
  // `multi` asks for several documents and `single` for one page. With both set, as in
  // cards_before_page, the separate cards must win.
  bool multi;
  bool single;
  std::vector<Outline> want;  // the outlines as the detector has always found them
  // One angle in radians per document, separated by spaces. Hexadecimal keeps each bit:
  // -0x1.ab338p-4 is about -0.1043, close to the -6 degrees that the sheet was drawn with.
  const char* angles = "";    // as printed by %a
  // Four numbers per box: left, top, right and bottom. A single page has two boxes and so 8
  // numbers, three cards have 12.
  std::vector<int> boxes;
  bool shadedEdges = false;  // the frame's left and top edges in shadow
};

cv::Mat Frame(const OutlineCase& c) {
  cv::Mat f = deskfix::Desk(c.size, c.channels, c.seed);
  // The shadow goes on before the sheets, so a page that reaches the edge covers it and stays
  // bright there.
  if (c.shadedEdges) {
    f.colRange(0, 16).setTo(cv::Scalar::all(8));
    f.rowRange(0, 16).setTo(cv::Scalar::all(8));
  }
  for (const deskfix::Sheet& s : c.sheets) deskfix::DrawSheet(f, s);
  return f;
}

// Writes the outlines in the brace form of the table, so a failure message can be read directly
// against the entry.
std::string Text(const std::vector<Outline>& outlines) {
  std::ostringstream out;
  out << "{";
  for (const Outline& o : outlines) {
    out << "{{";
    for (int i = 0; i < 4; ++i) out << (i ? ", " : "") << "{" << o[i].x << ", " << o[i].y << "}";
    out << "}},";
  }
  out << "}";
  return out.str();
}

// x and y are the sheet's centre, not its corner.
deskfix::Sheet Card(float x, float y, float w, float h, float degrees) { return {{x, y}, {w, h}, degrees, 228, false}; }

// Preview frames at the working scales 1, 2 and 4, colour and grey, level,
// turned, folded at 45 degrees, running off the frame or into its corner,
// empty, and several cards: the exact corners, point for point.
const std::vector<OutlineCase>& Cases() {
  // Built on first use and then kept, so references to its entries stay valid for the whole run.
  // The corners of an outline start at the top right and go on to top left, bottom left and bottom
  // right, as the level page shows; the same corners in another order would fail.
  static const std::vector<OutlineCase> cases = {
      {"tilted_left",
       {1920, 1080},
       3,
       1,
       {{{900, 540}, {700, 900}, -6}},
       false,
       true,
       {{{{1202, 54}, {502, 128}, {596, 1026}, {1296, 952}}}},
       "-0x1.ab338p-4",
       {598, 178, 1302, 1082, 598, 179, 1302, 1081}},
      {"tilted_right",
       {1920, 1080},
       3,
       4,
       {{{1020, 540}, {700, 900}, 6}},
       false,
       true,
       {{{{1416, 128}, {716, 54}, {622, 952}, {1322, 1026}}}},
       "0x1.ab338p-4",
       {717, 179, 1421, 1082, 717, 179, 1421, 1081}},
      {"level",
       {1920, 1080},
       3,
       2,
       {{{960, 540}, {1100, 800}, 0}},
       false,
       true,
       {{{{1512, 140}, {410, 140}, {410, 942}, {1512, 942}}}},
       "0x0p+0",
       {409, 139, 1512, 942, 410, 140, 1511, 941}},
      {"at_44_degrees",
       {1920, 1080},
       3,
       3,
       {{{960, 540}, {800, 600}, 44}},
       false,
       true,
       {{{{880, 44}, {462, 476}, {1040, 1034}, {1458, 602}}}},
       "0x1.891c56p-1",
       {662, 753, 1466, 1354, 663, 753, 1466, 1354}},
      {"grey",
       {1920, 1080},
       1,
       5,
       {{{960, 540}, {1100, 800}, 7}},
       false,
       true,
       {{{{1556, 208}, {460, 74}, {362, 872}, {1458, 1006}}}},
       "0x1.f250bp-4",
       {464, 250, 1569, 1054, 465, 250, 1568, 1054}},
      {"scale_one",
       {1280, 720},
       3,
       6,
       {{{640, 360}, {700, 500}, 3}},
       false,
       true,
       {{{{1004, 128}, {302, 91}, {276, 592}, {978, 629}}}},
       "0x1.af5f7ap-5",
       {306, 142, 1009, 643, 306, 142, 1009, 643}},
      {"scale_four",
       {2592, 1944},
       3,
       7,
       {{{1296, 972}, {1600, 1200}, -10}},
       false,
       true,
       {{{{1980, 236}, {400, 516}, {608, 1704}, {2188, 1424}}}},
       "-0x1.673516p-3",
       {640, 577, 2247, 1783, 642, 577, 2244, 1783}},
      {"off_the_bottom",
       {1600, 1200},
       3,
       8,
       {{{800, 900}, {1000, 800}, 5}},
       false,
       true,
       {{{{1334, 544}, {336, 457}, {284, 1051}, {1282, 1139}}}},
       "0x1.6633c4p-4",
       {374, 565, 1376, 1162, 374, 565, 1376, 1161}},
      // The page reaches the frame's corner: no contour to fit, the corners
      // come from the region's edge points.
      {"in_the_corner",
       {1920, 1080},
       3,
       21,
       {{{200, 200}, {900, 700}, 10}},
       false,
       true,
       {{{{690, 0}, {0, 10}, {0, 520}, {582, 622}}}},
       "-0x1.39b294p-1",
       {321, 7, 1185, 843, 614, 396, 739, 425},
       true},
      {"empty_desk", {1920, 1080}, 3, 9, {}, false, true, {}, "", {}},
      {"three_cards",
       {1920, 1080},
       3,
       10,
       {Card(620, 380, 360, 220, 5), Card(1320, 380, 360, 220, -8), Card(960, 760, 420, 240, 12)},
       true,
       false,
       {{{{1484, 244}, {1124, 294}, {1156, 516}, {1516, 464}}},
        {{{810, 284}, {448, 252}, {428, 476}, {790, 506}}},
        {{{1192, 684}, {778, 596}, {728, 834}, {1142, 922}}}},
       "-0x1.1aa2e8p-3 0x1.5de7f8p-4 0x1.acf08ap-3",
       {1221, 445, 1586, 669, 466, 376, 831, 601, 884, 820, 1308, 1063}},
      {"cards_before_page",
       {2592, 1944},
       3,
       11,
       {Card(900, 800, 700, 450, -4), Card(1700, 1150, 700, 450, 9)},
       true,
       true,
       {{{{1236, 548}, {532, 596}, {564, 1052}, {1268, 1000}}},
        {{{2084, 980}, {1384, 868}, {1316, 1320}, {2012, 1428}}}},
       "-0x1.16d758p-4 0x1.401a3p-3",
       {622, 630, 1329, 1087, 1502, 1045, 2211, 1502}},
  };
  return cases;
}

// The parameter is an index into Cases(), so both tests walk the same table and a new entry is run
// by both.
class DocumentOutlineTable : public testing::TestWithParam<size_t> {};

TEST_P(DocumentOutlineTable, SameCornersAsEver) {
  const OutlineCase& c = Cases()[GetParam()];
  const std::vector<Outline> got = capture::DetectDocumentOutlines(Frame(c), c.multi, c.single);
  EXPECT_EQ(Text(got), Text(c.want)) << c.name;
}

// What the capture cuts with: the angles to the last bit and the boxes on
// the turned canvas (a single page's outer and inner box; each document's
// outer box).
TEST_P(DocumentOutlineTable, SameAnglesAndBoxesAsEver) {
  const OutlineCase& c = Cases()[GetParam()];
  // The empty desk has no angles or boxes to compare, so the detector calls below, which must
  // return 0, are not made for it.
  if (c.want.empty()) GTEST_SKIP() << "nothing found";
  const cv::Mat frame = Frame(c);
  const scandesk::imaging::DeskewDetector d;
  std::vector<float> angles;
  std::vector<int> boxes;
  if (c.multi) {
    // Room for 40 documents: four corners and four box numbers each make 160.
    int count = 0, reserved[40], box[160];
    float a[40];
    cv::Point corners[160];
    ASSERT_EQ(d.multiAutoRotate(frame, &count, reserved, a, corners, box, 2), 0);
    angles.assign(a, a + count);
    boxes.assign(box, box + 4 * count);
  } else {
    int box[8];
    float a = 0;
    cv::Point corners[4];
    // The last argument selects the box, 0 for the outer and 1 for the inner, and the two calls
    // fill the two halves of `box`. Both write `a`, so the angle compared is the one from the
    // second call.
    ASSERT_EQ(d.auto_rotate(frame, &a, corners, box, 0), 0);
    ASSERT_EQ(d.auto_rotate(frame, &a, corners, box + 4, 1), 0);
    angles = {a};
    boxes.assign(box, box + 8);
  }
  std::string bits;
  for (float a : angles) {
    // Enough for a separating space and any float in this form, which needs at most six
    // hexadecimal digits after the point.
    char text[32];
    std::snprintf(text, sizeof text, "%s%a", bits.empty() ? "" : " ", a);
    bits += text;
  }
  EXPECT_EQ(bits, c.angles) << c.name;
  EXPECT_EQ(boxes, c.boxes) << c.name;
}

// The case names become part of the test names, so each must be unique and consist of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Frames, DocumentOutlineTable, testing::Range<size_t>(0, Cases().size()),
                         [](const auto& info) { return std::string(Cases()[info.param].name); });

}  // namespace
