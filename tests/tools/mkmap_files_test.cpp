// vantry-mkmap and vantry-mkpalette on the files around them: an output that
// is the layout itself is refused, inputs that are not regular files are
// refused before anything blocks, outputs are written through links and into
// devices and FIFOs. Everything happens in a scratch folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/tools/mkmap_test_support.h"

namespace fs = std::filesystem;

namespace {
// A small room that builds without error, so a refusal in these tests comes from the paths given
// and not from the layout. It is also the text the layout file is compared with after a refused
// run.
const std::string roomLayout = "box 0 0 0 256 256 128\nlight 128 128 64 200\n";

// Runs vantry-mkmap in dir; a FIFO that blocked it would end it after 20 s.
int MkMapIn(const std::string& dir, const std::string& arguments, std::string* output) {
  // The cd lets the tests give relative paths and expect them back in the messages exactly as
  // typed. The arguments stay unquoted so that the shell splits them into words; a name with a
  // space would need its own quotes. If timeout has to end the run it exits with 124, which is
  // neither the 0 nor the 1 the tests expect.
  return RunCommand("cd " + ShellQuote(dir) + " && timeout 20 " + ShellQuote(MkMapPath()) + " --quiet " + arguments, output);
}

// A character device with /dev/zero's numbers, made only as root.
bool MakeZeroDevice(const std::string& path) {
  // The user is checked first, so mknod is not tried without root. Its result counts too, because
  // it can fail even for root, for instance where the system forbids device nodes or the path
  // already exists.
  return geteuid() == 0 && mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
}
}  // namespace

TEST(MkMapFiles, RefusesAnOutputThatIsTheLayoutItself) {
  std::string dir = TemporaryFolder("same");
  fs::create_directory(dir + "/sub");
  WriteFileBytes(dir + "/room.layout", TextBytes(roomLayout));
  fs::create_symlink("room.layout", dir + "/link.layout");
  fs::create_hard_link(dir + "/room.layout", dir + "/hard.layout");
  // Three spellings of one path, a symbolic link and a hard link. The hard link is the hardest
  // case: it resolves to a different path, and only the file's identity (device and inode) shows
  // that it is the layout.
  const char* outputs[] = {"room.layout", "./room.layout", "sub/../room.layout", "link.layout", "hard.layout"};
  for (const char* out : outputs) {
    std::string output;
    EXPECT_EQ(MkMapIn(dir, "room.layout " + std::string(out), &output), 1) << out;
    EXPECT_EQ(output, "vantry-mkmap: the output " + std::string(out) +
                          " is the layout file room.layout itself; the map would replace it, so nothing was written\n");
    EXPECT_EQ(ReadFileBytes(dir + "/room.layout"), TextBytes(roomLayout)) << out;
    EXPECT_TRUE(fs::is_symlink(dir + "/link.layout"));
    // The same four names after each run mean that no temporary file stayed behind and no link was
    // removed, so the next spelling starts from the same folder.
    EXPECT_EQ(FolderListing(dir), (std::vector<std::string>{"hard.layout", "link.layout", "room.layout", "sub"})) << out;
  }
  // The palette the textures are matched to is protected the same way.
  WriteFileBytes(dir + "/colours.lmp", std::vector<uint8_t>(768, 9));
  std::string output;
  // The palette has the full 768 bytes, so its length cannot be the reason for the refusal.
  EXPECT_EQ(MkMapIn(dir, "--palette colours.lmp room.layout ./colours.lmp", &output), 1);
  EXPECT_EQ(output, "vantry-mkmap: the output ./colours.lmp is the palette file colours.lmp itself; nothing was written\n");
  EXPECT_EQ(ReadFileBytes(dir + "/colours.lmp"), std::vector<uint8_t>(768, 9));
}

