// The one file a command has open. A fault leaves it open until the error trap has had its key,
// so that a printer is closed (and waited for) only after its message was shown.
#pragma once

#include <memory>

#include "core/platform.h"

namespace tabulon {

OutputFile& holdOutput(std::unique_ptr<OutputFile> file);
InputFile& holdInput(std::unique_ptr<InputFile> file);
// Closes the held output, raising its faults; it is let go either way.
void closeHeldOutput();
// Lets every held file go without closing: an unfinished replacement is dropped and the file it
// would have replaced stays as it was.
void releaseOpenFiles();

}  // namespace tabulon
