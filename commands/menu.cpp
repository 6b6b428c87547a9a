// The command menu on row 1, the dispatch table that names every command, and the HELP screen.
#include "commands/menu.h"

#include <array>
#include <string_view>

#include "cells/format_command.h"
#include "commands/navigation.h"
#include "commands/session.h"
#include "commands/window.h"
#include "core/display.h"
#include "core/platform.h"
#include "core/prompt.h"
#include "edit/edit_commands.h"
#include "equations/equation_commands.h"
#include "equations/evaluator.h"
#include "io/print_command.h"
#include "io/save_load.h"
#include "io/size_command.h"

namespace tabulon {

namespace {

// Shows a one-line command menu, waits for a key and runs the handler whose table letter matches.
// The handlers come from other modules, apart from the help screen, which is drawn here and
// repaints the sheet when dismissed. Control returns to the menu after a handler finishes, unless
// the handler throws, as NEW and QUIT do to leave the main loop.
struct MenuCommand {
  char letter;
  void (*run)();  // nullptr until the command exists
};

// The twenty command letters in dispatch order.
constexpr std::array<MenuCommand, 20> COMMANDS = {{
    {'A', averageCommand},  {'B', blankCommand},  {'C', computeCommand}, {'D', deleteCommand},
    {'E', equationCommand}, {'F', formatCommand}, {'G', gotoCommand},    {'H', helpCommand},
    {'I', insertCommand},   {'J', jumpCommand},   {'L', loadCommand},    {'M', modifyCommand},
    {'N', newCommand},      {'P', printCommand},  {'Q', quitCommand},    {'R', replicateCommand},
    {'S', saveCommand},     {'T', totalCommand},  {'W', windowCommand},  {'Z', sizeCommand},
}};

// The letters are typed out by hand, so a command added to or removed from COMMANDS has to be
// changed here and in HELP_LINES too.
constexpr std::string_view MENU_LINE =
    "Command set: (A,B,C,D,E,F,G,H,I,J,L,M,N,P,Q,R,S,T,W,Z) [H=Help] ";

constexpr std::array<std::string_view, 20> HELP_LINES = {
    "/A  AVERAGE  -generate the equation for averaging a series of cells",
    "/B  BLANK    -erase a series of cells leaving them blank",
    "/C  COMPUTE  -compute all equations",
    "/D  DELETE   -delete the current Row or Column",
    "/E  EQUATION -enter an equation into the current cell",
    "/F  FORMAT   -set the number of decimal places displayed",
    "/G  GOTO     -allows you to goto any cell including those off screen",
    "/H  HELP     -display this help message",
    "/I  INSERT   -insert an entire blank row or column before the current cell",
    "/J  JUMP     -cause the cursor to skip across the Row or Column",
    "/L  LOAD     -load a saved QX Spread sheet file",
    "/M  MODIFY   -modify a series of cells by an equation you enter",
    "/N  NEW      -rerun QX Spread sheet from the beginning",
    "/P  PRINT    -print as much of the session as possible from a given column",
    "/Q  QUIT     -return to DOS",
    "/R  REPLICATE cells. Equations can be copied Relative to their position",
    "/S  SAVE     -saves the current session to disk",
    "/T  TOTAL    -generates the equation for the total of a series",
    "/W  WINDOW   -places Row 1 or Col A on screen at all times (for labels)",
    "/Z -changes the maximum Row and Column, and the printer defaults",
};

}  // namespace

void commandMenu() {
  Platform& screen = platform();
  // This colours only the cleared row and the menu line: waitKeyShowingStatus draws the status
  // line, which ends by setting NORMAL, so a command starts in NORMAL.
  screen.setAttribute(attributes::MENU);
  clearPromptRow();
  screen.writeText(MENU_LINE);
  KeyPress key = waitKeyShowingStatus();
  const char letter = key.capital();
  // A key that matches no entry falls out of the loop and nothing runs, so a mistyped letter just
  // closes the menu.
  for (const MenuCommand& command : COMMANDS) {
    if (command.letter == letter) {
      if (command.run != nullptr) command.run();
      break;
    }
  }
  // Resets whatever attribute a command left behind. It is skipped when NEW or QUIT throws.
  screen.setAttribute(attributes::NORMAL);
}

void helpCommand() {
  Platform& screen = platform();
  screen.clearScreen();
  screen.setAttribute(attributes::STATUS);
  screen.writeBlanks(32);
  screen.writeText("Command Help");
  screen.writeBlanks(34);
  screen.newLine();
  screen.setAttribute(attributes::HELP_TEXT);
  // The title row and 20 lines take 21 rows, which leaves row 22 free above the key summary placed
  // on row 23.
  for (std::string_view line : HELP_LINES) {
    screen.writeText(line);
    screen.newLine();
  }
  screen.placeCursor(23, 1);
  screen.writeText("Other keys: [HOME]=refresh [END]=stop [=/+]=enter value [']=enter label");
  screen.placeCursor(25, 1);
  screen.setAttribute(attributes::STATUS);
  screen.writeText("Press any key to continue...");
  // The 28 characters of the message and 50 blanks make a bar of 78 columns, as wide as the title
  // bar (32 + 12 + 34).
  screen.writeBlanks(50);
  screen.setAttribute(attributes::NORMAL);
  waitForAnyKey();
  // The help text replaced the whole sheet, so headers and cells are both drawn again.
  redrawScreen();
}

}  // namespace tabulon
