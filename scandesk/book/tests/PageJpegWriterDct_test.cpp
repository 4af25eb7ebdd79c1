// The page writer's DCT and quantisation against the encoder's own: a grey
// picture of many blocks is encoded by libjpeg and its coefficients read
// back, block by block, beside the ones made here from the same samples.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "book/PageJpegWriterDct.h"

namespace {

constexpr int kBlocksWide = 64;
constexpr int kWidth = 8 * kBlocksWide;

// Blocks of a grey picture, kBlocksWide to a row.
struct Picture {
  std::vector<std::uint8_t> samples;
  int Rows() const { return static_cast<int>(samples.size()) / (8 * kWidth); }
  std::uint8_t* Block(int i) {
    samples.resize(std::max(samples.size(), static_cast<size_t>(i / kBlocksWide + 1) * 8 * kWidth));
    return samples.data() + static_cast<size_t>(i / kBlocksWide) * 8 * kWidth + 8 * (i % kBlocksWide);
  }
};

// Blocks that reach the extremes: flat black and white, both checkerboards,
// and for every frequency the black-and-white block most like its basis
// function and its negative (the largest coefficient of that frequency
// either way); then noise, which meets every rounding of both passes and of
// the quantisation.
Picture Fixture() {
  Picture p;
  int n = 0;
  auto add = [&](auto sample) {
    std::uint8_t* b = p.Block(n++);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) b[y * kWidth + x] = static_cast<std::uint8_t>(sample(x, y));
  };
  add([](int, int) { return 0; });
  add([](int, int) { return 255; });
  add([](int x, int y) { return (x + y) % 2 * 255; });
  add([](int x, int y) { return (x + y + 1) % 2 * 255; });
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u)
      for (const bool negative : {false, true})
        add([&](int x, int y) {
          const double basis = std::cos((2 * x + 1) * u * std::numbers::pi / 16) *
                               std::cos((2 * y + 1) * v * std::numbers::pi / 16);
          return (basis > 1e-9) != negative ? 255 : 0;
        });
  std::mt19937 rng(76);
  while (n < 64 * kBlocksWide) {
    // Half of them full-range noise, half small wobbles around a level.
    const int level = static_cast<int>(rng() % 256), spread = n % 2 ? 256 : 1 + static_cast<int>(rng() % 24);
    add([&](int, int) {
      return spread == 256 ? static_cast<int>(rng() % 256)
                           : std::clamp(level + static_cast<int>(rng() % spread) - spread / 2, 0, 255);
    });
  }
  return p;
}

// The quantised coefficients libjpeg writes for `p` with the table `steps`
// (natural order) or, when empty, at `quality`, 64 a block; and the table it
// used.
std::vector<JCOEF> EncoderBlocks(Picture& p, int quality, const std::vector<unsigned>& steps,
                                  std::vector<std::uint16_t>& table) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &bytes, &size);
  c.image_width = kWidth;
  c.image_height = static_cast<JDIMENSION>(8 * p.Rows());
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  if (steps.empty()) jpeg_set_quality(&c, quality, TRUE);
  else jpeg_add_quant_table(&c, 0, steps.data(), 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = p.samples.data() + static_cast<size_t>(c.next_scanline) * kWidth;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);

  jpeg_decompress_struct d{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, bytes, size);
  jpeg_read_header(&d, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
  table.assign(d.comp_info[0].quant_table->quantval, d.comp_info[0].quant_table->quantval + DCTSIZE2);
  std::vector<JCOEF> blocks(static_cast<size_t>(p.Rows()) * kBlocksWide * DCTSIZE2);
  for (int r = 0; r < p.Rows(); ++r) {
    JBLOCKARRAY row = d.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&d), arrays[0],
                                                static_cast<JDIMENSION>(r), 1, FALSE);
    std::copy(row[0][0], row[0][0] + kBlocksWide * DCTSIZE2,
              blocks.begin() + static_cast<ptrdiff_t>(r) * kBlocksWide * DCTSIZE2);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::free(bytes);
  return blocks;
}

// Every quality (1 and 100 give steps of 255 and 1), and tables that hold
// every step from 1 to 255 at every position between them.
TEST(PageJpegWriterDct, MakesTheEncodersCoefficientsForEveryStep) {
  Picture picture = Fixture();
  std::vector<std::vector<unsigned>> tables;
  for (unsigned offset = 0; offset < 255; offset += 16) {
    std::vector<unsigned>& steps = tables.emplace_back(DCTSIZE2);
    for (unsigned i = 0; i < DCTSIZE2; ++i) steps[i] = 1 + (offset + 4 * i) % 255;
  }
  struct Run {
    int quality;
    const std::vector<unsigned>* steps;
  };
  std::vector<Run> runs;
  static const std::vector<unsigned> kNone;
  for (int quality = 1; quality <= 100; ++quality) runs.push_back({quality, &kNone});
  for (const std::vector<unsigned>& steps : tables) runs.push_back({0, &steps});
  std::vector<JCOEF> made(kBlocksWide * DCTSIZE2);
  for (const Run& run : runs) {
    SCOPED_TRACE(testing::Message() << "quality " << run.quality << (run.steps->empty() ? "" : ", own table"));
    std::vector<std::uint16_t> table;
    const std::vector<JCOEF> want = EncoderBlocks(picture, run.quality, *run.steps, table);
    const pagefiles::DctDivisors divisors(table.data());
    int wrong = 0;
    for (int r = 0; r < picture.Rows(); ++r) {
      pagefiles::QuantizeBlockRow(picture.samples.data() + static_cast<size_t>(r) * 8 * kWidth, kWidth, kBlocksWide,
                                  divisors, reinterpret_cast<std::int16_t(*)[DCTSIZE2]>(made.data()));
      for (int b = 0; b < kBlocksWide; ++b)
        for (int k = 0; k < DCTSIZE2; ++k) {
          const JCOEF w = want[(static_cast<size_t>(r) * kBlocksWide + b) * DCTSIZE2 + k],
                      m = made[static_cast<size_t>(b) * DCTSIZE2 + k];
          if (w != m && ++wrong <= 5)
            ADD_FAILURE() << "block " << r * kBlocksWide + b << " coefficient " << k << " (step " << table[k]
                          << "): libjpeg " << w << ", made " << m;
        }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
