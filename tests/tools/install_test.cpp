// The install rules and the Debian package: installed into a scratch
// prefix, the programs run from there on the installed demo map.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace {
// All three are macros fixed when the test is compiled, so the tests install and package the build
// tree they are given there, whatever folder they are started from.
const std::string cmake = VANTRY_CMAKE_COMMAND;
const std::string cpack = VANTRY_CPACK_COMMAND;
const std::string build = VANTRY_BINARY_DIR;
}  // namespace

TEST(Install, PutsProgramsDemoAndManualPagesUnderThePrefixAndTheyRunFromThere) {
  std::string prefix = TemporaryFolder("prefix");
  std::string output;
  // An assertion, because everything below runs programs out of the prefix and would only repeat
  // this failure.
  ASSERT_EQ(RunCommand(cmake + " --install " + build + " --prefix " + prefix, &output), 0) << output;
  for (const char* file : {"bin/vantry-render", "bin/vantry-mapinfo", "bin/vantry-mkmap",
                           "bin/vantry-mkpalette", "bin/vantry-bench", "bin/vantry-gallery", "share/vantry/demo.bsp",
                           "share/vantry/palette.lmp", "share/vantry/colormap.lmp",
                           "share/man/man1/vantry-render.1.gz", "share/man/man1/vantry-mkmap.1.gz"}) {
    // A folder or a dangling link of the right name does not count as installed. The file's name
    // is printed so that one missing entry can be told from the others.
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/" + file)) << file;
  }
  // The viewer is checked only if the build tree holds it; a build without it still has to pass
  // the rest of this test.
  if (std::filesystem::exists(build + "/shell/vantry")) {
    ASSERT_EQ(RunCommand(prefix + "/bin/vantry --help", &output), 0) << output;
    // Searching backwards from position 0 can match only at the very start, so any warning printed
    // before the usage line fails here.
    EXPECT_EQ(output.rfind("Usage: vantry [options] <bspfile>\n", 0), 0u) << output;
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/share/man/man1/vantry.1.gz"));
  }
  std::string share = prefix + "/share/vantry";
  std::string out = TemporaryFolder("frames");
  // The map is named without a folder and no colour files are given, so the renderer has to find
  // them by itself from inside the share folder.
  ASSERT_EQ(RunCommand("cd " + share + " && " + prefix + "/bin/vantry-render --format raw --out " + out +
                           " demo.bsp",
                       &output),
            0)
      << output;
  EXPECT_EQ(output, "");  // the demo starts in open space
  // Kept for the rest of the test: the runs from another folder below must give this same frame.
  std::vector<uint8_t> golden =
      ReadFileBytes(std::string(VANTRY_SOURCE_DIR) + "/tests/data/golden/demo-default-start.raw");
  EXPECT_EQ(ReadFileBytes(out + "/frame-0000.raw"), golden);
  // The installed renderer draws the demo map as it was, before it had sky
  // and a door, as its frame was kept then.
  std::string classicDemo = build + "/tests/maps/classic-demo.bsp";
  if (std::filesystem::exists(classicDemo)) {
    std::string frames = TemporaryFolder("frames-classic-demo");
    ASSERT_EQ(RunCommand("cd " + share + " && " + prefix + "/bin/vantry-render --format raw --out " + frames +
                             " " + classicDemo,
                         &output),
              0)
        << output;
    EXPECT_EQ(ReadFileBytes(frames + "/frame-0000.raw"),
              ReadFileBytes(std::string(VANTRY_SOURCE_DIR) + "/tests/data/golden/demo-start.raw"));
  }
  // From any other folder: the colour files beside the map, or else those
  // of the installed share folder.
  std::string elsewhere = TemporaryFolder("elsewhere");
  // Only the map is copied, without a palette or colour map beside it, so this copy can be drawn
  // only with colour files found elsewhere.
  WriteFileBytes(elsewhere + "/copy.bsp", ReadFileBytes(share + "/demo.bsp"));
  // The first map is named by its full path and has its colour files beside it; the second is
  // relative to the current folder and has none. Both must give the same frame.
  for (const std::string& map : {share + "/demo.bsp", std::string("copy.bsp")}) {
    std::string frames = TemporaryFolder("frames-elsewhere");
    ASSERT_EQ(RunCommand("cd " + elsewhere + " && " + prefix + "/bin/vantry-render --format raw --out " +
                             frames + " " + map,
                         &output),
              0)
        << map << ": " << output;
    EXPECT_EQ(ReadFileBytes(frames + "/frame-0000.raw"), golden) << map;
  }
  // The gallery finds the programs it runs, and the installed colour files
  // for a map without its own.
  std::string maps = TemporaryFolder("maps");
  // Again the map alone, so that the gallery's manifest has to record the colour files as
  // installed ones.
  std::filesystem::copy_file(share + "/demo.bsp", maps + "/demo.bsp");
  std::string site = TemporaryFolder("site");
  ASSERT_EQ(RunCommand(prefix + "/bin/vantry-gallery " + maps + " " + site, &output), 0) << output;
  EXPECT_NE(output.find("1 map, 1 drawn"), std::string::npos) << output;
  std::vector<uint8_t> manifest = ReadFileBytes(site + "/gallery.json");
  EXPECT_NE(std::string(manifest.begin(), manifest.end()).find("\"from\": \"installed\""), std::string::npos);
  std::string page;
  // Unpacking to standard output also shows that the page is valid gzip data, which the check of
  // its name above cannot.
  ASSERT_EQ(RunCommand("gzip -dc " + prefix + "/share/man/man1/vantry-render.1.gz", &page), 0);
  EXPECT_NE(page.find(".SH OPTIONS"), std::string::npos);
  // Manual pages write a literal hyphen as a backslash and a hyphen, so the option is looked for
  // in that spelling.
  EXPECT_NE(page.find("\\-\\-position"), std::string::npos);
}

