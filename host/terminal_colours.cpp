// The PC palette on the terminal's colours, chosen by how many colours the terminal has; without
// colours, reverse video for a coloured background and bold for bright white.
#include "host/terminal_colours.h"

#include "host/terminal_caps.h"

namespace tabulon {

void TerminalColours::start(bool colourWanted) {
  if (colourWanted) {
    useColourCount(colourCount());
  } else {
    depth_ = Depth::NONE;
  }
}

void TerminalColours::useColourCount(int colours) {
  if (colours >= 16) {
    depth_ = Depth::SIXTEEN;
  } else if (colours >= 8) {
    depth_ = Depth::EIGHT;
  } else {
    depth_ = Depth::NONE;
  }
}

TerminalLook TerminalColours::terminalLook(int pcAttribute) const {
  int foreground = pcAttribute & 15;
  const int background = (pcAttribute >> 4) & 7;
  TerminalLook drawn;
  if (depth_ == Depth::NONE) {
    // What colour tells apart: the highlight, the status line and the HELP bars stand on a
    // coloured background, computed cells are bright white; the other colours are plain text.
    drawn.reverse = background != 0;
    drawn.bold = background == 0 && foreground == 15;
    return drawn;
  }
  drawn.background = ansiColour(background);
  if (foreground == 0 && background == 0) {
    // Black on black, which the sheet never uses, is invisible grey on black.
    drawn.invisible = true;
    drawn.foreground = ansiColour(7);
    return drawn;
  }
  if (depth_ == Depth::SIXTEEN) {
    drawn.foreground = ansiColour(foreground & 7) + (foreground & 8);
    return drawn;
  }
  drawn.bold = (foreground & 8) != 0;
  foreground &= 7;
  if (foreground == 0 && background == 0) {
    // Dark grey on black: no black on black, so dim grey stands in.
    drawn.bold = false;
    drawn.dim = true;
    foreground = 7;
  }
  drawn.foreground = ansiColour(foreground);
  return drawn;
}

bool noColourRequested(const char* value) {
  return value != nullptr && value[0] != '\0';
}

}  // namespace tabulon
