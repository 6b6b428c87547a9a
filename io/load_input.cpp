// LOAD's bounded and watched reading.
#include "io/load_input.h"

#include <algorithm>

#include "core/faults.h"

namespace tabulon {

void LoadInput::mayRead() {
  if (stopped_) raiseFault(faultCodes::INPUT_PAST_END, faultLines::FILE_READ);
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

void LoadInput::count(std::size_t bytes) {
  read_ += bytes;
  // The byte past the bound, read to tell a longer file from one that ends right at it, is not
  // handed on.
  if (read_ > MOST_BYTES_LOADED) {
    raiseFault(faultCodes::INPUT_PAST_END, faultLines::LOAD_TOO_LONG);
  }
}

void LoadInput::stopWhenEndStoppedTheFile() {
  if (!file_->stoppedByEnd()) return;
  stopped_ = true;
  raiseFault(faultCodes::INPUT_PAST_END, faultLines::FILE_READ);
}

std::optional<unsigned char> LoadInput::readByte() {
  char byte = 0;
  if (readBytes(&byte, 1) == 0) return std::nullopt;
  return static_cast<unsigned char>(byte);
}

size_t LoadInput::readBytes(char* buffer, size_t size) {
  // In pieces, each followed by a look at the keyboard: a slow FIFO fills a piece in its own
  // time.
  size_t taken = 0;
  while (taken < size) {
    mayRead();
    size_t piece = std::min({size - taken, MOST_BYTES_LOADED + 1 - read_, BYTES_BETWEEN_POLLS});
    size_t got = file_->readBytes(buffer + taken, piece);
    count(got);
    taken += got;
    if (got < piece) {
      stopWhenEndStoppedTheFile();
      break;  // the end of the file
    }
  }
  return taken;
}

}  // namespace tabulon
