// The picture files' bytes, in the drawing module: PNG from the raster the window shows, SVG
// and PDF by replaying the imprints and the live shapes into cairo's vector surfaces with the
// same painting code. The program writes them as file_write.h says (formats.cpp).
#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <string>

#include "canvas/canvas_internal.h"

namespace {

// Where cairo's bytes go: the file's contents, made in memory.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool succeeded(cairo_status_t status, std::string& error) {
  if (status == CAIRO_STATUS_SUCCESS) return true;
  error = cairo_status_to_string(status);
  return false;
}

// Paints the picture into a vector surface of its size, finishes the surface and lets it go.
bool paintVector(cairo_surface_t* surface, std::string& error) {
  cairo_t* cr = cairo_create(surface);
  canvas_detail::paintPicture(cr);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  return succeeded(status, error);
}

}  // namespace

namespace canvas_detail {

bool pngBytes(std::string& bytes, std::string& error) {
  canvas_detail::renderComposite();
  return succeeded(cairo_surface_write_to_png_stream(state().composite, appendTo, &bytes), error);
}

bool svgBytes(std::string& bytes, std::string& error) {
  const State& s = state();
  cairo_surface_t* surface = cairo_svg_surface_create_for_stream(appendTo, &bytes, s.width, s.height);
  cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  return paintVector(surface, error);
}

bool pdfBytes(std::string& bytes, std::string& error) {
  const State& s = state();
  return paintVector(cairo_pdf_surface_create_for_stream(appendTo, &bytes, s.width, s.height), error);
}

}  // namespace canvas_detail
