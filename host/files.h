// Sequential files over the host's file system, with its errors turned into the classic fault
// numbers, and the line-width breaking of a print device.
#pragma once

#include <memory>
#include <string>

#include "core/platform.h"

namespace tabulon {

// Creates the file for writing in the given mode (see WriteMode).
std::unique_ptr<OutputFile> createHostFile(const std::string& path, WriteMode mode);
// Opens the file for reading from its start; fault 53 when it does not exist, 76 when its folder
// does not exist.
std::unique_ptr<InputFile> openHostFile(const std::string& path);

// Passes text on to `target`, sending a carriage return and line feed as soon as a line reaches
// `lineWidth` characters (no breaking when the width is 0 or less).
std::unique_ptr<OutputFile> breakLinesAt(int lineWidth, std::unique_ptr<OutputFile> target);

// The fault number of a host error number.
int16_t faultCodeForErrno(int error, bool reading);

}  // namespace tabulon
