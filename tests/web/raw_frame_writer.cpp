// frame_writer.h for the test programs of the web build, which has no
// libpng: raw and PPM frames as the tools write them; PNG is refused. The
// reference-frame tests only write frames when one differs.
#include "tools/common/frame_writer.h"

#include <cstddef>
#include <cstdio>
#include <vector>

bool ParseFrameFormat(const std::string& text, FrameFormat* format) {
  if (text == "raw") {
    *format = FrameFormat::Raw;
  } else if (text == "ppm") {
    *format = FrameFormat::Ppm;
  } else {
    return false;
  }
  return true;
}

const char* FrameExtension(FrameFormat format) { return format == FrameFormat::Ppm ? "ppm" : "raw"; }

bool WriteFrame(const std::string& path, FrameFormat format, const ShownFrame& frame,
                const DacState& dac, std::string* error) {
  if (format == FrameFormat::Png) {
    *error = "cannot write " + path + ": PNG is not built into the web tests";
    return false;
  }
  std::vector<uint8_t> bytes;
  for (int32_t y = 0; y < frame.height; ++y) {
    const uint8_t* row = frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch;
    bytes.insert(bytes.end(), row, row + frame.width);
  }
  std::string header;
  if (format == FrameFormat::Ppm) {
    header = "P6\n" + std::to_string(frame.width) + " " + std::to_string(frame.height) + "\n255\n";
    std::vector<uint8_t> indices = std::move(bytes);
    bytes.assign(indices.size() * 3, 0);
    for (size_t i = 0; i < indices.size(); ++i) {
      for (int c = 0; c < 3; ++c) bytes[3 * i + c] = DacTo8Bit(dac.entries[indices[i]][c]);
    }
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool ok = file != nullptr && std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
            std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr) ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    std::remove(path.c_str());
    *error = "cannot write " + path;
  }
  return ok;
}
