/*
 * Turns a stored header and a finished MapSummary into printed text or one JSON string; nothing is
 * computed about the map here beyond wording and record counts. ReadMapHeader brings the header
 * into host order, and both PrintLumpTable and JsonReport then show its numbers without checking
 * them. PrintMapSummary writes the lines for people and hands the special faces, sequences and
 * brush models to PrintFeatures. JsonReport builds the object from the top and lets AppendSummary
 * and AppendFeatures add members to the same string, so their order of calls is the order of the
 * keys. Names taken from the map pass through PrintableBytes or JsonString on the way out.
 */
#include "tools/mapinfo/reports.h"

#include <cstdio>
#include <cstring>

#include "map/byte_order.h"
#include "tools/mapinfo/text_format.h"

namespace {
// Gives "-" for a lump with a record size of 1, where a count would only repeat the length. The
// length is the stored one, and the division drops a remainder: 50 bytes of 20-byte records give
// "2".
std::string LumpRecords(const LumpEntry& entry, int32_t lump) {
  int32_t size = LumpRecordSizes[lump];
  return size == 1 ? "-" : std::to_string(entry.length / size);
}

std::string TextBox(const Box& box) { return FormatPoint(box.min) + " .. " + FormatPoint(box.max); }

// Joined by commas without spaces, so that the shell passes the three numbers as one argument of
// --angles.
std::string StartAngles(const uint16_t angles[3]) {
  return std::to_string(angles[0]) + "," + std::to_string(angles[1]) + "," + std::to_string(angles[2]);
}

// The --position form of a point. FormatPoint puts spaces between the numbers, which would split
// it into three arguments.
std::string CommaPoint(const double p[3]) {
  return FormatNumber(p[0]) + "," + FormatNumber(p[1]) + "," + FormatNumber(p[2]);
}

// Only exactly 1 takes the singular, so zero reads "0 faces".
std::string Count(int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Each list is built in a string before its line is printed, because the separators depend on what
// came earlier: ": " goes before the first item, ", " before later ones, and an empty list leaves
// no stray colon.
void PrintFeatures(const MapFeatures& f) {
  const SpecialFaceCounts& c = f.special;
  std::string special;
  if (c.sky > 0) special = Count(c.sky, "sky face", "sky faces");
  if (c.Liquid() > 0) {
    std::string kinds;
    const std::pair<int32_t, const char*> liquids[] = {
        {c.water, "water"}, {c.slime, "slime"}, {c.lava, "lava"}, {c.otherLiquid, "other"}};
    for (const auto& [n, name] : liquids) {
      // Kinds with no faces are left out: water 3, slime 0, lava 1 gives "3 water, 1 lava".
      if (n > 0) kinds += (kinds.empty() ? "" : ", ") + std::to_string(n) + " " + name;
    }
    special += (special.empty() ? "" : "; ") + Count(c.Liquid(), "liquid face", "liquid faces") + ": " + kinds;
  }
  std::printf("sky, liquids   %s\n", special.empty() ? "none" : special.c_str());

  std::string sequences;
  for (const SequenceSummary& q : f.sequences) {
    sequences += (sequences.empty() ? ": " : ", ") + PrintableBytes(q.name) + " (" +
                 Count(q.frames, "frame", "frames") + ", " + std::to_string(q.alternates) + " alternate; " +
                 Count(q.faces, "face", "faces") + ")";
  }
  if (f.sequences.empty()) {
    std::printf("sequences      none\n");
  } else {
    std::printf("sequences      %zu%s\n", f.sequences.size(), sequences.c_str());
  }

  std::string models;
  for (const EntityClassModels& m : f.byClass) {
    // Comparing the first 8 characters is a prefix test. A shorter class name simply compares
    // unequal, so "trigger_once" matches and "trigger" does not.
    bool trigger = m.className.compare(0, 8, "trigger_") == 0;
    models += (models.empty() ? ": " : ", ") + std::to_string(m.models) + " " +
              (m.className.empty() ? std::string("without a class") : PrintableBytes(m.className)) +
              (trigger ? " (not drawn)" : "");
  }
  // These join the same list as the classes, so this item brings the colon itself when no class
  // came before it.
  if (f.unnamedModels > 0) {
    models += (models.empty() ? ": " : ", ") + std::to_string(f.unnamedModels) + " named by no entity (not drawn)";
  }
  if (f.brushModels.empty()) {
    std::printf("brush models   none\n");
  } else {
    std::printf("brush models   %zu%s\n", f.brushModels.size(), models.c_str());
  }
  for (const UnknownModelKey& k : f.unknownKeys) {
    // With 3 brush models the valid names read "*1..*3". A map without any gets its own wording,
    // since the range would otherwise read "*1..*0".
    std::string has = f.brushModels.empty() ? "the map has no brush models"
                                            : "the map's are *1..*" + std::to_string(f.brushModels.size());
    // The strings made by PrintableBytes are temporaries that live until the end of this whole
    // statement, so their c_str() pointers hold during the call. Storing such a pointer in a
    // variable first would leave it dangling.
    std::printf("               entity %d (%s) names model %s; %s: it shows nothing\n", k.entity,
                k.className.empty() ? "without a class" : PrintableBytes(k.className).c_str(),
                PrintableBytes(k.key).c_str(), has.c_str());
  }
}
}  // namespace

// length must not exceed the number of bytes held in the vector, since only length is tested
// before the copy.
std::optional<MapHeader> ReadMapHeader(const std::vector<uint8_t>& bytes, int32_t length) {
  // The cast keeps the comparison signed. Against a plain sizeof a negative length would turn into
  // a huge unsigned value and pass.
  if (length < static_cast<int32_t>(sizeof(MapHeader))) return std::nullopt;
  MapHeader header;
  // Copied rather than read through a cast pointer, because a byte buffer promises no alignment
  // for MapHeader.
  std::memcpy(&header, bytes.data(), sizeof header);
  header.version = FileToHost32(header.version);
  for (LumpEntry& entry : header.lumps) {
    entry.offset = FileToHost32(entry.offset);
    entry.length = FileToHost32(entry.length);
  }
  return header;
}

// Offsets and lengths are printed even when they make no sense for the file, so the table can also
// be read for a map that the loader refuses.
void PrintLumpTable(const MapHeader& header) {
  std::printf("version %d\n", header.version);
  std::printf("  #  lump            offset     length    records\n");
  for (int32_t i = 0; i < LumpCount; ++i) {
    const LumpEntry& e = header.lumps[i];
    std::printf("  %-2d %-14s %9d  %9d  %9s\n", i, LumpName(i), e.offset, e.length,
                LumpRecords(e, i).c_str());
  }
}

// Needs a complete summary. The optional parts (boxes, player start, visibility, textures) each
// have a wording for being absent, so that their line is still printed.
void PrintMapSummary(const MapSummary& s) {
  std::printf("\n");
  // The world model's own box wins. The span of the faces is a fallback, and the line says which
  // of the two is shown.
  if (s.bounds) {
    std::printf("bounds         %s (the world model's box)\n", TextBox(*s.bounds).c_str());
  } else if (s.faceBounds) {
    std::printf("bounds         none in the world model; the faces span %s\n",
                TextBox(*s.faceBounds).c_str());
  } else {
    std::printf("bounds         none\n");
  }
  std::printf("leaves         %d (leaf 0 included)\n", s.leaves);
  std::printf("faces          %d\n", s.faces);
  PrintFeatures(s.features);
  if (s.visibilityBytes > 0) {
    std::printf("visibility     yes, %d bytes\n", s.visibilityBytes);
  } else {
    std::printf("visibility     none\n");
  }

  std::string classes;
  for (const EntityClassCount& c : s.classes) {
    classes += (classes.empty() ? ": " : ", ") + std::to_string(c.count) + " " +
               (c.className.empty() ? std::string("without a class") : PrintableBytes(c.className));
  }
  // Only the fact of the damage is noted here; the text of entityWarning itself is not printed.
  std::printf("entities       %d%s%s\n", s.entityCount, classes.c_str(),
              s.entityWarning.empty() ? "" : " (the entity text is damaged; see the warning)");
  if (s.playerStart) {
    const StartSummary& p = *s.playerStart;
    // A missing angle is kept apart from an angle of 0, which prints as "angle 0".
    std::string angle = p.angleDegrees ? "angle " + FormatNumber(*p.angleDegrees) : "no angle";
    // Tested first: a start this far out gets no --position or --angles to copy, and its openSpace
    // flag is not consulted.
    if (!p.reachable) {
      std::printf("player start   %s, %s: beyond 1e9 in size, outside any map (--start refuses it)\n",
                  FormatPoint(p.origin).c_str(), angle.c_str());
    } else {
      // The origin appears twice, once to read and once to copy: "480 -352 88" and then
      // "--position 480,-352,88".
      std::printf("player start   %s, %s: --start, or --position %s --angles %s (%s)\n",
                  FormatPoint(p.origin).c_str(), angle.c_str(), CommaPoint(p.origin).c_str(),
                  StartAngles(p.angles).c_str(),
                  p.openSpace ? "open space" : "solid space or outside the map");
    }
  } else {
    std::printf("player start   none\n");
  }
  // Matters only when the default start is not open. The advice is then --start if the player
  // start can be used, and --position otherwise.
  bool startUsable = s.playerStart && s.playerStart->reachable;
  std::printf("default start  %s: %s\n", FormatPoint(s.defaultStart).c_str(),
              s.defaultStartOpen ? "open space"
              : startUsable      ? "solid space or outside the map; --start opens at the player start"
                                 : "solid space or outside the map; choose one with --position");

  std::printf("textures       %zu%s%s\n", s.textures.size(), s.textureWarning.empty() ? "" : "; ",
              PrintableBytes(s.textureWarning).c_str());
  if (!s.textures.empty()) std::printf("     #  name              size         faces\n");
  for (const TextureSummary& t : s.textures) {
    // Faces refer to an index that the texture lump does not have, so there is no name or size to
    // show, only the number of faces.
    if (!t.present) {
      std::printf("  %4d  (outside the texture lump)       %6d\n", t.index, t.faces);
      continue;
    }
    // Joined first so that the width, the "x" and the height are padded together as one column.
    std::string size = std::to_string(t.width) + " x " + std::to_string(t.height);
    std::printf("  %4d  %-16s  %-11s  %6d\n", t.index, PrintableBytes(t.name).c_str(), size.c_str(),
                t.faces);
  }
}

namespace {
// Two overloads, so that a float reaches JsonNumber as a float. Widened to double, 0.1f would
// print as 0.10000000149011612 instead of 0.1. A coordinate that is not finite becomes null inside
// the array.
std::string JsonPoint(const double p[3]) {
  return "[" + JsonNumber(p[0]) + ", " + JsonNumber(p[1]) + ", " + JsonNumber(p[2]) + "]";
}
std::string JsonPoint(const float p[3]) {
  return "[" + JsonNumber(p[0]) + ", " + JsonNumber(p[1]) + ", " + JsonNumber(p[2]) + "]";
}
std::string JsonBox(const std::optional<Box>& box) {
  if (!box) return "null";
  return "{\"min\": " + JsonPoint(box->min) + ", \"max\": " + JsonPoint(box->max) + "}";
}

// Starts with a comma and ends on a closed object, so it must be called with at least one member
// already written and the outer object still open.
void AppendFeatures(const MapFeatures& f, std::string* out) {
  std::string& o = *out;
  const SpecialFaceCounts& c = f.special;
  o += ",\n  \"specialFaces\": {\"sky\": " + std::to_string(c.sky) + ", \"water\": " + std::to_string(c.water) +
       ", \"slime\": " + std::to_string(c.slime) + ", \"lava\": " + std::to_string(c.lava) +
       ", \"otherLiquid\": " + std::to_string(c.otherLiquid) + "}";
  o += ",\n  \"sequences\": [";
  for (size_t i = 0; i < f.sequences.size(); ++i) {
    const SequenceSummary& q = f.sequences[i];
    // The comma goes before every element but the first, as JSON allows none after the last.
    // Wrapping it in std::string makes the + signs join strings; two bare literals cannot be
    // added.
    o += std::string(i ? "," : "") + "\n    {\"name\": " + JsonString(q.name) + ", \"frames\": " +
         std::to_string(q.frames) + ", \"alternates\": " + std::to_string(q.alternates) +
         ", \"faces\": " + std::to_string(q.faces) + "}";
  }
  // An empty list closes on the same line as "[]"; a filled one puts the bracket on a line of its
  // own.
  o += f.sequences.empty() ? "]" : "\n  ]";
  o += ",\n  \"models\": {\"count\": " + std::to_string(f.models) + ", \"brush\": [";
  for (size_t i = 0; i < f.brushModels.size(); ++i) {
    const BrushModelSummary& m = f.brushModels[i];
    std::string classes;
    for (const std::string& name : m.classes) classes += (classes.empty() ? "" : ", ") + JsonString(name);
    // bounds holds six numbers, the minimum corner in the first three and the maximum in the next
    // three, hence the + 3.
    o += std::string(i ? "," : "") + "\n    {\"model\": " + std::to_string(m.model) +
         ", \"faces\": " + std::to_string(m.faces) + ", \"bounds\": {\"min\": " + JsonPoint(m.bounds) +
         ", \"max\": " + JsonPoint(m.bounds + 3) + "}, \"classes\": [" + classes +
         "], \"drawn\": " + (m.drawn ? "true" : "false") + "}";
  }
  o += f.brushModels.empty() ? "]" : "\n  ]";
  o += ", \"byClass\": [";
  for (size_t i = 0; i < f.byClass.size(); ++i) {
    // An empty class name stays an empty string here; the wording "without a class" belongs to the
    // text report only.
    o += std::string(i ? ", " : "") + "{\"class\": " + JsonString(f.byClass[i].className) +
         ", \"models\": " + std::to_string(f.byClass[i].models) + "}";
  }
  o += "], \"unnamed\": " + std::to_string(f.unnamedModels) + ", \"unknownKeys\": [";
  for (size_t i = 0; i < f.unknownKeys.size(); ++i) {
    const UnknownModelKey& k = f.unknownKeys[i];
    o += std::string(i ? ", " : "") + "{\"entity\": " + std::to_string(k.entity) + ", \"class\": " +
         JsonString(k.className) + ", \"model\": " + JsonString(k.key) + "}";
  }
  o += "]}";
}

// Continues the object that JsonReport has opened: each member brings its own leading comma, and
// the closing brace is left to the caller.
void AppendSummary(const MapSummary& s, std::string* out) {
  std::string& o = *out;
  o += ",\n  \"bounds\": " + JsonBox(s.bounds);
  o += ",\n  \"faceBounds\": " + JsonBox(s.faceBounds);
  o += ",\n  \"planes\": " + std::to_string(s.planes);
  o += ",\n  \"nodes\": " + std::to_string(s.nodes);
  o += ",\n  \"leaves\": " + std::to_string(s.leaves);
  o += ",\n  \"faces\": " + std::to_string(s.faces);
  o += ",\n  \"visibility\": {\"present\": " + std::string(s.visibilityBytes > 0 ? "true" : "false") +
       ", \"bytes\": " + std::to_string(s.visibilityBytes) + "}";
  o += ",\n  \"lightBytes\": " + std::to_string(s.lightBytes);
  // No warning is written as null, so a program can test for it without comparing strings. The
  // message further down is different: it stays a string even when empty.
  o += ",\n  \"entities\": {\"count\": " + std::to_string(s.entityCount) + ", \"warning\": " +
       (s.entityWarning.empty() ? std::string("null") : JsonString(s.entityWarning)) +
       ", \"classes\": [";
  for (size_t i = 0; i < s.classes.size(); ++i) {
    o += std::string(i ? "," : "") + "\n    {\"class\": " + JsonString(s.classes[i].className) +
         ", \"count\": " + std::to_string(s.classes[i].count) + "}";
  }
  o += s.classes.empty() ? "]}" : "\n  ]}";
  o += ",\n  \"message\": " + JsonString(s.message);
  o += ",\n  \"playerStart\": ";
  if (s.playerStart) {
    const StartSummary& p = *s.playerStart;
    // All fields are written even for a start that is not reachable, unlike in the text report, so
    // a reader must look at "reachable" before using the angles.
    o += "{\"origin\": " + JsonPoint(p.origin) +
         ", \"angle\": " + (p.angleDegrees ? JsonNumber(*p.angleDegrees) : std::string("null")) +
         ", \"angles\": [" + std::to_string(p.angles[0]) + ", " + std::to_string(p.angles[1]) + ", " +
         std::to_string(p.angles[2]) + "], \"reachable\": " + (p.reachable ? "true" : "false") +
         ", \"openSpace\": " + (p.openSpace ? "true" : "false") + "}";
  } else {
    o += "null";
  }
  o += ",\n  \"defaultStart\": {\"position\": " + JsonPoint(s.defaultStart) +
       ", \"openSpace\": " + (s.defaultStartOpen ? "true" : "false") + "}";
  AppendFeatures(s.features, &o);
  o += ",\n  \"textureWarning\": " +
       (s.textureWarning.empty() ? std::string("null") : JsonString(s.textureWarning));
  o += ",\n  \"textures\": [";
  for (size_t i = 0; i < s.textures.size(); ++i) {
    const TextureSummary& t = s.textures[i];
    o += std::string(i ? "," : "") + "\n    {\"index\": " + std::to_string(t.index) + ", \"name\": ";
    // A texture outside the lump keeps the same keys with null values, so every row has the same
    // shape.
    if (t.present) {
      o += JsonString(t.name) + ", \"width\": " + std::to_string(t.width) +
           ", \"height\": " + std::to_string(t.height);
    } else {
      o += "null, \"width\": null, \"height\": null";
    }
    o += ", \"faces\": " + std::to_string(t.faces) + "}";
  }
  o += s.textures.empty() ? "]" : "\n  ]";
}
}  // namespace

// "file", "valid" and "report" are always present; the rest depends on how far the reading got. A
// file that was read but is shorter than a header gives "bytes" but neither "version" nor "lumps".
std::string JsonReport(const JsonReportInput& in) {
  std::string o = "{\n  \"file\": " + JsonString(in.path);
  if (in.read) o += ",\n  \"bytes\": " + std::to_string(in.length);
  if (in.header) {
    o += ",\n  \"version\": " + std::to_string(in.header->version) + ",\n  \"lumps\": [";
    for (int32_t i = 0; i < LumpCount; ++i) {
      const LumpEntry& e = in.header->lumps[i];
      // LumpRecords would give "-" here, which is not a JSON value. Its other results are digits
      // and go in without quotes.
      std::string records = LumpRecordSizes[i] == 1 ? "null" : LumpRecords(e, i);
      o += std::string(i ? "," : "") + "\n    {\"lump\": " + std::to_string(i) +
           ", \"name\": " + JsonString(LumpName(i)) + ", \"offset\": " + std::to_string(e.offset) +
           ", \"length\": " + std::to_string(e.length) + ", \"records\": " + records + "}";
    }
    o += "\n  ]";
  }
  o += ",\n  \"valid\": " + std::string(in.valid ? "true" : "false");
  o += ",\n  \"report\": " + JsonString(in.report);
  // Both conditions are needed: a valid map passed without a summary still gives a well-formed
  // object, just without the summary's keys.
  if (in.valid && in.summary != nullptr) AppendSummary(*in.summary, &o);
  return o + "\n}\n";
}
