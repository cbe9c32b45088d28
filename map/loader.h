// LoadBSPFile: reads a version-29 map file into MapData, converts it to host
// order and checks every invariant the renderer relies on. Every failure ends
// the program through FatalError with a one-line report.
#pragma once

#include <cstdint>

void LoadBSPFile(const char* path);

// The same from bytes already in memory (tests and fuzzers); name stands for
// the path in messages.
void LoadBSPBytes(const char* name, const uint8_t* bytes, int32_t length);
