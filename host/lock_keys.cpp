// Lock states from the console's keyboard flags or the LED brightness files.
#include "host/lock_keys.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tabulon {

namespace {

// Doubles as the constructor's probe: the ioctl fails on a descriptor that is no console, and
// `flags` is then left untouched.
bool consoleFlags(int console, unsigned char& flags) {
  char value = 0;
  if (ioctl(console, KDGKBLED, &value) != 0) return false;
  flags = static_cast<unsigned char>(value);
  return true;
}

bool anyLit(const std::vector<int>& brightnessFiles) {
  for (int file : brightnessFiles) {
    char text[16];
    // Reading at offset 0 each time lets one open descriptor give the current value again and
    // again.
    ssize_t length = pread(file, text, sizeof text - 1, 0);
    // A file that fails or is empty counts as unlit, and the remaining ones are still looked at.
    if (length <= 0) continue;
    text[length] = '\0';
    if (std::strtol(text, nullptr, 10) > 0) return true;
  }
  return false;
}

bool endsWith(const std::string& text, const std::string& ending) {
  // The size test comes first, as the subtraction would wrap for a shorter text.
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

LockKeyReader::LockKeyReader() : LockKeyReader(STDIN_FILENO, "/sys/class/leds") {}

// A console that answers wins and leaves both LED lists empty. Its descriptor is borrowed: the
// destructor closes only the brightness files.
LockKeyReader::LockKeyReader(int console, const std::string& ledFolder) {
  unsigned char flags = 0;
  if (consoleFlags(console, flags)) {
    console_ = console;
    return;
  }
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& led : std::filesystem::directory_iterator(ledFolder, error)) {
    std::string name = led.path().filename().string();
    bool caps = endsWith(name, "::capslock");
    bool num = endsWith(name, "::numlock");
    if (!caps && !num) continue;
    int file = open((led.path() / "brightness").c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) continue;
    (caps ? capsLeds_ : numLeds_).push_back(file);
  }
}

LockKeyReader::~LockKeyReader() {
  for (int file : capsLeds_) close(file);
  for (int file : numLeds_) close(file);
}

LockStates LockKeyReader::read() const {
  if (console_ >= 0) {
    unsigned char flags = 0;
    // A console that stops answering reads as both off; the LEDs were never opened, so there is
    // nothing to fall back on.
    if (!consoleFlags(console_, flags)) return {};
    return {(flags & K_CAPSLOCK) != 0, (flags & K_NUMLOCK) != 0};
  }
  return {anyLit(capsLeds_), anyLit(numLeds_)};
}

}  // namespace tabulon
