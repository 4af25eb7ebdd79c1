/*
 * Checks the recording choices as plain functions, without a dialog, camera or file. The cases
 * concentrate on the edges: letter case, unknown and empty texts, positions just outside the
 * range, and dots that do not begin an extension.
 */
#include "capture/video/VideoRecordChoices.h"

#include <gtest/gtest.h>

namespace {

using namespace videorec;

// The numbers are positions in kFormats and kSizes, so reordering those lists breaks these checks.
// Unknown and empty texts give 0.
TEST(VideoRecordChoices, StoredTextsSelectInAnyLetterCase) {
  EXPECT_EQ(FormatIndex(u"mp4"), 1);
  EXPECT_EQ(FormatIndex(u"Flv"), 3);
  EXPECT_EQ(FormatIndex(u"xyz"), 0);
  EXPECT_EQ(FormatIndex(u""), 0);
  EXPECT_EQ(SizeIndex(u"720p"), 1);
  EXPECT_EQ(SizeIndex(u"480P"), 3);
  EXPECT_EQ(SizeIndex(u"4K"), 0);
}

TEST(VideoRecordChoices, OnlyTheFileNamesExtensionFollowsTheFormat) {
  struct Case {
    std::u16string path, format, want;
  };
  // Paths that must come back unchanged stand beside those that change; "a.b.c" shows that only
  // the last dot counts.
  const Case cases[] = {
      {u"/home/op/clip.avi", u"WMV", u"/home/op/clip.WMV"},
      {u"C:\\videos\\clip.mp4", u"FLV", u"C:\\videos\\clip.FLV"},
      {u"/home/op/my.videos/clip", u"AVI", u"/home/op/my.videos/clip"},  // the folder's dot is no extension
      {u"/home/op/clip", u"MP4", u"/home/op/clip"},
      {u"clip", u"MP4", u"clip"},
      {u"/home/op/.hidden", u"MP4", u"/home/op/.hidden"},
      {u".avi", u"MP4", u".avi"},
      {u"a.b.c", u"MP4", u"a.b.MP4"},
      {u"", u"MP4", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceExtension(c.path, c.format), c.want);
}

TEST(VideoRecordChoices, CompressionTextsAndFrameSizes) {
  UiTextId id{};
  ASSERT_TRUE(CompressionText(0, &id));
  EXPECT_EQ(id, UiTextId::Setting_CompressRatioDesc_high);
  ASSERT_TRUE(CompressionText(4, &id));
  EXPECT_EQ(id, UiTextId::Setting_CompressRatioDesc_low);
  // 5 and -1 are the nearest positions outside 0 to 4.
  EXPECT_FALSE(CompressionText(5, &id));
  EXPECT_FALSE(CompressionText(-1, &id));
  EXPECT_EQ(FrameSizeOf(u"720p").width, 1280);
  EXPECT_EQ(FrameSizeOf(u"600P").height, 600);
  EXPECT_EQ(FrameSizeOf(u"480P").width, 720);
  // An unknown size falls back to the first entry, 1920 x 1080.
  EXPECT_EQ(FrameSizeOf(u"junk").width, 1920);
}

TEST(VideoRecordChoices, ContainerByExtensionInAnyCase) {
  EXPECT_EQ(ContainerOf(u"/v/clip.MP4"), "mp4");
  EXPECT_EQ(ContainerOf(u"/v/clip.wmv"), "wmv");
  // The only dot belongs to the folder, so there is no container.
  EXPECT_EQ(ContainerOf(u"/v.d/clip"), "");
}

}  // namespace
