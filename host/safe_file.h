// Writing a file so that a fault never destroys the file it replaces: the bytes go to a new file
// beside it, which is synced and renamed over the name only when everything was written.
#pragma once

#include <memory>
#include <string>

#include "core/platform.h"

namespace tabulon {

// Creates `path` for writing as WriteMode::REPLACE_SAFELY (mayReplace) or WriteMode::NEW_ONLY
// describe. A name that is no regular file, or a file whose folder refuses a new file, is written
// in place through `inPlace`.
std::unique_ptr<OutputFile> createFileSafely(
    const std::string& path, bool mayReplace,
    std::unique_ptr<OutputFile> (*inPlace)(const std::string& path));

}  // namespace tabulon
