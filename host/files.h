// Sequential files over the host's file system, with its errors turned into the classic fault
// numbers, and the line-width breaking of a print device.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/platform.h"

namespace tabulon {

// What a wait for a file's descriptor ended with.
enum class Readiness {
  READY,    // the descriptor is ready for what was asked
  NOT_YET,  // the wait's short bound passed: look again
  STOP,     // End was typed (and taken): the work stops here
};
// Waits until `descriptor` is ready for `events` (POLLIN or POLLOUT), for at most a short while
// (well under 100 ms), looking at the end signals meanwhile and raising EndRequest for one; a
// descriptor of -1 waits only the while. A FIFO or a device never blocks the program for longer:
// it is used without blocking, and each wait for it goes through here.
using ReadyWait = std::function<Readiness(int descriptor, short events)>;
// The plain wait: the descriptor and the end signals, no keyboard.
Readiness waitOnDescriptorAlone(int descriptor, short events);
// Waits through `wait` until the descriptor is ready (READY) or End stops the work (STOP).
Readiness waitUntilReady(const ReadyWait& wait, int descriptor, short events);

// Creates the file for writing in the given mode (see WriteMode). The open of a FIFO that waits
// for its reader and a write that waits for room wait through `wait`.
std::unique_ptr<OutputFile> createHostFile(const std::string& path, WriteMode mode,
                                           const ReadyWait& wait = waitOnDescriptorAlone);
// Opens the file for reading from its start; fault 53 when it does not exist, 76 when its folder
// does not exist. A FIFO's wait for its writer and a read that waits for bytes wait through
// `wait`.
std::unique_ptr<InputFile> openHostFile(const std::string& path,
                                        const ReadyWait& wait = waitOnDescriptorAlone);

// Passes text on to `target`, sending a carriage return and line feed as soon as a line reaches
// `lineWidth` characters (no breaking when the width is 0 or less).
std::unique_ptr<OutputFile> breakLinesAt(int lineWidth, std::unique_ptr<OutputFile> target);

// The fault number of a host error number.
int16_t faultCodeForErrno(int error, bool reading);

}  // namespace tabulon
