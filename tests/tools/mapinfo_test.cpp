// vantry-mapinfo: the lump table of any file, the viewer's own verdict, and
// what a user needs to aim the viewer, as text and as one JSON object.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "map/map_writer.h"
#include "tests/support/test_support.h"
#include "tools/common/json_reader.h"
#include "tests/tools/mapinfo_test_support.h"

namespace {
const std::string mapinfo = std::string(VANTRY_BINARY_DIR) + "/tools/mapinfo/vantry-mapinfo";

int RunMapInfo(const std::string& arguments, std::string* output) {
  return RunCommand(mapinfo + " " + arguments, output);
}

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The report of a run with --json, which must be exactly one JSON object.
JsonValue JsonOf(const MapInfoRun& run) {
  JsonValue value;
  std::string error;
  // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in this function.
  // After a parse failure the caller still gets the value and goes on, perhaps adding failures of
  // its own.
  EXPECT_TRUE(ParseJson(run.out, &value, &error)) << error << "\n" << run.out;
  EXPECT_EQ(value.type, JsonValue::Type::Object);
  return value;
}

// Looks a member up and records a failure when it is absent, yet still gives a value, so nested
// calls such as Member(Member(report, "entities"), "count") do not follow a null pointer. A member
// that is found is a reference into object, which must outlive it; the stand-by value is static
// for the same reason.
const JsonValue& Member(const JsonValue& object, const char* key) {
  static const JsonValue missing;
  const JsonValue* found = object.Find(key);
  EXPECT_NE(found, nullptr) << "no member " << key;
  return found != nullptr ? *found : missing;
}

std::vector<double> Numbers(const JsonValue& array) {
  std::vector<double> numbers;
  // Takes number from each item without looking at its type; comparing the whole vector then
  // checks the count and the values in one go.
  for (const JsonValue& item : array.items) numbers.push_back(item.number);
  return numbers;
}
}  // namespace

TEST(MapInfo, ValidMapsPassAndBrokenOnesGetTheViewersReport) {
  std::string dir = TemporaryFolder("maps");
  WriteFileBytes(dir + "/room.bsp", RoomFixtureBytes());
  MapData broken = RoomFixture();
  // Children from 0 up are node indexes and negative ones name leaves, so with 6 nodes the last
  // good index is 5 and 99 must be refused.
  broken.nodes[0].children[0] = 99;
  WriteFileBytes(dir + "/broken.bsp", SerializeMap(broken));
  std::string output;
  EXPECT_EQ(RunMapInfo(dir + "/room.bsp", &output), 0) << output;
  // The columns are index, name, offset, length and records: 144 bytes at 24 a node are 6 nodes.
  EXPECT_NE(output.find("  5  nodes               5836        144          6\n"), std::string::npos) << output;
  EXPECT_NE(output.find("valid: 6 planes, 6 nodes, 2 leaves, 6 faces, 1 textures"), std::string::npos)
      << output;
  EXPECT_EQ(RunMapInfo(dir + "/broken.bsp", &output), 1);
  // The version is still printed for a map that is refused: the loader's error is added to the
  // report and does not replace it.
  EXPECT_NE(output.find("version 29\n"), std::string::npos) << output;
  EXPECT_NE(output.find("************ ERROR ************\n"
                        "LoadBSPFile: node 0 has child 99, outside the 6 nodes and 2 leaves\n"),
            std::string::npos)
      << output;
  // Status 1 is a map that cannot be loaded, 2 a wrong command line; asking for help is a success.
  EXPECT_EQ(RunMapInfo(dir + "/missing.bsp", &output), 1);
  EXPECT_EQ(RunMapInfo("", &output), 2);
  EXPECT_EQ(RunMapInfo("--help", &output), 0);
}

TEST(MapInfo, SharedMapsAreValid) {
  std::string dir;
  SHARED_MAP_OR_SKIP("", dir);
  for (const char* map : {"tiny.bsp", "box.bsp", "rooms.bsp"}) {
    std::string output;
    EXPECT_EQ(RunMapInfo(dir + map, &output), 0) << map << ": " << output;
    EXPECT_NE(output.find("valid: "), std::string::npos) << map;
  }
}

