// vantry-render as other programs drive it: formats, options, errors.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace {
const std::string render = std::string(VANTRY_BINARY_DIR) + "/tools/render/vantry-render";

struct Result {
  int status;
  std::string output;
};

Result RunTool(const std::string& arguments) {
  Result result;
  result.status = RunCommand(render + " " + arguments, &result.output);
  return result;
}

class Render : public testing::Test {
 protected:
  void SetUp() override {
    dir = TemporaryFolder("render");
    WriteFileBytes(dir + "/room.bsp", RoomFixtureBytes());
    WriteColourFiles(dir);
  }
  std::string Colours() const {
    return " --palette " + dir + "/palette.lmp --colormap " + dir + "/colormap.lmp ";
  }
  std::string dir;
};
}  // namespace

TEST_F(Render, WritesEachFormat) {
  Result r = RunTool("--format raw --frames 3 --position 128,40,128 --out " + dir + "/raw" + Colours() +
                 dir + "/room.bsp");
  ASSERT_EQ(r.status, 0) << r.output;
  for (const char* name : {"frame-0000.raw", "frame-0001.raw", "frame-0002.raw"}) {
    EXPECT_EQ(std::filesystem::file_size(dir + "/raw/" + name), 64000u) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/raw/frame-0003.raw"));

  r = RunTool("--format ppm --position 128,40,128 --out " + dir + "/ppm" + Colours() + dir + "/room.bsp");
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<uint8_t> ppm = ReadFileBytes(dir + "/ppm/frame-0000.ppm");
  ASSERT_EQ(ppm.size(), 15u + 320 * 200 * 3);
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + 15), "P6\n320 200\n255\n");
  // The test palette is grey: palette byte i becomes 6-bit i >> 2, shown as
  // (v << 2) | (v >> 4); the raw frame's index picks the colour.
  std::vector<uint8_t> raw = ReadFileBytes(dir + "/raw/frame-0000.raw");
  for (int i : {0, 12345, 63999}) {
    uint8_t v = static_cast<uint8_t>(raw[i] >> 2);
    EXPECT_EQ(ppm[15 + 3 * i], static_cast<uint8_t>((v << 2) | (v >> 4))) << i;
  }
}

TEST_F(Render, PngIsIndexedAndCarriesThePalette) {
  Result r = RunTool("--position 128,40,128 --out " + dir + Colours() + dir + "/room.bsp");
  ASSERT_EQ(r.status, 0) << r.output;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir + "/frame-0000.png").c_str()));
  EXPECT_EQ(image.width, 320u);
  EXPECT_EQ(image.height, 200u);
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
  EXPECT_EQ(image.colormap_entries, 256u);
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  std::vector<uint8_t> palette(PNG_IMAGE_COLORMAP_SIZE(image));
  image.format = PNG_FORMAT_RGB_COLORMAP;
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, palette.data()));
  // Entry 255 of the grey test palette: 6-bit 63, shown as 255.
  EXPECT_EQ(palette[3 * 255], 255);
  EXPECT_EQ(palette[3 * 128], (32 << 2) | (32 >> 4));
  // The indices are the frame's own.
  RunTool("--format raw --position 128,40,128 --out " + dir + Colours() + dir + "/room.bsp");
  EXPECT_EQ(pixels, ReadFileBytes(dir + "/frame-0000.raw"));
}

TEST_F(Render, KeysAndQuitKeys) {
  // A quit key in group 1 ends the loop after frame 1: two frames.
  Result r = RunTool("--format raw --frames 5 --keys 'w,\\e' --out " + dir + "/q" + Colours() + dir +
                 "/room.bsp");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(dir + "/q/frame-0001.raw"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/q/frame-0002.raw"));
}

TEST_F(Render, BadOptionsAndMissingFiles) {
  struct Case {
    std::string arguments;
    int status;
    std::string output;
  } cases[] = {
      {"--frames 0 x.bsp", 2, "vantry-render: --frames wants a whole number from 1, not '0'\n"},
      {"--format gif x.bsp", 2, "vantry-render: --format wants png, raw or ppm, not 'gif'\n"},
      {"--angles 1,2 x.bsp", 2, "vantry-render: --angles wants P,R,Y as whole numbers 0..65535, not '1,2'\n"},
      {"--keys 'a\\q' x.bsp", 2, "vantry-render: --keys has an unknown escape \\q\n"},
      {"--bogus x.bsp", 2, "vantry-render: unknown option --bogus (see --help)\n"},
      {"", 2, "vantry-render: no map file given (see --help)\n"},
      {"--out " + dir + " " + dir + "/none.bsp", 1,
       "************ ERROR ************\nError opening " + dir + "/none.bsp: No such file or directory\n"},
      {"--out " + dir + " --palette " + dir + "/none.lmp " + dir + "/room.bsp", 1,
       "vantry-render: the camera starts at 500.0,240.0,100.0, in solid space or outside the map; "
       "--start puts it at the map's player start\n"
       "Error (MAIN line 110): Couldn't read " + dir + "/none.lmp\n\n"},
  };
  for (const Case& c : cases) {
    Result r = RunTool(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments;
    EXPECT_EQ(r.output, c.output) << c.arguments;
  }
  Result help = RunTool("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("usage: vantry-render [options] <bspfile>\n", 0), 0u);
  EXPECT_NE(help.output.find("--position X,Y,Z"), std::string::npos);
}
