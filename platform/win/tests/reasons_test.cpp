/*
 * Checks the wording of errno values: Chinese for common ones, the C library's text for the rest,
 * and the replacement of such texts inside longer messages.
 */
#include "win/reasons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

TEST(Reasons, CommonValuesInChineseOthersAsTheLibrarySaysThem) {
  EXPECT_EQ(win::ReasonText(EACCES, true), "权限不够");
  EXPECT_EQ(win::ReasonText(ENOSPC, true), "设备上没有空间");
  EXPECT_EQ(win::ReasonText(EACCES, false), std::strerror(EACCES));
  EXPECT_EQ(win::ReasonText(EHOSTDOWN, true), std::strerror(EHOSTDOWN));
}

TEST(Reasons, EveryReasonInAMessageIsPutInChineseTheLongerOneFirst) {
  // ENXIO reads "No such device or address", which begins with the text of ENODEV. Replacing the
  // shorter text first would leave "or address" behind.
  const std::string text = std::string("/home/a/Documents: ") + std::strerror(EACCES) + "\n/dev/x: " +
                           std::strerror(ENXIO) + "; " + std::strerror(ENFILE) + ", " + std::strerror(EACCES);
  EXPECT_EQ(win::ReasonsInChinese(text),
            "/home/a/Documents: 权限不够\n/dev/x: 没有那个设备或地址; 系统中打开的文件过多, 权限不够");
  EXPECT_EQ(win::ReasonsInChinese("no reason here"), "no reason here");
}

}  // namespace
