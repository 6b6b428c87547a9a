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

void LoadInput::stopWhenEndStoppedTheFile() {
  if (!file_->stoppedByEnd()) return;
  stopped_ = true;
  raiseFault(faultCodes::INPUT_PAST_END, faultLines::FILE_READ);
}

std::optional<unsigned char> LoadInput::readByte() {
  mayRead();
  auto byte = file_->readByte();
  if (byte) {
    ++read_;
  } else {
    stopWhenEndStoppedTheFile();
  }
  return byte;
}

size_t LoadInput::readBytes(char* buffer, size_t size) {
  // In pieces, each followed by a look at the keyboard: a slow FIFO fills a piece in its own
  // time.
  size_t count = 0;
  while (count < size) {
    mayRead();
    size_t piece = std::min({size - count, MOST_BYTES_LOADED - read_, BYTES_BETWEEN_POLLS});
    size_t got = file_->readBytes(buffer + count, piece);
    read_ += got;
    count += got;
    if (got < piece) {
      stopWhenEndStoppedTheFile();
      break;  // the end of the file
    }
  }
  return count;
}

}  // namespace tabulon
