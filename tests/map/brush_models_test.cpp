// Which brush models a map's entities show.
#include "map/brush_models.h"

#include <gtest/gtest.h>

TEST(BrushModels, EntitiesNameTheModelsThatAreDrawn) {
  EntityList list = ParseEntities(
      "{\"classname\" \"worldspawn\"}\n"
      "{\"classname\" \"func_door\" \"model\" \"*1\"}\n"
      "{\"classname\" \"trigger_once\" \"model\" \"*2\"}\n"
      "{\"classname\" \"func_wall\" \"model\" \"*99\"}\n"
      "{\"classname\" \"func_wall\" \"model\" \"*0\"}\n"
      "{\"classname\" \"func_wall\" \"model\" \"*3x\"}\n"
      "{\"classname\" \"func_wall\" \"model\" \"*-3\"}\n"
      "{\"classname\" \"misc_thing\" \"model\" \"progs/thing.mdl\"}\n"
      "{\"classname\" \"func_button\" \"model\" \"*3\"}\n"
      "{\"classname\" \"trigger_multiple\" \"model\" \"*3\"}\n");
  std::vector<BrushModelUse> uses = FindBrushModelUses(list, 5);
  ASSERT_EQ(uses.size(), 8u);
  const int32_t models[] = {1, 2, -1, -1, -1, -1, 3, 3};
  const bool drawn[] = {true, false, true, true, true, true, true, false};
  for (size_t i = 0; i < uses.size(); ++i) {
    EXPECT_EQ(uses[i].model, models[i]) << uses[i].modelKey;
    EXPECT_EQ(uses[i].drawn, drawn[i]) << uses[i].modelKey;
  }
  EXPECT_EQ(uses[2].entity, 3);
  EXPECT_EQ(uses[2].className, "func_wall");
  EXPECT_EQ(uses[2].modelKey, "*99");
  // Model 2 only a trigger names, model 4 nobody: neither is drawn; model 3
  // is, since a button names it besides the trigger.
  EXPECT_EQ(DrawnBrushModels(list, 5), (std::vector<uint8_t>{0, 1, 0, 1, 0}));
  EXPECT_EQ(DrawnBrushModels(list, 0), (std::vector<uint8_t>{}));
}
