// The one handler that reports every fault on row 1 and waits for a key before the main loop
// goes on.
#pragma once

#include <string>

#include "core/faults.h"

namespace tabulon {

// Shows the fault's message, waits for any key and returns; the caller then starts a new pass of
// the main loop. Open files are already closed by the unwinding that brought the fault here.
void errorTrap(const RunFault& fault);

// The text errorTrap writes on row 1.
std::string faultMessage(const RunFault& fault);

}  // namespace tabulon
