// LOAD's bounded and watched reading.
#include "io/load_input.h"

#include <algorithm>

#include "core/faults.h"

namespace tabulon {

void LoadInput::mayRead() {
  if (stopped_) raiseFault(faultCodes::INPUT_PAST_END, faultLines::FILE_READ);
  if (read_ >= MOST_BYTES_LOADED) {
    raiseFault(faultCodes::INPUT_PAST_END, faultLines::LOAD_TOO_LONG);
  }
  if (read_ > 0) {
    auto key = platform().pollKey();
    if (key && key->isExtended(scanCodes::END)) {
      // Raised rather than read as the end of the file, so that the item being read is not
      // stored either.
      stopped_ = true;
      raiseFault(faultCodes::INPUT_PAST_END, faultLines::FILE_READ);
    }
  }
}

std::optional<unsigned char> LoadInput::readByte() {
  mayRead();
  auto byte = file_->readByte();
  if (byte) ++read_;
  return byte;
}

size_t LoadInput::readBytes(char* buffer, size_t size) {
  mayRead();
  size_t count = file_->readBytes(buffer, std::min(size, MOST_BYTES_LOADED - read_));
  read_ += count;
  return count;
}

}  // namespace tabulon
