#include "map/entities.h"

#include <gtest/gtest.h>

#include "map/loader.h"
#include "tests/support/test_support.h"

TEST(ParseEntities, ReadsBlocksInOrderAndStopsAtTheZeroByte) {
  std::string text =
      "{\n\"classname\" \"worldspawn\"\n\"message\" \"a { brace\"\n}\n"
      "// a comment\n{ \"classname\" \"light\" \"origin\" \"1 2 3\" }\n";
  text.push_back('\0');
  text += "{ \"classname\" \"never read\" }";
  EntityList list = ParseEntities(text);
  EXPECT_EQ(list.error, "");
  ASSERT_EQ(list.entities.size(), 2u);
  EXPECT_EQ(list.entities[0].ClassName(), "worldspawn");
  EXPECT_EQ(*list.entities[0].Find("message"), "a { brace");
  EXPECT_EQ(list.entities[1].ClassName(), "light");
  EXPECT_EQ(list.entities[1].Find("light"), nullptr);
}

TEST(ParseEntities, DamagedTextKeepsWhatCameBeforeAndSaysWhere) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{ \"a\" \"b\" }\n{ \"c\" }", "line 2: key \"c\" has no value"},
      {"{ \"a\" \"b\" }\n\n{ \"c\" \"d", "line 3: a quoted string is not closed"},
      {"{ \"a\" \"b\" }\nx", "line 2: expected '{'"},
      {"{ \"a\" \"b\" }\n{ \"c\" \"d\"", "line 2: an entity is not closed with '}'"},
      {"{ \"a\" \"b\" }\n{ c }", "line 2: expected a quoted key or value"},
  };
  for (const Case& c : cases) {
    EntityList list = ParseEntities(c.text);
    EXPECT_EQ(list.error, c.error) << c.text;
    EXPECT_EQ(list.entities.size(), 1u) << c.text;
  }
}

TEST(FindPlayerStart, TakesTheFirstStartWithAnOrigin) {
  EntityList list = ParseEntities(
      "{ \"classname\" \"info_player_start\" \"origin\" \"bad\" }"
      "{ \"classname\" \"info_player_start\" \"origin\" \"-8 16.5 24\" \"angle\" \"180\" }"
      "{ \"classname\" \"info_player_start\" \"origin\" \"1 1 1\" }");
  std::optional<PlayerStart> start = FindPlayerStart(list);
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->origin[0], -8);
  EXPECT_EQ(start->origin[1], 16.5);
  EXPECT_EQ(start->origin[2], 24);
  EXPECT_TRUE(start->hasAngle);
  EXPECT_EQ(start->angleDegrees, 180);
  EXPECT_FALSE(FindPlayerStart(ParseEntities("{ \"classname\" \"light\" }")).has_value());
}

TEST(EditorAngleToYaw, CounterClockwiseDegreesBecomeClockwiseStepsFromY) {
  struct Case {
    double degrees;
    uint16_t yaw;
  } cases[] = {{90, 0}, {0, 16384}, {180, 49152}, {270, 32768}, {-90, 32768},
               {450, 0}, {45, 8192}, {89.99, 2}, {90.01, 65534}};
  for (const Case& c : cases) EXPECT_EQ(EditorAngleToYaw(c.degrees), c.yaw) << c.degrees;
}

TEST(ParseMapEntities, FindsTheStartOfTheSharedRoomsMap) {
  std::string path;
  SHARED_MAP_OR_SKIP("rooms.bsp", path);
  FatalThrows throws;
  LoadBSPFile(path.c_str());
  EntityList list = ParseMapEntities(Map());
  EXPECT_EQ(list.error, "");
  std::optional<PlayerStart> start = FindPlayerStart(list);
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->origin[0], 500);
  EXPECT_EQ(start->origin[1], 240);
  EXPECT_EQ(start->origin[2], 40);
  EXPECT_EQ(EditorAngleToYaw(start->angleDegrees), 0);
}
