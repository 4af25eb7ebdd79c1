/*
 * Checks the descriptor walk on hand-made bytes and the device reads on a FIFO in place of a
 * hidraw node. A FIFO answers no hidraw request, so its reports are taken as whole and no id is
 * put in front. The reader must be opened before the writer, because a non-blocking open for
 * writing fails while a FIFO has no reader.
 */
#include "hid/hidraw.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "testsupport/TempDir.h"

namespace {

TEST(HidReportDescriptor, ReportIdItemMarksNumberedReports) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool numbered;
  };
  const Case cases[] = {
      // Usage Page (vendor), Usage, Collection, Report ID 1, ..., End Collection
      {"with id", {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x95, 0x29, 0xC0}, true},
      {"without id", {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x95, 0x29, 0x75, 0x08, 0xC0}, false},
      // 0x85 as the data byte of another item is no Report ID
      {"0x85 as data", {0x95, 0x85, 0x75, 0x08}, false},
      {"long item skipped", {0xFE, 0x02, 0x00, 0x85, 0x01, 0x09, 0x01}, false},
      {"truncated", {0x06, 0x00}, false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(hid::HasNumberedReports(c.bytes.data(), c.bytes.size()), c.numbered) << c.name;
}

class FifoDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "hidraw";
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  }
  // A writer opened after the reader: its close is the reader's hang-up.
  void OpenWriter() {
    writer_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer_, 0);
  }
  void TearDown() override {
    if (writer_ >= 0) ::close(writer_);
  }
  testsupport::TempDir dir_;
  std::string path_;
  // -1 means that no writer is open, which TearDown relies on.
  int writer_ = -1;
};

TEST_F(FifoDevice, ReadsWholeReportsTimesOutAndSeesTheHangUp) {
  auto device = hid::HidDevice::Open(path_);
  ASSERT_TRUE(device);
  OpenWriter();
  std::array<uint8_t, 42> report{};
  // The writer is open but silent, so the wait runs out without a hang-up.
  EXPECT_EQ(device->ReadReport(report.data(), report.size(), 50), hid::ReadResult::kTimeout);

  std::array<uint8_t, 42> sent{0x00, 0x5A, 0xA5, 0x01, 0x02, 0x0B, 0xB0};
  // A marked last byte makes a shifted or shortened report fail the comparison.
  sent[41] = 0x77;
  ASSERT_EQ(::write(writer_, sent.data(), sent.size()), 42);
  ASSERT_EQ(device->ReadReport(report.data(), report.size(), 50), hid::ReadResult::kReport);
  EXPECT_EQ(report, sent);

  ::close(writer_);
  // Keeps TearDown from closing the same descriptor number twice.
  writer_ = -1;
  EXPECT_EQ(device->ReadReport(report.data(), report.size(), 50), hid::ReadResult::kGone);
}

TEST(HidDevice, MissingNodeDoesNotOpen) { EXPECT_FALSE(hid::HidDevice::Open("/nonexistent/hidraw9")); }

}  // namespace
