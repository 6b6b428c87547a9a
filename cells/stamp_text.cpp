// stampText: the time of day or the date read from the clock at the moment of drawing.
#include <string>

#include "cells/formats.h"
#include "core/platform.h"

namespace tabulon {

namespace {

// Two digits; a value out of 0..99 keeps its last two.
std::string twoDigits(int value) {
  int kept = ((value % 100) + 100) % 100;
  return std::string{static_cast<char>('0' + kept / 10), static_cast<char>('0' + kept % 10)};
}

}  // namespace

std::string stampText(char code) {
  ClockReading now = platform().clock();
  if (code == '@')
    return twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
  // Every other code is the date, so the text always has the 8 characters of a stamp.
  return twoDigits(now.month) + "-" + twoDigits(now.day) + "-" + twoDigits(now.year);
}

}  // namespace tabulon
