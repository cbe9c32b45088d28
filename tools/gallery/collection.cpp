/*
 * Turns the operands into one sorted list of maps without repeats, derives a folder id from each
 * map's name, and picks the colour files for a map. FindMaps gathers files directly or through
 * SearchFolder, sorts them with NameBefore, then drops files already seen by device and inode and
 * refuses two files with one name. Case is folded by Lower throughout, so suffixes, order, ids and
 * colour file names agree on what counts as the same letter.
 */
#include "tools/gallery/collection.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "tools/gallery/sha256.h"

namespace fs = std::filesystem;

namespace {
// Folds ASCII letters only, whatever the locale; bytes of UTF-8 sequences pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithBsp(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = Lower(c);
  return end == ".bsp";
}

struct FileKey {
  dev_t device;
  ino_t inode;
  bool operator<(const FileKey& other) const {
    return device != other.device ? device < other.device : inode < other.inode;
  }
};

// stat follows links, so a link and its target get the same key and count as one file.
bool KeyOf(const std::string& path, FileKey* key) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  *key = {info.st_dev, info.st_ino};
  return true;
}

// The folder's own name, for naming its maps: "pack" for "pack/", and the
// real name for "." or "..".
std::string FolderName(const std::string& operand) {
  std::error_code ec;
  fs::path path = fs::path(operand).lexically_normal();
  // "pack/" normalizes to a path with an empty last part; its parent is "pack".
  if (path.filename().empty()) path = path.parent_path();
  std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") {
    name = fs::weakly_canonical(operand, ec).filename().string();
  }
  return name;
}

bool SearchFolder(const std::string& folder, const std::string& prefix, const std::string& skip,
                  std::vector<MapSource>* found, std::string* error) {
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code kind;
    if (entry.is_directory(kind)) {
      // Compared as files on disk, not as text, so another spelling of the skip path still
      // matches. Errors go to kind, because one in ec would end the whole search.
      if (!skip.empty() && fs::equivalent(entry.path(), skip, kind)) it.disable_recursion_pending();
      continue;
    }
    if (!EndsWithBsp(entry.path().filename().string()) || !entry.is_regular_file(kind)) continue;
    std::string relative = entry.path().lexically_relative(folder).generic_string();
    found->push_back({entry.path().string(), prefix + relative});
  }
  if (ec) {
    *error = "cannot search " + folder + ": " + ec.message();
    return false;
  }
  return true;
}
}  // namespace

// A strict total order: "A.bsp" and "a.bsp" tie when folded and have equal length, so the raw
// bytes put "A.bsp" first. A shorter name precedes a longer one that it begins.
bool NameBefore(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char x = Lower(a[i]), y = Lower(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool FindMaps(const std::vector<std::string>& operands, const std::string& skip,
              std::vector<MapSource>* maps, std::string* error) {
  std::vector<MapSource> found;
  for (const std::string& operand : operands) {
    std::error_code ec;
    fs::file_status status = fs::status(operand, ec);
    if (ec) {
      *error = "cannot read " + operand + ": " + ec.message();
      return false;
    }
    if (fs::is_directory(status)) {
      std::string prefix = operands.size() > 1 ? FolderName(operand) + "/" : "";
      if (!SearchFolder(operand, prefix, skip, &found, error)) return false;
    } else if (fs::is_regular_file(status)) {
      found.push_back({operand, fs::path(operand).filename().string()});
    } else {
      *error = "cannot read " + operand + ": it is neither a map file nor a folder";
      return false;
    }
  }
  // Sorted before repeats are dropped, so the path kept for a file reached twice is the one whose
  // name sorts first; equal names stay in operand order.
  std::stable_sort(found.begin(), found.end(),
                   [](const MapSource& a, const MapSource& b) { return NameBefore(a.name, b.name); });
  std::set<FileKey> seen;
  std::map<std::string, std::string> pathOfName;
  maps->clear();
  for (MapSource& source : found) {
    FileKey key{};
    // A file whose stat fails has no key to compare and stays in the list.
    if (KeyOf(source.path, &key) && !seen.insert(key).second) continue;
    auto [at, fresh] = pathOfName.emplace(source.name, source.path);
    if (!fresh) {
      *error = "two maps would both be named " + source.name + " in the gallery: " + at->second + " and " +
               source.path + "; give them in folders of different names";
      return false;
    }
    maps->push_back(std::move(source));
  }
  return true;
}

// "pack/Start Map.bsp" gives "pack-start-map-" and 8 hex digits. The hash covers the full name,
// with its case and suffix, so names whose readable parts come out alike are still told apart.
std::string MapId(std::string_view name) {
  std::string_view stem = name;
  // A name of just ".bsp" keeps its suffix, which gives the slug "bsp".
  if (stem.size() > 4 && EndsWithBsp(std::string(stem.substr(stem.size() - 4)))) {
    stem.remove_suffix(4);
  }
  std::string slug;
  for (char c : stem) {
    char l = Lower(c);
    bool plain = (l >= 'a' && l <= 'z') || (l >= '0' && l <= '9');
    if (plain) {
      slug += l;
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
    // Bounds the readable part to 40 characters; a dash left at the cut is removed below.
    if (slug.size() >= 40) break;
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  if (slug.empty()) slug = "map";
  return slug + "-" + Sha256Hex(name.data(), name.size()).substr(0, 8);
}

bool ChooseColourFile(const std::string& mapPath, const char* name, const std::string& given,
                      const char* option, const std::string& installed, ColourFile* chosen) {
  std::error_code ec;
  fs::path folder = fs::path(mapPath).parent_path();
  if (folder.empty()) folder = ".";
  // The exact name first; otherwise the first in order of the names that
  // differ from it in case only.
  std::string beside;
  for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string file = it->path().filename().string();
    std::string lower = file;
    for (char& c : lower) c = Lower(c);
    std::error_code kind;
    // The folded file name is compared with name as given, so name has to be in lower case.
    if (lower != name || !it->is_regular_file(kind)) continue;
    if (file == name) {
      beside = file;
      break;
    }
    // Directory order is unspecified; keeping the smallest name makes the choice repeatable.
    if (beside.empty() || file < beside) beside = file;
  }
  if (!beside.empty()) {
    *chosen = {(folder / beside).string(), "beside the map"};
    return true;
  }
  // Taken without looking at the disk, unlike the installed file below.
  if (!given.empty()) {
    *chosen = {given, option};
    return true;
  }
  if (!installed.empty() && fs::is_regular_file(installed, ec)) {
    *chosen = {installed, "installed"};
    return true;
  }
  return false;
}
