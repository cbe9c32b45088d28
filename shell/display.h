// Display, palette and colour map: switching between text and graphics mode,
// uploading palette.lmp to the colour table, loading colormap.lmp, and
// presenting finished frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/frame_geometry.h"

inline constexpr int PaletteBytes = 768;

void EnterGraphicsMode();

// Restores the text mode; does nothing unless graphics mode is active.
void LeaveGraphicsMode();

bool GraphicsModeActive();

// Sends 256 entries of 8-bit red, green, blue to the colour table as 6-bit
// values (each byte shifted right by 2), in file order.
void UploadPalette(const uint8_t palette[PaletteBytes]);

// The colour table as last uploaded, in the 8-bit values the display shows
// (each 6-bit value v as (v << 2) | (v >> 4)): what a screenshot carries.
void ShownPalette(uint8_t palette[256][3]);

// Reads and uploads the palette, then reads the colour map. A file that
// cannot be opened (or is not a regular file) is fatal, with the reason in
// the report when withReasons is set; bytes a short file does not supply
// are 0. A file of the wrong size adds a line to warnings.
void LoadPaletteAndColourMap(const char* palettePath = "palette.lmp",
                             const char* colourMapPath = "colormap.lmp",
                             std::vector<std::string>* warnings = nullptr, bool withReasons = false);

// Shows the back buffer, a frame of this geometry with rows of pitch bytes,
// as it is: no per-pixel work here, the display takes the rows.
void PresentFrame(const uint8_t* backBuffer, const FrameGeometry& frame, int32_t pitch);

// The stage clock's reading when the latest present began (0 with stage
// timing off): what a hook inside the present needs to tell the part of
// it that came before the hook.
uint64_t PresentStartTicks();
