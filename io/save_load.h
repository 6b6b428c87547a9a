// SAVE and LOAD: the file-name dialogue and the two commands over the data file.
#pragma once

#include <string>

namespace tabulon {

// The name a typed answer names: ".QX" appended when it holds no point anywhere.
std::string dataFileName(const std::string& answer);

std::string chooseFileName();
void saveCommand();
void loadCommand();

// LOAD of the file `name` without the dialogue, the name used as given (the caller applies the
// name rule): defaultFile, the message, the load and the redraw. Used for a file named on the
// command line.
void loadNamedFile(const std::string& name);

}  // namespace tabulon
