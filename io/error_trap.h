// The one handler that reports every fault on row 1 and waits for a key before the main loop
// goes on.
#pragma once

#include <string>

#include "core/faults.h"

namespace tabulon {

// Shows the fault's message, waits for any key, closes the file the command held open and
// returns; the caller then starts a new pass of the main loop.
void errorTrap(const RunFault& fault);

// The text errorTrap writes on row 1.
std::string faultMessage(const RunFault& fault);

// What a fault number means, in a few words ("file not found"), for messages outside the sheet.
std::string faultMeaning(int16_t faultCode);

}  // namespace tabulon
