// LOAD's watched reading: End looked at between pieces (not before the first), the reading
// stopped at the piece where End was seen, and the stop told apart from a fault of the file.
#include "io/load_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/faults.h"
#include "tests/support/fake_platform.h"

namespace tabulon {
namespace {

// A file of `size` blanks handing out at most `most` bytes a read, counting what it gave.
class CountedBlanks : public InputFile {
 public:
  CountedBlanks(size_t size, size_t most, size_t& given)
      : size_(size), most_(most), given_(given) {}
  std::optional<unsigned char> readByte() override {
    if (given_ >= size_) return std::nullopt;
    ++given_;
    return ' ';
  }
  size_t readBytes(char* buffer, size_t size) override {
    size_t count = std::min({size, most_, size_ - given_});
    std::fill(buffer, buffer + count, ' ');
    given_ += count;
    return count;
  }
  // Set, the end of the blanks is a read that End stopped while it waited for a slow writer.
  bool endStopsTheLastRead = false;
  bool stoppedByEnd() const override { return endStopsTheLastRead && given_ == size_; }

 private:
  size_t size_, most_;
  size_t& given_;
};

class LoadInputTest : public ::testing::Test {
 protected:
  void SetUp() override { setPlatform(fake); }

  // The fault line of the read, 0 when it raised none; `got` takes the bytes it returned.
  static int faultLineOf(const std::function<size_t()>& read, size_t& got) {
    try {
      got = read();
    } catch (const RunFault& fault) {
      EXPECT_EQ(fault.faultCode, faultCodes::INPUT_PAST_END);
      return fault.faultLine;
    }
    return 0;
  }

  FakePlatform fake;
  char buffer[3 * BYTES_BETWEEN_POLLS];
};

TEST_F(LoadInputTest, EndStopsTheReadingBeforeTheNextPiece) {
  size_t given = 0, got = 0;
  LoadInput input(std::make_unique<CountedBlanks>(10 * BYTES_BETWEEN_POLLS, SIZE_MAX, given));
  fake.type("{Ahead}{End}");
  auto read = [&] { return input.readBytes(buffer, sizeof buffer); };
  // The first piece is read without a look; End is seen before the second.
  EXPECT_EQ(faultLineOf(read, got), faultLines::FILE_READ);
  EXPECT_EQ(given, BYTES_BETWEEN_POLLS);
  EXPECT_TRUE(input.stoppedByEnd());
  // Stopped, it stays stopped: nothing more is taken from the file.
  EXPECT_EQ(faultLineOf(read, got), faultLines::FILE_READ);
  EXPECT_EQ(given, BYTES_BETWEEN_POLLS);
}

TEST_F(LoadInputTest, WithoutEndTheWholeFileIsReadInPieces) {
  size_t given = 0, got = 0;
  LoadInput input(std::make_unique<CountedBlanks>(sizeof buffer + 10, SIZE_MAX, given));
  fake.type("x{Ahead}y");  // keys other than End stay for the next wait
  auto read = [&] { return input.readBytes(buffer, sizeof buffer); };
  EXPECT_EQ(faultLineOf(read, got), 0);
  EXPECT_EQ(got, sizeof buffer);
  EXPECT_EQ(faultLineOf(read, got), 0);
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(faultLineOf(read, got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(input.stoppedByEnd());
}

TEST_F(LoadInputTest, ASlowFileIsLookedAtAfterItsFirstByte) {
  // A writer that gives one byte a read: End typed meanwhile stops the second read.
  size_t given = 0, got = 0;
  LoadInput input(std::make_unique<CountedBlanks>(100, 1, given));
  fake.type("{Ahead}{End}");
  auto read = [&] { return input.readBytes(buffer, sizeof buffer); };
  EXPECT_EQ(faultLineOf(read, got), 0);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(faultLineOf(read, got), faultLines::FILE_READ);
  EXPECT_EQ(given, 1u);
}

TEST_F(LoadInputTest, ByteByByteTheSameRulesHold) {
  size_t given = 0, got = 0;
  LoadInput input(std::make_unique<CountedBlanks>(3, SIZE_MAX, given));
  auto read = [&] { return static_cast<size_t>(input.readByte().value_or(0)); };
  EXPECT_EQ(faultLineOf(read, got), 0);  // no look before the first byte
  EXPECT_EQ(got, size_t{' '});
  fake.type("{Ahead}{End}");
  EXPECT_EQ(faultLineOf(read, got), faultLines::FILE_READ);
  EXPECT_EQ(given, 1u);
  EXPECT_TRUE(input.stoppedByEnd());

  size_t shortGiven = 0;
  LoadInput shortFile(std::make_unique<CountedBlanks>(1, SIZE_MAX, shortGiven));
  EXPECT_EQ(shortFile.readByte(), ' ');
  EXPECT_EQ(shortFile.readByte(), std::nullopt);
  EXPECT_FALSE(shortFile.stoppedByEnd());
}

TEST_F(LoadInputTest, SixteenMebibytesAreReadAndAByteMoreIsTooLong) {
  constexpr size_t MOST = size_t{16} << 20;
  for (size_t size : {MOST, MOST + 1}) {
    size_t given = 0, got = 0, total = 0;
    LoadInput input(std::make_unique<CountedBlanks>(size, SIZE_MAX, given));
    auto read = [&] { return input.readBytes(buffer, sizeof buffer); };
    int line = 0;
    while ((line = faultLineOf(read, got)) == 0 && got > 0) total += got;
    EXPECT_EQ(line, size == MOST ? 0 : faultLines::LOAD_TOO_LONG) << size;
    if (size == MOST) {
      EXPECT_EQ(total, MOST);
    }
    EXPECT_LE(total, MOST) << size;  // the byte past the bound is not handed on
  }
}

TEST_F(LoadInputTest, EndThatStoppedAWaitingReadStopsTheReadingThere) {
  // The bytes of the stopped read are not handed on: the item they began is not stored.
  for (bool byteByByte : {false, true}) {
    SCOPED_TRACE(byteByByte ? "byte by byte" : "in blocks");
    size_t given = 0, got = 0;
    auto file = std::make_unique<CountedBlanks>(10, SIZE_MAX, given);
    file->endStopsTheLastRead = true;
    LoadInput input(std::move(file));
    auto read = [&]() -> size_t {
      if (!byteByByte) return input.readBytes(buffer, sizeof buffer);
      size_t count = 0;
      while (input.readByte()) ++count;
      return count;
    };
    EXPECT_EQ(faultLineOf(read, got), faultLines::FILE_READ);
    EXPECT_TRUE(input.stoppedByEnd());
  }
}

}  // namespace
}  // namespace tabulon
