#include "testsupport/TestAccount.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

void MakeFolder(const std::string& path, mode_t mode) {
  if (mkdir(path.c_str(), mode) != 0)
    throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
}

void RemoveTree(const std::string& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Folders a test made read-only must become removable again.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(root, ec);
}

}  // namespace

TestAccount::TestAccount() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base != nullptr && *base == '/' ? base : "/tmp") + "/vellox-account-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr)
    throw std::runtime_error("mkdtemp " + tmpl + ": " + std::strerror(errno));
  root_ = tmpl;
  try {
    const std::string h = home();
    MakeFolder(h, 0700);
    MakeFolder(root_ + "/runtime", 0700);  // Qt refuses a runtime folder others can enter
    MakeFolder(root_ + "/tmp", 0700);
    MakeFolder(root_ + "/cwd", 0700);
    // The XDG folders are named but not made: a new account has none of them.
    setenv("HOME", h.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (h + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (h + "/.cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ + "/runtime").c_str(), 1);
    setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
    std::vector<char> cwd(4096);
    if (getcwd(cwd.data(), cwd.size()) != nullptr) previousCwd_ = cwd.data();
    // Files written by relative name land here, never beside the test program.
    if (chdir((root_ + "/cwd").c_str()) != 0)
      throw std::runtime_error("cannot enter " + root_ + "/cwd: " + std::strerror(errno));
  } catch (...) {
    RemoveTree(root_);
    throw;
  }
}

TestAccount::~TestAccount() {
  if (!previousCwd_.empty() && chdir(previousCwd_.c_str()) != 0) (void)chdir("/");
  RemoveTree(root_);
}

void UseTestMachine() {
  setenv("VX_CAMERA", "test", 0);
  setenv("VX_MICROPHONE", "none", 0);
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("TZ", "UTC", 1);
}

}  // namespace testsupport
