// The PC palette on the terminal's colours, chosen by how many colours the terminal has.
#include "host/terminal_colours.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "core/platform.h"

namespace tabulon {

namespace {

constexpr int BACKGROUNDS = 8;

// Pair number fg + colours * bg. Pair 0 cannot be defined, so black on black, which the sheet
// never uses, is drawn as invisible grey on black.
short pairFor(int foreground, int background, int colours) {
  return static_cast<short>(foreground + colours * background);
}

}  // namespace

void TerminalColours::start() {
  depth_ = Depth::NONE;
  if (!has_colors() || start_color() == ERR) return;
  // Grey on black has an explicit pair, so pair 0 (the terminal's own colours) is never drawn
  // with. Declaring it the terminal's default keeps curses from blanking the last row on exit, so
  // that the sheet stays on screen whole.
  use_default_colors();
  if (COLORS >= 16 && COLOR_PAIRS >= 16 * BACKGROUNDS) {
    depth_ = Depth::SIXTEEN;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 8 * BACKGROUNDS) {
    depth_ = Depth::EIGHT;
  } else {
    return;
  }
  // The painter writes every colour itself; curses draws only in the normal attribute (the
  // request to enlarge the terminal), so only that pair is defined.
  CursesLook normal = look(attributes::NORMAL);
  init_pair(normal.pair, static_cast<short>(ansiColour(7)), static_cast<short>(ansiColour(0)));
}

CursesLook TerminalColours::look(int pcAttribute) const {
  int foreground = pcAttribute & 15;
  int background = (pcAttribute >> 4) & 7;
  if (depth_ == Depth::NONE) {
    unsigned long attributes = A_NORMAL;
    if (background != 0) attributes |= A_REVERSE;
    if (foreground & 8) attributes |= A_BOLD;
    return {attributes, 0};
  }
  int colours = depth_ == Depth::SIXTEEN ? 16 : 8;
  if (foreground == 0 && background == 0) return {A_INVIS, pairFor(7, 0, colours)};
  if (depth_ == Depth::SIXTEEN) return {A_NORMAL, pairFor(foreground, background, colours)};
  bool bright = (foreground & 8) != 0;
  foreground &= 7;
  // Dark grey on black: no pair for black on black, so dim grey stands in.
  if (foreground == 0 && background == 0) return {A_DIM, pairFor(7, 0, colours)};
  return {bright ? A_BOLD : A_NORMAL, pairFor(foreground, background, colours)};
}

TerminalLook TerminalColours::terminalLook(int pcAttribute) const {
  CursesLook curses = look(pcAttribute);
  TerminalLook drawn;
  drawn.bold = (curses.attributes & A_BOLD) != 0;
  drawn.reverse = (curses.attributes & A_REVERSE) != 0;
  drawn.dim = (curses.attributes & A_DIM) != 0;
  drawn.invisible = (curses.attributes & A_INVIS) != 0;
  if (depth_ == Depth::NONE) return drawn;
  int colours = depth_ == Depth::SIXTEEN ? 16 : 8;
  int foreground = curses.pair % colours;
  int background = curses.pair / colours;
  drawn.foreground = ansiColour(foreground & 7) + (foreground & 8);
  drawn.background = ansiColour(background);
  return drawn;
}

}  // namespace tabulon
