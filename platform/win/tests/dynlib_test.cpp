/*
 * Loads small probe libraries by name and tells copies apart by the number their ProbeValue
 * function returns. The first test moves the process into another folder, so a loader that
 * searched the current directory would be caught. The second checks that names with a folder in
 * them are refused and that a folder has to be given separately.
 */
#include "win/dynlib.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "win/paths.h"

namespace {

class CurrentDirectory {
 public:
  explicit CurrentDirectory(const char* dir) {
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : "/";
    EXPECT_EQ(chdir(dir), 0);
  }
  // Puts the old directory back even when an ASSERT leaves the test early, because the directory
  // belongs to the whole process.
  ~CurrentDirectory() { (void)chdir(old_.c_str()); }

 private:
  std::string old_;
};

int ValueOf(HMODULE m) {
  auto fn = reinterpret_cast<int (*)()>(GetProcAddress(m, "ProbeValue"));
  // A missing symbol gives -1, which differs from the expected probe values 1 and 3.
  return fn ? fn() : -1;
}

TEST(DynamicLibrary, BareNameLoadsFromTheCallersFolderNotTheCurrentDirectory) {
  CurrentDirectory cwd(PROBE_ELSEWHERE_DIR);
  for (const char* name : {"vxprobe", "vxprobe.dll", "VXPROBE.DLL", "libvxprobe.so"}) {
    HMODULE m = LoadLibraryA(name);
    ASSERT_NE(m, nullptr) << name << ": " << win::LastLoadError();
    EXPECT_EQ(ValueOf(m), 1) << name;  // the copy beside the program
    EXPECT_TRUE(FreeLibrary(m));
  }
  // Present only in the current directory: not found.
  EXPECT_EQ(LoadLibraryA("vxcwdonly"), nullptr);
  EXPECT_FALSE(win::LastLoadError().empty());
}

TEST(DynamicLibrary, RefusesPathsAndFindsInAGivenFolder) {
  EXPECT_EQ(LoadLibraryA("../vxprobe"), nullptr);
  EXPECT_EQ(LoadLibraryA("elsewhere\\vxprobe"), nullptr);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  win::Library lib(win::LoadLibraryFromFolder(PROBE_ELSEWHERE_DIR, "vxcwdonly.dll"));
  ASSERT_TRUE(lib);
  EXPECT_EQ(lib.Symbol<int (*)()>("ProbeValue")(), 3);
  EXPECT_EQ(lib.Symbol<int (*)()>("NoSuchSymbol"), nullptr);
}

}  // namespace
