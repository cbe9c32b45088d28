// Where a frame goes in a window of any size: the largest rectangle of the
// frame's proportions that fits, centred (for the classic 320 x 200 frame
// 4:3, so each pixel is 1.2 times as tall as wide). The rest of the window
// is left black.
#pragma once

struct ScreenRect {
  int x, y, w, h;
};

inline ScreenRect LetterboxRect(int outputWidth, int outputHeight, int aspectWidth = 4,
                                int aspectHeight = 3) {
  if (outputWidth <= 0 || outputHeight <= 0 || aspectWidth <= 0 || aspectHeight <= 0) {
    return {0, 0, 0, 0};
  }
  // Compare in 64 bits: the products of two window sizes may exceed int.
  long long width = outputWidth, height = outputHeight;
  if (width * aspectHeight > height * aspectWidth) {
    width = (height * aspectWidth * 2 + aspectHeight) / (2 * aspectHeight);  // rounded to nearest
  } else {
    height = (width * aspectHeight * 2 + aspectWidth) / (2 * aspectWidth);
  }
  return {static_cast<int>((outputWidth - width) / 2),
          static_cast<int>((outputHeight - height) / 2), static_cast<int>(width),
          static_cast<int>(height)};
}
