// Writing a file so that a fault never destroys the file it replaces: the bytes go to a private
// new file beside it, which is synced, given its final mode and owner, and renamed over the name
// only when everything was written; where no new file can take its place, in place with the old
// bytes kept to put back.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "core/platform.h"

namespace tabulon {

// Creates `path` for writing as WriteMode::REPLACE_SAFELY (mayReplace) or WriteMode::NEW_ONLY
// describe.
//
// Replacing follows symbolic links to the file they name (a dangling link creates its target).
// The new file is made mode 0600, exclusively and never through a link, under a name no other
// user can guess; at the close it gets the old file's mode, owner and group (the setuid and
// setgid bits go when the owner or group cannot be kept), or for a new name the usual mode
// 0666 less the umask. A name that is no regular file (a device, a FIFO) is written through
// `inPlace`. A file with several hard links, or in a folder that takes no new file, is written
// in place after its old bytes are read, and a fault puts them back.
//
// NEW_ONLY never follows a link and never replaces a name; its file gets the mode noted by
// noteSheetFileMode, or 0600 when none was.
//
// Temporary files that an ended process left in the folder are removed first.
std::unique_ptr<OutputFile> createFileSafely(
    const std::string& path, bool mayReplace,
    const std::function<std::unique_ptr<OutputFile>(const std::string& path)>& inPlace);

// The permission bits of the data file the sheet came from (read or saved), which the emergency
// copy takes; the setuid, setgid and sticky bits are never passed on.
void noteSheetFileMode(mode_t mode);

}  // namespace tabulon