TEST(MapInfo, OptionsFollowTheSharedConvention) {
  struct Case {
    const char* arguments;
    int status;
    const char* out;  // the start of standard output
    const char* err;  // all of standard error
  } cases[] = {
      {"--bogus room.bsp", 2, "", "vantry-mapinfo: unknown option --bogus (see --help)\n"},
      {"--bogus", 2, "", "vantry-mapinfo: unknown option --bogus (see --help)\n"},
      {"", 2, "", "vantry-mapinfo: no map file given (see --help)\n"},
      {"a.bsp b.bsp", 2, "", "vantry-mapinfo: more than one map file given (see --help)\n"},
      {"room.bsp --plan", 2, "", "vantry-mapinfo: --plan needs a value: --plan FILE.svg|FILE.png\n"},
      {"room.bsp --plan ''", 2, "", "vantry-mapinfo: --plan wants a file name, not ''\n"},
      {"--plan= room.bsp", 2, "", "vantry-mapinfo: --plan wants a file name, not ''\n"},
      {"--json=yes room.bsp", 2, "", "vantry-mapinfo: --json takes no value\n"},
      {"--help", 0, "Usage: vantry-mapinfo [options] <bspfile>\n", ""},
      {"--version", 0, "vantry-mapinfo ", ""},
  };
  for (const Case& c : cases) {
    MapInfoRun run = RunMapInfoSplit(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    // Only the start is compared, so an empty out matches anything; the usage errors therefore get
    // their own check that standard output stays empty.
    EXPECT_EQ(run.out.substr(0, std::strlen(c.out)), c.out) << c.arguments;
    if (c.status == 2) {
      EXPECT_EQ(run.out, "") << c.arguments;
    }
    // Compared whole, so a second message or a stray warning fails too. For --bogus alone this
    // also fixes which error wins: the unknown option, not the missing map file.
    EXPECT_EQ(run.err, c.err) << c.arguments;
  }
  MapInfoRun help = RunMapInfoSplit("--help");
  for (const char* option : {"--json", "--plan FILE.svg", "--version"}) {
    EXPECT_TRUE(Has(help.out, option)) << option;
  }
}

TEST(MapInfo, ReportsWhatIsNeededToAim) {
  std::string dir = TemporaryFolder("aim");
  MapData map = RoomWithEntities(DressedEntities);
  WriteFileBytes(dir + "/room.bsp", SerializeMap(map));
  // With the world model's box, the viewer's default start is outside it.
  for (int i = 0; i < 3; ++i) {
    // bounds holds the minimum in 0..2 and the maximum in 3..5. The box is one unit wider than the
    // faces on each side, so a report of the faces' span in its place would show.
    map.models[0].bounds[i] = -1;
    map.models[0].bounds[3 + i] = 257;
  }
  // A fraction that a float holds exactly, to see that the report does not round to whole numbers.
  map.models[0].bounds[2] = -8.5f;
  WriteFileBytes(dir + "/boxed.bsp", SerializeMap(map));

  MapInfoRun run = RunMapInfoSplit(dir + "/room.bsp");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  // The newlines at both ends pin each piece to whole lines. The yaw is (90 - 45) / 360 of a turn
  // of 65536 units, which is 8192. The default start fails on x alone: 500 lies past the room's
  // 256.
  for (const char* line : {
           "\nbounds         none in the world model; the faces span 0 0 0 .. 256 256 256\n",
           "\nleaves         2 (leaf 0 included)\n",
           "\nfaces          6\n",
           "\nvisibility     yes, 1 bytes\n",
           "\nentities       5: 1 worldspawn, 1 info_player_start, 2 light, 1 without a class\n",
           // 45 degrees counter-clockwise from +x is an eighth of a turn
           // right of +y: yaw 8192.
           "\nplayer start   64 192 32, angle 45: --start, or --position 64,192,32 --angles 0,0,8192 "
           "(open space)\n",
           "\ndefault start  500 240 100: solid space or outside the map; --start opens at the player "
           "start\n",
           "\ntextures       1\n",
           "\n     0  check64           64 x 64           6\n",
       }) {
    EXPECT_TRUE(Has(run.out, line)) << line << "\n" << run.out;
  }
  run = RunMapInfoSplit(dir + "/boxed.bsp");
  EXPECT_TRUE(Has(run.out, "\nbounds         -1 -1 -8.5 .. 257 257 257 (the world model's box)\n")) << run.out;

  // A map without a player start.
  WriteFileBytes(dir + "/bare.bsp", SerializeMap(RoomWithEntities("{ \"classname\" \"worldspawn\" }")));
  run = RunMapInfoSplit(dir + "/bare.bsp");
  EXPECT_TRUE(Has(run.out, "\nplayer start   none\n")) << run.out;
  // With no player start there is nothing for --start to open at, so the advice turns to
  // --position.
  EXPECT_TRUE(Has(run.out, "\ndefault start  500 240 100: solid space or outside the map; choose one with "
                           "--position\n"))
      << run.out;
  EXPECT_TRUE(Has(run.out, "\nentities       1: 1 worldspawn\n")) << run.out;
}

// A texture name may hold any bytes: quotes, backslashes, control bytes and
// bytes past ASCII must all come out as valid JSON (each byte one
// character), and safely for a terminal in the text report.
TEST(MapInfo, JsonCarriesAnyBytesOfAName) {
  std::string dir = TemporaryFolder("json");
  MapData map = RoomWithEntities(DressedEntities);
  // The field is 16 bytes; the initialiser names 8 and the rest are 0. The reported name ends at
  // the first 0.
  const char name[16] = {'a', '"', '\\', 0x01, '\n', static_cast<char>(0xFF), '<', 0};
  // With one texture the lump opens with a 4-byte count and one 4-byte offset, so the texture's
  // head, which begins with its name, starts at byte 8.
  std::memcpy(map.textureData.data() + 8, name, sizeof name);
  WriteFileBytes(dir + "/room.bsp", SerializeMap(map));
  MapInfoRun run = RunMapInfoSplit("--json " + dir + "/room.bsp");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // Bytes past ASCII fail whether char is signed or not: as signed they are negative and so below
  // 0x20, as unsigned they are above 0x7E. DEL is refused as well.
  for (char c : run.out) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
  JsonValue report = JsonOf(run);
  const JsonValue& textures = Member(report, "textures");
  ASSERT_EQ(textures.items.size(), 1u);
  // 0xFF is U+00FF.
  EXPECT_EQ(Member(textures.items[0], "name").text, "a\"\\\x01\n\xC3\xBF<");
  run = RunMapInfoSplit(dir + "/room.bsp");
  // In the text report the backslash is doubled, so that a name holding the four characters \x01
  // cannot be mistaken for the byte 1; the quote and '<' go out as they are.
  EXPECT_TRUE(Has(run.out, "  a\"\\\\\\x01\\x0a\\xff<  ")) << run.out;
}

namespace {
// The value at a path such as "lumps[5].offset" or "playerStart.angles[2]".
const JsonValue& At(const JsonValue& root, const std::string& path) {
  static const JsonValue missing;
  const JsonValue* at = &root;
  // Each round takes one step, a name or an index, and the walk stops at the first one not found.
  // For lumps[5].offset the steps are Find of lumps, then item 5, then the dot is skipped and Find
  // of offset ends the path.
  for (size_t i = 0; i < path.size() && at != nullptr;) {
    if (path[i] == '.') ++i;
    if (path[i] == '[') {
      size_t end = path.find(']', i);
      // stoul throws when the brackets hold no number, so a mistyped path ends the test.
      size_t index = std::stoul(path.substr(i + 1, end - i - 1));
      // An index past the end becomes null here and not an access outside the vector.
      at = index < at->items.size() ? &at->items[index] : nullptr;
      i = end + 1;
    } else {
      size_t end = path.find_first_of(".[", i);
      at = at->Find(path.substr(i, end - i));
      // With no further dot or bracket end is npos: the name was the rest of the path, and i moves
      // to the end, which stops the loop.
      i = end == std::string::npos ? path.size() : end;
    }
  }
  EXPECT_NE(at, nullptr) << "no " << path;
  return at != nullptr ? *at : missing;
}

// One expected member. For an array, number holds the count of items; for null, only the type is
// compared.
struct Field {
  std::string path;
  JsonValue::Type type;
  double number;     // a number, or 1 / 0 for true / false
  std::string text;  // a string
};
}  // namespace

// Every member of the report with its value, for a map where each is
// known: a wrong value in any one fails.
TEST(MapInfo, EveryJsonMemberHoldsItsValue) {
  std::string dir = TemporaryFolder("fields");
  MapData map = RoomWithEntities(DressedEntities);
  // Eight units outside the faces' 0..256, so bounds and faceBounds cannot be swapped unnoticed.
  const float box[6] = {-8, -8, -8, 264, 264, 264};
  std::memcpy(map.models[0].bounds, box, sizeof box);
  std::vector<uint8_t> bytes = SerializeMap(map);
  WriteFileBytes(dir + "/room.bsp", bytes);
  MapHeader header;
  // The expected offsets and lengths come from the bytes just written, so the table below keeps up
  // when the fixture changes. They are copied out, since reading the byte vector through a
  // MapHeader pointer would break the aliasing rules.
  std::memcpy(&header, bytes.data(), sizeof header);
  MapInfoRun run = RunMapInfoSplit("--json " + dir + "/room.bsp");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  JsonValue report = JsonOf(run);
  using T = JsonValue::Type;
  // The classes stand in the order they first appear in the entity text, and the counts 1, 1, 2
  // and 1 make up the 5 entities; the entity without a class is listed under an empty name. A
  // loader with nothing to say leaves report as an empty string, while a warning that did not
  // occur is null.
  std::vector<Field> fields = {
      {"file", T::String, 0, dir + "/room.bsp"},
      {"bytes", T::Number, static_cast<double>(bytes.size()), ""},
      {"version", T::Number, 29, ""},
      {"valid", T::Bool, 1, ""},
      {"report", T::String, 0, ""},
      {"bounds.min", T::Array, 3, ""}, {"bounds.min[0]", T::Number, -8, ""}, {"bounds.max[2]", T::Number, 264, ""},
      {"faceBounds.min[1]", T::Number, 0, ""}, {"faceBounds.max[0]", T::Number, 256, ""},
      {"planes", T::Number, 6, ""},
      {"nodes", T::Number, 6, ""},
      {"leaves", T::Number, 2, ""},
      {"faces", T::Number, 6, ""},
      {"visibility.present", T::Bool, 1, ""},
      {"visibility.bytes", T::Number, 1, ""},
      {"lightBytes", T::Number, 6 * 19 * 19, ""},
      {"entities.count", T::Number, 5, ""},
      {"entities.warning", T::Null, 0, ""},
      {"entities.classes", T::Array, 4, ""},
      {"entities.classes[0].class", T::String, 0, "worldspawn"},
      {"entities.classes[0].count", T::Number, 1, ""},
      {"entities.classes[1].class", T::String, 0, "info_player_start"},
      {"entities.classes[2].class", T::String, 0, "light"},
      {"entities.classes[2].count", T::Number, 2, ""},
      {"entities.classes[3].class", T::String, 0, ""},
      {"message", T::String, 0, "the test room"},
      {"playerStart.origin[0]", T::Number, 64, ""}, {"playerStart.origin[1]", T::Number, 192, ""},
      {"playerStart.origin[2]", T::Number, 32, ""},
      {"playerStart.angle", T::Number, 45, ""},
      {"playerStart.angles[0]", T::Number, 0, ""}, {"playerStart.angles[2]", T::Number, 8192, ""},
      {"playerStart.reachable", T::Bool, 1, ""},
      {"playerStart.openSpace", T::Bool, 1, ""},
      {"defaultStart.position[0]", T::Number, 500, ""}, {"defaultStart.position[1]", T::Number, 240, ""},
      {"defaultStart.position[2]", T::Number, 100, ""},
      {"defaultStart.openSpace", T::Bool, 0, ""},
      {"textureWarning", T::Null, 0, ""},
      {"textures", T::Array, 1, ""},
      {"textures[0].index", T::Number, 0, ""},
      {"textures[0].name", T::String, 0, "check64"},
      {"textures[0].width", T::Number, 64, ""},
      {"textures[0].height", T::Number, 64, ""},
      {"textures[0].faces", T::Number, 6, ""},
      {"lumps", T::Array, 15, ""},
  };
  for (int32_t i = 0; i < LumpCount; ++i) {
    std::string lump = "lumps[" + std::to_string(i) + "].";
    fields.push_back({lump + "lump", T::Number, static_cast<double>(i), ""});
    fields.push_back({lump + "name", T::String, 0, LumpName(i)});
    fields.push_back({lump + "offset", T::Number, static_cast<double>(header.lumps[i].offset), ""});
    fields.push_back({lump + "length", T::Number, static_cast<double>(header.lumps[i].length), ""});
    // A record size of 1 marks a lump of plain bytes, where a record count would only repeat the
    // length, so null is expected. For the nodes the division is 144 / 24 = 6.
    if (LumpRecordSizes[i] == 1) {
      fields.push_back({lump + "records", T::Null, 0, ""});
    } else {
      fields.push_back({lump + "records", T::Number,
                        static_cast<double>(header.lumps[i].length / LumpRecordSizes[i]), ""});
    }
  }
  for (const Field& f : fields) {
    const JsonValue& v = At(report, f.path);
    EXPECT_EQ(v.type, f.type) << f.path;
    if (f.type == T::Number) {
      EXPECT_EQ(v.number, f.number) << f.path;
    } else if (f.type == T::Bool) {
      EXPECT_EQ(v.boolean, f.number != 0) << f.path;
    } else if (f.type == T::String) {
      EXPECT_EQ(v.text, f.text) << f.path;
    } else if (f.type == T::Array) {
      EXPECT_EQ(v.items.size(), f.number) << f.path;
    }
  }
}

TEST(MapInfo, JsonKeepsTheLoadersWordsInsideTheObject) {
  std::string dir = TemporaryFolder("json-loader");
  MapData broken = RoomFixture();
  broken.nodes[0].children[0] = 99;
  WriteFileBytes(dir + "/broken.bsp", SerializeMap(broken));
  // Only the version number differs from the room that loads, so the warning can have no other
  // cause.
  WriteFileBytes(dir + "/v30.bsp", SerializeMap(RoomFixture(), 30));

  MapInfoRun run = RunMapInfoSplit("--json " + dir + "/broken.bsp");
  EXPECT_EQ(run.status, 1);
  JsonValue report = JsonOf(run);
  EXPECT_FALSE(Member(report, "valid").boolean);
  EXPECT_EQ(Member(report, "report").text,
            "************ ERROR ************\n"
            "LoadBSPFile: node 0 has child 99, outside the 6 nodes and 2 leaves\n");
  EXPECT_EQ(Member(report, "lumps").items.size(), 15u);
  // textures is left out of the object altogether, not set to null; the lump table is still there
  // in full for a map that was refused.
  EXPECT_EQ(report.Find("textures"), nullptr);

  // Another version loads with the viewer's warning, which stays in the object.
  run = RunMapInfoSplit("--json " + dir + "/v30.bsp");
  EXPECT_EQ(run.status, 0);
  report = JsonOf(run);
  EXPECT_TRUE(Member(report, "valid").boolean);
  EXPECT_TRUE(Has(Member(report, "report").text, "is version 30, not 29")) << run.out;
  EXPECT_EQ(Member(report, "version").number, 30);

  run = RunMapInfoSplit("--json " + dir + "/missing.bsp");
  EXPECT_EQ(run.status, 1);
  report = JsonOf(run);
  // No file was read, so there is no size to give; the output must still parse as one object.
  EXPECT_EQ(report.Find("bytes"), nullptr);
  EXPECT_TRUE(Has(Member(report, "report").text, "missing.bsp: No such file or directory"));
}

TEST(MapInfo, DamagedEntityTextIsAWarningNotAFailure) {
  std::string dir = TemporaryFolder("entities");
  // The first text breaks off inside a quoted value on its second line, after one whole entity.
  // The third holds an origin that is not finite; its quoting is in order, so the entity counts
  // and no warning is due.
  struct Case {
    std::string text;
    int entities;  // parsed before the damage
    const char* warning;
  } cases[] = {
      {"{ \"classname\" \"info_player_start\" \"origin\" \"1 2 3\" }\n{ \"classname\" \"light\" \"origin",
       1, "line 2: a quoted string is not closed"},
      {"\xFF\xFE{{ \x01 }", 0, "line 1: expected '{'"},
      {"{ \"classname\" \"light\" \"origin\" \"nan 0 inf\" }", 1, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir + "/map.bsp", SerializeMap(RoomWithEntities(c.text)));
    for (const char* form : {"", "--json "}) {
      // A plan is asked for as well, so that each damaged or odd text goes through the drawing too
      // without changing the status.
      MapInfoRun run = RunMapInfoSplit(form + dir + "/map.bsp --plan " + dir + "/plan.svg");
      EXPECT_EQ(run.status, 0) << c.text << run.err;
      std::string expected = *c.warning == '\0' ? ""
                                                : std::string("vantry-mapinfo: warning: the entity text is damaged (") +
                                                      c.warning + "); the entities before that point are listed\n";
      EXPECT_EQ(run.err, expected) << c.text;
      if (*form != '\0') {
        JsonValue report = JsonOf(run);
        const JsonValue& entities = Member(report, "entities");
        EXPECT_EQ(Member(entities, "count").number, c.entities) << c.text;
        EXPECT_EQ(Member(entities, "warning").text, c.warning) << c.text;
      }
    }
  }
}

TEST(MapInfo, SharedMapsReportTheirKnownFacts) {
  std::string dir;
  SHARED_MAP_OR_SKIP("", dir);
  // From the shared maps' README: every map keeps the default start open.
  struct Case {
    const char* map;
    int leaves, faces, textures, lights;
    const char* firstTexture;
  } cases[] = {
      {"tiny.bsp", 2, 24, 3, 1, "brick1"},
      {"box.bsp", 27, 176, 10, 7, "brick1"},
      {"rooms.bsp", 215, 1203, 16, 21, "brick1"},
  };
  for (const Case& c : cases) {
    MapInfoRun run = RunMapInfoSplit("--json " + dir + c.map);
    ASSERT_EQ(run.status, 0) << c.map << run.err;
    JsonValue report = JsonOf(run);
    EXPECT_EQ(Member(report, "leaves").number, c.leaves) << c.map;
    EXPECT_EQ(Member(report, "faces").number, c.faces) << c.map;
    EXPECT_TRUE(Member(Member(report, "defaultStart"), "openSpace").boolean) << c.map;
    EXPECT_TRUE(Member(Member(report, "playerStart"), "openSpace").boolean) << c.map;
    EXPECT_NE(Member(report, "bounds").type, JsonValue::Type::Null) << c.map;
    const JsonValue& textures = Member(report, "textures");
    ASSERT_EQ(textures.items.size(), static_cast<size_t>(c.textures)) << c.map;
    EXPECT_EQ(Member(textures.items[0], "name").text, c.firstTexture) << c.map;
    // The counts per texture must add up to the map's total: a face missed or counted twice shows
    // in the sum.
    double faces = 0;
    for (const JsonValue& t : textures.items) faces += Member(t, "faces").number;
    EXPECT_EQ(faces, c.faces) << c.map;
    double lights = 0;
    for (const JsonValue& k : Member(Member(report, "entities"), "classes").items) {
      if (Member(k, "class").text == "light") lights = Member(k, "count").number;
    }
    EXPECT_EQ(lights, c.lights) << c.map;
  }
}

TEST(MapInfo, MapsThatAreNotRegularFilesAreRefusedWithoutBlocking) {
  std::string dir = TemporaryFolder("special");
  MakeFifo(dir + "/fifo.bsp");
  std::filesystem::create_directory(dir + "/folder.bsp");
  for (const char* name : {"/fifo.bsp", "/folder.bsp"}) {
    for (const char* form : {"", "--json "}) {
      std::string output;
      // A FIFO without a writer would block an ordinary open for ever.
      int status = RunCommand("timeout 20 " + mapinfo + " " + form + dir + name, &output);
      EXPECT_EQ(status, 1) << name << form << output;
      EXPECT_TRUE(Has(output, "Error opening " + dir + name + ": ")) << output;
    }
  }
}

TEST(MapInfo, ReportsSkyLiquidsSequencesAndBrushModels) {
  std::string dir = TemporaryFolder("features");
  MapData map = FeatureRoom();
  WriteFileBytes(dir + "/features.bsp", SerializeMap(map));
  WriteFileBytes(dir + "/room.bsp", RoomFixtureBytes());
  // Model 2's entity names a model the map does not have.
  std::string text(map.lump0Bytes.begin(), map.lump0Bytes.end());
  // The quotes belong to the match, so only the whole value *2 is found. The text grows by one
  // byte, which is why the lump is edited as a string and assigned back before the map is written.
  text.replace(text.find("\"*2\""), 4, "\"*99\"");
  map.lump0Bytes.assign(text.begin(), text.end());
  WriteFileBytes(dir + "/unknown.bsp", SerializeMap(map));

  std::string output;
  EXPECT_EQ(RunMapInfo(dir + "/features.bsp", &output), 0) << output;
  EXPECT_TRUE(Has(output, "\nsky, liquids   5 sky faces; 4 liquid faces: 2 water, 2 lava\n"
                          "sequences      1: panel (4 frames, 2 alternate; 3 faces)\n"
                          "brush models   3: 1 func_door, 1 func_wall, 1 trigger_multiple (not drawn)\n"
                          "visibility"))
      << output;
  EXPECT_EQ(RunMapInfo(dir + "/unknown.bsp", &output), 0) << output;
  // Model 2 still exists but no entity names it, so it moves from func_wall to the unnamed group
  // and the sum stays 3. Entities count from 0: world, start, light, door, then the wall as 4.
  EXPECT_TRUE(Has(output, "brush models   3: 1 func_door, 1 trigger_multiple (not drawn), 1 named by no entity "
                          "(not drawn)\n"
                          "               entity 4 (func_wall) names model *99; the map's are *1..*3: it shows "
                          "nothing\n"))
      << output;
  EXPECT_EQ(RunMapInfo(dir + "/room.bsp", &output), 0) << output;
  EXPECT_TRUE(Has(output, "\nsky, liquids   none\nsequences      none\nbrush models   none\n")) << output;

  JsonValue json = JsonOf(RunMapInfoSplit("--json " + ShellQuote(dir + "/unknown.bsp")));
  const JsonValue& special = Member(json, "specialFaces");
  EXPECT_EQ(Member(special, "sky").number, 5);
  EXPECT_EQ(Member(special, "water").number, 2);
  EXPECT_EQ(Member(special, "slime").number, 0);
  EXPECT_EQ(Member(special, "lava").number, 2);
  const JsonValue& sequences = Member(json, "sequences");
  ASSERT_EQ(sequences.items.size(), 1u);
  EXPECT_EQ(Member(sequences.items[0], "name").text, "panel");
  EXPECT_EQ(Member(sequences.items[0], "alternates").number, 2);
  const JsonValue& models = Member(json, "models");
  // The world is model 0 and is counted here, unlike in the text report's 3 brush models.
  EXPECT_EQ(Member(models, "count").number, 4);
  const JsonValue& brush = Member(models, "brush");
  ASSERT_EQ(brush.items.size(), 3u);
  EXPECT_EQ(Member(brush.items[0], "faces").number, 6);
  EXPECT_EQ(Numbers(Member(Member(brush.items[0], "bounds"), "min")), (std::vector<double>{96, 200, 0}));
  EXPECT_EQ(Numbers(Member(Member(brush.items[0], "bounds"), "max")), (std::vector<double>{160, 216, 96}));
  EXPECT_EQ(Member(brush.items[0], "classes").items.at(0).text, "func_door");
  // Model 1 is a door and is drawn; model 2 lost its entity to *99; model 3 is a trigger, which is
  // not drawn though an entity names it.
  const bool drawn[] = {true, false, false};
  for (int m = 0; m < 3; ++m) EXPECT_EQ(Member(brush.items[m], "drawn").boolean, drawn[m]) << m;
  EXPECT_EQ(Member(models, "unnamed").number, 1);
  const JsonValue& unknown = Member(models, "unknownKeys");
  ASSERT_EQ(unknown.items.size(), 1u);
  EXPECT_EQ(Member(unknown.items[0], "entity").number, 4);
  EXPECT_EQ(Member(unknown.items[0], "model").text, "*99");
}
