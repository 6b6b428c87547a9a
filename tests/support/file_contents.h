// The bytes of a file as tests read them back, for every layer of tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tabulon::testing {

// The whole file, byte for byte; empty when it cannot be read.
inline std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace tabulon::testing
