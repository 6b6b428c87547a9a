// The file LOAD reads, as LOAD reads it: at most a bound that no data file written here comes
// near, and with the keyboard and the end signals looked at between its blocks, so that neither
// an endless device nor a slow one can hold the program.
#pragma once

#include <cstddef>
#include <memory>

#include "core/platform.h"

namespace tabulon {

// 1,300 cells of 5,200-character equations take about 7 MiB.
constexpr std::size_t MOST_BYTES_LOADED = std::size_t{16} << 20;
// The keyboard is looked at after each piece of this many bytes.
constexpr std::size_t BYTES_BETWEEN_POLLS = 4096;

class LoadInput : public InputFile {
 public:
  explicit LoadInput(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}

  // Fault 62 when the reading reaches a byte past MOST_BYTES_LOADED. End, polled before each
  // piece of BYTES_BETWEEN_POLLS but the first, stops the reading there with a fault that
  // stoppedByEnd tells apart; an end signal or a lost terminal ends the run from the poll.
  std::optional<unsigned char> readByte() override;
  size_t readBytes(char* buffer, size_t size) override;

  // End stopped the reading: what was stored before is all LOAD takes.
  bool stoppedByEnd() const override { return stopped_; }

 private:
  // Raises the fault that stops the reading before the next block, when there is one.
  void mayRead();
  // Counts the bytes read; fault 62 past MOST_BYTES_LOADED.
  void count(std::size_t bytes);
  // The same when End stopped a read that waited for a slow writer.
  void stopWhenEndStoppedTheFile();

  std::unique_ptr<InputFile> file_;
  std::size_t read_ = 0;
  bool stopped_ = false;
};

}  // namespace tabulon
