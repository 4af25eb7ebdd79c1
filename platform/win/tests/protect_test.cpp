/*
 * Checks that secrets are stored encrypted and can be read back only with the key kept under the
 * config folder. Each test points XDG_CONFIG_HOME at a temporary folder, so it works with a key of
 * its own.
 */
#include "win/protect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testsupport/TempDir.h"
#include "win/strings.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

TEST(Protect, RoundTripNeverInTheClear) {
  TempDir cfg;
  ScopedEnv env("XDG_CONFIG_HOME", cfg.path());
  const std::u16string secret = u"s3cr3t-密钥";
  const auto stored = win::ProtectSecret(secret);
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(win::IsProtectedSecret(*stored));
  EXPECT_EQ(stored->find(u"s3cr3t"), std::u16string::npos);
  EXPECT_NE(*win::ProtectSecret(secret), *stored);  // fresh nonce each time
  EXPECT_EQ(win::UnprotectSecret(*stored), secret);

  struct stat st;
  ASSERT_EQ(stat(win::SecretKeyPath().c_str(), &st), 0);
  // The first ProtectSecret call made the key file. The mask drops the file type bits and leaves
  // the permissions: read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Protect, PlainLegacyValuesAndDamagedValues) {
  TempDir cfg;
  ScopedEnv env("XDG_CONFIG_HOME", cfg.path());
  EXPECT_EQ(win::UnprotectSecret(u"legacy-plain"), u"legacy-plain");
  EXPECT_EQ(win::UnprotectSecret(u""), u"");
  auto stored = *win::ProtectSecret(u"abc");
  // Swapping in A, or B where an A already stands, guarantees that the character really changes.
  stored[stored.size() - 3] = stored[stored.size() - 3] == u'A' ? u'B' : u'A';
  EXPECT_FALSE(win::UnprotectSecret(stored).has_value());
  EXPECT_FALSE(win::UnprotectSecret(u"vxp1:!!notbase64").has_value());
}

TEST(Protect, AnotherKeyCannotRead) {
  TempDir a;
  TempDir b;
  std::u16string stored;
  {
    ScopedEnv env("XDG_CONFIG_HOME", a.path());
    stored = *win::ProtectSecret(u"abc");
  }
  ScopedEnv env("XDG_CONFIG_HOME", b.path());
  // Gives folder b a key of its own, so the refusal below comes from a wrong key and not from a
  // missing one.
  win::ProtectSecret(u"makes key b");
  EXPECT_FALSE(win::UnprotectSecret(stored).has_value());
}

}  // namespace
