// Saving the picture: PNG from the raster the window shows, SVG and PDF by replaying the
// imprints and the live shapes into cairo's vector surfaces with the same painting code.
// The picture is made in memory, then written as file_write.h says.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <strings.h>

#include <string>

#include "canvas/canvas.h"
#include "canvas/canvas_internal.h"
#include "canvas/file_write.h"
#include "canvas/picture_formats.h"

namespace {

using canvas_detail::State;
using canvas_detail::state;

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

namespace picture {

bool writePng(std::string& bytes, std::string& error) {
  canvas_detail::renderComposite();
  return succeeded(cairo_surface_write_to_png_stream(state().composite, appendTo, &bytes), error);
}

bool writeSvg(std::string& bytes, std::string& error) {
  const State& s = state();
  cairo_surface_t* surface = cairo_svg_surface_create_for_stream(appendTo, &bytes, s.width, s.height);
  cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  return paintVector(surface, error);
}

bool writePdf(std::string& bytes, std::string& error) {
  const State& s = state();
  return paintVector(cairo_pdf_surface_create_for_stream(appendTo, &bytes, s.width, s.height), error);
}

const Format* formatOf(std::string_view path) {
  for (const Format& f : kFormats) {
    const std::size_t n = f.extension.size();
    if (path.size() >= n && strncasecmp(path.data() + path.size() - n, f.extension.data(), n) == 0) return &f;
  }
  return nullptr;
}

std::string list(std::string_view Format::*field, std::string_view last) {
  std::string out;
  const std::size_t n = std::size(kFormats);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += i + 1 == n ? last : std::string_view(", ");
    out += kFormats[i].*field;
  }
  return out;
}

}  // namespace picture

namespace canvas_detail {

bool writePicture(const std::string& path, const picture::Format& format, std::string& error) {
  if (!state().composite) {
    error = "there is no picture yet (the canvas was never opened)";
    return false;
  }
  std::string bytes;
  return format.write(bytes, error) && writeFile(path, bytes, error);
}

bool writeNewPicture(const std::string& stem, const picture::Format& format, std::string& name,
                     std::string& error) {
  if (!state().composite) {
    error = "there is no picture yet (the canvas was never opened)";
    return false;
  }
  std::string bytes;
  return format.write(bytes, error) && writeNewFile(stem, std::string(format.extension), bytes, name, error);
}

}  // namespace canvas_detail

bool pictureFormatKnown(const std::string& path) { return picture::formatOf(path) != nullptr; }

bool pictureWritable(const std::string& path, std::string& error) {
  return canvas_detail::mayWriteFile(path, error);
}

bool savePicture(const std::string& path, std::string& error) {
  const picture::Format* format = picture::formatOf(path);
  if (!format) {
    error = "unknown picture format (the name must end in " +
            picture::list(&picture::Format::extension, " or ") + ")";
    return false;
  }
  return canvas_detail::writePicture(path, *format, error);
}
