// Host files against the real file system: the fault number of each failure, and the safe
// replacement that never destroys the file it replaces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "core/faults.h"
#include "host/files.h"
#include "host/terminal_signals.h"
#include "tests/support/file_contents.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/system_calls.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testing::contentsOf;
using testing::openDescriptors;

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The fault a file action raises, and the place it names; 0 and 0 when it completes.
std::pair<int, int> faultAndLineOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunFault& fault) {
    return {fault.faultCode, fault.faultLine};
  }
  return {0, 0};
}

int faultOf(const std::function<void()>& action) {
  return faultAndLineOf(action).first;
}

void save(const fs::path& path, const std::string& text, WriteMode mode) {
  auto file = createHostFile(path.string(), mode);
  file->write(text);
  file->close();
}

std::string readAll(const fs::path& path) {
  auto file = openHostFile(path.string());
  std::string text;
  while (auto byte = file->readByte()) text.push_back(static_cast<char>(*byte));
  return text;
}

// Runs `action` in a child process, as the user nobody when the tests run as root (whom
// permissions do not stop), and returns its exit status.
int inUnprivilegedChild(const std::function<int()>& action) {
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(200);
    _exit(action());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// Runs `action` in a child process with a private tmpfs mounted at `folder` with `options`;
// 254 when this machine gives no such mount.
int withPrivateMount(const fs::path& folder, const char* options,
                     const std::function<int()>& action) {
  pid_t child = fork();
  if (child == 0) {
    int flags = CLONE_NEWNS | (geteuid() == 0 ? 0 : CLONE_NEWUSER);
    if (unshare(flags) != 0) _exit(254);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(254);
    if (mount("none", folder.c_str(), "tmpfs", 0, options) != 0) _exit(254);
    _exit(action());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// Whether the user nobody (uid and gid 65534, no other groups) can open `path` with the shell
// redirection `redirect` ("<" reads, ">>" appends); setpriv drops root's rights for the try.
bool nobodyCanOpen(const fs::path& path, const std::string& redirect) {
  std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c 'exec 3" +
                        redirect + "\"$0\"' '" + path.string() + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The id of a process that has ended and been reaped.
pid_t endedProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tabulon-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    fs::permissions(folder_, fs::perms::all);  // reachable by the unprivileged child
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::all, ignored);
    fs::remove_all(folder_, ignored);
  }

  // The one temporary file in the folder, while a write is in progress.
  fs::path temporary() const {
    fs::path found;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().filename().string().find(".tabulon-") != std::string::npos) {
        EXPECT_TRUE(found.empty()) << "two temporary files";
        found = entry.path();
      }
    }
    EXPECT_FALSE(found.empty()) << "no temporary file";
    return found;
  }

  // The names in the folder, so that a test sees any temporary file left behind.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path folder_;
};

