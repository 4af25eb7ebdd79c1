// A private user environment for the store tests: home, XDG folders (and so
// the registry stand-in and the secret key), a program folder and a books
// folder, all inside one temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testsupport/TempDir.h"
#include "testsupport/Utf16.h"
#include "win/paths.h"
#include "win/strings.h"

class StoreTest : public ::testing::Test {
 protected:
  StoreTest()
      : home_("HOME", dir_.path()),
        config_("XDG_CONFIG_HOME", dir_ / "config"),
        data_("XDG_DATA_HOME", dir_ / "data") {
    win::MakeDirectories(dir_ / "program");
    win::OverrideProgramFolder(dir_ / "program");
  }
  ~StoreTest() override { win::OverrideProgramFolder(""); }

  // HKCU\Software\Vellox\Vellox Book Scanner, value Language.
  void SetRegistryLanguage(const std::string& value) {
    testsupport::WriteFile(dir_ / "config/vellox/registry.ini",
                           "[HKEY_CURRENT_USER\\Software\\Vellox\\Vellox Book Scanner]\nLanguage=" +
                               value + "\n");
  }
  std::string ConfigPath() const { return dir_ / "program/Config.xml"; }
  std::string Read(const std::string& path) const { return testsupport::ReadFile(path); }
  std::string Documents() const { return dir_ / "Documents"; }

  testsupport::TempDir dir_;
  testsupport::ScopedEnv home_;
  testsupport::ScopedEnv config_;
  testsupport::ScopedEnv data_;
};
