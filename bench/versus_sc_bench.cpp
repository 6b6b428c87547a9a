// Tabulon against sc on the averages sheet, each row measured for both programs in the same run
// and reported as a ratio to sc: COMPUTE of an unchanged sheet, an edit then COMPUTE, cursor
// moves, PgDn, Home, LOAD, SAVE, the start-up until the sheet shows and peak memory. The terminal
// type is TABULON_PTY_TERM (tmux-256color unless set); instructions come with
// TABULON_PTY_CALLGRIND=1.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/average_sheet.h"
#include "bench/pty_driver.h"
#include "bench/pty_steps.h"
#include "core/sheet.h"
#include "io/data_file.h"

namespace tabulon::bench {
namespace {

constexpr const char* SC = "/usr/bin/sc";
constexpr int REACTIONS = 10;

std::string workloadPath() {
  const char* chosen = std::getenv("TABULON_PTY_WORKLOAD");
  return chosen != nullptr && chosen[0] != '\0' ? chosen : TABULON_PTY_WORKLOAD;
}
std::string programPath() {
  const char* chosen = std::getenv("TABULON_PTY_PROGRAM");
  return chosen != nullptr && chosen[0] != '\0' ? chosen : TABULON_EXECUTABLE;
}

// Home as the terminal type sends it; sc redraws with Ctrl+L instead.
std::string homeKey() {
  const char* type = std::getenv("TABULON_PTY_TERM");
  return type != nullptr && std::string(type).rfind("xterm", 0) == 0 ? "\033OH" : keys::HOME;
}

// The sheet files, written once per run and removed at its end.
struct SheetFiles {
  std::string folder = "/tmp/tabulon-versus-sc-" + std::to_string(getpid());
  std::string tabulonFile = folder + "/AVERAGES.QX";
  std::string scFile = folder + "/averages.sc";
  SheetFiles() {
    std::string command = "mkdir -p " + folder;
    if (std::system(command.c_str()) != 0) std::abort();
    resetSheetState();
    fillSheetWithAverages();
    std::ofstream(tabulonFile, std::ios::binary) << dataFileBytes();
    resetSheetState();
    std::ofstream(scFile) << scAverageSheetText();
  }
  ~SheetFiles() {
    std::string command = "rm -rf " + folder;
    if (std::system(command.c_str()) != 0) std::perror("rm");
  }
};
const SheetFiles& files() {
  static SheetFiles made;
  return made;
}

std::vector<std::string> tabulonAverages() {
  return {workloadPath(), "averages"};
}
std::vector<std::string> tabulonBlank() {
  return {workloadPath(), "blank"};
}
std::vector<std::string> scAverages() {
  return {SC, files().scFile};
}

// What one program did: per reaction, or for one start when no steps ran.
struct Figures {
  double bytes = 0, seconds = 0, cpuSeconds = 0;
  double instructions = -1;  // under callgrind only
  long peakKilobytes = -1;   // outside callgrind only
};

using Prepare = std::function<void(PtyProgram&)>;

// Starts the program, lets it settle, runs `prepare`, then `reactions` steps. Under callgrind the
// instructions of a second run with the same start and preparation alone are taken off.
Figures measureSteps(const std::vector<std::string>& program, const Prepare& prepare,
                     const Step& step, int reactions) {
  Figures figures;
  long long total = 0;
  {
    PtyProgram running(program);
    running.settle();
    if (prepare) prepare(running);
    for (int i = 0; i < reactions; ++i) {
      Reaction reaction = step(running, i);
      figures.bytes += static_cast<double>(reaction.bytes) / reactions;
      figures.seconds += reaction.seconds / reactions;
      figures.cpuSeconds += reaction.cpuSeconds / reactions;
    }
    if (!PtyProgram::underCallgrind()) figures.peakKilobytes = running.peakMemoryKilobytes();
    total = running.finish();
  }
  if (PtyProgram::underCallgrind()) {
    PtyProgram idle(program);
    idle.settle();
    if (prepare) prepare(idle);
    figures.instructions = static_cast<double>(total - idle.finish()) / reactions;
  }
  return figures;
}

// One start of the program until it waits with the sheet shown (`toSheet` takes it past a title
// screen); the instructions are those of the whole process.
Figures measureStart(const std::vector<std::string>& program, const Prepare& toSheet) {
  PtyProgram running(program);
  Reaction start = running.settle();
  Figures figures{static_cast<double>(start.bytes), start.seconds, start.cpuSeconds};
  if (toSheet) {
    std::size_t before = running.output().size();
    toSheet(running);
    figures.bytes += static_cast<double>(running.output().size() - before);
  }
  if (!PtyProgram::underCallgrind()) figures.peakKilobytes = running.peakMemoryKilobytes();
  long long instructions = running.finish();
  if (PtyProgram::underCallgrind()) figures.instructions = static_cast<double>(instructions);
  return figures;
}

bool programsInstalled(benchmark::State& state) {
  if (access(SC, X_OK) != 0) {
    state.SkipWithError("sc not installed");
    return false;
  }
  return true;
}

double ratio(double tabulon, double sc) {
  return sc > 0 ? tabulon / sc : 0.0;
}

// Both programs' figures and their ratios as counters; the time is Tabulon's.
void report(benchmark::State& state, const Figures& tabulon, const Figures& sc) {
  state.SetIterationTime(tabulon.seconds);
  state.counters["bytes"] = tabulon.bytes;
  state.counters["sc_bytes"] = sc.bytes;
  state.counters["bytes_ratio"] = ratio(tabulon.bytes, sc.bytes);
  state.counters["ms"] = tabulon.seconds * 1e3;
  state.counters["sc_ms"] = sc.seconds * 1e3;
  if (tabulon.instructions >= 0 && sc.instructions >= 0) {
    state.counters["Ir"] = tabulon.instructions;
    state.counters["sc_Ir"] = sc.instructions;
    state.counters["Ir_ratio"] = ratio(tabulon.instructions, sc.instructions);
  } else {
    state.counters["cpu_us"] = tabulon.cpuSeconds * 1e6;
    state.counters["sc_cpu_us"] = sc.cpuSeconds * 1e6;
    state.counters["cpu_ratio"] = ratio(tabulon.cpuSeconds, sc.cpuSeconds);
  }
  if (tabulon.peakKilobytes > 0 && sc.peakKilobytes > 0) {
    state.counters["VmHWM_kB"] = static_cast<double>(tabulon.peakKilobytes);
    state.counters["sc_VmHWM_kB"] = static_cast<double>(sc.peakKilobytes);
  }
}

// The same reaction in both programs on their averages sheets, each after `prepare`.
void versusSc(benchmark::State& state, const Prepare& prepareTabulon, const Step& tabulonStep,
              const Prepare& prepareSc, const Step& scStep) {
  if (!programsInstalled(state)) return;
  for (auto _ : state) {
    Figures tabulon = measureSteps(tabulonAverages(), prepareTabulon, tabulonStep, REACTIONS);
    Figures sc = measureSteps(scAverages(), prepareSc, scStep, REACTIONS);
    report(state, tabulon, sc);
  }
}

// The first COMPUTE of the run is left out: the rows measure a COMPUTE of an unchanged sheet.
void computeOnce(PtyProgram& running) {
  compute()(running, 0);
}
void recalculateOnce(PtyProgram& running) {
  running.react("@");
}

void BM_VersusSc_ComputeUnchangedSheet(benchmark::State& state) {
  versusSc(state, computeOnce, compute(), recalculateOnce, every("@"));
}
void BM_VersusSc_EditThenCompute(benchmark::State& state) {
  versusSc(state, computeOnce, sequence({{"+", "2\r", "/", "C"}, {"+", "1\r", "/", "C"}}),
           recalculateOnce, sequence({{"=", "2\r", "@"}, {"=", "1\r", "@"}}));
}
void BM_VersusSc_CursorRight(benchmark::State& state) {
  versusSc(state, {}, alternate(keys::RIGHT, keys::LEFT), {}, alternate(keys::RIGHT, keys::LEFT));
}
void BM_VersusSc_PageDown(benchmark::State& state) {
  versusSc(state, {}, alternate(keys::PAGE_DOWN, keys::PAGE_UP), {},
           alternate(keys::PAGE_DOWN, keys::PAGE_UP));
}
void BM_VersusSc_Home(benchmark::State& state) {  // sc: Ctrl+L
  versusSc(state, {}, every(homeKey()), {}, every("\014"));
}

// Tabulon's LOAD through its dialogue onto the blank sheet, against what reading the same sheet
// adds to sc's start-up.
void BM_VersusSc_Load(benchmark::State& state) {
  if (!programsInstalled(state)) return;
  const Step load = sequence({{"/", "L", files().tabulonFile + "\r", " "}});
  for (auto _ : state) {
    Figures tabulon = measureSteps(tabulonBlank(), {}, load, REACTIONS);
    Figures scWithSheet = measureStart(scAverages(), {});
    Figures scEmpty = measureStart({SC}, {});
    Figures sc = scWithSheet;
    sc.instructions = scWithSheet.instructions - scEmpty.instructions;
    sc.cpuSeconds = scWithSheet.cpuSeconds - scEmpty.cpuSeconds;
    sc.seconds = scWithSheet.seconds - scEmpty.seconds;
    report(state, tabulon, sc);
  }
}

// SAVE through each program's dialogue, to a new file each time (sc asks before it writes over
// one).
void BM_VersusSc_Save(benchmark::State& state) {
  if (!programsInstalled(state)) return;
  const std::string& folder = files().folder;
  const Step tabulonSave = [&folder](PtyProgram& running, int iteration) {
    return sequence({{"/", "S", folder + "/T" + std::to_string(iteration) + ".QX\r", " "}})(running,
                                                                                            0);
  };
  const Step scSave = [&folder](PtyProgram& running, int iteration) {
    return sequence({{"P", folder + "/s" + std::to_string(iteration) + ".sc\r"}})(running, 0);
  };
  for (auto _ : state) {
    Figures tabulon = measureSteps(tabulonAverages(), {}, tabulonSave, REACTIONS);
    Figures sc = measureSteps(scAverages(), {}, scSave, REACTIONS);
    report(state, tabulon, sc);
  }
}

// The real program from its start until the empty sheet shows (the space bar at the title box),
// against sc started without a file.
void BM_VersusSc_StartUpUntilTheSheetShows(benchmark::State& state) {
  if (!programsInstalled(state)) return;
  for (auto _ : state) {
    Figures tabulon =
        measureStart({programPath()}, [](PtyProgram& running) { running.react(" "); });
    Figures sc = measureStart({SC}, {});
    report(state, tabulon, sc);
  }
}

BENCHMARK(BM_VersusSc_ComputeUnchangedSheet)->UseManualTime()->Iterations(1);
BENCHMARK(BM_VersusSc_EditThenCompute)->UseManualTime()->Iterations(1);
BENCHMARK(BM_VersusSc_CursorRight)->UseManualTime()->Iterations(1);
BENCHMARK(BM_VersusSc_PageDown)->UseManualTime()->Iterations(1);
BENCHMARK(BM_VersusSc_Home)->UseManualTime()->Iterations(1);
BENCHMARK(BM_VersusSc_Load)->UseManualTime()->Iterations(1);
BENCHMARK(BM_VersusSc_Save)->UseManualTime()->Iterations(1);
BENCHMARK(BM_VersusSc_StartUpUntilTheSheetShows)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace tabulon::bench
