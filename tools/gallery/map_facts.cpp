/*
 * Turns the JSON text of a map report into a MapFacts, checking the kind of each value it takes.
 * ReadMapFacts parses the text and reads whether the map is valid; for a valid map alone,
 * ReadValid goes on to the title, counts, classes, bounds and starts. The small helpers answer
 * false on a mismatch, and the readers above them turn that into an error text. After a failure
 * the MapFacts may be partly filled, so its contents count only when the result is true.
 */
#include "tools/gallery/map_facts.h"

#include <cmath>

#include "tools/common/json_reader.h"
#include "tools/gallery/html_text.h"

namespace {
using Type = JsonValue::Type;

// The key's value when it has the wanted type; otherwise null, with *error naming the key. A chain
// of calls joined by || therefore stops at the first bad key and reports that one.
const JsonValue* Member(const JsonValue& object, std::string_view key, Type type, std::string* error) {
  const JsonValue* value = object.Find(key);
  if (value == nullptr || value->type != type) {
    *error = "the report has no " + std::string(key) + " of the expected kind";
    return nullptr;
  }
  return value;
}

bool WholeNumber(const JsonValue& value, int64_t* out) {
  // NaN differs from its own floor and infinity exceeds the limit, so neither reaches the cast.
  // 9e15 lies below 2^53 (about 9.007e15), up to which a double holds each whole number exactly:
  // 12.0 passes, 12.5 does not.
  if (value.type != Type::Number || value.number != std::floor(value.number) || std::fabs(value.number) > 9e15) {
    return false;
  }
  *out = static_cast<int64_t>(value.number);
  return true;
}

// Takes the result of Find as it comes, null included. On failure out may already hold the first
// coordinates.
bool Point(const JsonValue* value, double* out) {
  if (value == nullptr || value->type != Type::Array || value->items.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (value->items[i].type != Type::Number) return false;
    out[i] = value->items[i].number;
  }
  return true;
}

bool ReadStart(const JsonValue& start, MapStart* out) {
  const JsonValue* angles = start.Find("angles");
  const JsonValue* reachable = start.Find("reachable");
  const JsonValue* open = start.Find("openSpace");
  if (!Point(start.Find("origin"), out->origin) || angles == nullptr || angles->items.size() != 3 ||
      reachable == nullptr || reachable->type != Type::Bool || open == nullptr || open->type != Type::Bool) {
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    // The kind is checked here too: one angle of 90.5, or one given as a string, fails the whole
    // start.
    if (!WholeNumber(angles->items[i], &out->angles[i])) return false;
  }
  out->reachable = reachable->boolean;
  out->openSpace = open->boolean;
  return true;
}

bool ReadValid(const JsonValue& root, MapFacts* facts, std::string* error) {
  const JsonValue *message, *faces, *leaves, *visibility, *entities, *defaultStart;
  if (!(message = Member(root, "message", Type::String, error)) ||
      !(faces = Member(root, "faces", Type::Number, error)) ||
      !(leaves = Member(root, "leaves", Type::Number, error)) ||
      !(visibility = Member(root, "visibility", Type::Object, error)) ||
      !(entities = Member(root, "entities", Type::Object, error)) ||
      !(defaultStart = Member(root, "defaultStart", Type::Object, error))) {
    return false;
  }
  facts->title = message->text;
  const JsonValue* present = visibility->Find("present");
  const JsonValue* classes = entities->Find("classes");
  const JsonValue* open = defaultStart->Find("openSpace");
  if (!WholeNumber(*faces, &facts->faces) || !WholeNumber(*leaves, &facts->leaves) || present == nullptr ||
      present->type != Type::Bool || classes == nullptr || classes->type != Type::Array || open == nullptr ||
      open->type != Type::Bool) {
    *error = "the report's counts, visibility, entities or default start are not as expected";
    return false;
  }
  facts->visibility = present->boolean;
  facts->defaultStartOpen = open->boolean;
  for (const JsonValue& item : classes->items) {
    const JsonValue* name = item.Find("class");
    ClassCount count;
    if (name == nullptr || name->type != Type::String || item.Find("count") == nullptr ||
        !WholeNumber(*item.Find("count"), &count.count)) {
      *error = "the report's entity classes are not as expected";
      return false;
    }
    count.className = name->text;
    facts->classes.push_back(count);
  }
  const JsonValue* bounds = root.Find("bounds");
  if (bounds != nullptr && bounds->type == Type::Object) {
    // Filled aside, so that a good min with a bad max leaves bounds unset. Missing or bad bounds
    // are no error.
    std::vector<double> box(6);
    if (Point(bounds->Find("min"), box.data()) && Point(bounds->Find("max"), box.data() + 3)) facts->bounds = box;
  }
  const JsonValue* start = root.Find("playerStart");
  // A start that is absent or not an object leaves playerStart unset; an object with bad members
  // fails the report.
  if (start != nullptr && start->type == Type::Object) {
    MapStart read;
    if (!ReadStart(*start, &read)) {
      *error = "the report's player start is not as expected";
      return false;
    }
    facts->playerStart = read;
  }
  return true;
}
}  // namespace

bool ReadMapFacts(std::string_view json, MapFacts* facts, std::string* error) {
  *facts = MapFacts{};
  JsonValue root;
  if (!ParseJson(json, &root, error, JsonStrings::Bytes)) {
    *error = "the report is not JSON (" + *error + ")";
    return false;
  }
  // Both are looked up before either is tested, so when both are missing the error names "report".
  const JsonValue* valid = Member(root, "valid", Type::Bool, error);
  const JsonValue* report = Member(root, "report", Type::String, error);
  if (valid == nullptr || report == nullptr) return false;
  facts->valid = valid->boolean;
  facts->report = OneLineReport(report->text);
  return !facts->valid || ReadValid(root, facts, error);
}
