// Saving the picture, in the program: the formats' table, the picture's bytes (made by the
// drawing module) written as file_write.h says, and the S key's picture.
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "canvas/canvas.h"
#include "canvas/canvas_internal.h"
#include "canvas/file_write.h"
#include "canvas/modules.h"
#include "canvas/picture_formats.h"

namespace picture {

// These three reach the drawing module through drawing(), which loads it on first use and ends the
// program with status 1 if it cannot; such a failure therefore never comes back through error.
bool writePng(std::string& bytes, std::string& error) { return canvas_detail::drawing().png(bytes, error); }
bool writeSvg(std::string& bytes, std::string& error) { return canvas_detail::drawing().svg(bytes, error); }
bool writePdf(std::string& bytes, std::string& error) { return canvas_detail::drawing().pdf(bytes, error); }

// Matches the end of the path without regard to case, so "plot.PNG" finds the format whose
// extension is ".png". The result points into kFormats itself; null means no extension fits.
const Format* formatOf(std::string_view path) {
  for (const Format& f : kFormats) {
    const std::size_t n = f.extension.size();
    // The length test comes first, since a path shorter than the extension would put the start of
    // the comparison before its data.
    if (path.size() >= n && strncasecmp(path.data() + path.size() - n, f.extension.data(), n) == 0) return &f;
  }
  return nullptr;
}

std::string list(std::string_view Format::*field, std::string_view last) {
  std::string out;
  const std::size_t n = std::size(kFormats);
  for (std::size_t i = 0; i < n; ++i) {
    // The separator goes before each entry but the first: with last " or ", three entries A, B, C
    // give "A, B or C", and a single one stands alone.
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
  // The bytes are complete in memory before the path is touched, so a failed drawing leaves an
  // existing file alone.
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

// Looks at the path alone: true promises neither a known extension nor that there is a picture to
// save.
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

namespace canvas_detail {

// The picture as a PNG in the working folder, named by the date and time: a new file, made
// under the first of canvas-DATE-TIME.png, canvas-DATE-TIME-2.png ... that nothing has.
void saveSnapshot() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "canvas-%Y%m%d-%H%M%S", &local);
  // The first candidate name, set beforehand so that the failure message has one even when
  // writeNewPicture returns before it reaches writeNewFile.
  std::string name = stamp + std::string(picture::kPng.extension);
  std::string error;
  if (writeNewPicture(stamp, picture::kPng, name, error))
    std::fprintf(stderr, "%s: picture saved as %s\n", program_invocation_short_name, name.c_str());
  else
    std::fprintf(stderr, "%s: cannot save the picture as %s: %s\n", program_invocation_short_name,
                 name.c_str(), error.c_str());
  std::fflush(stderr);
}

}  // namespace canvas_detail
