// The lock states: from a console's keyboard flags (a fake console, answered by a wrapper around
// the C library's ioctl that this test binary defines in its place), else from LED brightness
// files in a folder laid out as /sys/class/leds is, else both off.
#include "host/lock_keys.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/open_descriptors.h"

namespace {

// The descriptor that answers KDGKBLED as a console would, and the flags it reports.
int fakeConsole = -1;
char fakeConsoleFlags = 0;

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (fd == fakeConsole && fakeConsole >= 0 && request == KDGKBLED) {
    *static_cast<char*>(argument) = fakeConsoleFlags;
    return 0;
  }
  static const auto real =
      reinterpret_cast<int (*)(int, unsigned long, ...)>(dlsym(RTLD_NEXT, "ioctl"));
  return real(fd, request, argument);
}

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testing::openDescriptorCount;

class LockKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // Under TMPDIR, so that a run that dies before its clean-up leaves nothing in /tmp.
    std::string pattern = (fs::temp_directory_path() / "tabulon-leds-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    ASSERT_EQ(pipe(notConsole_), 0);
  }
  void TearDown() override {
    fakeConsole = -1;
    close(notConsole_[0]);
    close(notConsole_[1]);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  // An LED as the kernel names it, with its brightness file unless `brightness` is null.
  void led(const std::string& name, const char* brightness) {
    fs::create_directories(folder_ / name);
    if (brightness != nullptr) std::ofstream(folder_ / name / "brightness") << brightness;
  }

  fs::path folder_;
  int notConsole_[2] = {-1, -1};
};

TEST_F(LockKeys, LedFilesWhenThereIsNoConsole) {
  struct Case {
    const char* what;
    const char* caps;  // brightness text, or null for no such LED
    const char* num;
    bool capsLock, numLock;
  };
  const Case cases[] = {
      {"both lit", "1\n", "1\n", true, true},
      {"caps lit", "1\n", "0\n", true, false},
      {"num lit", "0\n", "255\n", false, true},
      {"both dark", "0\n", "0\n", false, false},
      {"an empty file is dark", "", "0", false, false},
      {"a brightness in full width", "000000000000001", "0", true, false},
      {"a brightness of 9, read in decimal", "9", "0", true, false},
      {"caps only", "1", nullptr, true, false},
      {"num only", nullptr, "1", false, true},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    if (c.caps != nullptr) led("input3::capslock", c.caps);
    if (c.num != nullptr) led("::numlock", c.num);  // the shortest name that counts
    LockKeyReader reader(notConsole_[0], folder_.string());
    EXPECT_TRUE(reader.canRead()) << c.what;
    LockStates states = reader.read();
    EXPECT_EQ(states.capsLock, c.capsLock) << c.what;
    EXPECT_EQ(states.numLock, c.numLock) << c.what;
  }
}

// Any lit keyboard counts, the files are read afresh each time, other LEDs and LEDs without a
// brightness file are passed over, and the files are closed with the reader.
TEST_F(LockKeys, SeveralKeyboardsAndChanges) {
  led("input3::capslock", "0");
  led("input7::capslock", "0");
  led("input3::scrolllock", "1");
  led("input3::numlockx", "1");
  led("input9::numlock", nullptr);
  int before = openDescriptorCount();
  {
    LockKeyReader reader(notConsole_[0], folder_.string());
    EXPECT_TRUE(reader.canRead());
    EXPECT_FALSE(reader.read().capsLock);
    EXPECT_FALSE(reader.read().numLock);
    std::ofstream(folder_ / "input7::capslock" / "brightness", std::ios::trunc) << "1\n";
    EXPECT_TRUE(reader.read().capsLock) << "the second keyboard's LED, read again";
    EXPECT_FALSE(reader.read().numLock);
    std::ofstream(folder_ / "input7::capslock" / "brightness", std::ios::trunc) << "0\n";
    EXPECT_FALSE(reader.read().capsLock);
    EXPECT_EQ(openDescriptorCount(), before + 2);
  }
  EXPECT_EQ(openDescriptorCount(), before);
}

TEST_F(LockKeys, NeitherSourceReadsAsOff) {
  led("input3::scrolllock", "1");
  for (std::string folder : {folder_.string(), (folder_ / "missing").string()}) {
    LockKeyReader reader(notConsole_[0], folder);
    EXPECT_FALSE(reader.canRead()) << folder;
    EXPECT_FALSE(reader.read().capsLock) << folder;
    EXPECT_FALSE(reader.read().numLock) << folder;
  }
}

// A console answers before any LED and each flag stands for its own key; a console that stops
// answering reads as both off.
TEST_F(LockKeys, ConsoleFlags) {
  led("input3::capslock", "1");
  led("input3::numlock", "1");
  fakeConsole = notConsole_[0];
  int before = openDescriptorCount();
  LockKeyReader reader(fakeConsole, folder_.string());
  EXPECT_TRUE(reader.canRead());
  EXPECT_EQ(openDescriptorCount(), before) << "no LED file is opened beside a console";
  const struct {
    char flags;
    bool capsLock, numLock;
  } cases[] = {
      {0, false, false},
      {K_CAPSLOCK, true, false},
      {K_NUMLOCK, false, true},
      {K_CAPSLOCK | K_NUMLOCK | K_SCROLLLOCK, true, true},
      {K_SCROLLLOCK, false, false},
  };
  for (const auto& c : cases) {
    fakeConsoleFlags = c.flags;
    LockStates states = reader.read();
    EXPECT_EQ(states.capsLock, c.capsLock) << int(c.flags);
    EXPECT_EQ(states.numLock, c.numLock) << int(c.flags);
  }
  fakeConsoleFlags = K_CAPSLOCK | K_NUMLOCK;
  fakeConsole = -1;
  EXPECT_FALSE(reader.read().capsLock);
  EXPECT_FALSE(reader.read().numLock);
}

// The program's own console is its standard input, descriptor 0: the default reader asks it.
TEST_F(LockKeys, TheDefaultConsoleIsStandardInput) {
  const int console = notConsole_[0];
  testing::ChildEnd end = testing::runInChild([console] {
    testing::childCheck(dup2(console, STDIN_FILENO) == STDIN_FILENO, "console on descriptor 0");
    fakeConsole = STDIN_FILENO;
    fakeConsoleFlags = K_NUMLOCK;
    LockKeyReader reader;
    testing::childCheck(reader.canRead(), "the console is read");
    LockStates states = reader.read();
    testing::childCheck(states.numLock && !states.capsLock, "the console's flags");
  });
  EXPECT_EQ(end.exitCode, 0) << end.output;
}

}  // namespace
}  // namespace tabulon
