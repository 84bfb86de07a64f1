// The drawing module's entry: the program's state as the module's own, and its table
// (modules.h).
#include <cairo.h>

#include "canvas/canvas_internal.h"
#include "canvas/modules.h"

namespace canvas_detail {

namespace {

// Set by canvas_drawing_module and read by state(), through which the drawing code reaches the
// program's shapes and surfaces; null until then, so the entry must run before any function of the
// table.
const Host* given = nullptr;

const unsigned char* compositePixels(int& stride) {
  // Rendered first, so the stride and the pixels, which the surface owns, are of the current
  // picture.
  renderComposite();
  stride = cairo_image_surface_get_stride(state().composite);
  return cairo_image_surface_get_data(state().composite);
}

// Matched to DrawingModule's members by position: keep both in the same order.
constexpr DrawingModule kTable{
    resetPicture, paintIntoBackground, renderComposite, compositePixels, picturePixelAt,
    textWidth,    fontsInUse,          pngBytes,        svgBytes,        pdfBytes,
};

}  // namespace

State& state() { return *given->state; }

}  // namespace canvas_detail

extern "C" __attribute__((visibility("default"))) const canvas_detail::ModuleInfo* canvas_drawing_module(
    const canvas_detail::Host* host) {
  // Static, so the pointer returned stays good after the call.
  static constexpr canvas_detail::ModuleInfo kInfo = canvas_detail::moduleInfo(&canvas_detail::kTable);
  canvas_detail::given = host;
  return &kInfo;
}