TEST(MkMapFiles, UnreadableInputsAreRefusedWithTheReasonBeforeAnythingBlocks) {
  std::string dir = TemporaryFolder("inputs");
  fs::create_directory(dir + "/folder");
  WriteFileBytes(dir + "/room.layout", TextBytes(roomLayout));
  MakeFifo(dir + "/fifo");  // no writer: a plain open would wait for ever
  // A sparse file one byte over the bound: refused from its size alone.
  WriteFileBytes(dir + "/huge.layout", {});
  // 64 << 20 is 67108864, and one more gives 67108865: the two numbers in the message expected
  // below.
  fs::resize_file(dir + "/huge.layout", (uintmax_t{64} << 20) + 1);
  WriteFileBytes(dir + "/short.lmp", {1, 2, 3});
  // One byte too many, so that a reader which stops after 768 bytes without looking for more would
  // be noticed.
  WriteFileBytes(dir + "/long.lmp", std::vector<uint8_t>(769, 1));
  // The message leaves out the program's name and the newline, which the loop adds. The palette
  // cases name a good layout, so the palette is their only fault.
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"folder x.bsp", "cannot read folder: is a folder, not a file"},
      {"none.layout x.bsp", "cannot read none.layout: No such file or directory"},
      {"fifo x.bsp", "cannot read fifo: is a FIFO, not a regular file"},
      {"huge.layout x.bsp", "cannot read huge.layout: it is 67108865 bytes, more than the 67108864 taken"},
      {"--palette fifo room.layout x.bsp", "cannot read fifo: is a FIFO, not a regular file"},
      {"--palette folder room.layout x.bsp", "cannot read folder: is a folder, not a file"},
      {"--palette none.lmp room.layout x.bsp", "cannot read none.lmp: No such file or directory"},
      {"--palette short.lmp room.layout x.bsp", "short.lmp is 3 bytes, not 768"},
      {"--palette long.lmp room.layout x.bsp", "long.lmp is 769 bytes, not 768"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(MkMapIn(dir, c.arguments, &output), 1) << c.arguments;
    EXPECT_EQ(output, "vantry-mkmap: " + c.message + "\n");
  }
  // One check after the loop is enough: every case names x.bsp as its output and nothing removes
  // it in between.
  EXPECT_FALSE(fs::exists(dir + "/x.bsp"));
}

// Devices such as /dev/zero would be read without end.
TEST(MkMapFiles, ADeviceIsNoLayoutAndNoPalette) {
  std::string dir = TemporaryFolder("device");
  WriteFileBytes(dir + "/room.layout", TextBytes(roomLayout));
  DEVICE_OR_SKIP(MakeZeroDevice(dir + "/zero"));
  std::string output;
  EXPECT_EQ(MkMapIn(dir, "zero x.bsp", &output), 1);
  EXPECT_EQ(output, "vantry-mkmap: cannot read zero: is a device, not a regular file\n");
  EXPECT_EQ(MkMapIn(dir, "--palette zero room.layout x.bsp", &output), 1);
  EXPECT_EQ(output, "vantry-mkmap: cannot read zero: is a device, not a regular file\n");
  EXPECT_FALSE(fs::exists(dir + "/x.bsp"));
}

TEST(MkMapFiles, ALayoutItMayNotReadGivesTheSystemsReason) {
  // Root may read a file whatever its mode, so the refusal below would not happen for it.
  NOT_ROOT_OR_SKIP();
  std::string dir = TemporaryFolder("mode");
  WriteFileBytes(dir + "/room.layout", TextBytes(roomLayout));
  chmod((dir + "/room.layout").c_str(), 0);
  std::string output;
  EXPECT_EQ(MkMapIn(dir, "room.layout x.bsp", &output), 1);
  EXPECT_EQ(output, "vantry-mkmap: cannot read room.layout: Permission denied\n");
  EXPECT_FALSE(fs::exists(dir + "/x.bsp"));
}

