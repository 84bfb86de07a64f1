// Saving the picture: PNG from the raster the window shows, SVG and PDF by replaying the
// imprints and the live shapes into cairo's vector surfaces with the same painting code.
// Every save goes to a temporary file beside the target and is renamed into place.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "canvas/canvas.h"
#include "canvas/canvas_internal.h"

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

// Where cairo's bytes go: a file descriptor, with the first failure's errno kept.
struct Sink {
  int fd = -1;
  int error = 0;
};

cairo_status_t writeToSink(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<Sink*>(closure);
  while (length > 0) {
    ssize_t n = write(sink->fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      sink->error = errno;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += n;
    length -= static_cast<unsigned int>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

// One line for a person: the system's reason when there is one, else cairo's.
std::string reason(const Sink& sink, cairo_status_t status) {
  if (sink.error != 0) return std::strerror(sink.error);
  return cairo_status_to_string(status);
}

cairo_status_t writeVector(PictureFormat format, Sink& sink) {
  const State& s = state();
  cairo_surface_t* surface = format == PictureFormat::Svg
                                 ? cairo_svg_surface_create_for_stream(writeToSink, &sink, s.width, s.height)
                                 : cairo_pdf_surface_create_for_stream(writeToSink, &sink, s.width, s.height);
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

// A new file beside path, named after it and unused so far; -1 with errno on failure.
int openTemporary(const std::string& path, std::string& temporary) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int n = 0;; ++n) {
    temporary = dir;
    temporary.append(".").append(base).append(".").append(std::to_string(getpid()));
    temporary.append("-").append(std::to_string(n)).append(".tmp");
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || n >= 100) return fd;
  }
}

}  // namespace

bool writePicture(const std::string& path, PictureFormat format, std::string& error) {
  State& s = state();
  if (!s.composite) {
    error = "there is no picture yet (the canvas was never opened)";
    return false;
  }
  std::string temporary;
  Sink sink;
  sink.fd = openTemporary(path, temporary);
  if (sink.fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  cairo_status_t status;
  if (format == PictureFormat::Png) {
    renderComposite();
    status = cairo_surface_write_to_png_stream(s.composite, writeToSink, &sink);
  } else {
    status = writeVector(format, sink);
  }
  bool ok = status == CAIRO_STATUS_SUCCESS;
  if (!ok) error = reason(sink, status);
  if (close(sink.fd) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace canvas_detail

bool pictureFormatKnown(const std::string& path) { return canvas_detail::formatOf(path).has_value(); }

bool savePicture(const std::string& path, std::string& error) {
  auto format = canvas_detail::formatOf(path);
  if (!format) {
    error = "unknown picture format (the name must end in .png, .svg or .pdf)";
    return false;
  }
  return canvas_detail::writePicture(path, *format, error);
}
