// What users feel, on the real terminal: the program on a pseudo-terminal with TERM=tmux-256color,
// timed from the key to the last byte of its reaction, with the bytes it wrote. sc, a different
// terminal spreadsheet, does the same work on an equivalent sheet when it is installed. Under
// TABULON_PTY_CALLGRIND=1 each figure also gets its instructions, from callgrind.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/pty_driver.h"
#include "bench/pty_steps.h"

namespace tabulon::bench {
namespace {

// The programs measured; TABULON_PTY_PROGRAM and TABULON_PTY_WORKLOAD name other builds of
// them, so that two builds can be compared in one run.
std::string programPath(const char* variable, const char* built) {
  const char* chosen = std::getenv(variable);
  return chosen != nullptr && chosen[0] != '\0' ? chosen : built;
}
const std::vector<std::string> TABULON = {programPath("TABULON_PTY_PROGRAM", TABULON_EXECUTABLE)};
const std::vector<std::string> BLANK_SHEET = {
    programPath("TABULON_PTY_WORKLOAD", TABULON_PTY_WORKLOAD), "blank"};
const std::vector<std::string> EQUATION_SHEET = {
    programPath("TABULON_PTY_WORKLOAD", TABULON_PTY_WORKLOAD), "equations"};
constexpr const char* SC = "/usr/bin/sc";

// The same sheet for sc: row 0 holds numbers, every cell below refers to the one above.
struct TemporaryFile {
  std::string path = "/tmp/tabulon-bench-" + std::to_string(getpid()) + ".sc";
  ~TemporaryFile() { std::remove(path.c_str()); }
};

std::vector<std::string> scEquationSheet() {
  static TemporaryFile sheet;
  const std::string& path = sheet.path;
  std::ofstream file(path);
  for (int column = 0; column < 26; ++column) {
    std::string name(1, static_cast<char>('A' + column));
    file << "let " << name << "0 = " << column + 1 << "\n";
    for (int row = 1; row < 50; ++row) {
      file << "let " << name << row << " = " << name << row - 1 << "+1\n";
    }
  }
  return {SC, path};
}

void report(benchmark::State& state, std::size_t bytes, double cpuSeconds, long long instructions) {
  state.counters["cpu_us"] =
      benchmark::Counter(cpuSeconds * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  if (instructions >= 0) {
    state.counters["instructions"] =
        benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kAvgIterations);
  }
}

// Runs `step` once per iteration on one program. Under callgrind the instructions of a run
// without steps are taken off, so that only the steps count.
void runSteps(benchmark::State& state, const std::vector<std::string>& program, const Step& step) {
  if (access(program[0].c_str(), X_OK) != 0) {
    state.SkipWithError("program not installed");
    return;
  }
  std::size_t bytes = 0;
  double cpuSeconds = 0;
  long long total = 0;
  {
    PtyProgram running(program);
    running.settle();
    int iteration = 0;
    for (auto _ : state) {
      Reaction reaction = step(running, iteration++);
      state.SetIterationTime(reaction.seconds);
      bytes += reaction.bytes;
      cpuSeconds += reaction.cpuSeconds;
    }
    total = running.finish();
  }
  long long instructions = -1;
  if (PtyProgram::underCallgrind()) {
    PtyProgram idle(program);
    idle.settle();
    instructions = total - idle.finish();
  }
  report(state, bytes, cpuSeconds, instructions);
}

void BM_CursorRight(benchmark::State& state) {
  runSteps(state, EQUATION_SHEET, alternate(keys::RIGHT, keys::LEFT));
}
void BM_Home(benchmark::State& state) {
  runSteps(state, EQUATION_SHEET, every(keys::HOME));
}
void BM_PageDown(benchmark::State& state) {
  runSteps(state, EQUATION_SHEET, alternate(keys::PAGE_DOWN, keys::PAGE_UP));
}
void BM_ComputeFullSheet(benchmark::State& state) {
  runSteps(state, EQUATION_SHEET, compute());
}
void BM_EditThenCompute(benchmark::State& state) {
  runSteps(state, EQUATION_SHEET, sequence({{"+", "2\r", "/", "C"}, {"+", "1\r", "/", "C"}}));
}
void BM_CursorRightBlankSheet(benchmark::State& state) {
  runSteps(state, BLANK_SHEET, alternate(keys::RIGHT, keys::LEFT));
}

// Starts `program` once per iteration and times it until its first screen waits for a key;
// `afterStart` may then drive it further before the peak memory is read and it is ended.
template <typename AfterStart>
void measureStartUps(benchmark::State& state, const std::vector<std::string>& program,
                     AfterStart afterStart) {
  std::size_t bytes = 0;
  double cpuSeconds = 0;
  long long instructions = 0;
  long peakKilobytes = 0;
  for (auto _ : state) {
    PtyProgram running(program);
    Reaction reaction = running.settle();
    state.SetIterationTime(reaction.seconds);
    bytes += reaction.bytes;
    cpuSeconds += reaction.cpuSeconds;
    afterStart(running);
    peakKilobytes = std::max(peakKilobytes, running.peakMemoryKilobytes());
    instructions += running.finish();
  }
  report(state, bytes, cpuSeconds, PtyProgram::underCallgrind() ? instructions : -1);
  if (!PtyProgram::underCallgrind())
    state.counters["VmHWM_kB"] = static_cast<double>(peakKilobytes);
}

// Start-up of the real program, from the start of the process to the title box waiting for the
// space bar; then the space bar to the empty sheet, and the peak memory once it shows.
void BM_StartUpToTitleBox(benchmark::State& state) {
  std::size_t sheetBytes = 0;
  double sheetSeconds = 0;
  measureStartUps(state, TABULON, [&](PtyProgram& running) {
    Reaction sheet = running.react(" ");
    sheetBytes += sheet.bytes;
    sheetSeconds += sheet.seconds;
  });
  double runs = static_cast<double>(state.iterations());
  state.counters["sheet_bytes"] = static_cast<double>(sheetBytes) / runs;
  state.counters["sheet_ms"] = sheetSeconds * 1000 / runs;
}

void BM_ScCursorRight(benchmark::State& state) {
  runSteps(state, scEquationSheet(), alternate(keys::RIGHT, keys::LEFT));
}
void BM_ScRedraw(benchmark::State& state) {  // Ctrl+L
  runSteps(state, scEquationSheet(), every("\014"));
}
void BM_ScPageDown(benchmark::State& state) {
  runSteps(state, scEquationSheet(), alternate(keys::PAGE_DOWN, keys::PAGE_UP));
}
void BM_ScRecalc(benchmark::State& state) {
  runSteps(state, scEquationSheet(), every("@"));
}
// sc recalculates by itself after an entry; "@" recalculates again.
void BM_ScEditThenRecalc(benchmark::State& state) {
  runSteps(state, scEquationSheet(), sequence({{"=", "2\r", "@"}, {"=", "1\r", "@"}}));
}

// sc's start-up until it waits for a key, with the sheet file or with none.
void scStartUp(benchmark::State& state, const std::vector<std::string>& program) {
  if (access(SC, X_OK) != 0) {
    state.SkipWithError("sc not installed");
    return;
  }
  measureStartUps(state, program, [](PtyProgram&) {});
}
void BM_ScStartUp(benchmark::State& state) {
  scStartUp(state, scEquationSheet());
}
void BM_ScStartUpEmpty(benchmark::State& state) {
  scStartUp(state, {SC});
}

// Fixed counts keep a run under callgrind short; each figure is a mean over many reactions.
BENCHMARK(BM_CursorRight)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditThenCompute)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CursorRightBlankSheet)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Home)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDown)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeFullSheet)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUpToTitleBox)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScCursorRight)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScRedraw)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScPageDown)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScRecalc)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScEditThenRecalc)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScStartUp)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScStartUpEmpty)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::bench
