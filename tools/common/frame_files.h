// The names of vantry-render's frame files, and the frames an earlier run
// left in an output folder, which must not be mixed into a new set.
#pragma once

#include <string>
#include <vector>

// Digits in frame numbers: enough for the largest (frames - 1), at least 4,
// so that the names sort in frame order.
int FrameDigits(int frames);

// "frame-0007.png" for frame 7 with 4 digits.
std::string FrameFileName(int frame, int digits, const char* extension);

// The names in folder that look like frame files (frame-NNNN.png, .raw,
// .ppm, any number of digits), sorted; none when the folder is missing.
std::vector<std::string> FrameFilesIn(const std::string& folder);

// The frame number of such a name when its extension is `extension`
// ("frame-00012.raw" is frame 12 of "raw"); -1 otherwise, or when the
// number is too large for an int.
int FrameNumberOf(const std::string& name, const char* extension);
