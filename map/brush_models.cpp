/*
 * Turns the "*N" model values of a map's entities into model indices and a table of which models
 * to draw. FindBrushModelUses gathers one record per such entity, bad numbers included, and
 * DrawnBrushModels reduces those records to one flag per model.
 */
#include "map/brush_models.h"

namespace {
// The model a "*N" value names, or -1.
int32_t ModelOfKey(const std::string& value, int32_t modelCount) {
  // Eleven characters leave at most ten digits, so number stays at or below 9999999999 and cannot
  // overflow int64_t before the range check.
  if (value.size() < 2 || value.size() > 11 || value[0] != '*') return -1;
  int64_t number = 0;
  for (size_t i = 1; i < value.size(); ++i) {
    if (value[i] < '0' || value[i] > '9') return -1;
    number = number * 10 + (value[i] - '0');
  }
  return number >= 1 && number < modelCount ? static_cast<int32_t>(number) : -1;
}
}  // namespace

std::vector<BrushModelUse> FindBrushModelUses(const EntityList& list, int32_t modelCount) {
  std::vector<BrushModelUse> uses;
  for (size_t e = 0; e < list.entities.size(); ++e) {
    const MapEntity& entity = list.entities[e];
    const std::string* key = entity.Find("model");
    if (key == nullptr || key->empty() || (*key)[0] != '*') continue;
    std::string className(entity.ClassName());
    bool trigger = className.compare(0, 8, "trigger_") == 0;
    uses.push_back(BrushModelUse{static_cast<int32_t>(e), className, *key, ModelOfKey(*key, modelCount), !trigger});
  }
  return uses;
}

std::vector<uint8_t> DrawnBrushModels(const EntityList& list, int32_t modelCount) {
  std::vector<uint8_t> drawn(static_cast<size_t>(modelCount > 0 ? modelCount : 0), 0);
  for (const BrushModelUse& use : FindBrushModelUses(list, modelCount)) {
    // A key that names no model carries -1, which must not become an index.
    if (use.drawn && use.model > 0) drawn[static_cast<size_t>(use.model)] = 1;
  }
  return drawn;
}
