// Questions on screen row 1: the line editor, the answer field, the single-key question.
#pragma once

#include <string>
#include <string_view>

#include "core/platform.h"

namespace tabulon {

constexpr int MAX_ANSWER = 255;  // characters of a typed line

// Row 1 blank over 79 columns, screen cursor at row 1, column 1.
void clearPromptRow();

// Asks on row 1 and returns the first answer field of the typed line.
std::string promptAnswer(std::string_view prompt);
std::string promptAnswer(std::string_view leadIn, std::string_view prompt);

// Asks on row 1 and returns the typed line exactly as typed.
std::string promptLine(std::string_view prompt);

// Asks on row 1 and returns the next key, not echoed.
KeyPress askKey(std::string_view question);

// The field rules: leading blanks, tabs and line feeds dropped; a text in double quotes taken
// without them; otherwise up to the first comma.
std::string answerField(std::string_view line);

}  // namespace tabulon
