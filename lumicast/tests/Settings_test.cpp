// The settings file: where it lives, what it holds after a change, and
// values that cannot be read.
#include <sys/stat.h>

#include <QFile>
#include <memory>

#include "testsupport/BadFiles.h"
#include "testsupport/SpecialFiles.h"
#include "testsupport/TempDir.h"
#include "tests/BoothFixture.h"

namespace {

// Keys are written through the shared store from settingsStore() and read back from the file's raw
// text, from a second QSettings on the same path, or through ReadMatrix. The plain TEST does
// without the booth: it opens its own stores with OpenSettingsFile on a path in a temporary
// folder.
class SettingsTest : public BoothTest {};

TEST_F(SettingsTest, KeysLandInKioskoIniInDocumentsAndReadBack) {
  EXPECT_EQ(lumicast::SettingsFilePath(), Documents() + "/Kiosko.ini");
  QSettings* s = settingsStore();
  EXPECT_EQ(s, settingsStore());
  s->setValue("image_index", 7);
  s->setValue("text", QString::fromUtf8("水印 text"));
  s->setValue("matrix", QMatrix(2, 0, 0, 2, 5, 6));
  s->setValue("showRect", QRect(1, 2, 3, 4));
  // Changes may sit in memory until a sync, and the raw read below needs them on disk.
  s->sync();
  QFile f(lumicast::SettingsFilePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  EXPECT_TRUE(text.startsWith("[General]")) << text.toStdString();
  EXPECT_TRUE(text.contains("image_index=7"));
  QSettings again(lumicast::SettingsFilePath(), QSettings::IniFormat);
  EXPECT_EQ(again.value("text").toString(), QString::fromUtf8("水印 text"));
  EXPECT_EQ(again.value("matrix").value<QMatrix>(), QMatrix(2, 0, 0, 2, 5, 6));
  EXPECT_EQ(again.value("showRect").toRect(), QRect(1, 2, 3, 4));
}

TEST_F(SettingsTest, AMatrixThatIsNotOneReadsAsIdentityAndAMissingOneAsItsDefault) {
  const QMatrix fallback(0.8, 0, 0, 0.8, 10, 0);
  EXPECT_EQ(lumicast::ReadMatrix("matrix", fallback), fallback);
  settingsStore()->setValue("matrix", "garbage");
  // A missing key gives the fallback, but a value that does not convert gives the identity.
  EXPECT_TRUE(lumicast::ReadMatrix("matrix", fallback).isIdentity());
}

// A settings path that is no regular file is neither read nor replaced:
// the settings hold for the run, the device or FIFO stays what it was.
TEST(SettingsFile, APathThatIsNoRegularFileIsLeftAlone) {
  testsupport::TempDir dir;
  const std::string path = dir / "Kiosko.ini";
  for (testsupport::BadFile kind : {testsupport::BadFile::kDevNull, testsupport::BadFile::kFifo,
                                    testsupport::BadFile::kFolder}) {
    SCOPED_TRACE(testsupport::BadFileName(kind));
    testsupport::BadFileInPlace bad(path, kind);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    std::unique_ptr<QSettings> s(lumicast::OpenSettingsFile(QString::fromStdString(path)));
    s->setValue("image_index", 7);
    s->sync();
    EXPECT_EQ(s->value("image_index").toInt(), 7);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The type bits show that the entry is still a device, FIFO or folder, and the inode that no
    // new file was renamed over it.
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  EXPECT_TRUE(testsupport::IsCharDevice("/dev/null"));
  // The last bad entry went out of scope with the loop. Now the value must reach the disk, which
  // rules out that the store simply never saves.
  std::unique_ptr<QSettings> s(lumicast::OpenSettingsFile(QString::fromStdString(path)));
  s->setValue("image_index", 8);
  s->sync();
  EXPECT_NE(testsupport::ReadFile(path).find("image_index=8"), std::string::npos);
}

}  // namespace
