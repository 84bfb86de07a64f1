// Saving the picture: PNG from the raster the window shows, SVG and PDF by replaying the
// imprints and the live shapes into cairo's vector surfaces with the same painting code.
// The picture is made in memory, then written as file_write.h says.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <strings.h>

#include <cstring>
#include <optional>
#include <string>

#include "canvas/canvas.h"
#include "canvas/canvas_internal.h"
#include "canvas/file_write.h"

namespace canvas_detail {

namespace {

std::optional<PictureFormat> formatOf(const std::string& path) {
  static const struct {
    const char* extension;
    PictureFormat format;
  } known[] = {{".png", PictureFormat::Png}, {".svg", PictureFormat::Svg}, {".pdf", PictureFormat::Pdf}};
  for (const auto& k : known) {
    size_t n = std::strlen(k.extension);
    if (path.size() >= n && strcasecmp(path.c_str() + path.size() - n, k.extension) == 0) return k.format;
  }
  return std::nullopt;
}

// Where cairo's bytes go: the file's contents, made in memory.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writeVector(PictureFormat format, std::string& bytes) {
  const State& s = state();
  cairo_surface_t* surface = format == PictureFormat::Svg
                                 ? cairo_svg_surface_create_for_stream(appendTo, &bytes, s.width, s.height)
                                 : cairo_pdf_surface_create_for_stream(appendTo, &bytes, s.width, s.height);
  if (format == PictureFormat::Svg) cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  cairo_t* cr = cairo_create(surface);
  paintPicture(cr);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  return status;
}

}  // namespace

bool writePicture(const std::string& path, PictureFormat format, std::string& error) {
  State& s = state();
  if (!s.composite) {
    error = "there is no picture yet (the canvas was never opened)";
    return false;
  }
  std::string bytes;
  cairo_status_t status;
  if (format == PictureFormat::Png) {
    renderComposite();
    status = cairo_surface_write_to_png_stream(s.composite, appendTo, &bytes);
  } else {
    status = writeVector(format, bytes);
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    return false;
  }
  return writeFile(path, bytes, error);
}

}  // namespace canvas_detail

bool pictureFormatKnown(const std::string& path) { return canvas_detail::formatOf(path).has_value(); }

bool pictureWritable(const std::string& path, std::string& error) {
  return canvas_detail::mayWriteFile(path, error);
}

bool savePicture(const std::string& path, std::string& error) {
  auto format = canvas_detail::formatOf(path);
  if (!format) {
    error = "unknown picture format (the name must end in .png, .svg or .pdf)";
    return false;
  }
  return canvas_detail::writePicture(path, *format, error);
}
