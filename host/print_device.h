// The print destination behind a device name. "lpt1:" to "lpt3:" and "prn" reach the system
// printer through the `lp` command; any other name is an ordinary file.
//
// Line widths follow the PC: lpt1: breaks its lines at the width the program sets, every other
// printer name at 80 characters, while files take lines as they come.
//
// Printer faults: `lp` missing, refusing the job (a non-zero exit, for example with no default
// printer) or not finishing is the device time-out, 24, as a PC reports a printer that does not
// answer; any other failure of the pipe to `lp` is the device I/O error, 57.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "core/platform.h"
#include "host/files.h"

namespace tabulon {

enum class PrintDeviceKind { FILE, FIRST_PORT, OTHER_PORT, SPOOLER };

// What a destination name names, in either case.
PrintDeviceKind printDeviceKind(const std::string& name);

// How long `lp` may take to accept a job once its input has ended; then it is stopped.
constexpr std::chrono::seconds SPOOLER_PATIENCE{10};

// Starts `lp` (found on PATH) with the text to come on its standard input; its own output is
// kept off the screen. A write that finds the spooler taking no more waits through `wait`; the
// close waits `patience` at most for the spooler to end.
std::unique_ptr<OutputFile> openSystemPrinter(
    const ReadyWait& wait = waitOnDescriptorAlone,
    std::chrono::milliseconds patience = SPOOLER_PATIENCE);

// The width at which a destination of this kind breaks its lines, given the width the program
// set; 0 where lines are taken as they come.
int deviceLineWidth(PrintDeviceKind kind, int lineWidth);

// The destination for a name, with the line breaking its kind has.
// A slow reader or spooler is waited for through `wait`.
std::unique_ptr<OutputFile> openPrintDestination(const std::string& name, int lineWidth,
                                                 const ReadyWait& wait = waitOnDescriptorAlone);

}  // namespace tabulon
