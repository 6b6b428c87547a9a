// Host files against the real file system: the fault number of each failure, and the safe
// replacement that never destroys the file it replaces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "core/faults.h"
#include "host/files.h"
#include "tests/support/file_contents.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testing::contentsOf;

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The fault a file action raises; 0 when it completes.
int faultOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunFault& fault) {
    return fault.faultCode;
  }
  return 0;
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
  save(folder_ / "link.QX", "new", WriteMode::REPLACE_SAFELY);
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.QX"));
  EXPECT_EQ(contentsOf(folder_ / "real.QX"), "new");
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
  EXPECT_EQ(names(), (std::vector<std::string>{"RESCUE.QX", "RESCUE1.QX"}));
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

}  // namespace
}  // namespace tabulon
