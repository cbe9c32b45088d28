// Where the 320 x 200 image goes in a window of any size: the largest 4:3
// rectangle that fits, centred, so each pixel is 1.2 times as tall as wide,
// as on a 4:3 VGA display. The rest of the window is left black.
#pragma once

struct ScreenRect {
  int x, y, w, h;
};

inline ScreenRect LetterboxRect(int outputWidth, int outputHeight) {
  if (outputWidth <= 0 || outputHeight <= 0) return {0, 0, 0, 0};
  // Compare in 64 bits: the products of two window sizes may exceed int.
  long long width = outputWidth, height = outputHeight;
  if (width * 3 > height * 4) {
    width = (height * 4 + 1) / 3;  // rounded to nearest
  } else {
    height = (width * 3 + 2) / 4;
  }
  return {static_cast<int>((outputWidth - width) / 2),
          static_cast<int>((outputHeight - height) / 2), static_cast<int>(width),
          static_cast<int>(height)};
}
