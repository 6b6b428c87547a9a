// The in-memory platform: key script notation, screen, files in a temporary folder, captured print.
#include "tests/support/fake_platform.h"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <stdexcept>

#include "core/faults.h"
#include "host/files.h"
#include "host/print_device.h"

namespace tabulon {

namespace {

const std::map<std::string, ScriptStep, std::less<>>& namedSteps() {
  using K = ScriptStep::Kind;
  auto character = [](unsigned char code) { return ScriptStep{K::KEY, KeyPress{false, code}}; };
  auto extended = [](unsigned char scan) { return ScriptStep{K::KEY, KeyPress{true, scan}}; };
  static const std::map<std::string, ScriptStep, std::less<>> steps = {
      {"Enter", character(keyCodes::ENTER)},
      {"Esc", character(keyCodes::ESCAPE)},
      {"Bksp", character(keyCodes::BACKSPACE)},
      {"Tab", character(keyCodes::TAB)},
      {"Up", extended(scanCodes::UP)},
      {"Down", extended(scanCodes::DOWN)},
      {"Left", extended(scanCodes::LEFT)},
      {"Right", extended(scanCodes::RIGHT)},
      {"Home", extended(scanCodes::HOME)},
      {"End", extended(scanCodes::END)},
      {"PgUp", extended(scanCodes::PAGE_UP)},
      {"PgDn", extended(scanCodes::PAGE_DOWN)},
      {"CtrlLeft", extended(scanCodes::CTRL_LEFT)},
      {"CtrlRight", extended(scanCodes::CTRL_RIGHT)},
      {"Ins", extended(scanCodes::INSERT)},
      {"Del", extended(scanCodes::DELETE)},
      {"F1", extended(scanCodes::F1)},
      {"Unmapped", extended(scanCodes::UNMAPPED)},
      {"CapsOn", ScriptStep{K::CAPS_ON, {}}},
      {"CapsOff", ScriptStep{K::CAPS_OFF, {}}},
      {"NumOn", ScriptStep{K::NUM_ON, {}}},
      {"NumOff", ScriptStep{K::NUM_OFF, {}}},
      {"Idle", ScriptStep{K::IDLE, {}}},
      {"Ahead", ScriptStep{K::AHEAD, {}}},
  };
  return steps;
}

}  // namespace

std::deque<ScriptStep> parseKeyScript(std::string_view notation) {
  std::deque<ScriptStep> steps;
  for (size_t i = 0; i < notation.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(notation[i]);
    if (ch != '{') {
      steps.push_back(ScriptStep{ScriptStep::Kind::KEY, KeyPress{false, ch}});
      continue;
    }
    if (i + 1 < notation.size() && notation[i + 1] == '{') {
      steps.push_back(ScriptStep{ScriptStep::Kind::KEY, KeyPress{false, '{'}});
      ++i;
      continue;
    }
    size_t close = notation.find('}', i);
    if (close == std::string_view::npos) throw std::invalid_argument("unclosed { in key script");
    std::string_view name = notation.substr(i + 1, close - i - 1);
    if (!name.empty() && name[0] == '#') {
      int code = std::stoi(std::string(name.substr(1)));
      steps.push_back(
          ScriptStep{ScriptStep::Kind::KEY, KeyPress{false, static_cast<unsigned char>(code)}});
    } else {
      auto found = namedSteps().find(name);
      if (found == namedSteps().end()) {
        throw std::invalid_argument("unknown key name in script: " + std::string(name));
      }
      steps.push_back(found->second);
    }
    i = close;
  }
  // {Ahead} marks the key after it.
  std::deque<ScriptStep> marked;
  bool ahead = false;
  for (ScriptStep& step : steps) {
    if (step.kind == ScriptStep::Kind::AHEAD) {
      ahead = true;
      continue;
    }
    step.ahead = ahead && step.kind == ScriptStep::Kind::KEY;
    ahead = false;
    marked.push_back(step);
  }
  return marked;
}

FakePlatform::FakePlatform() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tabulon-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary folder");
  folder_ = pattern;
  screen_.clear();
}

FakePlatform::~FakePlatform() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void FakePlatform::type(std::string_view notation) {
  for (auto& step : parseKeyScript(notation)) script_.push_back(step);
  idledAtEnd_ = false;
}

void FakePlatform::writeText(std::string_view cp437) {
  screen_.write(cp437, [](int, int) {});
}

