// The in-memory platform for tests and benchmarks: a 25 x 80 screen, a script of keys, a fixed
// clock, a beep counter, instant pauses, files in a temporary folder and a captured printer.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "core/platform.h"
#include "core/screen_buffer.h"

namespace tabulon {

// Raised by the fake when the program waits for a key after the script has run out; it ends a
// scenario run.
struct ScriptFinished {};

// Parses the key notation: plain characters stand for themselves, and braces name other keys:
// {Enter} {Esc} {Bksp} {Tab} {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {CtrlLeft}
// {CtrlRight} {Ins} {Del} {F1}, {Unmapped} (a typed character with no CP437 code), {#191} for the
// character with that code, {{ for a brace. {CapsOn} {CapsOff} {NumOn} {NumOff} switch a lock state
// at that point of the script; {Idle} makes one wait return without a key. Keys reach the program
// when it waits for one; a key after {Ahead} is typed ahead, so that the polls of a long redraw or
// computation see it. As on the terminal, a poll takes End and leaves every other key it sees
// queued, in order, for the next wait.
struct ScriptStep {
  enum class Kind { KEY, CAPS_ON, CAPS_OFF, NUM_ON, NUM_OFF, IDLE, AHEAD } kind = Kind::KEY;
  KeyPress key;
  bool ahead = false;  // visible to polls during long work
};
std::deque<ScriptStep> parseKeyScript(std::string_view notation);

class FakePlatform : public Platform {
 public:
  FakePlatform();
  ~FakePlatform() override;

  // Test controls.
  void type(std::string_view notation);  // appends to the key script
  const ScreenBuffer& screen() const { return screen_; }
  std::string row(int number) const { return screen_.rowText(number); }
  int attributeAt(int row, int column) const { return screen_.at(row, column).attribute; }
  int beeps() const { return beeps_; }
  int pauses() const { return pauses_; }
  void setClock(const ClockReading& reading) { clock_ = reading; }
  void failNextFileOperation(int16_t faultCode) { pendingFailure_ = faultCode; }
  // The next file created for writing faults with `faultCode` once `bytes` bytes have reached it.
  void failWritingAfter(size_t bytes, int16_t faultCode) { writeFailure_ = {bytes, faultCode}; }
  const std::filesystem::path& folder() const { return folder_; }
  const std::string& printed() const { return printed_; }

  // Platform.
  void clearScreen() override { screen_.clear(); }
  void setAttribute(int attribute) override { screen_.setAttribute(attribute); }
  int currentAttribute() const override { return screen_.attribute(); }
  void placeCursor(int row, int column) override { screen_.placeCursor(row, column); }
  void writeText(std::string_view cp437) override;
  void newLine() override { screen_.newLine(); }
  void setCellAttribute(int row, int column, int attribute) override {
    screen_.setCellAttribute(row, column, attribute);
  }
  void setCellAttributes(int row, int column, int count, int attribute) override {
    screen_.setCellAttributes(row, column, count, attribute);
  }
  const ScreenBuffer* page() const override { return &screen_; }
  void beep() override { ++beeps_; }
  void pause(Pause) override { ++pauses_; }
  std::optional<KeyPress> pollKey() override;
  std::optional<KeyPress> waitKey() override;
  LockStates lockStates() override { return locks_; }
  ClockReading clock() override { return clock_; }
  std::unique_ptr<OutputFile> createFile(const std::string& name, WriteMode mode) override;
  std::unique_ptr<InputFile> openFile(const std::string& name) override;
  std::unique_ptr<OutputFile> openPrinter(const std::string& device, int lineWidth) override;
  // $HOME as it is: the fake's names reach the system unconverted.
  std::optional<std::string> homeFolder() override;

 private:
  std::optional<KeyPress> nextKey(bool waiting);
  void failIfAsked();
  std::filesystem::path pathFor(const std::string& name) const;

  ScreenBuffer screen_;
  std::deque<ScriptStep> script_;
  bool idledAtEnd_ = false;
  LockStates locks_;
  ClockReading clock_{14, 5, 9, 3, 21, 1994};
  int beeps_ = 0;
  int pauses_ = 0;
  std::optional<int16_t> pendingFailure_;
  std::optional<std::pair<size_t, int16_t>> writeFailure_;
  std::filesystem::path folder_;
  std::string printed_;
};

}  // namespace tabulon
