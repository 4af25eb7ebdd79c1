// A fresh account for one test process: an empty home of its own, the XDG
// folders inside it, a private runtime folder, a temporary folder and a
// current folder, all under one mkdtemp folder that goes with the object.
// Nothing a test does then reads or leaves files in the account that runs
// it. The Documents folder is not made, as on a new account.
#pragma once

#include <string>

namespace testsupport {

class TestAccount {
 public:
  // Makes the folders, points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
  // XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR at them and enters the
  // current folder. Throws std::runtime_error when a folder cannot be made.
  TestAccount();
  TestAccount(const TestAccount&) = delete;
  TestAccount& operator=(const TestAccount&) = delete;
  // Leaves the current folder and removes everything below the root.
  ~TestAccount();

  const std::string& root() const { return root_; }
  std::string home() const { return root_ + "/home"; }

 private:
  std::string root_;
  std::string previousCwd_;
};

// What the machine has stays out of tests: the virtual camera alone and no
// microphone (unless the test's environment already chose), the C.UTF-8
// locale and UTC whatever the account's settings.
void UseTestMachine();

}  // namespace testsupport
