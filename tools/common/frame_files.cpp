/*
 * Builds the names of numbered frame files and recognises them again in a folder. IsFrameFileName
 * alone decides what counts as such a name, and both the folder listing and the number parser rely
 * on it.
 */
#include "tools/common/frame_files.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {
bool IsFrameFileName(const std::string& name) {
  const std::string prefix = "frame-";
  if (name.rfind(prefix, 0) != 0) return false;
  size_t dot = name.find('.', prefix.size());
  if (dot == std::string::npos || dot == prefix.size()) return false;
  for (size_t i = prefix.size(); i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  // Taken from the first dot on, so "frame-1.png.tmp" yields "png.tmp" and is refused.
  std::string extension = name.substr(dot + 1);
  return extension == "png" || extension == "raw" || extension == "ppm";
}
}  // namespace

int FrameDigits(int frames) {
  int digits = 1;
  // For 10001 frames the largest number is 10000, which is divided four times and gives 5 digits;
  // 10000 frames end at 9999 and need 4.
  for (int largest = frames - 1; largest >= 10; largest /= 10) ++digits;
  return std::max(digits, 4);
}

std::string FrameFileName(int frame, int digits, const char* extension) {
  char name[64];
  std::snprintf(name, sizeof name, "frame-%0*d.%s", digits, frame, extension);
  return name;
}

int FrameNumberOf(const std::string& name, const char* extension) {
  if (!IsFrameFileName(name) || name.substr(name.find('.') + 1) != extension) return -1;
  long long number = 0;
  // Index 6 is just past "frame-". The name check has established that digits and a dot follow, so
  // the loop ends.
  for (size_t i = 6; name[i] != '.'; ++i) {
    number = number * 10 + (name[i] - '0');
    // Tested after each digit, so number stays far from overflowing a long long however many
    // digits follow.
    if (number > INT_MAX) return -1;
  }
  return static_cast<int>(number);
}

std::vector<std::string> FrameFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (IsFrameFileName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}
