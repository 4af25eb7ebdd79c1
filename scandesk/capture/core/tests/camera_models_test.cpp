// Camera models: ids cut from device names, the shipped model table and
// large-sensor list, and what a model changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "capture/core/CameraModels.h"
#include "testsupport/TempDir.h"

namespace capture {
namespace {

// The ids come back in lower case whatever the name's spelling. Without a vendor id there is no
// product id either, and a piece that cannot be cut is an empty string.
TEST(CameraModels, IdsCutFromTheDisplayName) {
  struct Case {
    const char16_t* name;
    const char16_t* vendor;
    const char16_t* product;
  } cases[] = {
      {u"\\\\?\\usb#vid_2B16&pid_6689&mi_00#6&1a2b&0&0000#{guid}", u"2b16", u"6689"},
      {u"usb#vid_0000&pid_0000&#vx-virtual", u"0000", u"0000"},
      {u"usb#VID_1F3A&PID_0A01&", u"1f3a", u"0a01"},
      {u"usb#vid_1f3a&mi_00&pid_0b02&x", u"1f3a", u"0b02"},  // pid found further on
      {u"usb#vid_1f3a&pid_0b02", u"1f3a", u""},              // no "&" after the pid
      {u"usb#vid_1f3a", u"", u""},                           // no "&" after the vid
      {u"usb#pid_0b02&vid_1f3a&", u"1f3a", u""},             // pid only before the vid
      {u"platform camera", u"", u""},
  };
  for (const Case& c : cases) {
    const CameraIds ids = CutDeviceIds(c.name);
    // The name is narrowed character by character for the failure message, which works because the
    // names in the table are plain ASCII.
    EXPECT_EQ(ids.vendorId, c.vendor) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    EXPECT_EQ(ids.productId, c.product);
  }
}

// This reads the real table, so adding or removing a row there means updating the counts and the
// model set here. Model 0 is the answer for ids without a matching row.
TEST(CameraModels, ShippedTableAndLargeSensorList) {
  CameraModelConfig config;
  ASSERT_TRUE(config.Load(CAMERA_MODELS_XML));
  EXPECT_EQ(config.rows.size(), 25u);
  std::set<std::u16string> vendors;
  std::set<int> models;
  for (const auto& row : config.rows) vendors.insert(row.vendorId), models.insert(row.model);
  EXPECT_EQ(vendors.size(), 5u);
  // Models 9 to 12 have no row in the table, although the rules in ResolutionList.cpp treat them
  // as a group of their own.
  EXPECT_EQ(models, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15}));

  EXPECT_EQ(config.ModelOf({u"2B16", u"6689"}), 1);  // case does not matter
  EXPECT_EQ(config.ModelOf({u"32e4", u"9415"}), 15);
  EXPECT_EQ(config.ModelOf({u"2b16", u"9415"}), 0);  // ids of two rows
  EXPECT_EQ(config.ModelOf({u"", u""}), 0);

  EXPECT_TRUE(config.IsLargeSensor({u"ffff", u"6691"}));   // product id alone
  EXPECT_TRUE(config.IsLargeSensor({u"32E4", u"9420"}));
  EXPECT_FALSE(config.IsLargeSensor({u"2b16", u"9420"}));  // vendor must match
  EXPECT_FALSE(config.IsLargeSensor({u"", u""}));

  // A config that failed to load must still answer queries, with model 0. The temporary directory
  // is new, so the file is not in it.
  CameraModelConfig missing;
  testsupport::TempDir dir;
  EXPECT_FALSE(missing.Load(dir / "none.xml"));
  EXPECT_EQ(missing.ModelOf({u"2b16", u"6689"}), 0);
}

// List index 3 is passed for each row. A result of 2 therefore marks the models shifted by their
// extra entry, 3 those without one, and 5 those with the fixed list.
TEST(CameraModels, WhatEachModelChanges) {
  struct Case {
    int model;
    bool still;
    int index, format, flag;
    bool store5;
    bool hideRotate, watermark, fillHole;
  } cases[] = {
      // Models whose resolution list has the extra first entry start index - 1.
      {0, false, 3, 2, 1, false, false, true, false},  {1, false, 2, 1, 1, false, false, true, false},
      {2, true, 5, 2, 0, true, true, true, false},     {3, false, 2, 1, 1, false, false, true, false},
      {4, true, 5, 2, 0, true, true, true, false},     {5, false, 2, 1, 1, false, false, false, false},
      {6, true, 5, 2, 0, true, true, false, false},    {7, false, 2, 1, 1, false, false, false, false},
      {8, true, 5, 2, 0, true, true, false, false},    {11, false, 2, 1, 1, false, false, true, true},
      {12, false, 2, 1, 1, false, false, true, true},  {13, false, 3, 1, 1, false, false, true, false},
      {15, true, 3, 2, 0, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(CapturesByStillGrab(c.model), c.still);
    // Model 0 passes 2 and expects format 2. Models 2, 4, 6, 8 and 15 pass 1 and must still start
    // in format 2.
    const PreviewStart p = PreviewStartFor(c.model, 3, c.model == 0 ? 2 : 1);
    EXPECT_EQ(p.resolutionIndex, c.index);
    EXPECT_EQ(p.mediaFormat, c.format);
    EXPECT_EQ(p.flag, c.flag);
    EXPECT_EQ(p.storeIndex5, c.store5);
    const ArrivalControls a = ArrivalControlsFor(c.model);
    EXPECT_EQ(a.hideRotateAndRefocus, c.hideRotate);
    EXPECT_EQ(a.showWatermarkOptional, c.watermark);
    EXPECT_EQ(a.showFillHole, c.fillHole);
  }
  // A negative list index is raised to 0.
  EXPECT_EQ(PreviewStartFor(0, -4, 2).resolutionIndex, 0);

  // Format 1 depends on model, mask and widths together: model 1 with mask 3 gets it when 4416 and
  // 4898 are offered, but not when 4100 is the widest.
  EXPECT_EQ(ChooseMediaFormat(1, 3, {1920, 4416, 4898}), 1);
  EXPECT_EQ(ChooseMediaFormat(1, 3, {4100, 2592}), 2);
  EXPECT_EQ(ChooseMediaFormat(1, 2, {4898}), 2);   // format 1 not offered
  EXPECT_EQ(ChooseMediaFormat(1, -1, {4898}), 2);  // mask unknown
  EXPECT_EQ(ChooseMediaFormat(9, 3, {4898}), 2);

  // The second argument matters as much as the model: model 1 gets a kick at 30 but not at 10,
  // model 7 at 50 but not at 30.
  EXPECT_EQ(FocusKickFor(1, 30), FocusKick::kAutoOnThenOff);
  EXPECT_EQ(FocusKickFor(5, 30), FocusKick::kAutoOnThenOff);
  EXPECT_EQ(FocusKickFor(1, 10), FocusKick::kNone);
  EXPECT_EQ(FocusKickFor(3, 10), FocusKick::kAutoOn);
  EXPECT_EQ(FocusKickFor(7, 50), FocusKick::kAutoOff);
  EXPECT_EQ(FocusKickFor(7, 30), FocusKick::kNone);
  EXPECT_EQ(FocusKickFor(0, 30), FocusKick::kNone);
}

}  // namespace
}  // namespace capture
