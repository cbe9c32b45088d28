// The page's run sequence on the headless display: the same frames as the
// program's, a refused map that leaves the page able to open the next, the
// view the page's address carries, and the Start button.
#include "shell/page_session.h"

#include <gtest/gtest.h>

#include <new>

#include "map/map_writer.h"
#include "platform/headless.h"
#include "shell/display.h"
#include "shell/viewer.h"
#include "tests/support/test_support.h"
#include "visibility/render_frame.h"

namespace {
struct Room {
  std::string dir;
  std::string map;
};

// The room fixture and the test colours in a fresh folder; entities, when
// given, replace the map's entity text.
Room WriteRoom(const std::string& name, const std::string& entities = "") {
  Room room{TemporaryFolder(name), ""};
  room.map = room.dir + "/room.bsp";
  std::vector<uint8_t> bytes = RoomFixtureBytes();
  if (!entities.empty()) {
    MapData map = RoomFixture();
    map.lump0Bytes.assign(entities.begin(), entities.end());
    map.lump0Bytes.push_back(0);
    map.lump0Size = static_cast<int32_t>(map.lump0Bytes.size());
    bytes = SerializeMap(map);
  }
  WriteFileBytes(room.map, bytes);
  WriteColourFiles(room.dir);
  return room;
}

PageOutcome Open(const Room& room, const std::string& view, std::string* message,
                 const std::string& map = "") {
  std::string mapPath = map.empty() ? room.map : map;
  std::string palette = room.dir + "/palette.lmp";
  std::string colourMap = room.dir + "/colormap.lmp";
  PageMapRequest request;
  request.mapPath = mapPath.c_str();
  request.palettePath = palette.c_str();
  request.colourMapPath = colourMap.c_str();
  request.mapName = "room.bsp";
  request.view = view;
  return OpenPageMap(request, message);
}

std::vector<uint8_t> Shown() { return ShownPixels(); }

// Sessions outlive a test; each test starts with none.
void EndSession() {
  ResetHeadless();
  if (!PageSessionOpen()) return;
  QueueKeys("Q");
  RunPageFrame();
}

const char* const InsideView = "position=128,40,128&angles=0,0,0";
}  // namespace

TEST(PageSession, FramesAndKeysMatchTheProgramsFlight) {
  ResetHeadless();
  Room room = WriteRoom("room");
  Flight flight = RoomFlight(room.dir);
  flight.position[0] = 128, flight.position[1] = 40, flight.position[2] = 128;
  flight.frames = 4;
  flight.keyGroups = {"", "wwd", "", "v"};
  std::vector<std::vector<uint8_t>> expected = RunFlight(flight);
  ASSERT_EQ(expected.size(), 4u);
  std::string caption = Headless().caption;

  ResetHeadless();
  std::string message;
  ASSERT_EQ(Open(room, InsideView, &message), PageOutcome::Done);
  EXPECT_EQ(message, "");
  EXPECT_EQ(Headless().mode, VideoModeGraphics);
  for (int frame = 0; frame < 4; ++frame) {
    QueueKeys(flight.keyGroups[frame]);
    ASSERT_EQ(RunPageFrame(), PageOutcome::Done);
    EXPECT_EQ(Shown(), expected[frame]) << "frame " << frame;
  }
  EXPECT_EQ(Headless().caption, caption);
  QueueKeys("Q");
  EXPECT_EQ(RunPageFrame(), PageOutcome::Quit);
  EXPECT_FALSE(PageSessionOpen());
  EXPECT_EQ(Headless().mode, VideoModeText);
  EXPECT_EQ(RunPageFrame(), PageOutcome::Quit);
}

