// The scenario runner: program entry on the fake platform until the key script runs out.
#include "tests/support/scenario.h"

#include "app/program.h"
#include "commands/session.h"
#include "core/platform.h"
#include "io/open_files.h"

namespace tabulon {

Scenario::Scenario() {
  setPlatform(fake_);
}

// A run cut short while a command held a file lets it go with the fake's folder.
Scenario::~Scenario() {
  releaseOpenFiles();
}

void Scenario::run(std::string_view keys) {
  fake_.type(keys);
  try {
    quit_ = runProgram().cause == ProgramEnd::Cause::QUIT;
  } catch (const ScriptFinished&) {
  }
}

void Scenario::continueWith(std::string_view keys) {
  fake_.type(keys);
  try {
    mainLoop();
  } catch (const ScriptFinished&) {
  } catch (const QuitRequested&) {
    quit_ = true;
  } catch (const RestartRequested&) {
    run("");
  }
}

std::string Scenario::text(int row, int column, int length) const {
  return fake_.row(row).substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
}

std::string Scenario::contentsLine() const {
  return trimmedRight(fake_.row(1));
}

std::string trimmedRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace tabulon
