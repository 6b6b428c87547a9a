// The choice of the active platform, made once at program entry.
#include "core/platform.h"

#include <cassert>

namespace tabulon {

namespace {
Platform* activePlatform = nullptr;
}

// setPlatform must have run before.
Platform& platform() {
  assert(activePlatform != nullptr);
  return *activePlatform;
}

// Keeps the address alone, so the object must outlive every later platform() call.
void setPlatform(Platform& active) {
  activePlatform = &active;
}

void Platform::writeBlanks(int count) {
  // Tested before the cast, since a negative count would turn into an enormous size_t.
  if (count > 0) writeText(std::string(static_cast<size_t>(count), ' '));
}

void Platform::setCellAttributes(int row, int column, int count, int attribute) {
  for (int i = 0; i < count; ++i) setCellAttribute(row, column + i, attribute);
}

size_t InputFile::readBytes(char* buffer, size_t size) {
  size_t count = 0;
  while (count < size) {
    auto byte = readByte();
    if (!byte) break;
    buffer[count++] = static_cast<char>(*byte);
  }
  return count;
}

KeyPress waitForAnyKey() {
  for (;;) {
    // An empty result means only that the status line may have changed, so the wait starts again.
    if (auto key = platform().waitKey()) return *key;
  }
}

}  // namespace tabulon