TEST(Package, IsADebWithTheProgramsAndTheirRuntimeLibraries) {
  std::string output;
  // Both tools must be there: CPack works out the library dependencies with dpkg-shlibdeps, and
  // dpkg-deb reads the package back below.
  if (RunCommand("command -v dpkg-deb && command -v dpkg-shlibdeps", &output) != 0) {
    GTEST_SKIP() << "dpkg-deb or dpkg-shlibdeps missing: no package to test";
  }
  std::string dir = TemporaryFolder("package");
  ASSERT_EQ(RunCommand("cd " + dir + " && " + cpack + " --config " + build + "/CPackConfig.cmake -B " + dir, &output), 0)
      << output;
  std::string deb;
  // The package is found by its extension, so the test does not depend on the version or
  // architecture in its file name.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  }
  ASSERT_FALSE(deb.empty()) << output;
  // Asked for two fields, dpkg-deb prints each with its name in front, which is why the next check
  // looks for the field name too.
  ASSERT_EQ(RunCommand("dpkg-deb --field " + deb + " Package Depends", &output), 0) << output;
  EXPECT_NE(output.find("Package: vantry"), std::string::npos) << output;
  // These are searched for as parts of names, so a package suffix does no harm: libpng16 is found
  // in libpng16-16 as well.
  std::vector<std::string> libraries = {"libpng16", "libgif7", "libstdc++6", "librsvg2"};
  if (std::filesystem::exists(build + "/shell/vantry")) {
    // The window libraries are expected under the same condition as the viewer in the install
    // test, since only that program brings them in.
    for (const char* window : {"libsdl2-2", "libsdl2-ttf", "fonts-dejavu-core"}) libraries.push_back(window);
  }
  for (const std::string& library : libraries) {
    EXPECT_NE(output.find(library), std::string::npos) << library << " in " << output;
  }
  ASSERT_EQ(RunCommand("dpkg-deb --contents " + deb, &output), 0);
  // The listing gives paths from the package's root with a leading dot, so these also check that
  // the package installs under /usr and not under the scratch prefix.
  for (const char* file : {"./usr/bin/vantry-render", "./usr/share/vantry/demo.bsp",
                           "./usr/share/man/man1/vantry-render.1.gz", "./usr/share/doc/vantry/copyright",
                           "./usr/share/doc/vantry/LICENSE"}) {
    EXPECT_NE(output.find(file), std::string::npos) << file;
  }
}
