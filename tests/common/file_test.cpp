// Input files are read only when regular and within a bound; outputs appear
// whole or not at all, devices and FIFOs are written directly, links are
// written through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/input_file.h"
#include "common/output_file.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

TEST(ReadRegularFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
  std::string dir = TemporaryFolder("in");
  MakeFifo(dir + "/fifo");  // no writer: opening it plainly would wait for ever
  // The folder and the FIFO get a reason that names what they are; the missing path gets the
  // system's own error text.
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {dir, "cannot read " + dir + ": is a folder, not a file"},
      {dir + "/fifo", "cannot read " + dir + "/fifo: is a FIFO, not a regular file"},
      {dir + "/none", "cannot read " + dir + "/none: No such file or directory"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(ReadRegularFile(c.path, 100, &bytes, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(ReadRegularFile, RefusesADevice) {
  std::string dir = TemporaryFolder("in");
  // Making a device node usually needs root, hence the way out by skipping.
  DEVICE_OR_SKIP(MakeNullDevice(dir + "/null"));
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(ReadRegularFile(dir + "/null", 100, &bytes, &error));
  EXPECT_EQ(error, "cannot read " + dir + "/null: is a device, not a regular file");
}

TEST(ReadRegularFile, ReadsUpToTheBoundAndRefusesMore) {
  std::string dir = TemporaryFolder("in");
  WriteFileBytes(dir + "/ten", TextBytes("0123456789"));
  std::vector<uint8_t> bytes;
  std::string error;
  // The bound is inclusive: ten bytes pass with a bound of 10 and fail with 9, and the message
  // gives both sizes.
  ASSERT_TRUE(ReadRegularFile(dir + "/ten", 10, &bytes, &error)) << error;
  EXPECT_EQ(bytes, TextBytes("0123456789"));
  EXPECT_FALSE(ReadRegularFile(dir + "/ten", 9, &bytes, &error));
  EXPECT_EQ(error, "cannot read " + dir + "/ten: it is 10 bytes, more than the 9 taken");
}

TEST(ReadRegularFile, GivesTheSystemsReasonForAFileItMayNotRead) {
  // Root reads files whatever their mode bits say, so mode 0 would not produce the error expected
  // below.
  NOT_ROOT_OR_SKIP();
  std::string dir = TemporaryFolder("in");
  WriteFileBytes(dir + "/ten", TextBytes("0123456789"));
  chmod((dir + "/ten").c_str(), 0);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(ReadRegularFile(dir + "/ten", 10, &bytes, &error));
  EXPECT_EQ(error, "cannot read " + dir + "/ten: Permission denied");
}

TEST(ReadFixedSizeFile, ShortFilesAreZeroFilledAndTheirLengthTold) {
  std::string dir = TemporaryFolder("in");
  WriteFileBytes(dir + "/three", TextBytes("abc"));
  // Filled with nines so that the zeros checked below can only have come from the call.
  uint8_t buffer[5] = {9, 9, 9, 9, 9};
  int64_t length = 0;
  std::string error;
  ASSERT_TRUE(ReadFixedSizeFile(dir + "/three", buffer, 5, &length, &error));
  EXPECT_EQ(length, 3);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 5), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0}));
  ASSERT_TRUE(ReadFixedSizeFile(dir + "/three", buffer, 2, &length, &error));
  // The length told is the file's, 3, even though only 2 bytes fit the buffer. A caller can
  // compare the two to notice a file that is too long.
  EXPECT_EQ(length, 3);
  EXPECT_EQ(buffer[1], 'b');
}

TEST(OutputFile, AppearsWholeAndReplacesARegularFileKeepingItsMode) {
  std::string dir = TemporaryFolder("out");
  std::string path = dir + "/map.bsp";
  WriteFileBytes(path, TextBytes("old"));
  // A mode unlike the 0644 a new file commonly gets or the 0600 of a mkstemp file, so finding it
  // again after the commit shows that it was carried over.
  chmod(path.c_str(), 0640);
  OutputFile file(path);
  std::string error;
  ASSERT_TRUE(file.Open(&error)) << error;
  std::fputs("new", file.Stream());
  EXPECT_EQ(ReadFileBytes(path), TextBytes("old"));  // untouched until the commit
  ASSERT_TRUE(file.Commit(&error)) << error;
  EXPECT_EQ(ReadFileBytes(path), TextBytes("new"));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // The listing also proves that no temporary file stays beside the result.
  EXPECT_EQ(FolderListing(dir), std::vector<std::string>{"map.bsp"});
}

