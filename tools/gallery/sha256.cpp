/*
 * Feeds the input to a GLib checksum and returns its hex text.
 */
#include "tools/gallery/sha256.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>

std::string Sha256Hex(const void* data, size_t size) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // GLib takes lengths as gssize: large inputs go in pieces.
  constexpr size_t Piece = size_t{1} << 30;
  for (size_t at = 0; at < size; at += Piece) {
    g_checksum_update(checksum, bytes + at, static_cast<gssize>(std::min(Piece, size - at)));
  }
  // The text belongs to the checksum, so it is copied before the checksum is freed.
  std::string hex = g_checksum_get_string(checksum);
  g_checksum_free(checksum);
  return hex;
}
