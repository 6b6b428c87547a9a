// The commands that write equations or apply one: EQUATION, TOTAL, AVERAGE and MODIFY.
#pragma once

namespace tabulon {

// Reads an equation into the current cell and evaluates it.
void equationCommand();
// Writes into the current cell the equation adding every cell of a range.
void totalCommand();
// The TOTAL equation divided by the number of cells of the range.
void averageCommand();
// Folds a typed equation fragment into the value of every number cell of a range.
void modifyCommand();

}  // namespace tabulon
