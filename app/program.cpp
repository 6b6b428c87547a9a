// Start-up with its title box, and the main key loop that drives every command.
#include "app/program.h"

#include <csignal>
#include <string>

#include "cells/entry.h"
#include "commands/menu.h"
#include "commands/navigation.h"
#include "commands/session.h"
#include "commands/window.h"
#include "core/display.h"
#include "core/faults.h"
#include "core/platform.h"
#include "core/sheet.h"
#include "io/error_trap.h"
#include "io/kept_sheet.h"
#include "io/save_load.h"

namespace tabulon {

namespace {

constexpr unsigned char BOX_TOP_LEFT = 201, BOX_HORIZONTAL = 205, BOX_TOP_RIGHT = 187;
constexpr unsigned char BOX_VERTICAL = 186, BOX_BOTTOM_LEFT = 200, BOX_BOTTOM_RIGHT = 188;
constexpr int BOX_LEFT = 17, BOX_INNER_WIDTH = 39;

void drawTitleBox() {
  Platform& screen = platform();
  auto line = [](unsigned char left, unsigned char fill, unsigned char right) {
    return static_cast<char>(left) + std::string(BOX_INNER_WIDTH, static_cast<char>(fill)) +
           static_cast<char>(right);
  };
  screen.setAttribute(attributes::TITLE_BOX);
  screen.clearScreen();
  screen.placeCursor(5, BOX_LEFT);
  screen.writeText(line(BOX_TOP_LEFT, BOX_HORIZONTAL, BOX_TOP_RIGHT));
  for (int row = 6; row <= 15; ++row) {
    screen.placeCursor(row, BOX_LEFT);
    screen.writeText(line(BOX_VERTICAL, ' ', BOX_VERTICAL));
  }
  screen.placeCursor(16, BOX_LEFT);
  screen.writeText(line(BOX_BOTTOM_LEFT, BOX_HORIZONTAL, BOX_BOTTOM_RIGHT));
  screen.setAttribute(attributes::NORMAL);
  screen.placeCursor(7, 23);
  screen.writeText("Tabulon - Spread sheet");
}

void waitForSpaceBar() {
  Platform& screen = platform();
  screen.setAttribute(attributes::PROMPT_YELLOW);
  for (;;) {
    screen.placeCursor(20, 25);
    screen.writeText("Press SPACE to continue...");
    auto key = screen.waitKey();
    if (key && key->is(' ')) return;
  }
}

// Acts on an extended key read in the main loop.
void extendedKey(unsigned char scan) {
  unhighlightCursor();
  switch (scan) {
    case scanCodes::UP:
      if (curRow - winTop > 1) --curRow;
      break;
    case scanCodes::DOWN:
      if (curRow - winTop < visRows) ++curRow;
      break;
    case scanCodes::RIGHT:
      if (curCol - winLeft < visCols) ++curCol;
      break;
    case scanCodes::LEFT:
      if (curCol - winLeft > 1) --curCol;
      break;
    case scanCodes::HOME:
      platform().repaintTerminal();
      redrawScreen();
      break;
    // The paging keys aim one full window away; the offsets are fixed on purpose.
    case scanCodes::CTRL_RIGHT:
      moveCursorTo(winTop + 1, winLeft + 9);
      break;
    case scanCodes::CTRL_LEFT:
      moveCursorTo(winTop + 1, winLeft - 7);
      break;
    case scanCodes::PAGE_DOWN:
      moveCursorTo(winTop + 23, winLeft + 1);
      break;
    case scanCodes::PAGE_UP:
      moveCursorTo(winTop - 21, winLeft + 1);
      break;
    case scanCodes::UNMAPPED:
      platform().beep();  // a typed character with no CP437 code, refused like any other
      break;
    default:
      break;  // other extended keys are ignored without a sound
  }
}

void characterKey(unsigned char character) {
  switch (character) {
    case '+':
    case '=':
      valueEntry();
      advanceCursor();
      break;
    case '\'':
    case '"':
      labelEntry();
      advanceCursor();
      break;
    case '.':
      gotoCommand();
      break;
    case '/':
    case '?':
      commandMenu();
      break;
    case keyCodes::ENTER:
      advanceCursor();
      break;
    default:
      platform().beep();
      break;
  }
}

// The one place where a run ends by an end signal or a hang-up. The terminal is still open and the
// sheet is as the last command left it; program entry hands the terminal back after this.
ProgramEnd endedBy(const EndRequest& request) {
  switch (request.cause) {
    case EndRequest::Cause::SIGNAL:
      return {ProgramEnd::Cause::SIGNAL, request.signalNumber};
    case EndRequest::Cause::HANG_UP:
      break;
  }
  return {ProgramEnd::Cause::HANG_UP, 0};
}

void mainLoopPass() {
  if (titlesPending) drawTitles();
  showCellContents();
  highlightCursor();
  KeyPress key = waitKeyShowingStatus();
  if (key.extended) {
    extendedKey(key.code);
  } else {
    characterKey(key.code);
  }
}

}  // namespace

void startUp() {
  drawTitleBox();
  waitForSpaceBar();
  resetSheetState();
  applySheetSize();
  platform().setAttribute(attributes::NORMAL);
  platform().clearScreen();
  drawHeaders();
  keepSheetAsIs();
}

void mainLoop() {
  for (;;) {
    try {
      mainLoopPass();
    } catch (const RunFault& fault) {
      errorTrap(fault);
    }
  }
}

int ProgramEnd::exitStatus() const {
  switch (cause) {
    case Cause::QUIT:
      return 0;
    case Cause::SIGNAL:
      return 128 + signalNumber;
    case Cause::HANG_UP:
      break;
  }
  return 128 + SIGHUP;
}

ProgramEnd runProgram(const std::string& startFile) {
  forgetKeptSheet();
  bool firstStart = true;
  for (;;) {
    try {
      startUp();
      if (firstStart && !startFile.empty()) {
        try {
          loadNamedFile(startFile);
        } catch (const RunFault& fault) {
          errorTrap(fault);
        }
      }
      firstStart = false;
      mainLoop();
    } catch (const RestartRequested&) {
      continue;
    } catch (const QuitRequested&) {
      return {ProgramEnd::Cause::QUIT, 0};
    } catch (const EndRequest& request) {
      return endedBy(request);
    }
  }
}

}  // namespace tabulon