TEST_F(HostFiles, FaultsOfOpeningAndCreating) {
  fs::path missing = folder_ / "missing.QX";
  fs::path noFolder = folder_ / "nowhere" / "a.QX";
  fs::create_directory(folder_ / "sub.QX");
  const auto descriptors = openDescriptors();
  EXPECT_EQ(faultOf([&] { readAll(missing); }), faultCodes::FILE_NOT_FOUND);
  EXPECT_EQ(faultOf([&] { readAll(noFolder); }), faultCodes::PATH_NOT_FOUND);
  EXPECT_EQ(faultOf([&] { readAll(folder_ / "sub.QX"); }), faultCodes::ACCESS_DENIED);
  for (WriteMode mode : {WriteMode::IN_PLACE, WriteMode::REPLACE_SAFELY}) {
    EXPECT_EQ(faultOf([&] { save(noFolder, "x", mode); }), faultCodes::PATH_NOT_FOUND);
    EXPECT_EQ(faultOf([&] { save(folder_ / "sub.QX", "x", mode); }), faultCodes::ACCESS_DENIED);
    EXPECT_EQ(faultOf([&] { save("/dev/full", "x", mode); }), faultCodes::DISK_FULL);
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(names(), std::vector<std::string>{"sub.QX"});
  EXPECT_EQ(openDescriptors(), descriptors);
}

TEST(HostFaults, EachHostErrorHasItsFaultNumber) {
  const std::tuple<int, bool, int16_t> errors[] = {
      {ENOENT, true, faultCodes::FILE_NOT_FOUND},  {ENOENT, false, faultCodes::PATH_NOT_FOUND},
      {ENOTDIR, true, faultCodes::PATH_NOT_FOUND}, {ENOSPC, false, faultCodes::DISK_FULL},
      {EROFS, false, faultCodes::WRITE_PROTECTED}, {EACCES, true, faultCodes::ACCESS_DENIED},
      {EISDIR, false, faultCodes::ACCESS_DENIED},  {EEXIST, false, faultCodes::FILE_EXISTS},
      {EMFILE, true, faultCodes::TOO_MANY_FILES},  {ENXIO, false, faultCodes::DISK_NOT_READY},
      {ENODEV, true, faultCodes::DISK_NOT_READY},  {EIO, true, faultCodes::DEVICE_IO_ERROR},
  };
  for (const auto& [error, reading, fault] : errors) {
    EXPECT_EQ(faultCodeForErrno(error, reading), fault) << std::strerror(error);
  }
}

TEST_F(HostFiles, TheEndOfFileMarkEndsBlockReadsAsItEndsByteReads) {
  writeFile(folder_ / "marked.QX", std::string("ab\x1A") + "\x1B" + "cd");
  auto file = openHostFile((folder_ / "marked.QX").string());
  char buffer[16];
  EXPECT_EQ(file->readBytes(buffer, sizeof buffer), 2u);
  EXPECT_EQ(std::string(buffer, 2), "ab");
  EXPECT_EQ(file->readBytes(buffer, sizeof buffer), 0u);
  EXPECT_EQ(readAll(folder_ / "marked.QX"), "ab");
}

TEST_F(HostFiles, FilesThatMayNotBeReadOrWrittenAreRefused) {
  fs::path locked = folder_ / "locked.QX";
  writeFile(locked, "earlier");
  fs::permissions(locked, fs::perms::none);
  int status = inUnprivilegedChild([&] {
    int reading = faultOf([&] { readAll(locked); });
    int replacing = faultOf([&] { save(locked, "new", WriteMode::REPLACE_SAFELY); });
    int inPlace = faultOf([&] { save(locked, "new", WriteMode::IN_PLACE); });
    return reading == 75 && replacing == 75 && inPlace == 75 ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(contentsOf(locked), "earlier");
  EXPECT_EQ(names(), std::vector<std::string>{"locked.QX"});
}

TEST_F(HostFiles, ReplacingKeepsTheFileUntilItIsWhollyWritten) {
  fs::path saved = folder_ / "SAVED.QX";
  writeFile(saved, "earlier");
  fs::permissions(saved, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  auto file = createHostFile(saved.string(), WriteMode::REPLACE_SAFELY);
  file->write("new bytes");
  EXPECT_EQ(contentsOf(saved), "earlier");  // nothing reaches the name before the close
  EXPECT_EQ(names().size(), 2u);
  file->close();
  EXPECT_EQ(contentsOf(saved), "new bytes");
  EXPECT_EQ(fs::status(saved).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names(), std::vector<std::string>{"SAVED.QX"});

  // Let go without a close, as after a fault: the earlier file stays, the new bytes go.
  auto abandoned = createHostFile(saved.string(), WriteMode::REPLACE_SAFELY);
  abandoned->write("half");
  abandoned.reset();
  EXPECT_EQ(contentsOf(saved), "new bytes");
  EXPECT_EQ(names(), std::vector<std::string>{"SAVED.QX"});
}

TEST_F(HostFiles, ALinkStaysALinkAndItsFileIsReplaced) {
  writeFile(folder_ / "real.QX", "earlier");
  fs::create_symlink(folder_ / "real.QX", folder_ / "link.QX");
  fs::create_symlink("link.QX", folder_ / "chain.QX");  // relative, through a second link
  save(folder_ / "chain.QX", "new", WriteMode::REPLACE_SAFELY);
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.QX"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "chain.QX"));
  EXPECT_EQ(contentsOf(folder_ / "real.QX"), "new");

  // A dangling link is written through: its target is made.
  fs::create_symlink("made.QX", folder_ / "dangling.QX");
  save(folder_ / "dangling.QX", "made", WriteMode::REPLACE_SAFELY);
  EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.QX"));
  EXPECT_EQ(contentsOf(folder_ / "made.QX"), "made");
  EXPECT_EQ(names(),
            (std::vector<std::string>{"chain.QX", "dangling.QX", "link.QX", "made.QX", "real.QX"}));
}

TEST_F(HostFiles, SeveralHardLinksAreWrittenInPlaceAndKept) {
  fs::path saved = folder_ / "SAVED.QX", second = folder_ / "second.QX";
  writeFile(saved, "earlier and longer");
  fs::create_hard_link(saved, second);
  save(saved, "new", WriteMode::REPLACE_SAFELY);
  EXPECT_EQ(fs::hard_link_count(saved), 2u);
  EXPECT_EQ(contentsOf(second), "new");

  // Dropped after part of it was written, as after a fault: the old bytes come back.
  auto abandoned = createHostFile(saved.string(), WriteMode::REPLACE_SAFELY);
  abandoned->write(std::string(1 << 17, 'x'));
  EXPECT_EQ(contentsOf(second).size(), 1u << 17);  // written over the file itself
  abandoned.reset();
  EXPECT_EQ(contentsOf(second), "new");
  EXPECT_EQ(names(), (std::vector<std::string>{"SAVED.QX", "second.QX"}));
}

// The temporary file is private from its creation, whatever the umask, and an existing file's
// mode is given only to the finished file.
TEST_F(HostFiles, AnotherUserCannotOpenTheFileWhileItIsWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run a command as the user nobody";
  fs::path secret = folder_ / "SECRET.QX", fresh = folder_ / "FRESH.QX";
  writeFile(secret, "earlier");
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(nobodyCanOpen(folder_ / ".", "<")) << "nobody cannot reach the test folder";
  struct OpenUmask {
    mode_t earlier = umask(0);
    ~OpenUmask() { umask(earlier); }
  };
  std::optional<OpenUmask> openUmask(std::in_place);
  for (const fs::path& path : {secret, fresh}) {
    auto file = createHostFile(path.string(), WriteMode::REPLACE_SAFELY);
    file->write(std::string(1 << 17, 's'));  // more than the buffer: bytes are in the file
    fs::path inProgress = temporary();
    EXPECT_EQ(modeOf(inProgress), 0600u) << path;
    EXPECT_FALSE(nobodyCanOpen(inProgress, "<")) << path;
    EXPECT_FALSE(nobodyCanOpen(inProgress, ">>")) << path;
    file->close();
  }
  openUmask.reset();
  EXPECT_EQ(modeOf(secret), 0600u);
  EXPECT_FALSE(nobodyCanOpen(secret, "<"));
  EXPECT_FALSE(nobodyCanOpen(secret, ">>"));
  EXPECT_EQ(modeOf(fresh), 0666u);  // what umask 000 asks for a new file
  EXPECT_EQ(names(), (std::vector<std::string>{"FRESH.QX", "SECRET.QX"}));
}

TEST_F(HostFiles, TheOwnerIsKeptOrTheSetuidBitsGo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to own files as two users";
  // Root over nobody's setuid file: owner, group and mode stay.
  fs::path theirs = folder_ / "theirs.QX";
  writeFile(theirs, "earlier");
  ASSERT_EQ(chown(theirs.c_str(), 65534, 100), 0);
  ASSERT_EQ(chmod(theirs.c_str(), 04755), 0);
  save(theirs, "new", WriteMode::REPLACE_SAFELY);
  struct stat status {};
  ASSERT_EQ(stat(theirs.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 100u);
  EXPECT_EQ(status.st_mode & 07777, 04755u);

  // Nobody over root's setuid and setgid file, which nobody may write: the owner cannot be kept,
  // so neither bit is.
  fs::path roots = folder_ / "roots.QX";
  writeFile(roots, "earlier");
  ASSERT_EQ(chmod(roots.c_str(), 06777), 0);
  int saved = inUnprivilegedChild(
      [&] { return faultOf([&] { save(roots, "new", WriteMode::REPLACE_SAFELY); }); });
  EXPECT_EQ(saved, 0);
  ASSERT_EQ(stat(roots.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_mode & 07777, 0777u);
  // The group is kept where the user belongs to it: the child keeps root's groups.
  std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
  groups.resize(
      static_cast<size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
  const bool inGroupZero = std::find(groups.begin(), groups.end(), 0u) != groups.end();
  EXPECT_EQ(status.st_gid, inGroupZero ? 0u : 65534u);
  EXPECT_EQ(contentsOf(roots), "new");
}

TEST_F(HostFiles, TheCopyTakesTheModeOfTheSheetsFile) {
  fs::path loaded = folder_ / "LOADED.QX";
  writeFile(loaded, "sheet");
  fs::permissions(loaded, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  readAll(loaded);
  save(folder_ / "RESCUE.QX", "copy", WriteMode::NEW_ONLY);
  EXPECT_EQ(modeOf(folder_ / "RESCUE.QX"), 0640u);
  fs::path open = folder_ / "OPEN.QX";  // every permission bit is passed on, the sticky bit not
  writeFile(open, "sheet");
  ASSERT_EQ(chmod(open.c_str(), 01757), 0);
  readAll(open);
  save(folder_ / "RESCUE2.QX", "copy", WriteMode::NEW_ONLY);
  EXPECT_EQ(modeOf(folder_ / "RESCUE2.QX"), 0757u);

  // After a SAVE the sheet came from the saved file.
  fs::path saved = folder_ / "SAVED.QX";
  writeFile(saved, "earlier");
  ASSERT_EQ(chmod(saved.c_str(), 04600), 0);
  save(saved, "sheet", WriteMode::REPLACE_SAFELY);
  save(folder_ / "RESCUE1.QX", "copy", WriteMode::NEW_ONLY);
  EXPECT_EQ(modeOf(folder_ / "RESCUE1.QX"), 0600u);  // never setuid
}

TEST_F(HostFiles, NewFilesFollowTheUmaskWhichStaysAsItWas) {
  const mode_t previous = umask(022);
  save(folder_ / "a.QX", "x", WriteMode::REPLACE_SAFELY);
  save(folder_ / "b.QX", "x", WriteMode::REPLACE_SAFELY);
  const mode_t during = umask(previous);
  EXPECT_EQ(during, 022u);
  EXPECT_EQ(modeOf(folder_ / "a.QX"), 0644u);
  EXPECT_EQ(modeOf(folder_ / "b.QX"), 0644u);
}

TEST_F(HostFiles, TemporaryFilesOfEndedProcessesAreRemoved) {
  const std::string ended = std::to_string(endedProcess());
  const std::string self = std::to_string(getpid());
  pid_t live = fork();  // asked about, never signalled
  if (live == 0) {
    sleep(30);  // ends by itself should the test stop early
    _exit(0);
  }
  // Names that are no temporary file's, or that name a process that may still be running.
  const std::vector<std::string> odd = {
      ".SAVED.QX.tabulon-1-5",  // live processes
      ".SAVED.QX.tabulon-" + std::to_string(live) + "-5",
      ".SAVED.QX.tabulon-" + self + "-5",
      ".SAVED.QX.tabulon-" + ended + "-x",
      ".SAVED.QX.tabulon-" + ended + "-5x",
      ".SAVED.QX.tabulon-" + ended + "-",
      ".SAVED.QX.tabulon-" + ended + "-99999999999999999999999",
      ".SAVED.QX.tabulon-" + ended + "x-5",
      ".SAVED.QX.tabulon--5",
      ".SAVED.QX.tabulon-" + ended,
      ".SAVED.QX.tabulon-0-5",
      "SAVED.QX.tabulon-" + ended + "-5",  // no leading point
      "..tabulon-" + ended + "-5",         // no name before the mark
      ".tabulon-" + ended + "-5",
  };
  std::vector<std::string> kept = odd;
  kept.insert(kept.end(), {
                              ".other.tabulon-" + ended + "-9",  // a link, never followed
                              ".folder.tabulon-" + ended + "-9",
                              "SAVED.QX",
                              "target",
                          });
  for (const std::string& name : odd) writeFile(folder_ / name, "odd");
  fs::create_directory(folder_ / (".folder.tabulon-" + ended + "-9"));
  writeFile(folder_ / "target", "target");
  fs::create_symlink(folder_ / "target", folder_ / (".other.tabulon-" + ended + "-9"));
  for (WriteMode mode : {WriteMode::REPLACE_SAFELY, WriteMode::NEW_ONLY}) {
    writeFile(folder_ / (".SAVED.QX.tabulon-" + ended + "-12345"), "stale");
    writeFile(folder_ / (".RESCUE.QX.tabulon-" + ended + "-0"), "stale");
    writeFile(folder_ / (".a.tabulon-" + ended + "-7"), "stale");  // a one-letter name
    writeFile(folder_ / (".theirs.tabulon-" + ended + "-7"), "stale");
    if (geteuid() == 0) {  // root removes any user's
      ASSERT_EQ(chown((folder_ / (".theirs.tabulon-" + ended + "-7")).c_str(), 65534, 65534), 0);
    }
    fs::remove(folder_ / "SAVED.QX");
    save(folder_ / "SAVED.QX", "new", mode);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
  }
  EXPECT_EQ(contentsOf(folder_ / "target"), "target");
  EXPECT_EQ(waitpid(live, nullptr, WNOHANG), 0) << "the live process was signalled";
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);

  // Another user removes only its own.
  if (geteuid() != 0) return;
  const std::string mine = ".SAVED.QX.tabulon-" + ended + "-1",
                    roots = ".a.tabulon-" + ended + "-2";
  writeFile(folder_ / mine, "stale");
  writeFile(folder_ / roots, "stale");
  ASSERT_EQ(chown((folder_ / mine).c_str(), 65534, 65534), 0);
  EXPECT_EQ(inUnprivilegedChild([&] {
              return faultOf([&] { save(folder_ / "NOBODY.QX", "x", WriteMode::NEW_ONLY); });
            }),
            0);
  EXPECT_TRUE(fs::exists(folder_ / roots));
  EXPECT_FALSE(fs::exists(folder_ / mine));
}

TEST_F(HostFiles, AFolderThatTakesNoNewFileIsWrittenInPlace) {
  fs::path shut = folder_ / "shut";
  fs::create_directory(shut);
  writeFile(shut / "a.QX", "earlier and longer");
  fs::permissions(shut / "a.QX", fs::perms::all);
  fs::permissions(shut, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  int status = inUnprivilegedChild([&] {
    int fault = faultOf([&] { save(shut / "a.QX", "new", WriteMode::REPLACE_SAFELY); });
    int fresh = faultOf([&] { save(shut / "b.QX", "new", WriteMode::REPLACE_SAFELY); });
    return fault == 0 && fresh == 75 ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(contentsOf(shut / "a.QX"), "new");
  EXPECT_FALSE(fs::exists(shut / "b.QX"));
}

TEST_F(HostFiles, AFifoIsWrittenInPlace) {
  fs::path fifo = folder_ / "pipe.QX";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = contentsOf(fifo); });
  save(fifo, "through the pipe", WriteMode::REPLACE_SAFELY);
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(names(), std::vector<std::string>{"pipe.QX"});
}

TEST_F(HostFiles, NewOnlyNeverReplaces) {
  writeFile(folder_ / "RESCUE.QX", "earlier");
  EXPECT_EQ(faultOf([&] { save(folder_ / "RESCUE.QX", "new", WriteMode::NEW_ONLY); }),
            faultCodes::FILE_EXISTS);
  EXPECT_EQ(contentsOf(folder_ / "RESCUE.QX"), "earlier");
  save(folder_ / "RESCUE1.QX", "new", WriteMode::NEW_ONLY);
  EXPECT_EQ(contentsOf(folder_ / "RESCUE1.QX"), "new");

  // A link is a name taken, dangling or not, and is never followed.
  fs::create_symlink(folder_ / "elsewhere.QX", folder_ / "RESCUE2.QX");
  EXPECT_EQ(faultOf([&] { save(folder_ / "RESCUE2.QX", "new", WriteMode::NEW_ONLY); }),
            faultCodes::FILE_EXISTS);

  // A name taken while the copy is written: the copy's temporary file goes, the name stays.
  auto late = createHostFile((folder_ / "RESCUE3.QX").string(), WriteMode::NEW_ONLY);
  late->write("new");
  writeFile(folder_ / "RESCUE3.QX", "first");
  EXPECT_EQ(faultOf([&] { late->close(); }), faultCodes::FILE_EXISTS);
  EXPECT_EQ(contentsOf(folder_ / "RESCUE3.QX"), "first");
  EXPECT_EQ(names(),
            (std::vector<std::string>{"RESCUE.QX", "RESCUE1.QX", "RESCUE2.QX", "RESCUE3.QX"}));
}

TEST_F(HostFiles, AReadOnlyFileSystemIsWriteProtected) {
  fs::path mounted = folder_ / "ro";
  fs::create_directory(mounted);
  int status = withPrivateMount(mounted, "ro", [&] {
    int fresh = faultOf([&] { save(mounted / "a.QX", "x", WriteMode::REPLACE_SAFELY); });
    int inPlace = faultOf([&] { save(mounted / "a.QX", "x", WriteMode::IN_PLACE); });
    return fresh == 70 && inPlace == 70 ? 0 : 1;
  });
  if (status == 254) GTEST_SKIP() << "no private mount on this machine";
  EXPECT_EQ(status, 0);
}

TEST_F(HostFiles, AFullDiskIsFaultSixtyOneAndTheEarlierFileStays) {
  fs::path mounted = folder_ / "small";
  fs::create_directory(mounted);
  int status = withPrivateMount(mounted, "size=64k", [&] {
    writeFile(mounted / "SAVED.QX", "earlier");
    int fault = faultOf(
        [&] { save(mounted / "SAVED.QX", std::string(1 << 20, 'x'), WriteMode::REPLACE_SAFELY); });
    bool kept = contentsOf(mounted / "SAVED.QX") == "earlier";
    int left = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(mounted)) ++left;
    return fault == 61 && kept && left == 1 ? 0 : 1;
  });
  if (status == 254) GTEST_SKIP() << "no private mount on this machine";
  EXPECT_EQ(status, 0);
}

TEST_F(HostFiles, AFullDiskInPlacePutsTheOldBytesBack) {
  fs::path mounted = folder_ / "small";
  fs::create_directory(mounted);
  int status = withPrivateMount(mounted, "size=64k", [&] {
    std::string earlier(20000, 'e');
    writeFile(mounted / "SAVED.QX", earlier);
    fs::create_hard_link(mounted / "SAVED.QX", mounted / "second.QX");
    int fault = faultOf(
        [&] { save(mounted / "SAVED.QX", std::string(1 << 20, 'x'), WriteMode::REPLACE_SAFELY); });
    bool kept = contentsOf(mounted / "second.QX") == earlier;
    bool linked = fs::hard_link_count(mounted / "SAVED.QX") == 2;
    int left = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(mounted)) ++left;
    return (fault == 61 ? 0 : 1) | (kept ? 0 : 2) | (linked ? 0 : 4) | (left == 2 ? 0 : 8);
  });
  if (status == 254) GTEST_SKIP() << "no private mount on this machine";
  EXPECT_EQ(status, 0) << "1: no fault 61, 2: old bytes lost, 4: link split, 8: files left";
}

// A FIFO never blocks the program: each wait for its other end goes through the ReadyWait, which
// can stop the work.
class FifoFiles : public HostFiles {
 protected:
  void SetUp() override {
    HostFiles::SetUp();
    fifo_ = (folder_ / "pipe.fifo").string();
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override {
    for (int fd : otherEnds_) close(fd);
    HostFiles::TearDown();
  }
  int openOtherEnd(int direction) {
    int fd = open(fifo_.c_str(), direction | O_NONBLOCK);
    if (fd >= 0) otherEnds_.push_back(fd);
    return fd;
  }

  std::string fifo_;
  std::vector<int> otherEnds_;
  std::vector<std::pair<int, short>> waits_;  // the descriptor and events of each wait
};

TEST_F(FifoFiles, AWriteWithNoRoomWaitsForItAndEndDropsTheRest) {
  int reader = openOtherEnd(O_RDONLY);
  ASSERT_GE(reader, 0);
  auto file = createHostFile(fifo_, WriteMode::IN_PLACE, [this](int fd, short events) {
    waits_.emplace_back(fd, events);
    return waits_.size() < 3 ? Readiness::NOT_YET : Readiness::STOP;
  });
  const std::string more(1 << 20, 'x');  // more than a pipe holds
  file->write(more);
  EXPECT_TRUE(file->stoppedByEnd());
  ASSERT_EQ(waits_.size(), 3u);
  EXPECT_GE(waits_[0].first, 0);
  EXPECT_EQ(waits_[0].second, POLLOUT);
  file->write("later");  // dropped without a wait
  EXPECT_EQ(waits_.size(), 3u);
  file->close();
  std::string got(more.size(), '\0');
  ssize_t length = read(reader, got.data(), got.size());
  EXPECT_GT(length, 0);
  EXPECT_LT(length, static_cast<ssize_t>(more.size()));
}

TEST_F(FifoFiles, AnOpenForWritingWaitsForAReaderOrForEnd) {
  auto stopped = createHostFile(fifo_, WriteMode::REPLACE_SAFELY, [this](int fd, short events) {
    waits_.emplace_back(fd, events);
    return Readiness::STOP;
  });
  EXPECT_EQ(waits_, (std::vector<std::pair<int, short>>{{-1, 0}}));
  EXPECT_TRUE(stopped->stoppedByEnd());
  stopped->write("nothing");
  stopped->close();
  const auto descriptors = openDescriptors();
  stopped.reset();  // it holds no descriptor, so it closes none
  EXPECT_EQ(openDescriptors(), descriptors);

  int reader = -1;
  auto file = createHostFile(fifo_, WriteMode::IN_PLACE, [&](int, short) {
    reader = openOtherEnd(O_RDONLY);  // a reader comes during the wait
    return Readiness::NOT_YET;
  });
  file->write("42\r\n");
  EXPECT_FALSE(file->stoppedByEnd());
  file->close();
  char got[8] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 4);
  EXPECT_EQ(std::string(got), "42\r\n");
}

// With standard input closed, the file opened for writing takes descriptor 0 and is written
// like any other: a regular file, and a FIFO whose reader comes during the first wait.
TEST_F(FifoFiles, AFileOnDescriptorZeroIsWrittenLikeAnyOther) {
  int input = dup(0);
  ASSERT_GE(input, 0);
  close(0);
  int fault = faultOf([&] { save(folder_ / "zero.QX", "x", WriteMode::IN_PLACE); });
  int replaced = faultOf([&] {
    save(folder_ / "zero.QX", "replaced", WriteMode::REPLACE_SAFELY);
    save(folder_ / "copy.QX", "copy", WriteMode::NEW_ONLY);
  });
  // Dropped unclosed on descriptor 0: a new file goes, a file with a second name gets its old
  // bytes back, and either closes descriptor 0.
  fs::create_hard_link(folder_ / "zero.QX", folder_ / "second.QX");
  int droppedFault = faultOf([&] {
    createHostFile((folder_ / "dropped.QX").string(), WriteMode::NEW_ONLY)->write("x");
    createHostFile((folder_ / "zero.QX").string(), WriteMode::REPLACE_SAFELY)
        ->write(std::string(1 << 17, 'x'));
  });
  // A taken name passed over while descriptor 0 is free: the new file that gets it is kept.
  const std::string stem = ".late.QX.tabulon-" + std::to_string(getpid()) + "-";
  writeFile(folder_ / (stem + "7"), "another file's");
  int passedOver = faultOf([&] {
    testing::SystemCallFailures numbers;
    numbers.giveRandom(7);
    numbers.giveRandom(8);
    save(folder_ / "late.QX", "late", WriteMode::NEW_ONLY);
  });
  fs::remove(folder_ / (stem + "7"));
  std::string readOnZero = readAll(folder_ / "late.QX");
  const bool zeroLeftOpenBySaves = fcntl(0, F_GETFD) != -1;
  std::string replacedText = contentsOf(folder_ / "zero.QX") + contentsOf(folder_ / "copy.QX");
  const bool linkKept = fs::hard_link_count(folder_ / "second.QX") == 2;
  fs::remove(folder_ / "second.QX");
  int reader = -1;
  int waits = 0;
  int fifoFault = faultOf([&] {
    auto file = createHostFile(fifo_, WriteMode::IN_PLACE, [&](int, short) {
      ++waits;
      if (reader < 0) {  // moved off descriptor 0, which the writer's open then takes
        int fd = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
        reader = fcntl(fd, F_DUPFD_CLOEXEC, 10);
        close(fd);
      }
      return Readiness::NOT_YET;
    });
    file->write("4");  // one byte at a time
    file->write("2");
    file->close();
    EXPECT_EQ(fcntl(0, F_GETFD), -1) << "the close left descriptor 0 open";
  });
  // Dropped unclosed, as after a fault, the file on descriptor 0 closes it too.
  bool openedOnZero = false;
  auto dropped = createHostFile(fifo_, WriteMode::IN_PLACE);
  openedOnZero = fcntl(0, F_GETFD) != -1;
  dropped->write("7");
  dropped.reset();
  const bool zeroLeftOpen = fcntl(0, F_GETFD) != -1;
  dup2(input, 0);
  close(input);
  EXPECT_EQ(fault, 0);
  EXPECT_EQ(replaced, 0);
  EXPECT_EQ(droppedFault, 0);
  EXPECT_EQ(passedOver, 0);
  EXPECT_EQ(readOnZero, "late");
  EXPECT_EQ(contentsOf(folder_ / "late.QX"), "late");
  EXPECT_TRUE(linkKept);
  EXPECT_FALSE(fs::exists(folder_ / "dropped.QX"));
  EXPECT_EQ(replacedText, "replacedcopy");
  EXPECT_FALSE(zeroLeftOpenBySaves);
  EXPECT_EQ(fifoFault, 0);
  EXPECT_EQ(waits, 1);
  EXPECT_TRUE(openedOnZero);
  EXPECT_FALSE(zeroLeftOpen);
  char got[4] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 3);
  EXPECT_EQ(std::string(got), "427");
  close(reader);
}

TEST_F(FifoFiles, AReadWaitsForAWriterAndForBytesOrForEnd) {
  auto file = openHostFile(fifo_, [this](int fd, short events) {
    waits_.emplace_back(fd, events);
    if (waits_.size() == 1) {
      int writer = openOtherEnd(O_WRONLY);  // a writer comes, and leaves after two bytes
      EXPECT_EQ(write(writer, "ab", 2), 2);
      close(writer);
      otherEnds_.pop_back();
    }
    return Readiness::READY;
  });
  char buffer[16];
  EXPECT_EQ(file->readBytes(buffer, sizeof buffer), 2u);
  EXPECT_EQ(std::string(buffer, 2), "ab");
  EXPECT_FALSE(file->stoppedByEnd());
  ASSERT_EQ(waits_.size(), 1u);
  EXPECT_EQ(waits_[0].second, POLLIN);

  // A writer that says nothing: the read waits until End.
  waits_.clear();
  auto silent = openHostFile(fifo_, [this](int fd, short events) {
    waits_.emplace_back(fd, events);
    if (waits_.size() == 1) openOtherEnd(O_WRONLY);
    return waits_.size() < 4 ? Readiness::READY : Readiness::STOP;
  });
  EXPECT_EQ(silent->readByte(), std::nullopt);
  EXPECT_TRUE(silent->stoppedByEnd());
  EXPECT_EQ(waits_.size(), 4u);
}

// Until a writer comes, a read of a FIFO opened without blocking would find the end of the file:
// the real wait sees nothing ready, and the read goes on waiting.
TEST_F(FifoFiles, NoWriterYetIsNoEndOfTheFile) {
  auto file = openHostFile(fifo_, [this](int fd, short events) {
    waits_.emplace_back(fd, events);
    Readiness readiness = waitOnDescriptorAlone(fd, events);
    return waits_.size() < 3 ? readiness : Readiness::STOP;
  });
  EXPECT_EQ(file->readByte(), std::nullopt);
  EXPECT_TRUE(file->stoppedByEnd());
  EXPECT_EQ(waits_.size(), 3u);
}

// A disk that fails at one step: the fault names the step, the earlier file stays whole where
// it can, and neither a temporary file nor a descriptor is left. The failures come from the
// wrappers of the C library's calls, which fail the chosen call once.
struct FailingStep {
  const char* call;
  int error;
  int nth;    // which call of that function fails, counted from the close or the open
  int fault;  // 0: the write completes
  int line;
  bool keptEarlier;  // the earlier bytes are there after the fault
};

TEST_F(HostFiles, AFailingStepOfTheReplacementKeepsTheEarlierFile) {
  const FailingStep steps[] = {
      {"pwrite", EIO, 1, 57, faultLines::FILE_WRITE, true},
      {"pwrite", ENOSPC, 1, 61, faultLines::FILE_WRITE, true},
      {"pwrite", EINTR, 1, 0, 0, false},  // tried again
      {"fsync", EIO, 1, 57, faultLines::FILE_CLOSE, true},
      {"close", EIO, 1, 57, faultLines::FILE_CLOSE, true},
      {"rename", EROFS, 1, 70, faultLines::FILE_REPLACE, true},
  };
  fs::path saved = folder_ / "SAVED.QX";
  for (const FailingStep& step : steps) {
    SCOPED_TRACE(std::string(step.call) + " " + std::strerror(step.error));
    writeFile(saved, "earlier");
    const auto descriptors = openDescriptors();
    testing::SystemCallFailures failures;
    auto [fault, line] = faultAndLineOf([&] {
      auto file = createHostFile(saved.string(), WriteMode::REPLACE_SAFELY);
      file->write("new bytes");
      failures.fail(step.call, step.error, step.nth);
      file->close();
    });
    EXPECT_EQ(failures.pending(), 0);
    EXPECT_EQ(fault, step.fault);
    EXPECT_EQ(line, step.line);
    EXPECT_EQ(contentsOf(saved), step.keptEarlier ? "earlier" : "new bytes");
    EXPECT_EQ(names(), std::vector<std::string>{"SAVED.QX"});
    EXPECT_EQ(openDescriptors(), descriptors);
  }
}

// Where the file system has no rename that refuses an existing name, the copy takes its name
// by a hard link, which refuses one too.
TEST_F(HostFiles, TheCopyFallsBackToAHardLinkWhereRenameCannotRefuse) {
  const FailingStep steps[] = {
      {"renameat2", EINVAL, 1, 0, 0, false},
      {"renameat2", ENOSYS, 1, 0, 0, false},
      {"renameat2", EIO, 1, 57, faultLines::FILE_REPLACE, false},
      {"link", EIO, 1, 57, faultLines::FILE_REPLACE, false},  // after the rename refuses
  };
  fs::path copy = folder_ / "RESCUE.QX";
  for (const FailingStep& step : steps) {
    SCOPED_TRACE(std::string(step.call) + " " + std::strerror(step.error));
    fs::remove(copy);
    const auto descriptors = openDescriptors();
    testing::SystemCallFailures failures;
    auto [fault, line] = faultAndLineOf([&] {
      auto file = createHostFile(copy.string(), WriteMode::NEW_ONLY);
      file->write("copy");
      if (std::string(step.call) == "link") failures.fail("renameat2", EINVAL);
      failures.fail(step.call, step.error, step.nth);
      file->close();
    });
    EXPECT_EQ(failures.pending(), 0);
    EXPECT_EQ(fault, step.fault);
    EXPECT_EQ(line, step.line);
    EXPECT_EQ(names(),
              step.fault == 0 ? std::vector<std::string>{"RESCUE.QX"} : std::vector<std::string>{});
    if (step.fault == 0) {
      EXPECT_EQ(contentsOf(copy), "copy");
    }
    EXPECT_EQ(openDescriptors(), descriptors);
  }

  // The hard link refuses a name taken meanwhile.
  auto late = createHostFile(copy.string(), WriteMode::NEW_ONLY);
  late->write("copy");
  writeFile(copy, "first");
  testing::SystemCallFailures failures;
  failures.fail("renameat2", EINVAL);
  EXPECT_EQ(faultOf([&] { late->close(); }), faultCodes::FILE_EXISTS);
  EXPECT_EQ(contentsOf(copy), "first");
  EXPECT_EQ(names(), std::vector<std::string>{"RESCUE.QX"});
}

// A file with a second name is written over itself: a failing step puts the old bytes back,
// longer and shorter ones alike, and more than one block of them.
TEST_F(HostFiles, AFailingStepInPlacePutsTheOldBytesBack) {
  const FailingStep atClose[] = {
      {"pwrite", EIO, 1, 57, faultLines::FILE_WRITE, true},
      {"pwrite", EINTR, 1, 0, 0, false},
      {"ftruncate", EIO, 1, 57, faultLines::FILE_CLOSE, true},
      {"fsync", EIO, 1, 57, faultLines::FILE_CLOSE, true},
      {"close", EIO, 1, 57, faultLines::FILE_CLOSE, false},  // the new bytes are in by then
  };
  std::string longer(150000, '\0'), shorter = "new";
  for (size_t k = 0; k < longer.size(); ++k) longer[k] = static_cast<char>('a' + k % 23);
  fs::path saved = folder_ / "SAVED.QX", second = folder_ / "second.QX";
  for (const auto& [earlier, written] : {std::pair{longer, shorter}, std::pair{shorter, longer}}) {
    for (const FailingStep& step : atClose) {
      SCOPED_TRACE(std::string(step.call) + " " + std::strerror(step.error) + " over " +
                   std::to_string(earlier.size()) + " bytes");
      fs::remove(second);
      writeFile(saved, earlier);
      fs::create_hard_link(saved, second);
      const auto descriptors = openDescriptors();
      testing::SystemCallFailures failures;
      auto [fault, line] = faultAndLineOf([&] {
        auto file = createHostFile(saved.string(), WriteMode::REPLACE_SAFELY);
        // A long text goes out as it is written, a short one at the close.
        if (std::string(step.call) == "pwrite") failures.fail(step.call, step.error, step.nth);
        file->write(written);
        if (std::string(step.call) != "pwrite") failures.fail(step.call, step.error, step.nth);
        file->close();
      });
      EXPECT_EQ(failures.pending(), 0);
      EXPECT_EQ(fault, step.fault);
      EXPECT_EQ(line, step.line);
      EXPECT_TRUE(contentsOf(second) == (step.keptEarlier ? earlier : written));
      EXPECT_EQ(fs::hard_link_count(saved), 2u);
      EXPECT_EQ(names(), (std::vector<std::string>{"SAVED.QX", "second.QX"}));
      EXPECT_EQ(openDescriptors(), descriptors);
    }
  }

  // The old bytes are read before anything is written; a file that cannot be read is refused.
  for (int error : {EIO, EINTR}) {
    testing::SystemCallFailures failures;
    const auto descriptors = openDescriptors();
    auto [fault, line] = faultAndLineOf([&] {
      failures.fail("pread", error);
      auto file = createHostFile(saved.string(), WriteMode::REPLACE_SAFELY);
      file->write("read");
      file->close();
    });
    EXPECT_EQ(fault, error == EIO ? 57 : 0);
    EXPECT_EQ(line, error == EIO ? faultLines::FILE_OPEN_WRITE : 0);
    EXPECT_TRUE(contentsOf(second) == (error == EIO ? longer : "read"));
    EXPECT_EQ(openDescriptors(), descriptors);
  }
}

// The owner and group are given with one call where it may; where it may not, the group alone,
// and the setuid and setgid bits go with what could not be kept. A file that already has its
// owner and group needs no call at all.
TEST_F(HostFiles, TheOwnerThatCannotBeKeptTakesTheSetuidBitsWithIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to own files as two users";
  struct Case {
    uid_t owner;
    gid_t group;
    int refusedChowns;  // the first calls of fchown that fail
    uid_t ownerAfter;
    gid_t groupAfter;
    mode_t modeAfter;
  };
  const Case cases[] = {
      {65534, 100, 0, 65534, 100, 06755}, {65534, 100, 1, 0, 100, 0755},
      {65534, 100, 2, 0, 0, 0755},        {0, 100, 1, 0, 100, 06755},
      {0, 100, 2, 0, 0, 04755},           {0, 0, 2, 0, 0, 06755},
  };
  fs::path saved = folder_ / "SAVED.QX";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.owner) + ":" + std::to_string(c.group) + " refused " +
                 std::to_string(c.refusedChowns));
    writeFile(saved, "earlier");
    ASSERT_EQ(chown(saved.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(saved.c_str(), 06755), 0);
    testing::SystemCallFailures failures;
    for (int k = 0; k < c.refusedChowns; ++k) failures.fail("fchown", EPERM, k + 1);
    save(saved, "new", WriteMode::REPLACE_SAFELY);
    EXPECT_EQ(failures.pending(), c.owner == 0 && c.group == 0 ? 2 : 0);
    struct stat status {};
    ASSERT_EQ(stat(saved.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, c.ownerAfter);
    EXPECT_EQ(status.st_gid, c.groupAfter);
    EXPECT_EQ(status.st_mode & 07777, c.modeAfter);
    EXPECT_EQ(contentsOf(saved), "new");
  }
}

// Writes to a FIFO or a device: a write or read that is cut short by a signal is tried again,
// a failing one is fault 57 with its place, and the file's descriptor goes at the fault.
TEST_F(FifoFiles, FailingReadsAndWritesOfAFifo) {
  int reader = openOtherEnd(O_RDONLY);
  ASSERT_GE(reader, 0);
  for (const FailingStep& step :
       {FailingStep{"write", EINTR, 1, 0, 0, false},
        FailingStep{"write", EIO, 1, 57, faultLines::FILE_WRITE, false},
        FailingStep{"close", EINTR, 1, 0, 0, false},
        FailingStep{"close", EIO, 1, 57, faultLines::FILE_CLOSE, false}}) {
    SCOPED_TRACE(std::string(step.call) + " " + std::strerror(step.error));
    const auto descriptors = openDescriptors();
    testing::SystemCallFailures failures;
    auto [fault, line] = faultAndLineOf([&] {
      auto file = createHostFile(fifo_, WriteMode::IN_PLACE);
      if (std::string(step.call) == "write") failures.fail(step.call, step.error);
      file->write("42");
      if (std::string(step.call) == "close") failures.fail(step.call, step.error);
      file->close();
    });
    EXPECT_EQ(fault, step.fault);
    EXPECT_EQ(line, step.line);
    char got[8] = {};
    ssize_t length = read(reader, got, sizeof got);
    const bool written = std::string(step.call) != "write" || step.fault == 0;
    EXPECT_EQ(std::string(got, std::max<ssize_t>(length, 0)), written ? "42" : "");
    EXPECT_EQ(openDescriptors(), descriptors);
  }

  for (const FailingStep& step : {FailingStep{"read", EINTR, 1, 0, 0, false},
                                  FailingStep{"read", EIO, 1, 57, faultLines::FILE_READ, false}}) {
    SCOPED_TRACE(std::string(step.call) + " " + std::strerror(step.error));
    const auto descriptors = openDescriptors();
    testing::SystemCallFailures failures;
    std::string text;
    auto [fault, line] = faultAndLineOf([&] {
      auto file = openHostFile(fifo_, [](int, short) { return Readiness::READY; });
      int writer = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);  // says "ab" and leaves
      EXPECT_EQ(write(writer, "ab", 2), 2);
      close(writer);
      failures.fail(step.call, step.error);
      char buffer[8];
      size_t length = file->readBytes(buffer, sizeof buffer);
      text.assign(buffer, length);
    });
    EXPECT_EQ(fault, step.fault);
    EXPECT_EQ(line, step.line);
    EXPECT_EQ(text, step.fault == 0 ? "ab" : "");
    EXPECT_EQ(openDescriptors(), descriptors);
  }
}

// The real ends of a device and of a pipe going away while they are written: fault 57.
TEST_F(FifoFiles, AWriteWhoseReaderLeftIsFaultFiftySeven) {
  struct sigaction ignored {
  }, earlier{};
  ignored.sa_handler = SIG_IGN;  // as the program has it while it runs
  sigaction(SIGPIPE, &ignored, &earlier);
  int reader = openOtherEnd(O_RDONLY);
  ASSERT_GE(reader, 0);
  auto file = createHostFile(fifo_, WriteMode::IN_PLACE);
  close(reader);
  otherEnds_.clear();
  EXPECT_EQ(faultAndLineOf([&] { file->write("gone"); }),
            (std::pair<int, int>{57, faultLines::FILE_WRITE}));
  sigaction(SIGPIPE, &earlier, nullptr);

  int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  auto device = createHostFile(ptsname(terminal), WriteMode::IN_PLACE);
  close(terminal);  // the terminal's other end: a hang-up
  EXPECT_EQ(faultAndLineOf([&] { device->write("gone"); }),
            (std::pair<int, int>{57, faultLines::FILE_WRITE}));
}

// Once closed, a file of any kind takes no more bytes and a second close does nothing.
TEST_F(FifoFiles, AClosedFileTakesNoMoreBytes) {
  int reader = openOtherEnd(O_RDONLY);
  ASSERT_GE(reader, 0);
  fs::path linked = folder_ / "linked.QX";
  writeFile(linked, "earlier");
  fs::create_hard_link(linked, folder_ / "second.QX");
  writeFile(folder_ / "old.QX", "earlier");
  const std::pair<fs::path, WriteMode> files[] = {
      {folder_ / "new.QX", WriteMode::REPLACE_SAFELY},
      {folder_ / "old.QX", WriteMode::REPLACE_SAFELY},
      {folder_ / "copy.QX", WriteMode::NEW_ONLY},
      {linked, WriteMode::REPLACE_SAFELY},
      {folder_ / "plain.QX", WriteMode::IN_PLACE},
      {fifo_, WriteMode::IN_PLACE},
  };
  const auto descriptors = openDescriptors();
  for (const auto& [path, mode] : files) {
    SCOPED_TRACE(path.filename().string());
    auto file = createHostFile(path.string(), mode);
    file->write("saved");
    file->close();
    EXPECT_EQ(faultOf([&] {
                file->write(std::string(1 << 17, 'x'));  // more than is kept before a write
                file->close();
              }),
              0);
    file.reset();
    if (path != fifo_) {
      EXPECT_EQ(contentsOf(path), "saved");
    }
  }
  char got[64] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 5);
  EXPECT_EQ(std::string(got), "saved");
  EXPECT_EQ(openDescriptors(), descriptors);
}

// After the end, and after the end-of-file mark, every further read finds the end again.
TEST_F(FifoFiles, TheEndOfAFileStaysTheEnd) {
  writeFile(folder_ / "marked.QX", std::string("ab\x1A") + "cd");
  writeFile(folder_ / "plain.QX", "abcdef");
  for (const char* name : {"marked.QX", "plain.QX"}) {
    SCOPED_TRACE(name);
    auto bytes = openHostFile((folder_ / name).string());
    std::string text;
    while (auto byte = bytes->readByte()) text.push_back(static_cast<char>(*byte));
    EXPECT_EQ(bytes->readByte(), std::nullopt);
    char buffer[8];
    EXPECT_EQ(bytes->readBytes(buffer, sizeof buffer), 0u);

    // Reads that fill the buffer exactly go on to the next piece.
    auto blocks = openHostFile((folder_ / name).string());
    std::string blockText;
    for (size_t got; (got = blocks->readBytes(buffer, 3)) > 0;) blockText.append(buffer, got);
    EXPECT_EQ(blocks->readBytes(buffer, sizeof buffer), 0u);
    EXPECT_EQ(blocks->readByte(), std::nullopt);
    EXPECT_EQ(blockText, text);
    EXPECT_EQ(text, std::string(name) == "plain.QX" ? "abcdef" : "ab");
  }

  // A FIFO: more than one read's worth, taken by bytes and by blocks, up to the mark.
  std::string sent(10000, '\0');
  for (size_t k = 0; k < sent.size(); ++k) sent[k] = static_cast<char>('a' + k % 25);
  for (bool marked : {false, true}) {
    SCOPED_TRACE(marked ? "marked" : "plain");
    auto file = openHostFile(fifo_, [](int, short) { return Readiness::READY; });
    int writer = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    std::string all = sent + (marked ? "\x1A"
                                       "after"
                                     : "");
    ASSERT_EQ(write(writer, all.data(), all.size()), static_cast<ssize_t>(all.size()));
    close(writer);
    std::string text;
    text.push_back(static_cast<char>(*file->readByte()));
    std::string rest(20000, '\0');
    rest.resize(file->readBytes(rest.data(), rest.size()));
    text += rest;
    EXPECT_TRUE(text == sent) << text.size();
    EXPECT_EQ(file->readByte(), std::nullopt);
    char buffer[4];
    EXPECT_EQ(file->readBytes(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(file->stoppedByEnd());
  }

  // A one-byte text, then the end, which stays the end when another writer comes.
  auto file = openHostFile(fifo_, [](int, short) { return Readiness::READY; });
  int writer = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_EQ(write(writer, "a", 1), 1);
  close(writer);
  EXPECT_EQ(file->readByte(), 'a');
  EXPECT_EQ(file->readByte(), std::nullopt);
  int late = openOtherEnd(O_WRONLY);
  ASSERT_EQ(write(late, "late", 4), 4);
  EXPECT_EQ(file->readByte(), std::nullopt);
}

// A regular file whose read fails: fault 57 where it is read.
TEST_F(HostFiles, AFailingReadIsFaultFiftySeven) {
  // Memory a process has not mapped reads as an I/O error from this regular file.
  auto bytes = openHostFile("/proc/self/mem");
  EXPECT_EQ(faultAndLineOf([&] { bytes->readByte(); }),
            (std::pair<int, int>{57, faultLines::FILE_READ}));
  auto blocks = openHostFile("/proc/self/mem");
  char buffer[16];
  EXPECT_EQ(faultAndLineOf([&] { blocks->readBytes(buffer, sizeof buffer); }),
            (std::pair<int, int>{57, faultLines::FILE_READ}));
}

// Bytes are gathered and go to the disk in blocks of 64 KiB, not one call per write, and a file
// of many blocks arrives whole, in place or replaced, as do the old bytes a fault puts back.
TEST_F(HostFiles, ManyBlocksArriveWholeAndInOrder) {
  fs::path saved = folder_ / "SAVED.QX";
  auto file = createHostFile(saved.string(), WriteMode::REPLACE_SAFELY);
  file->write(std::string((1 << 16) - 1, 'a'));
  EXPECT_EQ(fs::file_size(temporary()), 0u);
  file->write("b");
  EXPECT_EQ(fs::file_size(temporary()), 1u << 16);
  file.reset();

  std::string text(300000, '\0');
  for (size_t k = 0; k < text.size(); ++k) text[k] = static_cast<char>('0' + k % 71);
  auto inPieces = [&](const fs::path& path) {
    auto pieces = createHostFile(path.string(), WriteMode::REPLACE_SAFELY);
    for (size_t at = 0; at < text.size(); at += 1000) pieces->write(text.substr(at, 1000));
    pieces->close();
  };
  inPieces(saved);
  EXPECT_TRUE(contentsOf(saved) == text);
  fs::create_hard_link(saved, folder_ / "second.QX");
  std::reverse(text.begin(), text.end());
  inPieces(saved);
  EXPECT_TRUE(contentsOf(folder_ / "second.QX") == text);
  auto abandoned = createHostFile(saved.string(), WriteMode::REPLACE_SAFELY);
  abandoned->write(std::string(200000, 'x'));
  std::vector<std::string> calls;
  testing::recordSystemCalls(&calls);
  abandoned.reset();
  testing::recordSystemCalls(nullptr);
  EXPECT_TRUE(contentsOf(folder_ / "second.QX") == text);
  // The old bytes put back reach the disk too.
  EXPECT_EQ(calls, std::vector<std::string>{"sync " + fs::weakly_canonical(saved).string()});
}

// The name the program gives its temporary file tells which process made it, so that a later run
// can remove it once that process has ended.
TEST_F(HostFiles, TheTemporaryFileNamesItsProcess) {
  auto file = createHostFile((folder_ / "SAVED.QX").string(), WriteMode::REPLACE_SAFELY);
  const std::string name = temporary().filename().string();
  const std::string stem = ".SAVED.QX.tabulon-" + std::to_string(getpid()) + "-";
  ASSERT_EQ(name.rfind(stem, 0), 0u) << name;
  EXPECT_GT(name.size(), stem.size());
  EXPECT_EQ(name.find_first_not_of("0123456789", stem.size()), std::string::npos) << name;
  file.reset();

  // The number comes from the system's random source; a name that is taken is passed over.
  testing::SystemCallFailures numbers;
  writeFile(folder_ / (stem + "7"), "another file's");
  numbers.giveRandom(7);
  numbers.giveRandom(8);
  auto second = createHostFile((folder_ / "SAVED.QX").string(), WriteMode::REPLACE_SAFELY);
  EXPECT_TRUE(fs::exists(folder_ / (stem + "8")));
  second->write("saved");
  second->close();
  EXPECT_EQ(contentsOf(folder_ / (stem + "7")), "another file's");
  EXPECT_EQ(contentsOf(folder_ / "SAVED.QX"), "saved");
  fs::remove(folder_ / (stem + "7"));

  // Before the random source is ready, two writes of one file at the same time still get names
  // of their own.
  for (int call = 1; call <= 200; ++call) numbers.fail("getrandom", EAGAIN, call);
  auto early = createHostFile((folder_ / "A.QX").string(), WriteMode::REPLACE_SAFELY);
  auto alongside = createHostFile((folder_ / "A.QX").string(), WriteMode::REPLACE_SAFELY);
  EXPECT_GT(numbers.pending(), 0);  // every number came from the fallback
  early->write("a");
  alongside->write("b");
  early->close();
  alongside->close();
  EXPECT_EQ(contentsOf(folder_ / "A.QX"), "b");
  EXPECT_EQ(names(), (std::vector<std::string>{"A.QX", "SAVED.QX"}));
}

// A relative name is written beside it in the working folder, and a name at the top of the file
// system in its top folder.
TEST_F(HostFiles, RelativeNamesAndNamesInTheTopFolder) {
  const fs::path earlier = fs::current_path();
  fs::current_path(folder_);
  const std::string ended = std::to_string(endedProcess());
  writeFile(".REL.QX.tabulon-" + ended + "-1", "stale");
  save("REL.QX", "relative", WriteMode::REPLACE_SAFELY);
  save("REL.QX", "again", WriteMode::REPLACE_SAFELY);
  save("COPY.QX", "copy", WriteMode::NEW_ONLY);
  int missing = faultOf([&] { readAll("missing.QX"); });
  std::string read = readAll("REL.QX");
  fs::current_path(earlier);
  EXPECT_EQ(missing, faultCodes::FILE_NOT_FOUND);
  EXPECT_EQ(read, "again");
  EXPECT_EQ(names(), (std::vector<std::string>{"COPY.QX", "REL.QX"}));

  fs::path top = folder_ / "top";
  fs::create_directory(top);
  int status = withPrivateMount(top, "size=1m", [&] {
    if (chroot(top.c_str()) != 0 || chdir("/") != 0) return 254;
    writeFile("/.TOP.QX.tabulon-" + ended + "-1", "stale");
    save("/TOP.QX", "top", WriteMode::REPLACE_SAFELY);
    save("/TOP.QX", "again", WriteMode::REPLACE_SAFELY);
    int left = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/")) ++left;
    return contentsOf("/TOP.QX") == "again" && left == 1 ? 0 : 1;
  });
  if (status == 254) GTEST_SKIP() << "no private mount on this machine";
  EXPECT_EQ(status, 0);
}

// A chain of links is followed as far as the system follows one, and no further.
TEST_F(HostFiles, AChainOfLinksIsFollowedAsFarAsTheSystemFollowsOne) {
  writeFile(folder_ / "real.QX", "earlier");
  std::string previous = "real.QX";
  for (int k = 1; k <= 41; ++k) {
    std::string name = "link" + std::to_string(k);
    fs::create_symlink(previous, folder_ / name);
    previous = name;
  }
  {
    // The new file is made beside the file the links end at, named after it.
    auto file = createHostFile((folder_ / "link40").string(), WriteMode::REPLACE_SAFELY);
    const std::string name = temporary().filename().string();
    EXPECT_EQ(name.rfind(".real.QX.tabulon-" + std::to_string(getpid()) + "-", 0), 0u) << name;
  }
  save(folder_ / "link40", "through 40", WriteMode::REPLACE_SAFELY);
  EXPECT_EQ(contentsOf(folder_ / "real.QX"), "through 40");
  {
    testing::SystemCallFailures failures;  // a link that cannot be read
    failures.fail("readlink", EIO);
    EXPECT_EQ(faultAndLineOf([&] { save(folder_ / "link1", "x", WriteMode::REPLACE_SAFELY); }),
              (std::pair<int, int>{57, faultLines::FILE_OPEN_WRITE}));
  }
  EXPECT_TRUE(fs::is_symlink(folder_ / "link40"));
  int inPlace = faultOf([&] { save(folder_ / "link41", "x", WriteMode::IN_PLACE); });
  EXPECT_NE(inPlace, 0);  // the system's own open refuses it
  EXPECT_EQ(faultOf([&] { save(folder_ / "link41", "x", WriteMode::REPLACE_SAFELY); }), inPlace);
  EXPECT_EQ(contentsOf(folder_ / "real.QX"), "through 40");
}

// A folder with no room for another file: the replacement fails before anything is written, and
// is not tried in place.
TEST_F(HostFiles, NoRoomForTheNewFileIsADiskFullFault) {
  fs::path mounted = folder_ / "small";
  fs::create_directory(mounted);
  int status = withPrivateMount(mounted, "nr_inodes=2", [&] {
    writeFile(mounted / "SAVED.QX", "earlier");
    const auto descriptors = openDescriptors();
    auto [fault, line] =
        faultAndLineOf([&] { save(mounted / "SAVED.QX", "new", WriteMode::REPLACE_SAFELY); });
    bool kept = contentsOf(mounted / "SAVED.QX") == "earlier";
    return (fault == 61 ? 0 : 1) | (line == faultLines::FILE_OPEN_WRITE ? 0 : 2) | (kept ? 0 : 4) |
           (openDescriptors() == descriptors ? 0 : 8);
  });
  if (status == 254) GTEST_SKIP() << "no private mount on this machine";
  EXPECT_EQ(status, 0) << "1: no fault 61, 2: not at the open, 4: written over, 8: descriptor left";
}

// A full disk under a file written in place through the C library's streams: at the write that
// overflows, or at the close for a short text.
TEST_F(HostFiles, AFullDiskInPlaceIsFaultSixtyOne) {
  fs::path mounted = folder_ / "small";
  fs::create_directory(mounted);
  int status = withPrivateMount(mounted, "size=64k", [&] {
    writeFile(mounted / "filler", std::string(64 << 10, 'f'));
    int result = 0;
    const std::pair<size_t, int> writes[] = {{100, faultLines::FILE_CLOSE},
                                             {1 << 20, faultLines::FILE_WRITE}};
    for (const auto& [size, expectedLine] : writes) {
      auto [fault, line] = faultAndLineOf(
          [&] { save(mounted / "PLAIN.QX", std::string(size, 'x'), WriteMode::IN_PLACE); });
      result = result * 4 + (fault == 61 ? 0 : 1) + (line == expectedLine ? 0 : 2);
    }
    return result;
  });
  if (status == 254) GTEST_SKIP() << "no private mount on this machine";
  EXPECT_EQ(status, 0);
}

// A file written in place is the sheet's file too: the emergency copy takes its mode.
TEST_F(HostFiles, TheCopyTakesTheModeOfAFileWrittenInPlace) {
  fs::path other = folder_ / "OTHER.QX", linked = folder_ / "LINKED.QX";
  writeFile(other, "sheet");
  ASSERT_EQ(chmod(other.c_str(), 0604), 0);
  writeFile(linked, "sheet");
  ASSERT_EQ(chmod(linked.c_str(), 0640), 0);
  fs::create_hard_link(linked, folder_ / "second.QX");
  readAll(other);
  save(linked, "saved", WriteMode::REPLACE_SAFELY);
  save(folder_ / "RESCUE.QX", "copy", WriteMode::NEW_ONLY);
  EXPECT_EQ(modeOf(folder_ / "RESCUE.QX"), 0640u);
  fs::path open = folder_ / "OPEN.QX";  // every permission bit is passed on, the sticky bit not
  writeFile(open, "sheet");
  ASSERT_EQ(chmod(open.c_str(), 01757), 0);
  readAll(open);
  save(folder_ / "RESCUE2.QX", "copy", WriteMode::NEW_ONLY);
  EXPECT_EQ(modeOf(folder_ / "RESCUE2.QX"), 0757u);
  EXPECT_EQ(contentsOf(folder_ / "second.QX"), "saved");
}

// A file its owner may write but not read is replaced all the same, and keeps its mode.
TEST_F(HostFiles, AFileThatMayBeWrittenButNotReadIsReplaced) {
  fs::path writeOnly = folder_ / "WO.QX", linked = folder_ / "WOLINK.QX";
  for (const fs::path& path : {writeOnly, linked}) {
    writeFile(path, "earlier and longer");
    ASSERT_EQ(chmod(path.c_str(), 0222), 0);
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  fs::create_hard_link(linked, folder_ / "second.QX");
  int status = inUnprivilegedChild([&] {
    int replaced = faultOf([&] { save(writeOnly, "new", WriteMode::REPLACE_SAFELY); });
    int inPlace = faultOf([&] { save(linked, "new", WriteMode::REPLACE_SAFELY); });
    int abandoned = faultOf([&] {
      auto file = createHostFile(linked.string(), WriteMode::REPLACE_SAFELY);
      file->write("x");
    });
    return replaced == 0 && inPlace == 0 && abandoned == 0 ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(contentsOf(writeOnly), "new");
  EXPECT_EQ(modeOf(writeOnly), 0222u);
  EXPECT_EQ(contentsOf(folder_ / "second.QX"), "new");
}

// An end signal that comes during a wait for a file ends the wait with EndRequest.
void waitThroughAnEndSignal() {
  terminalSignals::watchForEndRequests();
  raise(SIGTERM);
  try {
    waitOnDescriptorAlone(-1, 0);
  } catch (const EndRequest& end) {
    _exit(end.signalNumber == SIGTERM ? 3 : 4);
  }
  _exit(5);
}

TEST(FileWaitDeathTest, AnEndSignalEndsTheWait) {
  EXPECT_EXIT(waitThroughAnEndSignal(), ::testing::ExitedWithCode(3), "");
}

// What a printer is given, and whether it was closed or stopped.
class CapturedOutput : public OutputFile {
 public:
  CapturedOutput(std::string& bytes, bool& closed, bool stopped)
      : bytes_(bytes), closed_(closed), stopped_(stopped) {}
  void write(std::string_view bytes) override { bytes_ += bytes; }
  void close() override { closed_ = true; }
  bool stoppedByEnd() const override { return stopped_; }

 private:
  std::string& bytes_;
  bool& closed_;
  bool stopped_;
};

TEST(LineBreaking, ALineThatReachesTheWidthEndsAtOnce) {
  struct Case {
    int width;
    std::vector<std::string> writes;
    std::string printed;
  };
  const Case cases[] = {
      {3, {"abcdefg"}, "abc\r\ndef\r\ng"},
      {3, {"abc"}, "abc\r\n"},            // exactly full: the line end follows at once
      {3, {"a", "b", "cd"}, "abc\r\nd"},  // the column carries over from write to write
      {3, {"ab\ncd\refgh"}, "ab\ncd\refg\r\nh"},
      {1, {"ab"}, "a\r\nb\r\n"},
      {0, {"abcdef"}, "abcdef"},
      {-1, {"abcdef"}, "abcdef"},
  };
  for (const Case& c : cases) {
    std::string printed;
    bool closed = false;
    auto file = breakLinesAt(c.width, std::make_unique<CapturedOutput>(printed, closed, false));
    for (const std::string& text : c.writes) file->write(text);
    EXPECT_EQ(printed, c.printed) << "width " << c.width;
    EXPECT_FALSE(closed);
    file->close();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(file->stoppedByEnd());
  }
  std::string printed;
  bool closed = false;
  EXPECT_TRUE(
      breakLinesAt(3, std::make_unique<CapturedOutput>(printed, closed, true))->stoppedByEnd());
}

// A regular file whose stream cannot be made (no memory, too many streams) is refused at the
// open with nothing left open; a socket, which no open takes, is refused at once, never waited
// for as a FIFO's reader is.
TEST_F(HostFiles, FilesThatNoStreamOrOpenTakesAreRefusedAtOnce) {
  writeFile(folder_ / "A.QX", "earlier");
  const auto descriptors = openDescriptors();
  for (bool reading : {true, false}) {
    testing::SystemCallFailures failures;
    failures.fail("fdopen", EMFILE);
    auto [fault, line] = faultAndLineOf([&] {
      if (reading) {
        readAll(folder_ / "A.QX");
      } else {
        save(folder_ / "A.QX", "new", WriteMode::IN_PLACE);
      }
    });
    EXPECT_EQ(fault, faultCodes::TOO_MANY_FILES);
    EXPECT_EQ(line, reading ? faultLines::FILE_OPEN_READ : faultLines::FILE_OPEN_WRITE);
    EXPECT_EQ(openDescriptors(), descriptors);
  }

  const fs::path socketPath = folder_ / "socket.QX";
  int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int waits = 0;
  for (WriteMode mode : {WriteMode::IN_PLACE, WriteMode::REPLACE_SAFELY}) {
    int fault = faultOf([&] {
      createHostFile(socketPath.string(), mode, [&](int, short) {
        ++waits;
        return Readiness::STOP;
      });
    });
    EXPECT_EQ(fault, faultCodes::DISK_NOT_READY);
  }
  EXPECT_EQ(waits, 0);
  close(listening);
}

// A folder that may not be listed: no stale temporary can be looked for there, yet a file in it
// is still read for its old bytes, and nothing is left open.
TEST_F(HostFiles, AFolderThatMayNotBeListedIsWrittenAllTheSame) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as the user nobody";
  fs::path hidden = folder_ / "hidden";
  fs::create_directory(hidden);
  writeFile(hidden / "a.QX", "earlier");
  fs::create_hard_link(hidden / "a.QX", hidden / "b.QX");
  ASSERT_EQ(chown((hidden / "a.QX").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(hidden.c_str(), 0733), 0);
  auto openCount = [] {
    int count = 0;
    for (int fd = 0; fd < 1024; ++fd) count += fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    return count;
  };
  int status = inUnprivilegedChild([&] {
    const int before = openCount();
    int dropped = faultOf([&] {
      createHostFile((hidden / "a.QX").string(), WriteMode::REPLACE_SAFELY)
          ->write(std::string(1 << 17, 'x'));
    });
    bool restored = contentsOf(hidden / "b.QX") == "earlier";
    int fresh = faultOf([&] { save(hidden / "c.QX", "new", WriteMode::REPLACE_SAFELY); });
    return (dropped == 0 && fresh == 0 ? 0 : 1) | (restored ? 0 : 2) |
           (openCount() == before ? 0 : 4);
  });
  EXPECT_EQ(status, 0) << "1: a fault, 2: old bytes lost, 4: a descriptor left open";
  EXPECT_EQ(contentsOf(hidden / "c.QX"), "new");
}

}  // namespace
}  // namespace tabulon