std::optional<KeyPress> FakePlatform::nextKey(bool waiting) {
  while (!script_.empty()) {
    ScriptStep step = script_.front();
    switch (step.kind) {
      case ScriptStep::Kind::KEY:
        script_.pop_front();
        return step.key;
      case ScriptStep::Kind::AHEAD:  // removed by the parser
      case ScriptStep::Kind::IDLE:
        // A poll that finds nothing; a wait that times out.
        script_.pop_front();
        return std::nullopt;
      case ScriptStep::Kind::CAPS_ON:
        locks_.capsLock = true;
        break;
      case ScriptStep::Kind::CAPS_OFF:
        locks_.capsLock = false;
        break;
      case ScriptStep::Kind::NUM_ON:
        locks_.numLock = true;
        break;
      case ScriptStep::Kind::NUM_OFF:
        locks_.numLock = false;
        break;
    }
    // A lock change is seen by the next look at the lock states, before any further key.
    script_.pop_front();
    return std::nullopt;
  }
  if (!waiting) return std::nullopt;
  // The first wait past the end times out like an idle terminal, so that what the program
  // refreshes while waiting (the status line) is drawn; the next one ends the run.
  if (!idledAtEnd_) {
    idledAtEnd_ = true;
    return std::nullopt;
  }
  throw ScriptFinished{};
}

std::optional<KeyPress> FakePlatform::pollKey() {
  // Polls during long work see only keys typed ahead, up to the first key not yet typed. They
  // take End; the other keys stay where they are, for the next wait.
  const KeyPress end{true, scanCodes::END};
  for (auto step = script_.begin(); step != script_.end() && step->ahead; ++step) {
    if (step->key == end) {
      script_.erase(step);
      return end;
    }
  }
  return std::nullopt;
}

std::optional<KeyPress> FakePlatform::waitKey() {
  return nextKey(true);
}

void FakePlatform::failIfAsked() {
  if (!pendingFailure_) return;
  int16_t code = *pendingFailure_;
  pendingFailure_.reset();
  raiseFault(code, faultLines::FILE_OPEN_WRITE);
}

std::filesystem::path FakePlatform::pathFor(const std::string& name) const {
  return folder_ / name;
}

namespace {
// A file that takes `allowed` bytes and then faults, as a disk that fills up part way.
class FailingFile : public OutputFile {
 public:
  FailingFile(std::unique_ptr<OutputFile> target, size_t allowed, int16_t faultCode)
      : target_(std::move(target)), allowed_(allowed), faultCode_(faultCode) {}
  void write(std::string_view bytes) override {
    if (bytes.size() > allowed_) {
      target_->write(bytes.substr(0, allowed_));
      allowed_ = 0;
      raiseFault(faultCode_, faultLines::FILE_WRITE);
    }
    allowed_ -= bytes.size();
    target_->write(bytes);
  }
  void close() override { target_->close(); }

 private:
  std::unique_ptr<OutputFile> target_;
  size_t allowed_;
  int16_t faultCode_;
};
}  // namespace

std::unique_ptr<OutputFile> FakePlatform::createFile(const std::string& name, WriteMode mode) {
  failIfAsked();
  auto file = createHostFile(pathFor(name).string(), mode);
  if (!writeFailure_) return file;
  auto [allowed, code] = *writeFailure_;
  writeFailure_.reset();
  return std::make_unique<FailingFile>(std::move(file), allowed, code);
}

std::unique_ptr<InputFile> FakePlatform::openFile(const std::string& name) {
  failIfAsked();
  return openHostFile(pathFor(name).string());
}

namespace {
class CapturedPrint : public OutputFile {
 public:
  explicit CapturedPrint(std::string& sink) : sink_(sink) {}
  void write(std::string_view bytes) override { sink_.append(bytes); }
  void close() override {}

 private:
  std::string& sink_;
};
}  // namespace

std::unique_ptr<OutputFile> FakePlatform::openPrinter(const std::string& device, int lineWidth) {
  failIfAsked();
  // The same destinations and line breaking as the terminal; the printer's text is captured.
  PrintDeviceKind kind = printDeviceKind(device);
  if (kind == PrintDeviceKind::FILE) {
    return createHostFile(pathFor(device).string(), WriteMode::IN_PLACE);
  }
  return breakLinesAt(deviceLineWidth(kind, lineWidth), std::make_unique<CapturedPrint>(printed_));
}

std::optional<std::string> FakePlatform::homeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::string(home);
}

}  // namespace tabulon
