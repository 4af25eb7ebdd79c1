// bizcardx-probe: the card engine from the command line.
//   bizcardx-probe init <data folder>
//   bizcardx-probe prep <image> [dump folder]   stages, box, angle, scale
//   bizcardx-probe card <data folder> <image>
//   bizcardx-probe block <data folder> <image> <left> <top> <right> <bottom>
//   bizcardx-probe glyph|classify|model|lines|region ...   (RecogniserCommands.cpp)
//   bizcardx-probe layout <image> [overlay.png]      (LayoutCommand.cpp)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "LatinCommands.h"
#include "LayoutCommand.h"
#include "RecogniserCommands.h"
#include "bizcardx/Card50.h"
#include "card/fields/FieldTypeNames.h"
#include "pipeline/Preprocess.h"
#include "pipeline/Stages.h"
#include "win/codepage.h"

namespace {

// The folder for the stage images, set by the prep command before it installs DumpStage.
std::string g_dump;
int g_stage = 0;

// Called during card preparation for each stage. It turns either pixel form into an 8-bit grey
// image that can be written as PNG.
void DumpStage(const char* name, const uint8_t* pixels, int w, int h, int bits) {
  cv::Mat img(h, w, CV_8UC1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t v;
      if (bits == 8) {
        v = pixels[static_cast<size_t>(y) * w + x];
      } else {
        // Packed rows are padded to whole bytes, with the leftmost pixel in the highest bit. At
        // width 10 a row takes 2 bytes, so x = 9, y = 1 is byte 3 with the mask 0x40. A set bit is
        // ink and becomes black.
        const uint8_t b = pixels[static_cast<size_t>(y) * ((w + 7) / 8) + x / 8];
        v = (b & (0x80 >> (x & 7))) ? 0 : 255;
      }
      img.at<uint8_t>(y, x) = v;
    }
  // The running number starts at 1 and puts the files in the order of the stages; it also keeps
  // two stages of the same name apart.
  const std::string path = g_dump + "/" + std::to_string(++g_stage) + "-" + name + ".png";
  cv::imwrite(path, img);
  std::printf("stage %s: %d x %d -> %s\n", name, w, h, path.c_str());
}

std::string Folder(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

void PrintFields(const CardField* fields, int count) {
  for (int i = 0; i < count; ++i) {
    const CardField& f = fields[i];
    // The text is taken as UTF-16 up to its first zero unit, so it must be terminated within the
    // field.
    std::u16string text(reinterpret_cast<const char16_t*>(f.text));
    std::printf("field %d: type %d %-17s box (%d, %d, %d, %d) text \"%s\"\n", i, f.type,
                Field_TypeName(f.type), f.left, f.top, f.right, f.bottom,
                win::FromUtf16(text, CP_UTF8).c_str());
  }
}

// Returns the exit code for wrong arguments, so that main can end with return Usage().
int Usage() {
  std::fprintf(stderr,
               "usage: bizcardx-probe init <data folder>\n"
               "       bizcardx-probe prep <image> [dump folder]\n"
               "       bizcardx-probe card <data folder> <image>\n"
               "       bizcardx-probe block <data folder> <image> <left> <top> <right> <bottom>\n"
               "       bizcardx-probe glyph <font> <char>\n"
               "       bizcardx-probe classify <data folder> <font> <text> [pixel size]\n"
               "       bizcardx-probe model <data folder>\n"
               "       bizcardx-probe lines <data folder> <image>\n"
               "       bizcardx-probe region <data folder> <image> [H|V]\n"
               "       bizcardx-probe layout <image> [overlay.png]\n"
               "       bizcardx-probe latin-dict <folder/> [language]\n"
               "       bizcardx-probe latin-word <folder/> <word>\n"
               "       bizcardx-probe latin-classify <folder/> <glyph image>\n"
               "       bizcardx-probe latin-comps <image> [min size] [--fast]\n"
               "       bizcardx-probe latin-lines <image>\n"
               "       bizcardx-probe latin-cell <folder/> <image> [language]\n"
               "       bizcardx-probe latin-read <folder/> <image> [language]\n"
               "       bizcardx-probe latin-cuts <folder/> <glyph image>\n"
               "       bizcardx-probe latin-split <folder/> <glyph image>\n"
               "       bizcardx-probe latin-recut <folder/> <line image> [language]\n");
  return 2;
}

// Sets format to 1 for grey and 2 for three-channel BGR, the values handed to the engine with the
// pixels. For an unreadable image it returns an empty one and leaves format alone.
cv::Mat Load(const char* path, int* format) {
  cv::Mat img = cv::imread(path, cv::IMREAD_UNCHANGED);
  if (img.empty()) return img;
  if (img.channels() == 1) {
    *format = 1;
  } else {
    // The engine is given three channels at most, so the alpha channel is dropped.
    if (img.channels() == 4) cv::cvtColor(img, img, cv::COLOR_BGRA2BGR);
    *format = 2;
  }
  // The engine gets a pointer, a width and a height but no row step, so the rows must lie in
  // memory without gaps; clone makes such a copy.
  return img.isContinuous() ? img : img.clone();
}

}  // namespace

int main(int argc, char** argv) {
  // Every command takes at least one argument, and the handlers below read argv[1] and some
  // argv[2] without a test of their own.
  if (argc < 3) return Usage();
  const std::string cmd = argv[1];
  std::printf("%s\n", Card50_GetVersion());
  // Each handler is asked in turn; -1 means the command is not its own, and the next one gets it.
  // Any other value ends the program, with 2 turned into the usage text.
  if (const int rc = RunRecogniserCommand(argc, argv); rc >= 0) return rc == 2 ? Usage() : rc;
  // The layout code is passed on as it is, without a usage text for 2.
  if (const int rc = RunLayoutCommand(argc, argv); rc >= 0) return rc;
  if (const int rc = RunLatinCommand(argc, argv); rc >= 0) return rc == 2 ? Usage() : rc;
  if (cmd == "init") {
    const int32_t rc = Card50_Initialize(Folder(argv[2]).c_str(), nullptr, nullptr, nullptr, nullptr);
    std::printf("Card50_Initialize: 0x%08X\n", static_cast<unsigned>(rc));
    Card50_UnInitialize();
    return rc == 0 ? 0 : 1;
  }
  // Preparation needs no model data, so this branch comes before the engine is started and takes
  // the image where the other commands take a folder.
  if (cmd == "prep") {
    int format = 0;
    cv::Mat img = cv::imread(argv[2], cv::IMREAD_GRAYSCALE);
    if (img.empty()) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 1;
    }
    (void)format;
    // Without a folder no observer is set and only the figures are printed. With one, it has to be
    // in place before Card_PrepareCard runs, as the stages are reported during that call.
    if (argc > 3) {
      g_dump = argv[3];
      Card_StageObserver = DumpStage;
    }
    LineImage* lines = nullptr;
    uint16_t count = 0;
    int32_t angle = 0;
    uint16_t w = 0;
    uint16_t h = 0;
    float scale = 1;
    CardBox box{};
    const int32_t rc = Card_PrepareCard(img.data, static_cast<int16_t>(img.cols),
                                        static_cast<int16_t>(img.rows), &lines, &count, &angle, &w,
                                        &h, &scale, &box);
    std::printf("Card_PrepareCard: 0x%08X\nbox (%d, %d, %d, %d) angle %d scale %.4f recognition %u x %u lines %u\n",
                static_cast<unsigned>(rc), box.left, box.top, box.right, box.bottom, angle, scale, w,
                h, count);
    for (int i = 0; i < count; ++i)
      std::printf("line %d: (%d, %d, %d, %d) direction %d\n", i, lines[i].left, lines[i].top,
                  lines[i].right, lines[i].bottom, lines[i].direction);
    // The line images are handed out through the pointer and released here whatever rc is, once
    // they have been printed.
    Card_FreeLineImages(&lines, count);
    return rc == 0 ? 0 : 1;
  }
  // The remaining commands need a data folder and an image.
  if (argc < 4) return Usage();
  // From here on the engine is running, so each later exit calls Card50_UnInitialize first.
  int32_t rc = Card50_Initialize(Folder(argv[2]).c_str(), nullptr, nullptr, nullptr, nullptr);
  if (rc != 0) {
    std::printf("Card50_Initialize: 0x%08X\n", static_cast<unsigned>(rc));
    return 1;
  }
  int format = 0;
  cv::Mat img = Load(argv[3], &format);
  if (img.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[3]);
    Card50_UnInitialize();
    return 1;
  }
  // Room for the largest number of fields; count tells how many of them the engine filled.
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 0;
  if (cmd == "card") {
    uint8_t* out = nullptr;
    uint16_t ow = 0;
    uint16_t oh = 0;
    int32_t angle = 0;
    float scale = 1;
    rc = Card50_RecogniseSingleCardN(fields.data(), &count, &out, &ow, &oh, &angle, &scale, img.data,
                                     img.cols, img.rows, format);
    std::printf("Card50_RecogniseSingleCardN: 0x%08X records %u angle %d scale %.4f output %u x %u\n",
                static_cast<unsigned>(rc), count, angle, scale, ow, oh);
    // The output may be the input buffer, which img owns, so it is released only when it is a
    // different one.
    if (out != img.data) Card50_FreeImage(out);
  } else if (cmd == "block" && argc >= 8) {
    // The four numbers are left, top, right and bottom in argv[4] to argv[7], which is why the
    // branch asks for argc of at least 8.
    const CardBlockRect rect = CardBlockRectOf(
        static_cast<int16_t>(std::atoi(argv[4])), static_cast<int16_t>(std::atoi(argv[5])),
        static_cast<int16_t>(std::atoi(argv[6])), static_cast<int16_t>(std::atoi(argv[7])));
    rc = Card50_RecogniseBlockN(fields.data(), &count, img.data, img.cols, img.rows, format, rect);
    std::printf("Card50_RecogniseBlockN: 0x%08X records %u\n", static_cast<unsigned>(rc), count);
  } else {
    // Reached by an unknown command and by block with too few numbers, both only after the engine
    // was started and the image loaded.
    Card50_UnInitialize();
    return Usage();
  }
  // Printed whatever rc is; with a count of 0 nothing appears, and the exit code tells success
  // from failure.
  PrintFields(fields.data(), count);
  Card50_UnInitialize();
  return rc == 0 ? 0 : 1;
}