TEST(MkMapFiles, OutputsThatCannotBeFilesAreRefusedNamingThePathGiven) {
  std::string dir = TemporaryFolder("outputs");
  fs::create_directory(dir + "/folder");
  WriteFileBytes(dir + "/room.layout", TextBytes(roomLayout));
  // The output is put into the shell command as it stands, so '' arrives as an empty argument,
  // while the quotes in its message are printed by the program.
  struct Case {
    std::string output;
    std::string message;
  } cases[] = {
      {"''", "cannot write '': the path is empty"},
      {"folder", "cannot write folder: it is a folder"},
      {"folder/", "cannot write folder/: it is a folder"},
      {"missing/x.bsp", "cannot write missing/x.bsp: No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(MkMapIn(dir, "room.layout " + c.output, &output), 1) << c.output;
    EXPECT_EQ(output, "vantry-mkmap: " + c.message + "\n");
  }
  // The missing folder was not created on the way, and no partial map was left behind.
  EXPECT_EQ(FolderListing(dir), (std::vector<std::string>{"folder", "room.layout"}));
  EXPECT_TRUE(FolderListing(dir + "/folder").empty());
}

TEST(MkMapFiles, WritesThroughLinksAndIntoFifosAndDevicesWithoutReplacingThem) {
  std::string dir = TemporaryFolder("special");
  fs::create_directory(dir + "/maps");
  WriteFileBytes(dir + "/room.layout", TextBytes(roomLayout));
  std::string output;
  // This plain build is the reference for the link and the FIFO below, which relies on the same
  // layout giving the same bytes each time.
  ASSERT_EQ(MkMapIn(dir, "room.layout plain.bsp", &output), 0) << output;
  std::vector<uint8_t> map = ReadFileBytes(dir + "/plain.bsp");
  ASSERT_GT(map.size(), 1000u);

  // Three old bytes make the link's target an existing file, so equality with the map shows that
  // they were replaced and not added to.
  WriteFileBytes(dir + "/maps/room.bsp", {1, 2, 3});
  // A relative link is resolved from the folder it lies in, here to maps/room.bsp under the
  // scratch folder.
  fs::create_symlink("maps/room.bsp", dir + "/link.bsp");
  ASSERT_EQ(MkMapIn(dir, "room.layout link.bsp", &output), 0) << output;
  EXPECT_TRUE(fs::is_symlink(dir + "/link.bsp"));
  EXPECT_EQ(ReadFileBytes(dir + "/maps/room.bsp"), map);
  EXPECT_EQ(FolderListing(dir + "/maps"), std::vector<std::string>{"room.bsp"});

  MakeFifo(dir + "/fifo");
  // No reader: refused at once (after the build), not blocked for ever.
  EXPECT_EQ(MkMapIn(dir, "room.layout fifo", &output), 1);
  const std::string refusal = "vantry-mkmap: cannot write fifo: it is a FIFO with no reader\n";
  // Only the end of the output is compared, as the build may print something first. The min keeps
  // the start in range: with 10 characters of output against a refusal of 61, the subtraction
  // would otherwise wrap round and substr would throw, where now the comparison simply fails.
  EXPECT_EQ(output.substr(output.size() - std::min(output.size(), refusal.size())), refusal) << output;
  {
    // The reader has to exist before the run, since the same command was just refused without one.
    FifoReader reader(dir + "/fifo");
    EXPECT_EQ(MkMapIn(dir, "room.layout fifo", &output), 0) << output;
    EXPECT_EQ(reader.Received(), map);
  }
  struct stat info;
  // lstat looks at the name itself and does not follow a link, so a link put in the FIFO's place
  // would be noticed too.
  ASSERT_EQ(lstat((dir + "/fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  // No temporary file left anywhere.
  EXPECT_EQ(FolderListing(dir), (std::vector<std::string>{"fifo", "link.bsp", "maps", "plain.bsp", "room.layout"}));
}

TEST(MkMapFiles, WritesIntoADeviceWithoutReplacingIt) {
  std::string dir = TemporaryFolder("device");
  WriteFileBytes(dir + "/room.layout", TextBytes(roomLayout));
  DEVICE_OR_SKIP(MakeNullDevice(dir + "/null"));
  std::string output;
  // Nothing is read back from the node, so the exit code and the node's kind are what show
  // success.
  EXPECT_EQ(MkMapIn(dir, "room.layout null", &output), 0) << output;
  struct stat info;
  ASSERT_EQ(lstat((dir + "/null").c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(FolderListing(dir), (std::vector<std::string>{"null", "room.layout"}));
}

TEST(MkPaletteFiles, WritesThroughLinksAndLeavesDevicesInPlace) {
  std::string dir = TemporaryFolder("palette");
  fs::create_directory(dir + "/real");
  fs::create_directory(dir + "/out");
  // One byte to start with, so the 768 found at the end must have come through the link.
  WriteFileBytes(dir + "/real/palette.lmp", {1});
  fs::create_symlink("../real/palette.lmp", dir + "/out/palette.lmp");
  DEVICE_OR_SKIP(MakeNullDevice(dir + "/out/colormap.lmp"));
  std::string output;
  // The program is given a folder, not file names, and writes to palette.lmp and colormap.lmp
  // inside it, where the link and the device already wait.
  ASSERT_EQ(RunCommand(ShellQuote(MkPalettePath()) + " " + ShellQuote(dir + "/out"), &output), 0) << output;
  EXPECT_TRUE(fs::is_symlink(dir + "/out/palette.lmp"));
  EXPECT_EQ(ReadFileBytes(dir + "/real/palette.lmp").size(), 768u);
  struct stat info;
  ASSERT_EQ(lstat((dir + "/out/colormap.lmp").c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(FolderListing(dir + "/out"), (std::vector<std::string>{"colormap.lmp", "palette.lmp"}));
}
