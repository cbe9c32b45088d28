/*
 * Parses entity text into key and value lists and answers questions about them. ParseEntities
 * drives a Cursor over the text: SkipToToken moves to the next meaningful character, and
 * ReadQuoted then takes one string from there. FindPlayerStart works on the finished list, using
 * ParseEntityPoint for the origin.
 */
#include "map/entities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {
constexpr std::string_view Blanks = " \t\r\n";

struct Cursor {
  // A view of the caller's text, which must outlive the cursor.
  std::string_view text;
  size_t at = 0;
  int line = 1;

  // Skips blanks and // comments; false at the end.
  bool SkipToToken() {
    while (at < text.size()) {
      char c = text[at];
      // This is the one place that counts lines: the comment loop below stops on the newline
      // rather than passing it, and ReadQuoted refuses strings that hold one.
      if (c == '\n') ++line;
      if (Blanks.find(c) != std::string_view::npos) {
        ++at;
      } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
        while (at < text.size() && text[at] != '\n') ++at;
      } else {
        return true;
      }
    }
    return false;
  }

  std::string Where() const { return "line " + std::to_string(line); }

  // A quoted string (no escapes, may not span lines).
  bool ReadQuoted(std::string* out, std::string* error) {
    // Reads text[at] unchecked, so SkipToToken must have returned true just before.
    if (text[at] != '"') {
      *error = Where() + ": expected a quoted key or value";
      return false;
    }
    // Stopping at a newline as well reports a missing quote on its own line, not at some later
    // string's quote.
    size_t end = text.find_first_of("\"\n", at + 1);
    if (end == std::string_view::npos || text[end] != '"') {
      *error = Where() + ": a quoted string is not closed";
      return false;
    }
    out->assign(text.substr(at + 1, end - at - 1));
    at = end + 1;
    return true;
  }
};
}  // namespace

const std::string* MapEntity::Find(std::string_view key) const {
  for (const auto& pair : keys) {
    if (pair.first == key) return &pair.second;
  }
  return nullptr;
}

std::string_view MapEntity::ClassName() const {
  const std::string* name = Find("classname");
  return name != nullptr ? std::string_view(*name) : std::string_view();
}

EntityList ParseEntities(std::string_view text) {
  size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  EntityList list;
  Cursor cursor{text};
  while (cursor.SkipToToken()) {
    if (text[cursor.at] != '{') {
      list.error = cursor.Where() + ": expected '{'";
      return list;
    }
    ++cursor.at;
    MapEntity entity;
    for (;;) {
      if (!cursor.SkipToToken()) {
        list.error = cursor.Where() + ": an entity is not closed with '}'";
        return list;
      }
      if (text[cursor.at] == '}') {
        ++cursor.at;
        break;
      }
      std::pair<std::string, std::string> pair;
      // On an error the half-read entity is dropped, while those already moved into the list stay.
      if (!cursor.ReadQuoted(&pair.first, &list.error)) return list;
      if (!cursor.SkipToToken() || text[cursor.at] == '}') {
        list.error = cursor.Where() + ": key \"" + pair.first + "\" has no value";
        return list;
      }
      if (!cursor.ReadQuoted(&pair.second, &list.error)) return list;
      entity.keys.push_back(std::move(pair));
    }
    list.entities.push_back(std::move(entity));
  }
  return list;
}

EntityList ParseMapEntities(const MapData& map) {
  // A negative size counts as zero, and a size beyond the stored bytes is cut to them.
  size_t size = std::min(static_cast<size_t>(std::max(map.lump0Size, 0)), map.lump0Bytes.size());
  return ParseEntities(
      std::string_view(reinterpret_cast<const char*>(map.lump0Bytes.data()), size));
}

bool ParseEntityPoint(std::string_view text, double point[3]) {
  // strtod needs a terminated string, which a string_view does not promise.
  std::string copy(text);
  const char* p = copy.c_str();
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    point[i] = std::strtod(p, &end);
    // No progress means no number was there, so "1 2" fails on the third pass. On failure, point
    // may already hold the earlier numbers.
    if (end == p || !std::isfinite(point[i])) return false;
    p = end;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return *p == '\0';
}

std::optional<PlayerStart> FindPlayerStart(const EntityList& list) {
  for (const MapEntity& entity : list.entities) {
    if (entity.ClassName() != "info_player_start") continue;
    const std::string* origin = entity.Find("origin");
    PlayerStart start{};
    // A player start without a usable origin is passed over, and the search goes on to the next
    // one.
    if (origin == nullptr || !ParseEntityPoint(*origin, start.origin)) continue;
    if (const std::string* angle = entity.Find("angle")) {
      char* end = nullptr;
      double degrees = std::strtod(angle->c_str(), &end);
      if (end != angle->c_str() && std::isfinite(degrees)) {
        start.hasAngle = true;
        start.angleDegrees = degrees;
      }
    }
    return start;
  }
  return std::nullopt;
}

uint16_t EditorAngleToYaw(double degrees) {
  double turns = (90.0 - degrees) / 360.0;
  // Subtracting the floor brings negative turns into one turn: 180 degrees gives -0.25, then 0.75,
  // then 49152. East, 0 degrees, gives 16384.
  turns -= std::floor(turns);
  long steps = std::lround(turns * 65536.0);
  // A fraction just below one turn can round up to 65536, which the mask folds back to 0.
  return static_cast<uint16_t>(steps & 0xFFFF);
}
