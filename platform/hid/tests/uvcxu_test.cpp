/*
 * Exercises GUID parsing, the descriptor walk, the query record and the failure path of opening,
 * none of which needs a camera attached. The GUID text and its expected bytes are shared by the
 * tests. The search tests build a synthetic descriptor blob around those bytes, then alter the
 * blob or the GUID sought to see which unit, if any, comes back.
 */
#include "hid/uvcxu.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const char kGuidText[] = "{0FB885C3-68C2-4547-90F7-8F47579D95FC}";
// The first three groups are byte-reversed, so 0FB885C3 becomes C3 85 B8 0F and 68C2 becomes C2
// 68; the last eight bytes keep their text order.
const hid::Guid kGuidBytes = {0xC3, 0x85, 0xB8, 0x0F, 0xC2, 0x68, 0x47, 0x45,
                              0x90, 0xF7, 0x8F, 0x47, 0x57, 0x9D, 0x95, 0xFC};

TEST(XuGuid, ParsesIntoDescriptorByteOrder) {
  EXPECT_EQ(hid::ParseGuid(kGuidText), kGuidBytes);
  EXPECT_EQ(hid::ParseGuid("0fb885c3-68c2-4547-90f7-8f47579d95fc"), kGuidBytes);
  // In turn: no digits at all, 31 digits, a non-hex letter, and a hyphen after ten digits, where
  // no group ends.
  for (const char* bad : {"", "{0FB885C3-68C2-4547-90F7-8F47579D95F}", "{0FB885C3-68C2-4547-90F7-8F47579D95FG}",
                          "0FB885C368-C2-4547-90F7-8F47579D95FC"})
    EXPECT_FALSE(hid::ParseGuid(bad)) << bad;
}

// A camera's descriptors: device, configuration, a video-control interface
// with an input terminal and two extension units, a video-streaming
// interface, and an audio interface whose unit-like descriptor carries the
// same GUID.
std::vector<uint8_t> CameraDescriptors(const hid::Guid& xuGuid) {
  std::vector<uint8_t> d = {18, 0x01, 0x00, 0x02, 0xEF, 0x02, 0x01, 0x40, 0x1A, 0x2E,
                            0x01, 0x01, 0x00, 0x01, 0x01, 0x02, 0x00, 0x01};
  const std::vector<uint8_t> config = {9, 0x02, 0x00, 0x01, 0x03, 0x01, 0x00, 0x80, 0xFA};
  d.insert(d.end(), config.begin(), config.end());
  auto interface = [&](uint8_t number, uint8_t cls, uint8_t subclass) {
    const std::vector<uint8_t> i = {9, 0x04, number, 0x00, 0x01, cls, subclass, 0x00, 0x00};
    d.insert(d.end(), i.begin(), i.end());
  };
  // The length byte must match what is appended: 4 header bytes, 16 of GUID and 6 trailing bytes
  // make 26.
  auto unit = [&](uint8_t id, const hid::Guid& g) {
    std::vector<uint8_t> u = {26, 0x24, 0x06, id};
    u.insert(u.end(), g.begin(), g.end());
    const std::vector<uint8_t> rest = {0x08, 0x01, 0x01, 0x02, 0xFF, 0xFF};
    u.insert(u.end(), rest.begin(), rest.end());
    d.insert(d.end(), u.begin(), u.end());
  };
  // Differs from the wanted GUID in its last byte only, and its unit comes first, so a comparison
  // of fewer than 16 bytes would return 3 instead of 4.
  hid::Guid other = xuGuid;
  other[15] ^= 0xFF;
  // Placed ahead of the video interface, so a search that ignored the interface class would return
  // 9.
  interface(1, 0x01, 0x01);  // audio control
  unit(9, xuGuid);
  interface(0, 0x0E, 0x01);  // video control
  const std::vector<uint8_t> terminal = {18, 0x24, 0x02, 0x01, 0x01, 0x02, 0x00, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00};
  d.insert(d.end(), terminal.begin(), terminal.end());
  unit(3, other);
  unit(4, xuGuid);
  interface(2, 0x0E, 0x02);  // video streaming
  return d;
}

TEST(XuUnitSearch, FindsTheVideoControlUnitWithTheGuid) {
  const std::vector<uint8_t> d = CameraDescriptors(kGuidBytes);
  EXPECT_EQ(hid::FindExtensionUnit(d.data(), d.size(), kGuidBytes), 4);
  hid::Guid absent = kGuidBytes;
  absent[0] ^= 1;
  EXPECT_FALSE(hid::FindExtensionUnit(d.data(), d.size(), absent));
}

TEST(XuUnitSearch, MalformedDescriptorsStopTheWalk) {
  std::vector<uint8_t> d = CameraDescriptors(kGuidBytes);
  // cut inside the wanted unit: never read past the end
  const size_t unitStart = d.size() - 9 - 26;
  std::vector<uint8_t> cut(d.begin(), d.begin() + static_cast<long>(unitStart + 10));
  EXPECT_FALSE(hid::FindExtensionUnit(cut.data(), cut.size(), kGuidBytes));
  // a zero length before the unit ends the walk
  d[18] = 0;
  EXPECT_FALSE(hid::FindExtensionUnit(d.data(), d.size(), kGuidBytes));
}

TEST(XuQuery, RecordNamesUnitSelectorQueryAndData) {
  uint8_t data[4] = {1, 0, 0, 0};
  const uvc_xu_control_query get = hid::MakeXuQuery(4, 12, UVC_GET_CUR, data, 4);
  EXPECT_EQ(get.unit, 4);
  EXPECT_EQ(get.selector, 12);
  EXPECT_EQ(get.query, UVC_GET_CUR);
  EXPECT_EQ(get.size, 4);
  EXPECT_EQ(get.data, data);
  EXPECT_EQ(hid::MakeXuQuery(4, 11, UVC_SET_CUR, data, 4).query, UVC_SET_CUR);
}

TEST(XuCamera, UnopenableNodeOrMissingDescriptorsGiveNoCamera) {
  // The descriptors file is read before the node is opened, so the missing folder already decides
  // the result.
  const hid::VideoNode node{"/nonexistent/video9", "usb#vid_2e1a&pid_0101&#/nonexistent/video9", "/nonexistent"};
  EXPECT_FALSE(hid::OpenXuCamera(node, kGuidBytes));
}

}  // namespace
