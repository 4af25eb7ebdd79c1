// bizcardx-probe layout <image> [overlay.png]: runs the preprocessing
// driver, prints the text blocks (card pixels) and the text lines
// (recognition image: box, direction, pieces) and optionally draws them
// over the recognition image (blocks blue, lines red, pieces green).
#include "LayoutCommand.h"

#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "pipeline/Preprocess.h"
#include "pipeline/Stages.h"

namespace {

struct Seen {
  int direction;
  int pieceCount;
  CardBox box;
  std::vector<CardBox> pieces;
};

// Filled by the wrappers while Card_PrepareCard runs and read by RunLayoutCommand afterwards.
std::vector<Seen> g_blocks;
std::vector<Seen> g_lines;
int g_scale = 1;
cv::Mat g_rec;
// The stage table before the wrappers go in. They call the real stages through it, so it must be
// copied first.
CardStageTable g_saved;

// Copies the linked list into vectors, so the printing does not depend on the driver's nodes still
// existing. Boxes are multiplied by s: a left edge of 12 at scale 4 becomes 48.
std::vector<Seen> Record(const LayoutRegion* list, int s) {
  std::vector<Seen> out;
  for (const LayoutRegion* r = list; r != nullptr; r = r->next) {
    Seen v{r->direction, r->pieceCount,
           {static_cast<int16_t>(r->left * s), static_cast<int16_t>(r->top * s),
            static_cast<int16_t>(r->right * s), static_cast<int16_t>(r->bottom * s)},
           {}};
    for (const RegionPiece* p = r->pieces; p != nullptr; p = p->next)
      v.pieces.push_back({p->left, p->top, p->right, p->bottom});
    out.push_back(v);
  }
  return out;
}

// Runs the real stage and returns its result unchanged. The blocks come in the reduced map's
// units, so scale takes them to card pixels. A later call replaces what an earlier one recorded.
int32_t FindBlocks(const uint8_t* map, int width, int height, int scale, int hint, CardBox box,
                   LayoutRegion** blocks, int16_t* count) {
  const int32_t rc = g_saved.findTextBlocks(map, width, height, scale, hint, box, blocks, count);
  g_scale = scale;
  g_blocks = Record(*blocks, scale);
  return rc;
}

// The lines are already in recognition image pixels, hence the scale of 1.
int32_t BuildLines(const uint8_t* rec, int width, int height, int hint, LayoutRegion** list,
                   int16_t* count) {
  const int32_t rc = g_saved.buildTextLines(rec, width, height, hint, list, count);
  g_lines = Record(*list, 1);
  return rc;
}

// Keeps only the 1-bit image named "recognition" and expands it to three channels, since the
// overlay is drawn in colour.
void KeepRecognition(const char* name, const uint8_t* pixels, int w, int h, int bits) {
  if (std::string(name) != "recognition" || bits != 1) return;
  g_rec.create(h, w, CV_8UC3);
  const int stride = (w + 7) / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool ink = pixels[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> (x & 7));
      g_rec.at<cv::Vec3b>(y, x) = ink ? cv::Vec3b(0, 0, 0) : cv::Vec3b(255, 255, 255);
    }
}

// Box edges are inclusive but cv::Rect leaves out its second corner, so 1 is added before scaling:
// columns 10..19 give a width of 10 at factor 1 and 5 at factor 0.5.
cv::Rect RectOf(const CardBox& b, double f) {
  return cv::Rect(cv::Point(static_cast<int>(b.left * f), static_cast<int>(b.top * f)),
                  cv::Point(static_cast<int>((b.right + 1) * f), static_cast<int>((b.bottom + 1) * f)));
}

}  // namespace

int RunLayoutCommand(int argc, char** argv) {
  if (std::string(argv[1]) != "layout") return -1;
  cv::Mat img = cv::imread(argv[2], cv::IMREAD_GRAYSCALE);
  if (img.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  g_saved = Card_Stages();
  Card_Stages().findTextBlocks = FindBlocks;
  Card_Stages().buildTextLines = BuildLines;
  Card_StageObserver = KeepRecognition;
  LineImage* lines = nullptr;
  uint16_t count = 0;
  int32_t angle = 0;
  uint16_t w = 0, h = 0;
  float scale = 1;
  CardBox box{};
  const int32_t rc = Card_PrepareCard(img.data, static_cast<int16_t>(img.cols),
                                      static_cast<int16_t>(img.rows), &lines, &count, &angle, &w, &h,
                                      &scale, &box);
  // The command needs only the recorded boxes, so the line images are released at once.
  Card_FreeLineImages(&lines, count);
  // The table and the observer are put back whether or not the driver succeeded.
  Card_Stages() = g_saved;
  Card_StageObserver = nullptr;
  std::printf("Card_PrepareCard: 0x%08X angle %d working scale %d recognition %u x %u (%.4f)\n",
              static_cast<unsigned>(rc), angle, g_scale, w, h, scale);
  std::printf("blocks %zu (card pixels of the deskewed image)\n", g_blocks.size());
  for (size_t i = 0; i < g_blocks.size(); ++i) {
    const CardBox& b = g_blocks[i].box;
    std::printf("block %zu: (%d, %d, %d, %d) direction %d\n", i, b.left, b.top, b.right, b.bottom,
                g_blocks[i].direction);
  }
  std::printf("lines %zu (recognition image)\n", g_lines.size());
  for (size_t i = 0; i < g_lines.size(); ++i) {
    const Seen& l = g_lines[i];
    std::printf("line %zu: (%d, %d, %d, %d) direction %d pieces %d", i, l.box.left, l.box.top,
                l.box.right, l.box.bottom, l.direction, l.pieceCount);
    // A line with a single piece prints just its count.
    if (l.pieces.size() > 1)
      for (const CardBox& p : l.pieces) std::printf(" [%d, %d, %d, %d]", p.left, p.top, p.right, p.bottom);
    std::printf("\n");
  }
  // Without a kept recognition image there is nothing to draw on, so no overlay is written.
  if (argc > 3 && !g_rec.empty()) {
    // Blocks are in card pixels and need the driver's scale to fit the recognition image; lines
    // and pieces do not. OpenCV orders colours blue, green, red.
    for (const Seen& b : g_blocks) cv::rectangle(g_rec, RectOf(b.box, scale), cv::Scalar(255, 0, 0), 2);
    for (const Seen& l : g_lines) {
      for (const CardBox& p : l.pieces) cv::rectangle(g_rec, RectOf(p, 1.0), cv::Scalar(0, 160, 0), 1);
      // Drawn after the line's pieces, so the red frame stays visible where they overlap.
      cv::rectangle(g_rec, RectOf(l.box, 1.0), cv::Scalar(0, 0, 255), 2);
    }
    cv::imwrite(argv[3], g_rec);
    std::printf("overlay -> %s\n", argv[3]);
  }
  return rc == 0 ? 0 : 1;
}
