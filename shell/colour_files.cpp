/*
 * Builds one ordered list of candidate paths for a colour file, which the search walks until it
 * meets a regular file and the error message prints in full. Both call ColourFilePlaces, so the
 * message follows any change to the search order. Nothing is cached: each call looks at the file
 * system again.
 */
#include "shell/colour_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifndef VANTRY_SHARE_FROM_BIN
#define VANTRY_SHARE_FROM_BIN "../share/vantry"
#endif

namespace fs = std::filesystem;

std::string InstalledShareFolder() {
  std::error_code ec;
  // The link gives the program's real path: /opt/bin/vantry with the default suffix leads to
  // /opt/share/vantry.
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) return "";
  return (program.parent_path() / VANTRY_SHARE_FROM_BIN).lexically_normal().string();
}

std::vector<std::string> ColourFilePlaces(const std::string& name, const std::string& mapPath) {
  std::error_code ec;
  std::vector<std::string> places = {name};
  // The current folder counts as seen, since the bare name covers it; a map given as ./demo.bsp
  // then adds no second entry.
  std::vector<fs::path> seen = {fs::weakly_canonical(fs::current_path(ec), ec)};
  std::vector<fs::path> folders;
  fs::path mapFolder = fs::path(mapPath).parent_path();
  if (!mapFolder.empty()) folders.push_back(mapFolder);
  // Only where it exists: a program run from its build folder has none.
  std::string share = InstalledShareFolder();
  if (!share.empty() && fs::is_directory(share, ec)) folders.push_back(share);
  for (const fs::path& folder : folders) {
    fs::path canonical = fs::weakly_canonical(folder, ec);
    if (std::find(seen.begin(), seen.end(), canonical) != seen.end()) continue;
    seen.push_back(canonical);
    places.push_back((folder / name).string());
  }
  return places;
}

std::optional<std::string> FindColourFile(const std::string& name, const std::string& mapPath) {
  std::error_code ec;
  for (const std::string& place : ColourFilePlaces(name, mapPath)) {
    // With ec, a place that cannot be examined counts as no file instead of throwing.
    if (fs::is_regular_file(place, ec)) return place;
  }
  return std::nullopt;
}

std::string ColourFileMissing(const std::string& name, const std::string& mapPath, const char* option) {
  std::string tried;
  for (const std::string& place : ColourFilePlaces(name, mapPath)) {
    tried += (tried.empty() ? "" : ", ") + (place == name ? "./" + name : place);
  }
  return "no " + name + " found: tried " + tried + "; give " + option + " FILE";
}