TEST(OutputFile, DiscardedOrFailedWritesLeaveNothingBehind) {
  std::string dir = TemporaryFolder("out");
  {
    // The inner block ends the file's life before the folder is listed, so the destructor has to
    // do the clearing up.
    OutputFile file(dir + "/a.png");
    std::string error;
    ASSERT_TRUE(file.Open(&error));
    std::fputs("half", file.Stream());
  }  // never committed
  EXPECT_TRUE(FolderListing(dir).empty());
  // On Linux every write to this device fails with "No space left on device", which gives a full
  // disk on demand. Systems without it skip this half.
  if (fs::exists("/dev/full")) {
    std::string error;
    std::vector<uint8_t> big(1 << 16, 7);
    // Writing through a link onto a full device fails at the flush.
    fs::create_symlink("/dev/full", dir + "/full");
    EXPECT_FALSE(WriteWholeFile(dir + "/full", big.data(), big.size(), &error));
    EXPECT_EQ(error, "cannot write " + dir + "/full: No space left on device");
    // A failed write must not take the user's link away with it.
    EXPECT_TRUE(fs::is_symlink(dir + "/full"));
  }
}

TEST(OutputFile, RefusesEmptyPathsAndFoldersNamingWhatTheUserGave) {
  std::string dir = TemporaryFolder("out");
  fs::create_directory(dir + "/sub");
  // The path ending in a slash names a folder although nothing exists there; it must be refused
  // rather than turned into a file called new. Each message repeats the path as given, not a
  // resolved or temporary name.
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {"", "cannot write '': the path is empty"},
      {dir + "/sub", "cannot write " + dir + "/sub: it is a folder"},
      {dir + "/new/", "cannot write " + dir + "/new/: it is a folder"},
      {dir + "/missing/x.bsp", "cannot write " + dir + "/missing/x.bsp: No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(WriteWholeFile(c.path, "x", 1, &error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
  // None of the failed calls may leave a temporary file or a new folder, neither here nor inside
  // sub.
  EXPECT_EQ(FolderListing(dir), std::vector<std::string>{"sub"});
  EXPECT_TRUE(FolderListing(dir + "/sub").empty());
}

TEST(OutputFile, WritesThroughLinksAndIntoDevicesAndFifosWithoutReplacingThem) {
  std::string dir = TemporaryFolder("out");
  fs::create_directory(dir + "/real");
  WriteFileBytes(dir + "/real/target", TextBytes("old"));
  // Relative link targets are resolved from the folder that holds the link, not from the working
  // directory. Writing to link2 therefore takes two hops: link, then real/target.
  fs::create_symlink("real/target", dir + "/link");
  fs::create_symlink("link", dir + "/link2");
  std::string error;
  ASSERT_TRUE(WriteWholeFile(dir + "/link2", "new", 3, &error)) << error;
  // Renaming a finished file onto the given path would have turned the link into a regular file,
  // so both links are checked as well as the target's bytes.
  EXPECT_TRUE(fs::is_symlink(dir + "/link2"));
  EXPECT_TRUE(fs::is_symlink(dir + "/link"));
  EXPECT_EQ(ReadFileBytes(dir + "/real/target"), TextBytes("new"));
  // A dangling link creates its target.
  fs::create_symlink("real/created", dir + "/dangling");
  ASSERT_TRUE(WriteWholeFile(dir + "/dangling", "abc", 3, &error)) << error;
  EXPECT_EQ(ReadFileBytes(dir + "/real/created"), TextBytes("abc"));
  // The names in the listing show that the target was created in its own folder and that no
  // temporary file remains there.
  EXPECT_EQ(FolderListing(dir + "/real"), (std::vector<std::string>{"created", "target"}));

  MakeFifo(dir + "/fifo");
  // No reader: refused at once, where a plain open would wait for ever.
  EXPECT_FALSE(WriteWholeFile(dir + "/fifo", "lost", 4, &error));
  EXPECT_EQ(error, "cannot write " + dir + "/fifo: it is a FIFO with no reader");
  // With a reader the bytes go through.
  {
    // The reader has to exist before the write starts, or the call would meet the refusal tested
    // just above.
    FifoReader reader(dir + "/fifo");
    ASSERT_TRUE(WriteWholeFile(dir + "/fifo", "through", 7, &error)) << error;
    EXPECT_EQ(reader.Received(), TextBytes("through"));
  }
  struct stat info;
  // lstat looks at the path itself; a regular file put in the FIFO's place would fail the type
  // check.
  ASSERT_EQ(lstat((dir + "/fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  // A pipe through the system's link for a descriptor, as /dev/stdout is
  // when the output goes to another program: the link names no file.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Reading this link gives a text such as pipe:[123], so code that resolves links by name would
  // go looking for a file called that.
  ASSERT_TRUE(WriteWholeFile("/proc/self/fd/" + std::to_string(ends[1]), "piped", 5, &error)) << error;
  // With the writing end closed, the read below returns 0 if nothing arrived instead of waiting
  // for ever.
  close(ends[1]);
  // Zero-filled and longer than the five bytes sent, so the text is terminated for the comparison.
  char piped[16] = {};
  EXPECT_EQ(read(ends[0], piped, sizeof piped), 5);
  close(ends[0]);
  EXPECT_STREQ(piped, "piped");
}

TEST(OutputFile, WritesIntoADeviceWithoutReplacingIt) {
  std::string dir = TemporaryFolder("out");
  DEVICE_OR_SKIP(MakeNullDevice(dir + "/null"));
  std::string error;
  ASSERT_TRUE(WriteWholeFile(dir + "/null", "gone", 4, &error)) << error;
  struct stat info;
  // Had the output been renamed into place, a regular file called null would stand here instead of
  // the character device.
  ASSERT_EQ(lstat((dir + "/null").c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(FolderListing(dir), std::vector<std::string>{"null"});
}

TEST(OutputSet, AppearsTogetherOrLeavesNothingNotEvenTheFoldersItMade) {
  std::string dir = TemporaryFolder("set");
  WriteFileBytes(dir + "/old", TextBytes("old"));
  std::string error;
  {
    // A set is used in a fixed order: make folders, open each file, write and finish it, then
    // place them all. This block stops before the last step, so the destructor must undo the rest.
    OutputSet set;
    // Two levels are missing here, so both folders have to be made and later both removed.
    ASSERT_TRUE(set.MakeFolder(dir + "/new/deeper/", &error)) << error;
    OutputFile* a = set.Open(dir + "/new/deeper/a", &error);
    ASSERT_NE(a, nullptr) << error;
    std::fputs("a", a->Stream());
    ASSERT_TRUE(a->Finish(&error)) << error;
    OutputFile* b = set.Open(dir + "/old", &error);
    ASSERT_NE(b, nullptr) << error;
    std::fputs("b", b->Stream());
    ASSERT_TRUE(b->Finish(&error)) << error;
    // Finished is not placed: nothing is visible yet.
    EXPECT_FALSE(fs::exists(dir + "/new/deeper/a"));
    EXPECT_EQ(ReadFileBytes(dir + "/old"), TextBytes("old"));
  }  // destroyed unplaced
  // Neither new nor deeper is left, and the file that existed before keeps its old bytes.
  EXPECT_EQ(FolderListing(dir), std::vector<std::string>{"old"});
  EXPECT_EQ(ReadFileBytes(dir + "/old"), TextBytes("old"));

  OutputSet set;
  ASSERT_TRUE(set.MakeFolder(dir + "/new", &error)) << error;
  // One name is new and the other replaces a file, so a single Place covers both kinds.
  for (const char* name : {"/new/a", "/old"}) {
    OutputFile* file = set.Open(dir + name, &error);
    ASSERT_NE(file, nullptr) << error;
    std::fputs("new", file->Stream());
    ASSERT_TRUE(file->Finish(&error)) << error;
  }
  ASSERT_TRUE(set.Place(&error)) << error;
  set.Discard();  // placed: nothing is taken back
  EXPECT_EQ(ReadFileBytes(dir + "/new/a"), TextBytes("new"));
  EXPECT_EQ(ReadFileBytes(dir + "/old"), TextBytes("new"));
}

TEST(OutputSet, MakeFolderSaysWhatStandsInTheWay) {
  std::string dir = TemporaryFolder("folders");
  WriteFileBytes(dir + "/file", TextBytes("x"));
  fs::create_symlink("nowhere", dir + "/dangling");
  // The expected text is the bare reason, without the path or a "cannot" in front, unlike the
  // messages of OutputFile. For dangling/sub the reason concerns the parent, since that is what
  // blocks the way.
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {dir + "/dangling", "it is a symbolic link to nowhere, which does not exist"},
      {dir + "/dangling/sub", "it is a symbolic link to nowhere, which does not exist"},
      {dir + "/file", "it is not a folder"},
      {dir + "/file/sub", "Not a directory"},
  };
  for (const Case& c : cases) {
    OutputSet set;
    std::string error;
    EXPECT_FALSE(set.MakeFolder(c.path, &error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  // The link's missing target was not created as a side effect, and the plain file is still there.
  EXPECT_EQ(FolderListing(dir), (std::vector<std::string>{"dangling", "file"}));
}

TEST(SameFile, SeesThroughLinksOtherPathsAndHardLinks) {
  std::string dir = TemporaryFolder("same");
  WriteFileBytes(dir + "/a", TextBytes("a"));
  // Same bytes as the first file, so a comparison of contents would wrongly call the two the same.
  WriteFileBytes(dir + "/b", TextBytes("a"));
  fs::create_symlink("a", dir + "/link");
  // A hard link has no target to follow: both names are equally real, so comparing resolved paths
  // would miss it, while device and inode numbers agree.
  fs::create_hard_link(dir + "/a", dir + "/hard");
  EXPECT_TRUE(SameFile(dir + "/a", dir + "/./a"));
  EXPECT_TRUE(SameFile(dir + "/a", dir + "/link"));
  EXPECT_TRUE(SameFile(dir + "/a", dir + "/hard"));
  EXPECT_FALSE(SameFile(dir + "/a", dir + "/b"));
  // A path that does not exist is simply not the same file.
  EXPECT_FALSE(SameFile(dir + "/a", dir + "/none"));
}
