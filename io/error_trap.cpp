// Reporting a fault: the beep, the message on row 1 and the wait for a key.
#include "io/error_trap.h"

#include "cells/formats.h"
#include "core/platform.h"
#include "core/prompt.h"

namespace tabulon {

std::string faultMessage(const RunFault& fault) {
  std::string message;
  if (fault.faultCode == faultCodes::FILE_NOT_FOUND) {
    message = "FILE NOT FOUND.";
  } else {
    // Each number is written as PRINT writes it: a blank or sign, the digits and one blank.
    message = "ERROR " + numberText(fault.faultCode) + " " + " IN LINE NUMBER " +
              numberText(fault.faultLine) + " ";
  }
  return message + "  Press return to continue:";
}

void errorTrap(const RunFault& fault) {
  platform().beep();
  clearPromptRow();
  platform().writeText(faultMessage(fault));
  waitForAnyKey();
}

}  // namespace tabulon
