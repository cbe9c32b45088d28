// Writes the frames of a flight as one animated GIF: palette-index frames
// (all of the first frame's size) fit the format exactly, with the uploaded
// colour table as the global colour map. Each frame after the first stores only the rectangle
// that changed; the animation loops forever. The file appears whole or not
// at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "platform/dac.h"
#include "platform/platform.h"

struct GifFileType;

class GifWriter {
 public:
  explicit GifWriter(std::string path) : path_(path), file_(std::move(path)) {}
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // delay: the time each frame shows, in hundredths of a second.
  bool Open(int delay, std::string* error);
  bool AddFrame(const ShownFrame& frame, const DacState& dac, std::string* error);
  // Ends the file and puts it in place.
  bool Finish(std::string* error);
  // Drops an unfinished file.
  void Discard();

 private:
  // "cannot write PATH: reason", the system's reason for a failed write.
  bool Failed(int code, std::string* error);

  std::string path_;  // as given
  OutputFile file_;
  GifFileType* gif_ = nullptr;
  int delay_ = 2;
  std::vector<uint8_t> previous_;  // the frame shown so far
  uint8_t globalColours_[256][3] = {};
};