TEST(PageSession, ARefusedMapEndsTheSessionAndTheNextMapOpens) {
  ResetHeadless();
  Room room = WriteRoom("room");
  std::string message;
  ASSERT_EQ(Open(room, InsideView, &message), PageOutcome::Done);
  ASSERT_EQ(RunPageFrame(), PageOutcome::Done);
  std::vector<uint8_t> first = Shown();

  std::vector<uint8_t> bytes = RoomFixtureBytes();
  bytes.resize(200);
  std::string damaged = room.dir + "/damaged.bsp";
  WriteFileBytes(damaged, bytes);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Open(room, InsideView, &message, damaged), PageOutcome::Refused);
  std::string report = testing::internal::GetCapturedStdout();
  EXPECT_NE(report.find("************ ERROR ************\nLoadBSPFile: lump"), std::string::npos) << report;
  EXPECT_FALSE(PageSessionOpen());
  EXPECT_EQ(Headless().mode, VideoModeText);
  EXPECT_EQ(RunPageFrame(), PageOutcome::Quit);

  // A missing colour map is refused after graphics mode was entered; it is left again.
  std::remove((room.dir + "/colormap.lmp").c_str());
  testing::internal::CaptureStdout();
  EXPECT_EQ(Open(room, InsideView, &message), PageOutcome::Refused);
  report = testing::internal::GetCapturedStdout();
  EXPECT_NE(report.find("Error (MAIN line 115): Couldn't read "), std::string::npos) << report;
  EXPECT_FALSE(GraphicsModeActive());

  WriteColourFiles(room.dir);
  ASSERT_EQ(Open(room, InsideView, &message), PageOutcome::Done);
  ASSERT_EQ(RunPageFrame(), PageOutcome::Done);
  EXPECT_EQ(Shown(), first);
}

// An exception in a frame (out of memory, say) ends the session with what
// it says; the next map opens with its own set-up and draws as the program does.
TEST(PageSession, AFaultEndsTheSessionAndTheNextMapOpensAfresh) {
  ResetHeadless();
  Room room = WriteRoom("room");
  Flight flight = RoomFlight(room.dir);
  flight.position[0] = 128, flight.position[1] = 40, flight.position[2] = 128;
  std::vector<std::vector<uint8_t>> expected = RunFlight(flight);
  ASSERT_EQ(expected.size(), 1u);

  ResetHeadless();
  std::string message;
  ASSERT_EQ(Open(room, "position=100,100,100&angles=0,0,16000", &message), PageOutcome::Done);
  ASSERT_NE(CurrentRenderer(), nullptr);
  CurrentRenderer()->drawFace = [](Renderer*, const FrameView&, int32_t) { throw std::bad_alloc(); };
  EXPECT_EQ(RunPageFrame(&message), PageOutcome::Fault);
  EXPECT_EQ(message, "the viewer stopped on a fault (std::bad_alloc)");
  EXPECT_FALSE(PageSessionOpen());
  EXPECT_EQ(Headless().mode, VideoModeText);
  EXPECT_EQ(RunPageFrame(&message), PageOutcome::Quit);

  ASSERT_EQ(Open(room, InsideView, &message), PageOutcome::Done);
  ASSERT_EQ(RunPageFrame(&message), PageOutcome::Done);
  EXPECT_EQ(message, "");
  EXPECT_EQ(Shown(), expected[0]);
  EndSession();
}

TEST(PageSession, ABadViewChangesNothingAndAClosedStartIsWarnedOf) {
  ResetHeadless();
  Room room = WriteRoom("room");
  std::string message;
  ASSERT_EQ(Open(room, InsideView, &message), PageOutcome::Done);
  EXPECT_EQ(Open(room, "position=1,2&angles=0,0,0", &message), PageOutcome::Invalid);
  EXPECT_EQ(message, "position wants X,Y,Z: three numbers of at most 1e9 in size, not '1,2'");
  EXPECT_TRUE(PageSessionOpen());
  EXPECT_EQ(RunPageFrame(), PageOutcome::Done);

  ASSERT_EQ(Open(room, "", &message), PageOutcome::Done);
  EXPECT_EQ(message,
            "the camera starts at 500.0,240.0,100.0, in solid space or outside the map; Start puts "
            "it at the map's player start");
}

TEST(PageSession, ColourFilesOfTheWrongSizeAreWarnedOfAsInThePrograms) {
  ResetHeadless();
  Room room = WriteRoom("room");
  WriteFileBytes(room.dir + "/palette.lmp", std::vector<uint8_t>(100, 7));
  std::string message;
  ASSERT_EQ(Open(room, "", &message), PageOutcome::Done);
  EXPECT_EQ(message,
            "the camera starts at 500.0,240.0,100.0, in solid space or outside the map; Start puts "
            "it at the map's player start; " +
                room.dir + "/palette.lmp is 100 bytes, not 768: the missing bytes are taken as 0");
  EndSession();
}

