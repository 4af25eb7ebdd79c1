// The entry of every test program without widgets: a fresh account for the
// process, the same devices, locale and time zone on every machine
// (UseTestMachine), then the tests.
#include <gtest/gtest.h>

#include "testsupport/TestAccount.h"

int main(int argc, char** argv) {
  testsupport::TestAccount account;
  testsupport::UseTestMachine();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
