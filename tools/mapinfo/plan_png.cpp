/*
 * Turns SVG text into PNG bytes in memory. librsvg parses the text and gives its size in pixels,
 * cairo paints it on a surface of that size, and the surface is encoded through a callback that
 * adds to the caller's vector. Each failing step leaves its reason in *error before returning, and
 * the owning pointers release the handle, surface and context on every path.
 */
#include "tools/mapinfo/plan_png.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

namespace {
// Cairo delivers the encoded PNG in pieces, so each call adds to the end of the vector behind
// closure.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

struct Released {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
}  // namespace

bool RasterisePlan(const std::string& svg, std::vector<uint8_t>* png, std::string* error) {
  GError* failure = nullptr;
  std::unique_ptr<RsvgHandle, Released> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &failure));
  if (handle == nullptr) {
    *error = std::string("librsvg cannot read the plan: ") + (failure != nullptr ? failure->message : "no reason given");
    if (failure != nullptr) g_error_free(failure);
    return false;
  }
  double width = 0, height = 0;
  // The negated form also refuses a NaN size, which width < 1 would let through.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || !(width >= 1) ||
      !(height >= 1) || width > 30000 || height > 30000) {
    *error = "the plan has no size in pixels that librsvg can draw";
    return false;
  }
  int w = static_cast<int>(std::ceil(width)), h = static_cast<int>(std::ceil(height));
  std::unique_ptr<cairo_surface_t, Released> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  std::unique_ptr<cairo_t, Released> cairo(cairo_create(surface.get()));
  RsvgRectangle viewport = {0, 0, width, height};
  if (!rsvg_handle_render_document(handle.get(), cairo.get(), &viewport, &failure)) {
    *error = std::string("librsvg cannot draw the plan: ") + (failure != nullptr ? failure->message : "no reason given");
    if (failure != nullptr) g_error_free(failure);
    return false;
  }
  cairo_surface_flush(surface.get());
  // Cleared only once the drawing has succeeded, so the earlier failures leave the caller's bytes
  // alone.
  png->clear();
  if (cairo_surface_write_to_png_stream(surface.get(), Append, png) != CAIRO_STATUS_SUCCESS) {
    *error = "cairo cannot make the plan's PNG";
    return false;
  }
  return true;
}
