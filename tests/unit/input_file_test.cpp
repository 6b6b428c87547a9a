// The plain form of reading a run of bytes from an input file: byte by byte, as many as asked,
// fewer only at the end.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "core/platform.h"

namespace tabulon {
namespace {

// An input file that offers only the one-byte read.
class ByteFile : public InputFile {
 public:
  explicit ByteFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::optional<unsigned char> readByte() override {
    if (next_ == bytes_.size()) return std::nullopt;
    return static_cast<unsigned char>(bytes_[next_++]);
  }

 private:
  std::string bytes_;
  size_t next_ = 0;
};

TEST(InputFileRuns, ReadAsManyBytesAsAskedAndFewerAtTheEnd) {
  ByteFile file("abcdefg");
  char buffer[8] = "#######";
  EXPECT_EQ(file.readBytes(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 4), "abc#");  // nothing written past the run
  EXPECT_EQ(file.readBytes(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 4), "def#");
  EXPECT_EQ(file.readBytes(buffer, 3), 1u);
  EXPECT_EQ(buffer[0], 'g');
  EXPECT_EQ(file.readBytes(buffer, 3), 0u);
}

}  // namespace
}  // namespace tabulon
