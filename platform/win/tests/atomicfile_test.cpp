/*
 * Checks on real files that a write either replaces its target whole or leaves what was there,
 * with no temporary file beside it. The tests work in temporary folders and judge the outcome from
 * outside, by content, mode bits, entry counts and returned errors. FIFOs and character devices
 * are written in place, so there the file type must survive instead. Later tests add a forked
 * process whose temporary file a sweep must respect, and a recorder of durable steps whose order
 * shows flushes before renames and folder syncs when they are due.
 */
#include "win/atomicfile.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "testsupport/DurableSteps.h"
#include "testsupport/SpecialFiles.h"
#include "testsupport/TempDir.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

// Gives -1 when stat fails, a value no permission bits can have, so a missing file cannot pass for
// one of mode 0.
int ModeOf(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// Counts direct entries, names with a leading dot included, which is how a forgotten temporary
// file shows up. It does not descend into subfolders.
size_t EntriesIn(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(AtomicFile, ReplacesContentAndKeepsMode) {
  TempDir dir;
  const std::string f = dir / "Config.xml";
  testsupport::WriteFile(f, "old");
  // With the common umask 022 a new file would come out as 0644, so finding 0640 afterwards shows
  // that the mode was carried over from the old file.
  chmod(f.c_str(), 0640);
  ASSERT_TRUE(win::WriteFileAtomically(f, std::string_view("new content")).ok);
  EXPECT_EQ(ReadFile(f), "new content");
  EXPECT_EQ(ModeOf(f), 0640);
  EXPECT_EQ(EntriesIn(dir.path()), 1u);  // no temporary file left
}

TEST(AtomicFile, WritesThroughSymlinks) {
  TempDir dir;
  testsupport::WriteFile(dir / "real/Config.xml", "old");
  ASSERT_EQ(symlink((dir / "real/Config.xml").c_str(), (dir / "link.xml").c_str()), 0);
  ASSERT_TRUE(win::WriteFileAtomically(dir / "link.xml", std::string_view("new")).ok);
  EXPECT_EQ(ReadFile(dir / "real/Config.xml"), "new");
  struct stat st;
  // lstat looks at the link itself. stat would follow it and see a regular file whether or not the
  // link had been replaced.
  ASSERT_EQ(lstat((dir / "link.xml").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(AtomicFile, FailureLeavesTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir;
  const std::string f = dir / "ro/Config.xml";
  testsupport::WriteFile(f, "precious");
  // Without write permission on the folder no entry can be made or renamed in it, though the file
  // itself stays writable. A writer that opened the old file directly would therefore succeed here
  // and spoil it.
  chmod((dir / "ro").c_str(), 0555);
  const win::AtomicWriteResult r = win::WriteFileAtomically(f, std::string_view("x"));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.message.empty());
  EXPECT_EQ(ReadFile(f), "precious");
}

TEST(AtomicFile, FailedRenameReportsAndKeepsWhatWasThere) {
  // A folder in the target's place cannot be replaced by a file, even by root.
  TempDir dir;
  testsupport::WriteFile(dir / "Config.xml/inside", "kept");
  const win::AtomicWriteResult r = win::WriteFileAtomically(dir / "Config.xml", std::string_view("x"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error, 0);
  EXPECT_EQ(ReadFile(dir / "Config.xml/inside"), "kept");
  // The one entry is the folder Config.xml itself; the file inside it is not counted.
  EXPECT_EQ(EntriesIn(dir.path()), 1u);  // the temporary file is gone
}

bool IsFifo(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST(AtomicFile, FifosAreWrittenInPlace) {
  TempDir dir;
  // The first round writes to the FIFO by its own name, the second through a symbolic link to it.
  // Each round makes a new FIFO and reader.
  for (const char* name : {"out.fifo", "link.txt"}) {
    SCOPED_TRACE(name);
    testsupport::FifoReader reader(dir / "out.fifo");
    ASSERT_TRUE(reader.Made());
    if (std::string(name) == "link.txt") std::filesystem::create_symlink(dir / "out.fifo", dir / name);
    ASSERT_TRUE(win::WriteFileAtomically(dir / name, std::string_view("page text")).ok);
    EXPECT_EQ(reader.Text(), "page text");
    EXPECT_TRUE(IsFifo(dir / "out.fifo"));
    EXPECT_EQ(EntriesIn(dir.path()), std::string(name) == "link.txt" ? 2u : 1u);  // no temporary file
    // The FIFO has to go so that the next round can make its own under the same name. In the first
    // round there is no link.txt, and remove() just returns false for a missing path.
    std::filesystem::remove(dir / "out.fifo");
    std::filesystem::remove(dir / "link.txt");
  }
  // A writer that takes a path writes into the FIFO itself; a replacer that
  // ends without Commit() leaves it there.
  testsupport::FifoReader reader(dir / "out.fifo");
  {
    win::AtomicFileReplacer r(dir / "out.fifo");
    ASSERT_TRUE(r.InPlace());
    ASSERT_EQ(r.TempPath(), dir / "out.fifo");
    std::FILE* f = std::fopen(r.TempPath().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("whole", f);
    // Closing the stream pushes the buffered text into the FIFO and ends this writer's side,
    // without which a reader would not see the end of the text.
    std::fclose(f);
    EXPECT_TRUE(r.Commit().ok);
  }
  EXPECT_EQ(reader.Text(), "whole");
  { win::AtomicFileReplacer dropped(dir / "out.fifo"); }
  EXPECT_TRUE(IsFifo(dir / "out.fifo"));
}

TEST(AtomicFile, CharacterDevicesAreWrittenInPlaceAndStay) {
  TempDir dir;
  struct stat before;
  ASSERT_EQ(stat("/dev/null", &before), 0);
  std::filesystem::create_symlink("/dev/null", dir / "null.txt");
  std::vector<std::string> targets = {dir / "null.txt"};
  // Making a device node usually needs privileges, so these targets are added only where it works.
  // They matter because they lie in a folder the test can change, where a mistaken unlink or
  // rename would succeed, while /dev is normally protected by its permissions.
  if (testsupport::MakeOwnNullDevice(dir / "own")) {
    std::filesystem::create_symlink(dir / "own", dir / "own.txt");
    targets.push_back(dir / "own");
    targets.push_back(dir / "own.txt");
  }
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    EXPECT_TRUE(win::WriteFileAtomically(target, std::string_view("discarded")).ok);
    { win::AtomicFileReplacer dropped(target); }
    // Committed without writing anything: for a target written in place there is no temporary file
    // to move, and Commit() still succeeds.
    win::AtomicFileReplacer r(target);
    EXPECT_TRUE(r.InPlace());
    EXPECT_TRUE(r.Commit().ok);
    EXPECT_TRUE(testsupport::IsCharDevice(target));
  }
  struct stat after;
  ASSERT_EQ(stat("/dev/null", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  // The same inode and device number show that the node is the one from before the writes, not a
  // new one put in its place.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_rdev, before.st_rdev);
}

TEST(AtomicFile, FoldersAndSocketsAreRefused) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_directory_symlink(dir / "folder", dir / "folder-link");
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock = dir / "sock";
  // sun_path is a short fixed array and strcpy checks no length. The comparison is strict to leave
  // room for the terminating null.
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sock.c_str());
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  for (const char* name : {"folder", "folder-link", "sock"}) {
    SCOPED_TRACE(name);
    const win::AtomicWriteResult r = win::WriteFileAtomically(dir / name, std::string_view("x"));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error, 0);
    EXPECT_NE(r.message.find(std::string(name) == "sock" ? "a socket" : "a folder"), std::string::npos)
        << r.message;
    win::AtomicFileReplacer replacer(dir / name);
    // A refused target has an empty temporary path, so a caller has to test for that before
    // opening it. Commit() then fails as well.
    EXPECT_TRUE(replacer.TempPath().empty());
    EXPECT_FALSE(replacer.Commit().ok);
  }
  // Closing the descriptor does not remove the socket's name from the folder, so the entry count
  // below is 3: folder, folder-link and sock.
  close(s);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
  EXPECT_EQ(EntriesIn(dir / "folder"), 0u);
  EXPECT_EQ(EntriesIn(dir.path()), 3u);  // nothing written beside them
}

// The end of each block is the step under test. Without Commit() the destructor removes the
// half-written file and the target never appears; with it the target holds the whole text.
TEST(AtomicFile, ReplacerCommitsOrCleansUp) {
  TempDir dir;
  const std::string f = dir / "out.pdf";
  {
    win::AtomicFileReplacer r(f);
    testsupport::WriteFile(r.TempPath(), "half");
  }
  EXPECT_FALSE(std::filesystem::exists(f));
  EXPECT_EQ(EntriesIn(dir.path()), 0u);
  {
    win::AtomicFileReplacer r(f);
    testsupport::WriteFile(r.TempPath(), "whole");
    EXPECT_TRUE(r.Commit().ok);
  }
  EXPECT_EQ(ReadFile(f), "whole");
}

// Temporary files of killed writers beside the target, and files that only
// look alike.
struct Leftovers {
  // A stale name is a dot, the target's name, another dot and six letters or digits. The names to
  // keep each miss by one point: "abc" has three characters, "Ab12Cd7" seven, "Ab-2Cd" a hyphen,
  // one has no leading dot, and the last two belong to other targets.
  explicit Leftovers(const TempDir& dir) : dir(dir) {
    testsupport::WriteFile(dir / "Config.xml", "old");
    for (const char* stale : {".Config.xml.Ab12Cd", ".Config.xml.zzzzzz"})
      testsupport::WriteFile(dir / stale, "half");
    for (const char* other : {".Config.xml.abc", ".Config.xml.Ab12Cd7", ".Config.xml.Ab-2Cd",
                              "Config.xml.Ab12Cd", ".Other.xml.Ab12Cd", ".Config.xm.Ab12Cd"})
      testsupport::WriteFile(dir / other, "keep");
    // Dir123 and Lnk123 fit the pattern fully, so only the file type tells these two from stale
    // files. A sweep that went by name alone would take them.
    std::filesystem::create_directory(dir / ".Config.xml.Dir123");
    std::filesystem::create_symlink(dir / "Config.xml", dir / ".Config.xml.Lnk123");
  }
  // Uses lstat so that a symbolic link counts as an entry of its own, whatever has become of the
  // file it points to.
  bool Exists(const std::string& name) const {
    struct stat st;
    return lstat((dir / name).c_str(), &st) == 0;
  }
  // Everything but the two stale files is still there.
  void ExpectOthersKept() const {
    for (const char* other : {".Config.xml.abc", ".Config.xml.Ab12Cd7", ".Config.xml.Ab-2Cd",
                              "Config.xml.Ab12Cd", ".Other.xml.Ab12Cd", ".Config.xm.Ab12Cd",
                              ".Config.xml.Dir123", ".Config.xml.Lnk123", "Config.xml"})
      EXPECT_TRUE(Exists(other)) << other;
  }
  // Only a reference, so the TempDir has to outlive this object; the tests declare it first for
  // that reason.
  const TempDir& dir;
};

TEST(AtomicFile, StaleTemporaryFilesAreRemovedBeforeAWrite) {
  TempDir dir;
  Leftovers left(dir);
  ASSERT_TRUE(win::WriteFileAtomically(dir / "Config.xml", std::string_view("new")).ok);
  EXPECT_FALSE(left.Exists(".Config.xml.Ab12Cd"));
  EXPECT_FALSE(left.Exists(".Config.xml.zzzzzz"));
  left.ExpectOthersKept();
  EXPECT_EQ(ReadFile(dir / "Config.xml"), "new");
  // The write has already removed both stale files, so a separate sweep finds nothing to count.
  EXPECT_EQ(win::RemoveStaleTemporaryFiles(dir / "Config.xml"), 0);
}

// A writer in another process that created its temporary file and then
// waits (as one that is still writing); it reports the file's path.
class LiveWriter {
 public:
  // Two pipes tie the processes together: the child sends its temporary path through toParent,
  // then blocks on toChild until End() releases it. The constructor returns once the whole path
  // has arrived, so no test has to sleep. If a pipe or the fork fails, TempPath() stays empty,
  // which the tests assert against first.
  explicit LiveWriter(const std::string& target) {
    int toParent[2], toChild[2];
    if (pipe(toParent) != 0 || pipe(toChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(toParent[0]);
      // The child must drop its own copy of this write end. While it held one, its read below
      // would never see the end of the pipe and the process would never exit.
      close(toChild[1]);
      // Never deleted, and _exit() runs no destructors of static objects either, so nothing in the
      // child removes the temporary file.
      auto* replacer = new win::AtomicFileReplacer(target);
      const std::string& temp = replacer->TempPath();
      if (write(toParent[1], temp.data(), temp.size()) < 0) _exit(2);
      // Closing the pipe is the end mark: the path is sent without a length or terminator, and the
      // parent reads until read() returns 0.
      close(toParent[1]);
      char c;
      (void)!read(toChild[0], &c, 1);
      _exit(0);  // killed, as it were: the temporary file stays
    }
    // The parent's copy of the write end has to be closed before the loop below, or read() would
    // wait for ever after the child closed its own.
    close(toParent[1]);
    close(toChild[0]);
    release_ = toChild[1];
    char buf[4096];
    ssize_t n;
    while ((n = read(toParent[0], buf, sizeof buf)) > 0) temp_.append(buf, static_cast<size_t>(n));
    close(toParent[0]);
  }
  ~LiveWriter() { End(); }
  const std::string& TempPath() const { return temp_; }
  // Closing the pipe makes the child's read return 0, and the child exits. waitpid() then waits
  // until it is really gone, so a sweep after End() meets no live writer. Setting pid_ to -1 makes
  // a second call, such as the destructor's, do nothing.
  void End() {
    if (pid_ <= 0) return;
    close(release_);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  std::string temp_;
};

TEST(AtomicFile, FilesOfALiveWriterAreLeftAlone) {
  TempDir dir;
  Leftovers left(dir);
  const std::string target = dir / "Config.xml";
  LiveWriter writer(target);
  ASSERT_FALSE(writer.TempPath().empty());
  // The writer swept the stale files before creating its own.
  EXPECT_FALSE(left.Exists(".Config.xml.Ab12Cd"));
  // Put back after the writer's own sweep, so that there is a stale file to leave alone while the
  // writer lives.
  testsupport::WriteFile(dir / ".Config.xml.Ab12Cd", "half");
  // While it lives, neither a start-up sweep nor another write takes its
  // file (or anything else).
  EXPECT_EQ(win::RemoveStaleTemporaryFiles(target), 0);
  ASSERT_TRUE(win::WriteFileAtomically(target, std::string_view("new")).ok);
  EXPECT_TRUE(std::filesystem::exists(writer.TempPath()));
  EXPECT_TRUE(left.Exists(".Config.xml.Ab12Cd"));
  // Once it is gone, its file and the stale one are.
  writer.End();
  // The two are the dead writer's file and the Ab12Cd put back above. The zzzzzz file is not among
  // them, since the writer's first sweep took it.
  EXPECT_EQ(win::RemoveStaleTemporaryFiles(target), 2);
  EXPECT_FALSE(std::filesystem::exists(writer.TempPath()));
  left.ExpectOthersKept();
  EXPECT_EQ(ReadFile(target), "new");
}

// Names up to the file system's 255 bytes are written whatever the length
// of the temporary name's long form; a stale short-form temporary is swept.
TEST(AtomicFile, NamesUpToTheLimitAreWritten) {
  const std::string cjk = "\xe4\xb9\xa6";  // one CJK character, 3 bytes in UTF-8
  auto repeat = [](const std::string& unit, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += unit;
    return s;
  };
  // The long form adds two dots and six characters to the name. A name of 247 bytes thus gives 255
  // and still fits, while 248 gives 256 and needs the short form. The limit counts bytes, not
  // characters: 84 CJK characters make 252 bytes, and "xyz" brings them to 255.
  struct Case {
    std::string name;
    bool written;
  } cases[] = {
      {std::string(247, 'a'), true},  {std::string(248, 'b'), true},
      {std::string(255, 'c'), true},  {std::string(256, 'd'), false},
      {repeat(cjk, 84) + "xyz", true},  // 255 bytes
      {repeat(cjk, 86), false},         // 258 bytes
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string target = dir / c.name;
    if (c.written) {
      std::string stale;
      {
        // The temporary name this target gets, left behind as by a killed writer.
        win::AtomicFileReplacer killed(target);
        // Copied because the replacer and its temporary file are gone at the end of the block. The
        // file is then written again under this name, now with no writer behind it.
        stale = killed.TempPath();
        ASSERT_FALSE(stale.empty()) << c.name.size();
      }
      // Taking off the folder's path and one slash leaves the length of the temporary name alone,
      // which has to fit the same 255 bytes.
      EXPECT_LE(stale.size() - dir.path().size() - 1, 255u);
      testsupport::WriteFile(stale, "half");
      ASSERT_EQ(EntriesIn(dir.path()), 1u);
      EXPECT_TRUE(win::WriteFileAtomically(target, std::string_view("page")).ok) << c.name.size();
      EXPECT_EQ(ReadFile(target), "page");
      EXPECT_EQ(EntriesIn(dir.path()), 1u) << c.name.size();  // the stale one went
    } else {
      const win::AtomicWriteResult r = win::WriteFileAtomically(target, std::string_view("page"));
      EXPECT_FALSE(r.ok) << c.name.size();
      EXPECT_EQ(EntriesIn(dir.path()), 0u);
    }
  }
}

TEST(AtomicFile, FolderSweepTakesStaleFilesOfEveryTarget) {
  TempDir dir;
  Leftovers left(dir);
  // No target called 20261215_193013_446_left.jpg exists in the folder. The folder sweep goes by
  // the form of the temporary name and does not need the target.
  testsupport::WriteFile(dir / ".20261215_193013_446_left.jpg.2gfoFq", "half");
  testsupport::WriteFile(dir / ".~0123456789abcdef.Xy12Zw", "half");
  testsupport::WriteFile(dir / "sub/.page.jpg.Ab12Cd", "below");
  const std::string target = dir / "page.jpg";
  LiveWriter writer(target);
  ASSERT_FALSE(writer.TempPath().empty());
  // One live writer holds off the sweep of the whole folder, stale files of unrelated targets
  // included.
  EXPECT_EQ(win::RemoveStaleTemporaryFilesIn(dir.path()), 0);  // a writer is active
  writer.End();
  // Both of Config.xml's, the two other targets', the page's, the short form
  // and the dead writer's; nothing below the folder.
  EXPECT_EQ(win::RemoveStaleTemporaryFilesIn(dir.path()), 7);
  // ExpectOthersKept() would not do here: .Other.xml.Ab12Cd and .Config.xm.Ab12Cd are stale files
  // of their own targets, so a folder sweep takes them where a sweep for Config.xml does not.
  for (const char* other : {".Config.xml.abc", ".Config.xml.Ab12Cd7", ".Config.xml.Ab-2Cd",
                            "Config.xml.Ab12Cd", ".Config.xml.Dir123", ".Config.xml.Lnk123",
                            "Config.xml", "sub/.page.jpg.Ab12Cd"})
    EXPECT_TRUE(left.Exists(other)) << other;
  std::filesystem::create_directory_symlink(dir / "sub", dir / "linked");
  // The file in sub has a stale name, but the folder is reached through a symbolic link, so the
  // sweep takes nothing.
  EXPECT_EQ(win::RemoveStaleTemporaryFilesIn(dir / "linked"), 0);
  EXPECT_TRUE(left.Exists("sub/.page.jpg.Ab12Cd"));
}

using testsupport::DurableSteps;

TEST(AtomicFile, DeferredFolderSyncsComeOnceEachAtTheOutermostScopesEnd) {
  using win::DurableStep;
  TempDir dir;
  const std::string a = dir / "a", b = dir / "b";
  std::filesystem::create_directories(a);
  std::filesystem::create_directories(b);
  DurableSteps steps;
  {
    const win::DeferredFolderSyncs outer;
    {
      const win::DeferredFolderSyncs inner;
      for (const std::string& f : {a + "/1.jpg", b + "/1.jpg", a + "/2.jpg"})
        ASSERT_TRUE(win::WriteFileAtomically(f, std::string_view("page")).ok);
      // A write on another thread is not deferred.
      std::thread([&] { ASSERT_TRUE(win::WriteFileAtomically(b + "/other", std::string_view("x")).ok); }).join();
      // This 1 is the other thread's sync. The sync for b/1.jpg, written by the main thread, is
      // still owed.
      EXPECT_EQ(steps.Count(DurableStep::kFolderSynced, b), 1);
    }
    // Each file flushed and renamed; only the other thread's folder synced.
    for (const std::string& f : {a + "/1.jpg", b + "/1.jpg", a + "/2.jpg"})
      EXPECT_EQ(steps.Count(DurableStep::kRenamed, f), 1) << f;
    // The inner scope has ended, yet nothing more is synced, because the outer one is still open.
    EXPECT_EQ(steps.Count(DurableStep::kFolderSynced, a), 0);
    EXPECT_EQ(steps.Count(DurableStep::kFolderSynced, b), 1);
  }
  // Two files went into a, but it is synced once. The 2 for b is the other thread's immediate sync
  // and the deferred one.
  EXPECT_EQ(steps.Count(DurableStep::kFolderSynced, a), 1);
  EXPECT_EQ(steps.Count(DurableStep::kFolderSynced, b), 2);
  // Every file was flushed before its rename.
  std::vector<std::string> flushed;
  // Steps are walked in the order they happened, so a rename recorded before its flush would not
  // find its name in the list. Take() also empties the record, so the counts below start from
  // zero.
  for (const auto& [step, path] : steps.Take()) {
    // Cutting at the last dot removes the random ending: "a/.1.jpg.Ab12Cd" becomes "a/.1.jpg". The
    // rename is recorded under the target "a/1.jpg", which gets a dot before its file name below
    // so that the two can be compared.
    if (step == DurableStep::kFlushed) flushed.push_back(path.substr(0, path.rfind('.')));
    if (step == DurableStep::kRenamed) {
      const std::string name = path.substr(path.rfind('/') + 1);
      const std::string temp = path.substr(0, path.rfind('/') + 1) + "." + name;
      EXPECT_NE(std::find(flushed.begin(), flushed.end(), temp), flushed.end()) << path;
    }
  }
  // SyncDeferredFolders() syncs what is owed so far, and nothing twice.
  {
    const win::DeferredFolderSyncs scope;
    ASSERT_TRUE(win::WriteFileAtomically(a + "/3.jpg", std::string_view("page")).ok);
    win::SyncDeferredFolders();
    EXPECT_EQ(steps.Count(DurableStep::kFolderSynced, a), 1);
  }
  // Still 1 after the scope has ended, so the explicit call cleared the debt.
  EXPECT_EQ(steps.Count(DurableStep::kFolderSynced, a), 1);
  // Outside a scope every rename's folder is synced at once.
  ASSERT_TRUE(win::WriteFileAtomically(a + "/4.jpg", std::string_view("page")).ok);
  EXPECT_EQ(steps.Count(DurableStep::kFolderSynced, a), 2);
}

// The listing is renamed into place only after every folder owed a sync is
// synced, once each, and after its own flush; it is not owed twice.
TEST(AtomicFile, AListingLandsAfterTheFoldersItListsAreSynced) {
  using win::DurableStep;
  TempDir dir;
  const std::string a = dir / "a", b = dir / "b", list = dir / "Config.xml";
  std::filesystem::create_directories(a);
  std::filesystem::create_directories(b);
  testsupport::WriteFile(list, "old");
  DurableSteps steps;
  {
    const win::DeferredFolderSyncs scope;
    for (const std::string& f : {a + "/1.jpg", b + "/1.jpg", a + "/2.jpg"})
      ASSERT_TRUE(win::WriteFileAtomically(f, std::string_view("page")).ok);
    ASSERT_TRUE(win::WriteListingAtomically(list, "new").ok);
    EXPECT_EQ(ReadFile(list), "new");
    const std::vector<DurableSteps::Step> seen = steps.Take();
    // Gives the position of a step's first occurrence, or seen.size() if it never happened, so a
    // missing step compares as later than all recorded ones and fails the checks.
    auto at = [&seen](DurableStep step, const std::string& path) {
      return static_cast<size_t>(std::find(seen.begin(), seen.end(), DurableSteps::Step{step, path}) - seen.begin());
    };
    const size_t listed = at(DurableStep::kRenamed, list);
    // Has to hold first: were the rename missing, listed would equal seen.size(), and the
    // comparisons below could pass without proving an order.
    ASSERT_LT(listed, seen.size());
    EXPECT_LT(at(DurableStep::kFolderSynced, a), listed);
    EXPECT_LT(at(DurableStep::kFolderSynced, b), listed);
    // Starts at the "not found" value as well. The temporary name ends in random characters, so
    // the loop compares only the beginning; rfind with position 0 matches nowhere but at the
    // start.
    size_t flushed = seen.size();
    for (size_t i = 0; i < seen.size(); ++i)
      if (seen[i].first == DurableStep::kFlushed && seen[i].second.rfind(dir / ".Config.xml.", 0) == 0) flushed = i;
    EXPECT_LT(flushed, listed);
    for (const std::string& folder : {a, b})
      EXPECT_EQ(std::count(seen.begin(), seen.end(), DurableSteps::Step{DurableStep::kFolderSynced, folder}), 1)
          << folder;
    // Nothing is owed now but the listing's own folder.
    EXPECT_EQ(steps.Count(DurableStep::kFolderSynced, dir.path()), 0);
  }
  // The end of the scope syncs the listing's own folder. Folders a and b, synced before the
  // rename, are not synced again.
  EXPECT_EQ(steps.Count(DurableStep::kFolderSynced, dir.path()), 1);
  EXPECT_EQ(steps.Count(DurableStep::kFolderSynced, a), 0);
  // With nothing owed it is a plain atomic write.
  ASSERT_TRUE(win::WriteListingAtomically(list, "newer").ok);
  EXPECT_EQ(ReadFile(list), "newer");
  // No scope is open any more, so the second listing's folder is synced at once and the count goes
  // from 1 to 2.
  EXPECT_EQ(steps.Count(DurableStep::kFolderSynced, dir.path()), 2);
}

TEST(AtomicFile, AFlushStartedEarlyIsTheOneTheCommitWaitsFor) {
  using win::DurableStep;
  TempDir dir;
  const std::string f = dir / "page.jpg";
  testsupport::WriteFile(f, "old");
  chmod(f.c_str(), 0640);
  DurableSteps steps;
  {
    win::AtomicFileReplacer r(f);
    testsupport::WriteFile(r.TempPath(), "new");
    // Called once the temporary file is complete, since a flush covers what has been written by
    // then.
    r.StartFlush();
    r.StartFlush();  // a second call starts nothing
    ASSERT_TRUE(r.Commit().ok);
  }
  EXPECT_EQ(ReadFile(f), "new");
  EXPECT_EQ(ModeOf(f), 0640);
  EXPECT_EQ(steps.Count(DurableStep::kRenamed, f), 1);
  int flushes = 0;
  // The comparison adds 1 for a flush and 0 for other steps. Two StartFlush() calls and a Commit()
  // must together come to one.
  for (const auto& [step, path] : steps.Take()) flushes += step == DurableStep::kFlushed;
  EXPECT_EQ(flushes, 1);
  // Started and never committed: the file stays, the temporary file goes.
  {
    win::AtomicFileReplacer r(f);
    testsupport::WriteFile(r.TempPath(), "dropped");
    // The block ends with the flush possibly still under way, so the destructor has to cope with
    // that and still remove the file.
    r.StartFlush();
  }
  EXPECT_EQ(ReadFile(f), "new");
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

}  // namespace
