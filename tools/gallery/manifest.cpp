/*
 * Writes a gallery's manifest as JSON and reads it back, refusing text that does not have the
 * shape written here. ManifestJson puts the settings first and then one EntryJson record per map,
 * in the order of the list. ReadManifest goes the other way through small typed readers, and the
 * first one that returns false ends the reading. A map's page, map and fly paths are written but
 * not read back, since they can be made again from the id and colours. A member renamed in the
 * writer must be renamed in its reader too.
 */
#include "tools/gallery/manifest.h"

#include <cmath>

#include "shell/start_options.h"
#include "tools/common/json_reader.h"
#include "tools/gallery/collection.h"
#include "tools/mapinfo/text_format.h"
#include "view/frame_geometry.h"

namespace {
using Type = JsonValue::Type;

std::string Bool(bool value) { return value ? "true" : "false"; }
// The path is the caller's to build even when the file is absent. Present reads back only whether
// there was one.
std::string PathOrNull(bool present, const std::string& path) { return present ? JsonString(path) : "null"; }

std::string StringList(const std::vector<std::string>& list) {
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + JsonString(list[i]);
  return out + "]";
}

std::string Colour(const ColourRecord& record) {
  return "{\"from\": " + JsonString(record.from) + ", \"sha256\": " + JsonString(record.sha256) + "}";
}

// {"width": W, "height": H, "scale": N}, the scale null for --size WxH.
std::string FrameJson(const GalleryFrame& frame) {
  // Scale 0 is written as null, and ReadFrame turns null back into 0.
  return "{\"width\": " + std::to_string(frame.width) + ", \"height\": " + std::to_string(frame.height) +
         ", \"scale\": " + (frame.scale > 0 ? std::to_string(frame.scale) : "null") + "}";
}

// The settings are needed for one thing only: whether the site has a web page, without which the
// fly members are null.
std::string EntryJson(const GalleryEntry& e, const GallerySettings& settings) {
  const MapFacts& f = e.facts;
  std::string folder = MapFolder(e);
  std::string o = "    {\n";
  o += "      \"name\": " + JsonString(e.name) + ",\n";
  o += "      \"id\": " + JsonString(e.id) + ",\n";
  o += "      \"page\": " + JsonString(folder + "/index.html") + ",\n";
  o += "      \"bytes\": " + std::to_string(e.bytes) + ",\n";
  o += "      \"sha256\": " + JsonString(e.sha256) + ",\n";
  o += "      \"palette\": " + Colour(e.palette) + ",\n";
  o += "      \"colormap\": " + Colour(e.colourMap) + ",\n";
  o += "      \"colours\": " + JsonString(e.colours) + ",\n";
  o += "      \"frame\": " + FrameJson(e.frame) + ",\n";
  o += "      \"valid\": " + Bool(f.valid) + ",\n";
  o += "      \"report\": " + JsonString(f.report) + ",\n";
  o += "      \"title\": " + JsonString(f.title) + ",\n";
  o += "      \"bounds\": ";
  // The six numbers are the three of the lowest corner, then the three of the highest; ReadBounds
  // collects them in the same order.
  if (f.bounds) {
    const std::vector<double>& b = *f.bounds;
    o += "{\"min\": [" + JsonNumber(b[0]) + ", " + JsonNumber(b[1]) + ", " + JsonNumber(b[2]) + "], \"max\": [" +
         JsonNumber(b[3]) + ", " + JsonNumber(b[4]) + ", " + JsonNumber(b[5]) + "]}";
  } else {
    o += "null";
  }
  // Both branches above leave the bounds line open, so its comma and line end are written here.
  o += ",\n      \"faces\": " + std::to_string(f.faces) + ",\n";
  o += "      \"leaves\": " + std::to_string(f.leaves) + ",\n";
  o += "      \"visibility\": " + Bool(f.visibility) + ",\n";
  o += "      \"classes\": [";
  for (size_t i = 0; i < f.classes.size(); ++i) {
    // The separator has to be a std::string, because two string literals cannot be joined with +.
    o += std::string(i ? ", " : "") + "{\"class\": " + JsonString(f.classes[i].className) +
         ", \"count\": " + std::to_string(f.classes[i].count) + "}";
  }
  o += "],\n";
  // SiteMapFile has the colours folder in its path, so with colours empty there would be no such
  // file to name.
  o += "      \"map\": " + PathOrNull(f.valid && !e.colours.empty(), SiteMapFile(e)) + ",\n";
  o += "      \"views\": [";
  for (size_t i = 0; i < e.views.size(); ++i) {
    const GalleryView& v = e.views[i];
    // The position and angles are written as text, not numbers, so they come back exactly as they
    // were. The image's number comes from the view's index, so a view that was not drawn still has
    // to keep its place in the list.
    o += std::string(i ? "," : "") + "\n        {\"label\": " + JsonString(v.label) +
         ", \"position\": " + JsonString(v.position) + ", \"angles\": " + JsonString(v.angles) +
         ", \"image\": " + PathOrNull(v.drawn, ViewImage(e, i)) +
         ", \"fly\": " + PathOrNull(settings.page && !e.colours.empty(), FlyAddress(e, v)) + "}";
  }
  // Without views the bracket closes on the same line; otherwise it goes on a line of its own
  // after the last view.
  o += e.views.empty() ? "],\n" : "\n      ],\n";
  o += "      \"tour\": " + PathOrNull(e.tour, folder + "/tour.gif") + ",\n";
  o += "      \"plan\": " + PathOrNull(e.plan, folder + "/plan.svg") + ",\n";
  o += "      \"planPng\": " + PathOrNull(e.planPng, folder + "/plan.png") + ",\n";
  o += "      \"facts\": " + PathOrNull(e.factsFile, folder + "/facts.json") + ",\n";
  o += "      \"problems\": " + StringList(e.problems) + ",\n";
  o += "      \"notes\": " + StringList(e.notes) + "\n";
  return o + "    }";
}

// The readers: each false when the member is missing or of another kind.
bool Text(const JsonValue& object, std::string_view key, std::string* out) {
  const JsonValue* value = object.Find(key);
  // The tests come before the assignment, so a failed read leaves the caller's value alone.
  if (value == nullptr || value->type != Type::String) return false;
  *out = value->text;
  return true;
}

bool Whole(const JsonValue& object, std::string_view key, int64_t* out) {
  const JsonValue* value = object.Find(key);
  // Refuses fractions such as 2.5. The limit of 9e15 is below 2^53, up to which a double holds
  // every whole number exactly, and it keeps the cast within int64_t. Negative whole numbers pass.
  if (value == nullptr || value->type != Type::Number || value->number != std::floor(value->number) ||
      std::fabs(value->number) > 9e15) {
    return false;
  }
  *out = static_cast<int64_t>(value->number);
  return true;
}

bool Flag(const JsonValue& object, std::string_view key, bool* out) {
  const JsonValue* value = object.Find(key);
  if (value == nullptr || value->type != Type::Bool) return false;
  *out = value->boolean;
  return true;
}

// A path member: present (a string) or null.
bool Present(const JsonValue& object, std::string_view key, bool* out) {
  const JsonValue* value = object.Find(key);
  // A null is a good answer, meaning no file, while a missing member makes the record bad; the two
  // must stay apart.
  if (value == nullptr || (value->type != Type::String && value->type != Type::Null)) return false;
  *out = value->type == Type::String;
  return true;
}

bool Texts(const JsonValue& object, std::string_view key, std::vector<std::string>* out) {
  const JsonValue* value = object.Find(key);
  if (value == nullptr || value->type != Type::Array) return false;
  // Appends as it goes, so after a failure out may hold some of the items; the callers drop the
  // whole entry in that case.
  for (const JsonValue& item : value->items) {
    if (item.type != Type::String) return false;
    out->push_back(item.text);
  }
  return true;
}

// A frame as FrameJson writes it, one that vantry-render takes. Without its
// scale (a manifest written before frames had sizes) it is the classic frame.
bool ReadFrame(const JsonValue* value, GalleryFrame* out) {
  int64_t width = 0, height = 0, scale = 0;
  if (value == nullptr || !Whole(*value, "width", &width) || !Whole(*value, "height", &height)) return false;
  const JsonValue* scaleValue = value->Find("scale");
  // Such a frame is accepted only when it is 320 by 200, the size the defaults stand for.
  if (scaleValue == nullptr) {
    *out = GalleryFrame{};
    return width == out->width && height == out->height;
  }
  // A null scale means a --size frame: scale stays 0 and the sides must lie within the frame
  // limits. Otherwise the size has to agree with the scale, so scale 2 is accepted only with 640
  // by 400. Either way the values are small enough for the casts to int below.
  if (scaleValue->type == Type::Null) {
    if (width < MinFrameWidth || width > MaxFrameWidth || height < MinFrameHeight || height > MaxFrameHeight) {
      return false;
    }
  } else if (!Whole(*value, "scale", &scale) || scale < MinFrameScale || scale > MaxFrameScale ||
             width != 320 * scale || height != 200 * scale) {
    return false;
  }
  *out = {static_cast<int>(scale), static_cast<int>(width), static_cast<int>(height)};
  return true;
}

bool ReadColour(const JsonValue& object, std::string_view key, ColourRecord* out) {
  const JsonValue* value = object.Find(key);
  return value != nullptr && Text(*value, "from", &out->from) && Text(*value, "sha256", &out->sha256);
}

bool ReadBounds(const JsonValue& object, std::optional<std::vector<double>>* out) {
  const JsonValue* value = object.Find("bounds");
  if (value == nullptr) return false;
  // A map without bounds is a good record; out stays unset, and EntryJson writes null again.
  if (value->type == Type::Null) return true;
  // Filled apart from out, so that out is set only when both corners gave three numbers. EntryJson
  // relies on there being six.
  std::vector<double> box;
  for (const char* corner : {"min", "max"}) {
    const JsonValue* point = value->Find(corner);
    if (point == nullptr || point->type != Type::Array || point->items.size() != 3) return false;
    for (const JsonValue& item : point->items) {
      if (item.type != Type::Number) return false;
      box.push_back(item.number);
    }
  }
  *out = box;
  return true;
}

// The exact length and the lower-case digits alone also keep slashes and dots out of the colours
// name, which SiteMapFile and FlyAddress put into paths without escaping.
bool IsHex(const std::string& text, size_t length) {
  return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A view as --position and --angles take it.
bool ViewParses(const GalleryView& view) {
  // The parsed values are thrown away; only whether the viewer's own option readers accept the
  // text matters.
  ViewerStart start;
  std::string error;
  return TakeStartPosition(view.position, "position", &start, &error) &&
         TakeStartAngles(view.angles, "angles", &start, &error);
}

// Fills e step by step and may leave it half filled on failure, so the caller must drop it unless
// this returns true.
bool ReadEntry(const JsonValue& item, GalleryEntry* e) {
  MapFacts& f = e->facts;
  // Looked up ahead of the long condition, which tests both for null and for being arrays before
  // the loops below go through them.
  const JsonValue* classes = item.Find("classes");
  const JsonValue* views = item.Find("views");
  // A record without a frame was written before frames had sizes: it keeps
  // the classic frame.
  if (!Text(item, "name", &e->name) || !Text(item, "id", &e->id) || !Whole(item, "bytes", &e->bytes) ||
      !Text(item, "sha256", &e->sha256) || !ReadColour(item, "palette", &e->palette) ||
      !ReadColour(item, "colormap", &e->colourMap) || !Text(item, "colours", &e->colours) ||
      !Flag(item, "valid", &f.valid) || !Text(item, "report", &f.report) || !Text(item, "title", &f.title) ||
      !ReadBounds(item, &f.bounds) || !Whole(item, "faces", &f.faces) || !Whole(item, "leaves", &f.leaves) ||
      !Flag(item, "visibility", &f.visibility) || classes == nullptr || classes->type != Type::Array ||
      views == nullptr || views->type != Type::Array || !Present(item, "tour", &e->tour) ||
      (item.Find("frame") != nullptr && !ReadFrame(item.Find("frame"), &e->frame)) ||
      !Present(item, "plan", &e->plan) || !Present(item, "planPng", &e->planPng) ||
      !Present(item, "facts", &e->factsFile) || !Texts(item, "problems", &e->problems) ||
      !Texts(item, "notes", &e->notes)) {
    return false;
  }
  for (const JsonValue& c : classes->items) {
    ClassCount count;
    if (!Text(c, "class", &count.className) || !Whole(c, "count", &count.count)) return false;
    f.classes.push_back(count);
  }
  for (const JsonValue& v : views->items) {
    GalleryView view;
    if (!Text(v, "label", &view.label) || !Text(v, "position", &view.position) ||
        !Text(v, "angles", &view.angles) || !Present(v, "image", &view.drawn) || !ViewParses(view)) {
      return false;
    }
    // Added in the order of the file, since a view's index gives the number in its picture's name.
    e->views.push_back(view);
  }
  // The names become paths and addresses: only what this program writes.
  // A map that could not be read has no SHA-256.
  return e->id == MapId(e->name) && (e->sha256.empty() || IsHex(e->sha256, 64)) &&
         (e->colours.empty() || IsHex(e->colours, 12));
}
}  // namespace

std::string ManifestJson(const Manifest& manifest) {
  const GallerySettings& s = manifest.settings;
  std::string o = "{\n";
  o += "  \"gallery\": " + JsonString(s.program) + ",\n";
  o += "  \"frame\": " + FrameJson(s.frame) + ",\n";
  o += "  \"tour\": {\"frames\": " + std::to_string(s.tourFrames) + ", \"keys\": " + JsonString(s.tourKeys) +
       ", \"fps\": " + std::to_string(s.tourFps) + "},\n";
  o += "  \"page\": " + Bool(s.page) + ",\n";
  o += "  \"maps\": [";
  // EntryJson ends without a line end, so the comma goes before each record but the first; JSON
  // allows none after the last.
  for (size_t i = 0; i < manifest.maps.size(); ++i) {
    o += std::string(i ? "," : "") + "\n" + EntryJson(manifest.maps[i], s);
  }
  o += manifest.maps.empty() ? "]\n" : "\n  ]\n";
  return o + "}\n";
}

bool ReadManifest(std::string_view json, Manifest* manifest, std::string* error) {
  *manifest = Manifest{};
  JsonValue root;
  if (!ParseJson(json, &root, error, JsonStrings::Bytes)) return false;
  GallerySettings& s = manifest->settings;
  const JsonValue* frame = root.Find("frame");
  const JsonValue* tour = root.Find("tour");
  const JsonValue* maps = root.Find("maps");
  int64_t frames = 0, fps = 0;
  // The order of the tests matters: tour is compared with null before its members are read. The
  // frame is required here, though a map's own record may lack one, and ReadFrame answers false
  // when it is missing.
  if (!Text(root, "gallery", &s.program) || !ReadFrame(frame, &s.frame) || tour == nullptr ||
      !Whole(*tour, "frames", &frames) ||
      !Text(*tour, "keys", &s.tourKeys) || !Whole(*tour, "fps", &fps) || !Flag(root, "page", &s.page) ||
      maps == nullptr || maps->type != Type::Array) {
    *error = "its settings are not a gallery's";
    return false;
  }
  s.tourFrames = static_cast<int>(frames);
  s.tourFps = static_cast<int>(fps);
  // One bad record refuses the whole manifest. The records before it are already in manifest by
  // then, so a caller must go by the result and not by what the list holds. Their count plus one
  // is the position of the bad record, counted from 1.
  for (const JsonValue& item : maps->items) {
    GalleryEntry entry;
    if (!ReadEntry(item, &entry)) {
      *error = "map " + std::to_string(manifest->maps.size() + 1) + " is not a gallery's record";
      return false;
    }
    manifest->maps.push_back(std::move(entry));
  }
  return true;
}
