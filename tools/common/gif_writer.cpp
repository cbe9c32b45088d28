/*
 * Encodes palette frames one after another into an animated GIF through giflib. The calls must run
 * Open, AddFrame for each frame, then Finish; the destructor discards whatever is left unfinished.
 * The first frame writes the screen size, the global colours and the loop marker, and an empty
 * previous_ is what identifies it. After each frame previous_ holds a packed copy for the next
 * comparison. An encoder error closes the encoder and drops the file, so no frame may be added
 * after one.
 */
#include "tools/common/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {
// giflib's output callback. UserData is the stream given to EGifOpen, and returning fewer bytes
// than count tells giflib that the write failed.
int WriteToStream(GifFileType* gif, const GifByteType* bytes, int count) {
  return static_cast<int>(
      std::fwrite(bytes, 1, static_cast<size_t>(count), static_cast<std::FILE*>(gif->UserData)));
}

void EightBitColours(const DacState& dac, uint8_t out[256][3]) {
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) out[i][c] = DacTo8Bit(dac.entries[i][c]);
  }
}

// Ties the giflib colour map to a scope, so that the early error returns in AddFrame free it too.
struct ColourMap {
  ColorMapObject* map;
  explicit ColourMap(const uint8_t colours[256][3]) {
    GifColorType entries[256];
    for (int i = 0; i < 256; ++i) entries[i] = {colours[i][0], colours[i][1], colours[i][2]};
    map = GifMakeMapObject(256, entries);
  }
  ~ColourMap() { GifFreeMapObject(map); }
};

const uint8_t* Row(const ShownFrame& frame, int32_t y) {
  return frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitch;
}

// The smallest rectangle holding every pixel of b that differs from the
// packed frame a; a 1 x 1 corner when none does (a GIF frame cannot be
// empty).
void ChangedRectangle(const uint8_t* a, const ShownFrame& b, int* left, int* top, int* width,
                      int* height) {
  // Starts inside out, so the first differing row sets all four edges and x1 stays -1 when nothing
  // differs. Changes at (10,5) and (14,7) give left 10, top 5, width 5, height 3.
  int x0 = b.width, y0 = b.height, x1 = -1, y1 = -1;
  for (int y = 0; y < b.height; ++y) {
    const uint8_t* ra = a + static_cast<ptrdiff_t>(y) * b.width;
    const uint8_t* rb = Row(b, y);
    // Besides saving time, this ensures that the row has a differing pixel, without which the two
    // scans below would run past its ends.
    if (std::memcmp(ra, rb, static_cast<size_t>(b.width)) == 0) continue;
    int first = 0, last = b.width - 1;
    while (ra[first] == rb[first]) ++first;
    while (ra[last] == rb[last]) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    y0 = std::min(y0, y);
    // Rows are visited downwards, so the latest differing one is the bottom edge.
    y1 = y;
  }
  if (x1 < 0) x0 = y0 = x1 = y1 = 0;
  *left = x0;
  *top = y0;
  *width = x1 - x0 + 1;
  *height = y1 - y0 + 1;
}
}  // namespace

GifWriter::~GifWriter() { Discard(); }

void GifWriter::Discard() {
  // Closing still writes through the stream, so it must come before the file is discarded. The
  // cleared pointer keeps a later call from closing the encoder twice.
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  gif_ = nullptr;
  file_.Discard();
}

bool GifWriter::Failed(int code, std::string* error) {
  // Saved first, because the calls below may change errno.
  int writeErrno = errno;
  bool writing = code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_DISK_IS_FULL;
  // errno explains only the two write failures; for other codes it could be left over from
  // something unrelated, so giflib's own text is used.
  const char* reason = writing && writeErrno != 0 ? std::strerror(writeErrno) : GifErrorString(code);
  *error = "cannot write " + path_ + ": " + (reason ? reason : "the GIF encoder failed");
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  gif_ = nullptr;
  file_.Discard();
  return false;
}

bool GifWriter::Open(int delay, std::string* error) {
  delay_ = delay;
  if (!file_.Open(error)) return false;
  int code = 0;
  gif_ = EGifOpen(file_.Stream(), WriteToStream, &code);
  if (gif_ == nullptr) return Failed(code, error);
  // The loop and timing extensions belong to the later GIF version, which has to be chosen before
  // the screen descriptor writes the header.
  EGifSetGifVersion(gif_, true);
  return true;
}

bool GifWriter::AddFrame(const ShownFrame& frame, const DacState& dac, std::string* error) {
  uint8_t colours[256][3];
  EightBitColours(dac, colours);
  bool first = previous_.empty();
  if (first) {
    std::memcpy(globalColours_, colours, sizeof colours);
    ColourMap global(colours);
    if (EGifPutScreenDesc(gif_, frame.width, frame.height, 8, 0, global.map) == GIF_ERROR) {
      return Failed(gif_->Error, error);
    }
    // Loop forever: the application extension that browsers read.
    static const GifByteType loop[3] = {1, 0, 0};
    // The loop marker has to follow the screen descriptor and precede the first image.
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
      return Failed(gif_->Error, error);
    }
    // The zeros are never compared: the first frame is stored whole, and its pixels replace them
    // below.
    previous_.assign(static_cast<size_t>(frame.width) * frame.height, 0);
  }
  // Leaves the earlier picture on the screen, so pixels outside a later frame's rectangle go on
  // showing.
  GraphicsControlBlock control = {DISPOSE_DO_NOT, false, delay_, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  size_t length = EGifGCBToExtension(&control, extension);
  // This block applies to the image that follows it, so it is written before each image
  // descriptor.
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
      GIF_ERROR) {
    return Failed(gif_->Error, error);
  }
  // A colour table that changed since the first frame goes with the frame.
  bool ownColours = std::memcmp(colours, globalColours_, sizeof colours) != 0;
  int left = 0, top = 0, width = frame.width, height = frame.height;
  if (!first && !ownColours) ChangedRectangle(previous_.data(), frame, &left, &top, &width, &height);
  ColourMap local(colours);
  if (EGifPutImageDesc(gif_, left, top, width, height, false, ownColours ? local.map : nullptr) ==
      GIF_ERROR) {
    return Failed(gif_->Error, error);
  }
  for (int y = top; y < top + height; ++y) {
    // EGifPutLine takes a non-const row, hence the cast. Adding left skips the columns before the
    // rectangle.
    GifPixelType* row = const_cast<GifPixelType*>(Row(frame, y) + left);
    if (EGifPutLine(gif_, row, width) == GIF_ERROR) return Failed(gif_->Error, error);
  }
  // Copies the whole frame, not just the rectangle, so the next comparison doesn't depend on the
  // caller's buffer still holding it.
  for (int y = 0; y < frame.height; ++y) {
    std::memcpy(previous_.data() + static_cast<ptrdiff_t>(y) * frame.width, Row(frame, y),
                static_cast<size_t>(frame.width));
  }
  return true;
}

bool GifWriter::Finish(std::string* error) {
  int code = 0;
  int result = EGifCloseFile(gif_, &code);
  // Cleared before the result is tested, so neither Failed nor the destructor closes the encoder
  // again.
  gif_ = nullptr;
  if (result == GIF_ERROR) return Failed(code, error);
  // Comes after the close, which writes the end of the GIF.
  return file_.Commit(error);
}
