/*
 * Checks how the hardware key settings are read from XML. Most tests write a document into a
 * temporary folder, load it and compare the result with literals or with the built-in settings;
 * one loads the shipped file instead. Settings that are absent or malformed fall back one by one,
 * while an unusable file falls back as a whole. The loader also fills a list of problems, so the
 * tests check both the values and how many complaints came with them.
 */
#include "capture/keys/HardwareKeySettings.h"

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"

namespace {

using hwkeys::HardwareKeySettings;
using hwkeys::LoadHardwareKeySettings;
using hwkeys::UsbIds;

// Comparing member by member lets a failure name the differing field. A field added to the
// settings needs a line here too, or the tests that expect the built-in values will not notice it.
void ExpectSame(const HardwareKeySettings& a, const HardwareKeySettings& b) {
  EXPECT_EQ(a.keyVendorId, b.keyVendorId);
  EXPECT_EQ(a.keyProductId, b.keyProductId);
  EXPECT_EQ(a.buttonCameras, b.buttonCameras);
  EXPECT_EQ(a.buttonUnitGuid, b.buttonUnitGuid);
  EXPECT_EQ(a.scanKeyCamera, b.scanKeyCamera);
}

class KeySettingsFile : public ::testing::Test {
 protected:
  HardwareKeySettings Load(const std::string& xml, std::vector<std::string>* problems) {
    testsupport::WriteFile(dir_ / "HardwareKeys.xml", xml);
    return LoadHardwareKeySettings(dir_ / "HardwareKeys.xml", problems);
  }
  testsupport::TempDir dir_;
};

TEST_F(KeySettingsFile, ShippedFileHoldsTheBuiltInValues) {
  std::vector<std::string> problems;
  // The file and the built-in defaults have to be changed together: an edit to one alone fails the
  // comparison below.
  const HardwareKeySettings shipped = LoadHardwareKeySettings(HARDWARE_KEYS_XML, &problems);
  EXPECT_TRUE(problems.empty());
  ExpectSame(shipped, hwkeys::DefaultHardwareKeySettings());
  EXPECT_EQ(shipped.buttonCameras.size(), 8u);
}

TEST_F(KeySettingsFile, EverySettingReplacedInAnyOrderAndLetterCase) {
  std::vector<std::string> problems;
  const HardwareKeySettings s = Load(R"(<?xml version="1.0"?>
<HardwareKeys>
  <ScanKeyCamera vid="ABCD" pid="00eF"/>
  <ButtonCameras unitGuid="{11111111-2222-3333-4444-555555555555}">
    <Camera vid="1234" pid="5678"/>
    <Camera vid="0C45" pid="6366"/>
  </ButtonCameras>
  <KeyDevice vid="0483" pid="5750"/>
</HardwareKeys>)",
                                     &problems);
  EXPECT_TRUE(problems.empty());
  // The key device's ids are read as hexadecimal numbers: "0483" gives 0x0483, not decimal 483.
  EXPECT_EQ(s.keyVendorId, 0x0483);
  EXPECT_EQ(s.keyProductId, 0x5750);
  // Camera ids stay strings but are lowercased, so "0C45" is kept as "0c45". The list replaces the
  // built-in cameras instead of adding to them, and keeps the order of the file.
  EXPECT_EQ(s.buttonCameras, (std::vector<UsbIds>{{"1234", "5678"}, {"0c45", "6366"}}));
  EXPECT_EQ(s.buttonUnitGuid, "{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(s.scanKeyCamera, (UsbIds{"abcd", "00ef"}));
}

TEST_F(KeySettingsFile, WronglyWrittenSettingsKeepTheirBuiltInValue) {
  const HardwareKeySettings& d = hwkeys::DefaultHardwareKeySettings();
  std::vector<std::string> problems;
  const HardwareKeySettings s = Load(R"(<HardwareKeys>
  <KeyDevice vid="0000" pid="5750"/>
  <ButtonCameras unitGuid="{not-a-guid}">
    <Camera vid="12345" pid="5678"/>
    <Camera vid="12g4" pid="5678"/>
    <Camera pid="5678"/>
    <Camera vid="0c45" pid="6366"/>
  </ButtonCameras>
  <ScanKeyCamera vid="abc" pid="0001"/>
</HardwareKeys>)",
                                     &problems);
  EXPECT_EQ(s.keyVendorId, d.keyVendorId);  // a zero id names no device
  // 5750 is well formed, yet it is dropped along with the zero vendor id: the two ids are taken as
  // a pair or not at all.
  EXPECT_EQ(s.keyProductId, d.keyProductId);
  EXPECT_EQ(s.buttonUnitGuid, d.buttonUnitGuid);
  EXPECT_EQ(s.buttonCameras, (std::vector<UsbIds>{{"0c45", "6366"}}));  // the good entry only
  EXPECT_EQ(s.scanKeyCamera, d.scanKeyCamera);
  // One problem for each rejected setting: the zero vendor id, the GUID, the five-digit id, the
  // non-hex digit g, the camera without a vid and the three-digit id.
  EXPECT_EQ(problems.size(), 6u);
}

TEST_F(KeySettingsFile, AbsentSectionsKeepAndAnEmptyCameraListEmpties) {
  std::vector<std::string> problems;
  const HardwareKeySettings s = Load("<HardwareKeys><ButtonCameras/><Camera vid=\"1234\" pid=\"5678\"/></HardwareKeys>",
                                     &problems);
  // Neither the missing unitGuid attribute nor the stray camera counts as a problem.
  EXPECT_TRUE(problems.empty());
  EXPECT_TRUE(s.buttonCameras.empty());  // a camera outside the list is no entry
  EXPECT_EQ(s.keyVendorId, hwkeys::DefaultHardwareKeySettings().keyVendorId);
  EXPECT_EQ(s.buttonUnitGuid, hwkeys::DefaultHardwareKeySettings().buttonUnitGuid);
}

TEST_F(KeySettingsFile, UnusableFilesGiveTheBuiltInValues) {
  struct Case {
    const char* text;  // null: no file
    size_t problems;
  };
  // A missing file is accepted silently, while one that is cut short, has another root element or
  // is empty gives exactly one problem.
  const Case cases[] = {{nullptr, 0}, {"<HardwareKeys><KeyDevice vid=", 1}, {"<CameraModels/>", 1}, {"", 1}};
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    HardwareKeySettings s;
    if (c.text)
      s = Load(c.text, &problems);
    else
      s = LoadHardwareKeySettings(dir_ / "missing.xml", &problems);
    ExpectSame(s, hwkeys::DefaultHardwareKeySettings());
    EXPECT_EQ(problems.size(), c.problems) << (c.text ? c.text : "(no file)");
  }
}

}  // namespace
