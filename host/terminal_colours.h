// The PC text palette on a terminal: its colours and video attributes for every foreground and
// background, bold for the bright half on 8 colours, and reverse video and bold without colours.
#pragma once

namespace tabulon {

// The ANSI number of a PC colour 0-7: PC and ANSI swap bits 0 and 2 (PC 1 blue is ANSI 4).
constexpr int ansiColour(int pcColour) {
  return (pcColour & 2) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2);
}

// Curses video attributes (attr_t) and a colour pair.
struct CursesLook {
  unsigned long attributes = 0;
  short pair = 0;
};

// The same as the terminal's own video attributes and colour numbers; -1 sets no colour.
struct TerminalLook {
  bool bold = false, reverse = false, dim = false, invisible = false;
  int foreground = -1, background = -1;
};

class TerminalColours {
 public:
  // Learns the colours and defines the pair curses draws in; call after the screen is set up.
  void start();
  // How a PC attribute (foreground + 16 * background) is drawn. The blink bit is dropped.
  CursesLook look(int pcAttribute) const;
  TerminalLook terminalLook(int pcAttribute) const;

 private:
  enum class Depth { NONE, EIGHT, SIXTEEN } depth_ = Depth::NONE;
};

}  // namespace tabulon
