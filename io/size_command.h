// Z: the sheet size, the printer width and destination, and the bold setting.
#pragma once

namespace tabulon {

void sizeCommand();

}  // namespace tabulon
