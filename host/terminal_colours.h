// The PC text palette on a terminal: its colours and video attributes for every foreground and
// background, bold for the bright half on 8 colours, and video attributes alone without colours.
#pragma once

namespace tabulon {

// The ANSI number of a PC colour 0-7: PC and ANSI swap bits 0 and 2 (PC 1 blue is ANSI 4).
constexpr int ansiColour(int pcColour) {
  return (pcColour & 2) | ((pcColour & 1) << 2) | ((pcColour & 4) >> 2);
}

// The terminal's own video attributes and colour numbers; -1 sets no colour.
struct TerminalLook {
  bool bold = false, reverse = false, dim = false, invisible = false;
  int foreground = -1, background = -1;
  bool operator==(const TerminalLook&) const = default;
};

class TerminalColours {
 public:
  // Learns how many colours the terminal has from its terminfo entry, which must be loaded.
  // `colourWanted` false (NO_COLOR) draws without colours on any terminal.
  void start(bool colourWanted = true);
  // The same for a terminal of `colours` colours (0 for none).
  void useColourCount(int colours);
  // How a PC attribute (foreground + 16 * background) is drawn. The blink bit is dropped.
  TerminalLook terminalLook(int pcAttribute) const;
  bool hasColours() const { return depth_ != Depth::NONE; }

 private:
  enum class Depth { NONE, EIGHT, SIXTEEN } depth_ = Depth::NONE;
};

// Whether NO_COLOR, given its value (null when unset), asks for no colours: set and not empty.
bool noColourRequested(const char* value);

}  // namespace tabulon
