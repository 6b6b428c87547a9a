// The scenario runner: program entry on the fake platform until the key script runs out.
#include "tests/support/scenario.h"

#include "app/program.h"
#include "core/platform.h"

namespace tabulon {

Scenario::Scenario() {
  setPlatform(fake_);
}

Scenario::~Scenario() = default;

void Scenario::run(std::string_view keys) {
  fake_.type(keys);
  try {
    runProgram();
    quit_ = true;
  } catch (const ScriptFinished&) {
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
