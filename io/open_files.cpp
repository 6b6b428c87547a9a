// The held input and output of the command in progress.
#include "io/open_files.h"

namespace tabulon {

namespace {
std::unique_ptr<OutputFile> heldOutput;
std::unique_ptr<InputFile> heldInput;
}  // namespace

OutputFile& holdOutput(std::unique_ptr<OutputFile> file) {
  heldOutput = std::move(file);
  return *heldOutput;
}

InputFile& holdInput(std::unique_ptr<InputFile> file) {
  heldInput = std::move(file);
  return *heldInput;
}

void closeHeldOutput() {
  if (!heldOutput) return;
  heldOutput->close();
  heldOutput.reset();
}

void releaseOpenFiles() {
  heldOutput.reset();
  heldInput.reset();
}

}  // namespace tabulon
