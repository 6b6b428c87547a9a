// A small model of an ANSI terminal for tests: it plays the bytes a program writes and keeps the
// character and look of every cell and where the cursor stands. Bytes it does not know, or whose
// effect differs between real terminals, are kept as a fault instead of being guessed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// How one cell is drawn; colours are terminal colour numbers, -1 the terminal's own default.
struct ModelLook {
  bool bold = false, dim = false, reverse = false, invisible = false;
  int foreground = -1, background = -1;
  bool operator==(const ModelLook&) const = default;
};

struct ModelCell {
  char32_t character = ' ';
  ModelLook look;
  bool operator==(const ModelCell&) const = default;
};

// What the terminal does at its right margin and when it erases, as terminfo tells: am, xenl,
// bce.
struct ModelMargins {
  bool automaticMargins = true;
  bool pendingWrap = true;  // the cursor waits on the last column until the next character
  bool backgroundErase = false;
};

// Bytes as readable text: Esc as \E, other controls and bytes above 126 as \xHH.
std::string readableBytes(std::string_view bytes);

class ModelTerminal {
 public:
  ModelTerminal(int rows, int columns, ModelMargins margins);

  // Plays bytes as the terminal would; each call must hold whole sequences and characters.
  void play(std::string_view bytes);
  // Fills every cell, the look in force and the cursor with arbitrary values, as a terminal that
  // someone else wrote on.
  void scramble(unsigned seed);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // From 0.
  const ModelCell& at(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool waitsAtMargin() const { return waiting_; }
  // How often the screen scrolled.
  int scrolls() const { return scrolls_; }
  // The first thing played that the model refused, with where it stood; empty when none.
  const std::string& fault() const { return fault_; }

 private:
  void refuse(std::string_view what, std::string_view bytes);
  void print(char32_t character);
  void lineFeed();
  void erase(int row, int first, int last);
  void controlSequence(std::string_view parameters, char final, std::string_view whole);
  void selectGraphicRendition(std::string_view parameters, std::string_view whole);
  ModelCell& cell(int row, int column) {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }

  int rows_, columns_;
  ModelMargins margins_;
  std::vector<ModelCell> cells_;
  ModelLook look_;
  int row_ = 0, column_ = 0;
  bool waiting_ = false;  // a character was written on the last column (pending wrap)
  // The last character printed, for a repeat; cleared by anything else but a repeat.
  char32_t last_ = 0;
  int scrolls_ = 0;
  std::string fault_;
};

}  // namespace tabulon