TEST(PageSession, StartMovesTheCameraToThePlayerStartAndKeepsTheSpeeds) {
  EndSession();
  std::string message;
  EXPECT_EQ(MovePageCameraToMapStart(&message), PageOutcome::Invalid);
  EXPECT_EQ(message, "no map is open");

  Room plain = WriteRoom("plain", "{ \"classname\" \"worldspawn\" }");
  ASSERT_EQ(Open(plain, InsideView, &message), PageOutcome::Done);
  EXPECT_EQ(MovePageCameraToMapStart(&message), PageOutcome::Invalid);
  EXPECT_EQ(message, "room.bsp: the map has no player start (an info_player_start entity with an origin)");

  Room room = WriteRoom("start", "{ \"classname\" \"worldspawn\" }\n{ \"classname\" \"info_player_start\" "
                                 "\"origin\" \"100 60 90\" \"angle\" \"90\" }");
  ASSERT_EQ(Open(room, InsideView, &message), PageOutcome::Done);
  QueueKeys("w");
  ASSERT_EQ(RunPageFrame(), PageOutcome::Done);
  EXPECT_EQ(MovePageCameraToMapStart(&message), PageOutcome::Done);
  EXPECT_EQ(message, "");
  EXPECT_EQ(PageViewText(), "position=100,60,90&angles=0,0,0");
  // The view text is the camera of the frame on screen: that frame was drawn
  // at the start, and the camera moved on after it.
  ASSERT_EQ(RunPageFrame(), PageOutcome::Done);
  EXPECT_EQ(PageViewText(), "position=100,60,90&angles=0,0,0");
  EXPECT_EQ(Camera().position[1], 60.5f);
  ASSERT_EQ(RunPageFrame(), PageOutcome::Done);
  EXPECT_EQ(PageViewText(), "position=100,60.5,90&angles=0,0,0");
}

TEST(PageSession, TheViewTextReadsBackAsTheSameCamera) {
  ResetHeadless();
  Room room = WriteRoom("room");
  std::string message;
  const char* views[] = {
      "position=128,40,128&angles=0,0,0",
      "position=0.1,-2.5,130.25&angles=1,2,65535",
      "position=1.00000001e-20,987654321,-0&angles=0,0,0",
  };
  const char* expected[] = {
      "position=128,40,128&angles=0,0,0",
      "position=0.1,-2.5,130.25&angles=1,2,65535",
      "position=1.00000005e-20,987654336,-0&angles=0,0,0",
  };
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Open(room, views[i], &message), PageOutcome::Done) << message;
    EXPECT_EQ(PageViewText(), expected[i]);
    ViewerStart start, again;
    std::string error;
    ASSERT_TRUE(ParsePageView(views[i], &start, &error)) << error;
    ASSERT_TRUE(ParsePageView(PageViewText(), &again, &error)) << error;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(again.position[k], start.position[k]) << views[i];
  }
}

TEST(ParsePageView, TakesEitherPartAndNamesWhatIsWrong) {
  struct Case {
    const char* text;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"", nullptr},
      {"position=1,2.5,-3", nullptr},
      {"angles=0,0,16384", nullptr},
      {"angles=1,2,3&position=4,5,6", nullptr},
      {"position=1,2", "position wants X,Y,Z: three numbers of at most 1e9 in size, not '1,2'"},
      {"position=1,2,nan", "position wants X,Y,Z: three numbers of at most 1e9 in size, not '1,2,nan'"},
      {"position", "position wants X,Y,Z: three numbers of at most 1e9 in size, not ''"},
      {"position=0,0,2e9", "position wants X,Y,Z: three numbers of at most 1e9 in size, not '0,0,2e9'"},
      {"angles=0,0,65536", "angles wants P,R,Y as whole numbers 0..65535, not '0,0,65536'"},
      {"angles=0,0.5,0", "angles wants P,R,Y as whole numbers 0..65535, not '0,0.5,0'"},
      {"angles=-1,0,0", "angles wants P,R,Y as whole numbers 0..65535, not '-1,0,0'"},
      {"position=1,2,3&position=1,2,3", "position is given twice"},
      {"zoom=2", "unknown part 'zoom=2' (position=X,Y,Z&angles=P,R,Y)"},
  };
  for (const Case& c : cases) {
    ViewerStart start;
    std::string error;
    bool accepted = ParsePageView(c.text, &start, &error);
    EXPECT_EQ(accepted, c.error == nullptr) << c.text;
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error) << c.text;
    }
  }
  ViewerStart start;
  std::string error;
  ASSERT_TRUE(ParsePageView("angles=1,2,3&position=4,5.5,-6", &start, &error));
  EXPECT_EQ(start.position[0], 4.0f);
  EXPECT_EQ(start.position[1], 5.5f);
  EXPECT_EQ(start.position[2], -6.0f);
  EXPECT_EQ(start.angles.pitch, 1);
  EXPECT_EQ(start.angles.roll, 2);
  EXPECT_EQ(start.angles.yaw, 3);
}
