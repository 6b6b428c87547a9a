// SAVE and LOAD of a full 26 x 50 sheet in which every cell holds an equation and a value, each
// beside a plain copy of the same bytes to or from a file, measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/sheet.h"
#include "io/data_file.h"
#include "tests/support/fake_platform.h"

namespace tabulon {
namespace {

void fillSheetWithEquations() {
  resetSheetState();
  for (int column = 1; column <= GRID_COLS; ++column) {
    for (int row = 1; row <= GRID_ROWS; ++row) {
      Cell& cell = cellAt(column, row);
      cell.format = GENERAL_FORMAT;
      cell.text = std::string(1, columnLetter(column)) + rowText(row) + "*1.5+" +
                  columnLetter(column == 1 ? 26 : column - 1) + rowText(row == 1 ? 50 : row - 1);
      cell.value = static_cast<float>(column * 1000 + row) / 7.0f;
    }
  }
}

// The file's path and bytes, made once per benchmark.
struct SheetFile {
  FakePlatform fake;
  std::string bytes;
  std::string path;
  SheetFile() {
    setPlatform(fake);
    fillSheetWithEquations();
    bytes = dataFileBytes();
    path = (fake.folder() / "FULL.QX").string();
  }
};

void reportBytes(benchmark::State& state, const std::string& bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// SAVE without its dialogue: the bytes made from the sheet, written as SAVE writes them (a new
// file beside the name, flushed to disk, renamed over it).
void BM_SaveFullSheet(benchmark::State& state) {
  SheetFile file;
  for (auto _ : state) {
    auto out = file.fake.createFile("FULL.QX", WriteMode::REPLACE_SAFELY);
    out->write(dataFileBytes());
    out->close();
  }
  reportBytes(state, file.bytes);
}
BENCHMARK(BM_SaveFullSheet);

// The part of SAVE that is Tabulon's own work: the bytes made from the sheet, with no file.
void BM_SaveFullSheetBytesOnly(benchmark::State& state) {
  SheetFile file;
  for (auto _ : state) benchmark::DoNotOptimize(dataFileBytes());
  reportBytes(state, file.bytes);
}
BENCHMARK(BM_SaveFullSheetBytesOnly);

// The baseline with the same safety: the bytes, already made, copied to a new file that is
// synced and renamed over the name.
void BM_BaselineCopyBytesSafely(benchmark::State& state) {
  SheetFile file;
  std::string temporary = file.path + ".copy";
  for (auto _ : state) {
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    benchmark::DoNotOptimize(::write(fd, file.bytes.data(), file.bytes.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), file.path.c_str());
  }
  reportBytes(state, file.bytes);
}
BENCHMARK(BM_BaselineCopyBytesSafely);

// The plainest copy: the same bytes written to a file with no sync.
void BM_BaselineCopyBytes(benchmark::State& state) {
  SheetFile file;
  for (auto _ : state) {
    std::FILE* out = std::fopen(file.path.c_str(), "wb");
    std::fwrite(file.bytes.data(), 1, file.bytes.size(), out);
    std::fclose(out);
  }
  reportBytes(state, file.bytes);
}
BENCHMARK(BM_BaselineCopyBytes);

// LOAD without its dialogue and redraw: the file opened and read item by item into the sheet.
void BM_LoadFullSheet(benchmark::State& state) {
  SheetFile file;
  {
    auto out = file.fake.createFile("FULL.QX", WriteMode::IN_PLACE);
    out->write(file.bytes);
    out->close();
  }
  for (auto _ : state) {
    auto in = file.fake.openFile("FULL.QX");
    readDataFile(*in);
    settleLoadedSheet();
    benchmark::DoNotOptimize(cellAt(26, 50).value);
  }
  reportBytes(state, file.bytes);
}
BENCHMARK(BM_LoadFullSheet);

// The baseline: the same file's bytes read into memory.
void BM_BaselineReadBytes(benchmark::State& state) {
  SheetFile file;
  {
    std::FILE* out = std::fopen(file.path.c_str(), "wb");
    std::fwrite(file.bytes.data(), 1, file.bytes.size(), out);
    std::fclose(out);
  }
  std::string buffer(file.bytes.size() + 1, '\0');
  for (auto _ : state) {
    std::FILE* in = std::fopen(file.path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), in));
    std::fclose(in);
  }
  reportBytes(state, file.bytes);
}
BENCHMARK(BM_BaselineReadBytes);

}  // namespace
}  // namespace tabulon
