/*
 * Derives how surfaces are drawn from texture names read out of the raw texture lump. Name lookup
 * checks the directory entry and the record head against the lump's size before reading them, and
 * yields no name when either falls outside. Face classification and the sequence search both build
 * on that lookup, treating a nameless texture as ordinary or skipping it.
 */
#include "map/texture_kinds.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
// Only text is lowered, so prefix must be given in lower case. The unsigned char casts matter
// because tolower is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// A sequence frame's place: '0'..'9' a frame, 'a'..'j' an alternate frame
// (either case); false for any other name.
bool SequenceFrame(std::string_view name, bool* alternate, int* frame) {
  // At least one character must follow the frame character, so "+0" alone is no frame. The outputs
  // are written only when the result is true.
  if (name.size() < 3 || name[0] != '+') return false;
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[1])));
  if (c >= '0' && c <= '9') {
    *alternate = false;
    *frame = c - '0';
    return true;
  }
  if (c >= 'a' && c <= 'j') {
    *alternate = true;
    *frame = c - 'a';
    return true;
  }
  return false;
}
}  // namespace

TextureKind ClassifyTextureName(std::string_view name) {
  if (StartsWithNoCase(name, "sky")) return TextureKind::Sky;
  if (name.empty() || name[0] != '*') return TextureKind::Ordinary;
  std::string_view rest = name.substr(1);
  if (StartsWithNoCase(rest, "water")) return TextureKind::Water;
  if (StartsWithNoCase(rest, "slime")) return TextureKind::Slime;
  if (StartsWithNoCase(rest, "lava")) return TextureKind::Lava;
  // Reached by a bare "*" as well, and by "*sky", since the sky test looks at the very start of
  // the name.
  return TextureKind::OtherLiquid;
}

std::optional<std::string> TextureNameAt(const MapData& map, int32_t index) {
  if (map.textureDataSize < 4 || index < 0) return std::nullopt;
  int32_t count = TextureCount(map);
  // Entry index ends at byte 4 + 4 * (index + 1), so index 2 needs a lump of at least 16 bytes.
  // Only this entry has to fit, not the whole directory.
  if (index >= count || 4 + 4 * (static_cast<int64_t>(index) + 1) > map.textureDataSize) return std::nullopt;
  int32_t offset = TextureOffset(map, index);
  if (offset < 0 || static_cast<int64_t>(offset) + MipTextureHeadSize > map.textureDataSize) return std::nullopt;
  MipTextureHead head = ReadMipTextureHead(map, index);
  const char* name = reinterpret_cast<const char*>(head.name);
  // A name that fills all 16 bytes has no terminating zero, hence the bounded length.
  return std::string(name, strnlen(name, sizeof head.name));
}

TextureKind FaceTextureKind(const MapData& map, int32_t face) {
  // face must be a valid face index; the surface info index read from it is checked.
  int32_t info = map.faces[face].surfaceInfoIndex;
  if (info < 0 || info >= map.surfaceInfoCount) return TextureKind::Ordinary;
  std::optional<std::string> name = TextureNameAt(map, map.surfaceInfos[info].textureIndex);
  return name ? ClassifyTextureName(*name) : TextureKind::Ordinary;
}

std::vector<TextureSequence> FindTextureSequences(const MapData& map) {
  // Per sequence name: the texture of each frame (-1: missing), in order of
  // the first texture seen.
  struct Found {
    std::string name;
    int32_t frames[2][10];
  };
  std::vector<Found> found;
  int32_t count = map.textureDataSize >= 4 ? TextureCount(map) : 0;
  for (int32_t i = 0; i < count; ++i) {
    std::optional<std::string> name = TextureNameAt(map, i);
    bool alternate = false;
    int frame = 0;
    if (!name || !SequenceFrame(*name, &alternate, &frame)) continue;
    // Drops '+' and the frame character, so "+0door" and "+adoor" share the entry "door". The rest
    // is compared with regard to case.
    std::string rest = name->substr(2);
    auto it = std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.name == rest; });
    if (it == found.end()) {
      found.push_back(Found{rest, {}});
      // The braces above leave zeros, but 0 is a valid texture index, so the 2 x 10 slots are set
      // to -1.
      std::fill(&found.back().frames[0][0], &found.back().frames[0][0] + 20, -1);
      it = found.end() - 1;
    }
    // The first texture of a frame's name wins.
    if (it->frames[alternate][frame] < 0) it->frames[alternate][frame] = i;
  }
  std::vector<TextureSequence> sequences;
  for (const Found& f : found) {
    TextureSequence sequence{f.name, {}, {}};
    // Stops at the first gap: with +0, +1 and +3 present, only the first two are taken.
    for (int k = 0; k < 10 && f.frames[0][k] >= 0; ++k) sequence.frames.push_back(f.frames[0][k]);
    for (int k = 0; k < 10 && f.frames[1][k] >= 0; ++k) sequence.alternates.push_back(f.frames[1][k]);
    if (!sequence.frames.empty() || !sequence.alternates.empty()) sequences.push_back(sequence);
  }
  return sequences;
}
