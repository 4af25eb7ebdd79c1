// VX_CAMERA=none: the runtime reports no camera at all, not even the
// virtual one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "vx/vx.h"

namespace {

const bool kNoCameras = setenv("VX_CAMERA", "none", 1) == 0;
std::atomic<int> g_arrivals{0};

TEST(VxNoCamera, NothingArrives) {
  ASSERT_TRUE(kNoCameras);
  vxInitDevs([](int kind, int, int event, void*) { g_arrivals += kind == 1 && event == 1; }, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(g_arrivals.load(), 0);
  EXPECT_EQ(vxCreateDevice(1, 0), 0);
  vxInitDevs(nullptr, nullptr);
}

}  // namespace
