// The descriptors the test process has open, so that a test sees one a command left behind.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tabulon::testing {

// Each open descriptor as its number and what it names, sorted, so that a difference shows which.
inline std::vector<std::string> openDescriptors() {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    found.push_back(entry.path().filename().string() + " " +
                    std::filesystem::read_symlink(entry.path(), error).string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

inline int openDescriptorCount() {
  return static_cast<int>(openDescriptors().size());
}

}  // namespace tabulon::testing
