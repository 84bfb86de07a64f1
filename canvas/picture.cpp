// The picture in memory: a background (white plus imprints) and the composite with the
// live shapes painted over it, both cairo images; fonts found through fontconfig.
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "canvas/canvas_internal.h"

namespace canvas_detail {

namespace {

// A typeface fitted to a character cell: the face, its size and stretch, the cell's height
// and where the baseline sits in it.
struct Font {
  cairo_font_face_t* face = nullptr;
  double size = 10;
  int cellHeight = 8;
  double baseline = 8;  // from the top of the cell
  double widen = 1;     // horizontal stretch of the glyphs
};

// Nearest pixel, halves upward; coordinates are kept far inside int range by the callers.
int px(double v) { return static_cast<int>(std::floor(v + 0.5)); }

FcPattern* matchPattern(const char* description) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(description));
  if (!pattern) return nullptr;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  return match;
}

// A face and the name of the font it is: its family and style.
struct Face {
  cairo_font_face_t* face = nullptr;
  std::string name = "none";
};

std::string fontName(FcPattern* match) {
  FcChar8* family = nullptr;
  FcChar8* style = nullptr;
  std::string name = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch
                         ? reinterpret_cast<const char*>(family)
                         : "?";
  if (FcPatternGetString(match, FC_STYLE, 0, &style) == FcResultMatch)
    name += std::string(" ") + reinterpret_cast<const char*>(style);
  return name;
}

Face faceOf(FcPattern* match) {
  Face f{cairo_ft_font_face_create_for_pattern(match), fontName(match)};
  FcPatternDestroy(match);
  return f;
}

// The first of the wanted families that fontconfig has; otherwise its best match for the
// fallback description (any font at all, so that text always shows).
Face findFace(const std::vector<const char*>& families, const char* fallback) {
  if (!FcInit()) return {};
  for (const char* family : families) {
    FcPattern* match = matchPattern(family);
    if (!match) continue;
    FcChar8* got = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &got) == FcResultMatch &&
        strcasecmp(reinterpret_cast<const char*>(got), family) == 0)
      return faceOf(match);
    FcPatternDestroy(match);
  }
  FcPattern* match = matchPattern(fallback);
  if (!match) return {};
  return faceOf(match);
}

// The script face (the calculator's main menu) and the plain face (everything else).
const Face& scriptFace() {
  static const Face face = findFace({"Z003", "URW Chancery L", "TeX Gyre Chorus"}, "serif:slant=italic");
  return face;
}
const Face& plainFace() {
  static const Face face = findFace({"DejaVu Sans", "Liberation Sans", "Nimbus Sans"}, "sans-serif");
  return face;
}

cairo_font_options_t* fontOptions() {
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    return o;
  }();
  return options;
}

void useFont(cairo_t* cr, const Font& f) {
  cairo_set_font_face(cr, f.face);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, f.size * f.widen, f.size);
  cairo_set_font_matrix(cr, &m);
  cairo_set_font_options(cr, fontOptions());
}

// Fits the face to a character cell: ascent plus descent fill the cell's height, and the
// glyphs are widened (up to half as much again) towards an average advance that suits the
// cell's width; the glyphs sit centred in the cell's height. The average advance is taken
// over a pangram, ordinary words and spaces in which every letter of the alphabet occurs,
// so no text that is drawn later decides how wide all the others are.
Font fitToCell(cairo_font_face_t* face, int cellWidth, int cellHeight) {
  Font f;
  f.face = face;
  f.cellHeight = cellHeight;
  f.size = cellHeight;
  f.baseline = cellHeight * 0.8;
  if (!face) return f;
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  const char* sample = "Pack my box with five dozen liquor jugs";
  f.size = 100;
  useFont(cr, f);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  f.size = 100.0 * cellHeight / (fe.ascent + fe.descent);
  useFont(cr, f);
  cairo_text_extents_t te;
  cairo_text_extents(cr, sample, &te);
  double average = te.x_advance / std::strlen(sample);
  f.widen = std::clamp(cellWidth * 0.75 / average, 1.0, 1.5);
  useFont(cr, f);
  cairo_font_extents(cr, &fe);
  f.baseline = std::round((cellHeight - (fe.ascent + fe.descent)) / 2 + fe.ascent);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  return f;
}

const Font& fontFor(const TextStyle& style) {
  static std::map<std::pair<int, int>, Font> cache;
  int size = std::clamp(style.charsize, 1, 10);
  bool isScript = style.font == 5;
  auto key = std::make_pair(isScript ? 5 : 0, size);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // The script face fills a 12 x 21 cell at size 2; the plain face a small 6 x 12 cell at
  // size 1; other sizes in proportion.
  Font f = isScript ? fitToCell(scriptFace().face, 6 * size, (21 * size + 1) / 2)
                    : fitToCell(plainFace().face, 6 * size, 12 * size);
  return cache.emplace(key, f).first->second;
}

void setColor(cairo_t* cr, Color c) {
  auto comp = [](int v) { return std::clamp(v, 0, 255) / 255.0; };
  cairo_set_source_rgb(cr, comp(c.r), comp(c.g), comp(c.b));
}

bool finite(double v) { return std::isfinite(v); }

// Cuts the segment to the box (Liang-Barsky); false when nothing of it is inside. An end
// that is cut lies exactly on the edge that cut it; long doubles keep the difference of
// two ends near the largest doubles finite.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, double lo_x, double lo_y, double hi_x,
                 double hi_y) {
  using real = long double;
  real t0 = 0, t1 = 1;
  int edge0 = -1, edge1 = -1;  // which edge cut each end, if any
  real dx = real(x2) - x1, dy = real(y2) - y1;
  const real p[4] = {-dx, dx, -dy, dy};
  const real q[4] = {real(x1) - lo_x, hi_x - real(x1), real(y1) - lo_y, hi_y - real(y1)};
  const double bound[4] = {lo_x, hi_x, lo_y, hi_y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    real r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return false;
      if (r > t0) {
        t0 = r;
        edge0 = i;
      }
    } else {
      if (r < t0) return false;
      if (r < t1) {
        t1 = r;
        edge1 = i;
      }
    }
  }
  const real ox = x1, oy = y1;
  auto at = [&](real t, int edge, double& x, double& y) {
    x = edge == 0 || edge == 1 ? bound[edge] : static_cast<double>(ox + t * dx);
    y = edge == 2 || edge == 3 ? bound[edge] : static_cast<double>(oy + t * dy);
  };
  if (edge1 >= 0) at(t1, edge1, x2, y2);
  if (edge0 >= 0) at(t0, edge0, x1, y1);
  return true;
}

// Whether the context paints into an image (the window's picture, PNG) rather than a vector
// picture (SVG, PDF).
bool paintsPixels(cairo_t* cr) {
  return cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
}

// The segment as it is painted: false when nothing of it is. An end far outside the picture
// is cut to a box just beyond it; crisp ends go to the nearest pixel.
bool segmentToPaint(const ShapeData& s, double& x1, double& y1, double& x2, double& y2) {
  if (!finite(x1) || !finite(y1) || !finite(x2) || !finite(y2)) {
    // An endpoint at infinity or not a number: nothing sensible to draw.
    return false;
  }
  const State& st = state();
  const double far = 1e6;
  auto inside = [&](double x, double y) { return std::fabs(x) <= far && std::fabs(y) <= far; };
  if (!inside(x1, y1) || !inside(x2, y2)) {
    if (!clipSegment(x1, y1, x2, y2, -16, -16, st.width + 16, st.height + 16)) return false;
  }
  if (!s.smooth) {
    // A crisp line of an odd width lies on the middle of its pixels, one of an even width on
    // their edges: either way it covers whole pixels.
    const double middle = std::fmod(s.width, 2) == 1 ? 0.5 : 0;
    x1 = px(x1) + middle;
    y1 = px(y1) + middle;
    x2 = px(x2) + middle;
    y2 = px(y2) + middle;
  }
  return true;
}

// Strokes the path made so far in the line's width, dash, smoothness and colour.
void strokeLine(cairo_t* cr, const ShapeData& s) {
  cairo_set_antialias(cr, s.smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, s.width);
  cairo_set_line_cap(cr, s.dash > 0 ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (s.dash > 0) cairo_set_dash(cr, &s.dash, 1, 0);
  setColor(cr, s.color);
  cairo_stroke(cr);
}

void paintLine(cairo_t* cr, const ShapeData& s) {
  double x1 = s.a, y1 = s.b, x2 = s.c, y2 = s.d;
  if (!segmentToPaint(s, x1, y1, x2, y2)) return;
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  strokeLine(cr, s);
}

// The segments through the points (closed: back to the first as well).
void paintPolyline(cairo_t* cr, const ShapeData& s, bool closed = false) {
  std::vector<Point> points = s.points;
  if (closed && !points.empty()) points.push_back(points.front());
  if (!s.smooth && s.dash == 0 && paintsPixels(cr)) {
    // Crisp and solid on the pixels: each segment exactly as a Line of its own.
    ShapeData segment = s;
    segment.kind = offscreen::Kind::Line;
    for (std::size_t k = 1; k < points.size(); ++k) {
      segment.a = points[k - 1].x;
      segment.b = points[k - 1].y;
      segment.c = points[k].x;
      segment.d = points[k].y;
      paintLine(cr, segment);
    }
    return;
  }
  // One path, broken where a segment is not painted or a cut leaves a gap.
  bool open = false;
  double lastX = 0, lastY = 0;
  for (std::size_t k = 1; k < points.size(); ++k) {
    double x1 = points[k - 1].x, y1 = points[k - 1].y, x2 = points[k].x, y2 = points[k].y;
    if (!segmentToPaint(s, x1, y1, x2, y2)) {
      open = false;
      continue;
    }
    if (!open || x1 != lastX || y1 != lastY) cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    lastX = x2;
    lastY = y2;
    open = true;
  }
  strokeLine(cr, s);
}

void paintPolygon(cairo_t* cr, const ShapeData& s) {
  for (const Point& p : s.points)
    if (!finite(p.x) || !finite(p.y)) return;
  if (!s.fill) {
    paintPolyline(cr, s, true);
    return;
  }
  if (s.points.size() < 3) return;
  for (const Point& p : s.points) {
    const double x = std::clamp(p.x, -1e6, 1e6), y = std::clamp(p.y, -1e6, 1e6);
    cairo_line_to(cr, s.smooth ? x : px(x), s.smooth ? y : px(y));
  }
  cairo_close_path(cr);
  cairo_set_antialias(cr, s.smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  setColor(cr, s.color);
  cairo_fill(cr);
}

void paintRectangle(cairo_t* cr, const ShapeData& s) {
  if (!finite(s.a) || !finite(s.b) || !finite(s.c) || !finite(s.d)) return;
  const State& st = state();
  auto edge = [](double v, int limit) { return px(std::clamp(v, -16.0, limit + 16.0)); };
  int x0 = edge(s.a - s.c / 2, st.width), x1 = edge(s.a + s.c / 2, st.width);
  int y0 = edge(s.b - s.d / 2, st.height), y1 = edge(s.b + s.d / 2, st.height);
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  int w = x1 - x0, h = y1 - y0;
  if (w == 0 || h == 0) return;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  setColor(cr, s.color);
  if (s.fill || w <= 2 || h <= 2) {
    cairo_rectangle(cr, x0, y0, w, h);
    cairo_fill(cr);
    return;
  }
  // The outline: the one-pixel border just inside the rectangle's edges.
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, x0 + 0.5, y0 + 0.5, w - 1, h - 1);
  cairo_stroke(cr);
}

// The message as cairo can show it: bytes that are not UTF-8 become '?'.
std::string showable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    size_t len = byte < 0x80           ? 1
                 : (byte >> 5) == 0x6  ? 2
                 : (byte >> 4) == 0xE  ? 3
                 : (byte >> 3) == 0x1E ? 4
                                       : 0;
    bool ok = len > 0 && i + len <= text.size();
    for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (ok && byte != 0) {
      out.append(text, i, len);
      i += len;
    } else {
      out += '?';
      ++i;
    }
  }
  return out;
}

void paintText(cairo_t* cr, const ShapeData& s) {
  if (!finite(s.a) || !finite(s.b) || s.text.empty()) return;
  const Font& font = fontFor(s.style);
  if (!font.face) return;
  double cx = std::clamp(s.a, -1e6, 1e6), cy = std::clamp(s.b, -1e6, 1e6);
  useFont(cr, font);
  const std::string text = showable(s.text);
  cairo_text_extents_t te;
  cairo_text_extents(cr, text.c_str(), &te);
  // The box holds the advance and any ink that leans out of it (the script face slants).
  double inkLeft = std::min(0.0, te.x_bearing);
  double inkRight = std::max(te.x_advance, te.x_bearing + te.width);
  int width = static_cast<int>(std::ceil(inkRight - inkLeft));
  int left = px(cx - width / 2.0);
  int top = px(cy) - 8;
  // The text stays wholly inside the picture: a box that would reach into the outermost
  // pixel row or column is moved in just far enough to stay clear of it (the glyphs'
  // smoothed edges can reach the box's own edge pixels, so the box keeps off the edge
  // pixels themselves). When it is too big, the left and top edges win.
  const State& st = state();
  constexpr int kEdge = 1;
  if (left + width > st.width - kEdge) left = st.width - kEdge - width;
  if (left < kEdge) left = kEdge;
  if (top + font.cellHeight > st.height - kEdge) top = st.height - kEdge - font.cellHeight;
  if (top < kEdge) top = kEdge;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, left, top, width, font.cellHeight);
  cairo_fill(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  setColor(cr, s.color);
  cairo_move_to(cr, left - inkLeft, top + font.baseline);
  cairo_show_text(cr, text.c_str());
  cairo_new_path(cr);
}

void clearWhite(cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
}

}  // namespace

void paintShape(cairo_t* cr, const ShapeData& s) {
  cairo_save(cr);
  switch (s.kind) {
    case offscreen::Kind::Line:
      paintLine(cr, s);
      break;
    case offscreen::Kind::Rectangle:
      paintRectangle(cr, s);
      break;
    case offscreen::Kind::Text:
      paintText(cr, s);
      break;
    case offscreen::Kind::Polyline:
      paintPolyline(cr, s);
      break;
    case offscreen::Kind::Polygon:
      paintPolygon(cr, s);
      break;
  }
  cairo_restore(cr);
}

void paintPicture(cairo_t* cr) {
  const State& s = state();
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 0, 0, s.width, s.height);
  cairo_fill(cr);
  cairo_restore(cr);
  for (const ShapeData& shape : s.imprints) paintShape(cr, shape);
  for (const auto& entry : s.shapes) paintShape(cr, entry.second);
}

// The width of a text's box on the raster pictures: its advance and any ink that leans out.
int textWidth(const std::string& message, const TextStyle& style) {
  const Font& font = fontFor(style);
  if (!font.face || message.empty()) return 0;
  static cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  useFont(cr, font);
  const std::string text = showable(message);
  cairo_text_extents_t te;
  cairo_text_extents(cr, text.c_str(), &te);
  cairo_destroy(cr);
  const double inkLeft = std::min(0.0, te.x_bearing);
  const double inkRight = std::max(te.x_advance, te.x_bearing + te.width);
  return static_cast<int>(std::ceil(inkRight - inkLeft));
}

void resetPicture(int width, int height) {
  State& s = state();
  if (!s.background || s.width != width || s.height != height) {
    if (s.background) cairo_surface_destroy(s.background);
    if (s.composite) cairo_surface_destroy(s.composite);
    s.background = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    s.composite = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  }
  s.width = width;
  s.height = height;
  s.imprints.clear();
  clearWhite(s.background);
  s.dirty = true;
}

void paintIntoBackground(const ShapeData& shape) {
  State& s = state();
  if (!s.background) return;
  cairo_t* cr = cairo_create(s.background);
  paintShape(cr, shape);
  cairo_destroy(cr);
  s.imprints.push_back(shape);
}

void renderComposite() {
  State& s = state();
  if (!s.composite || !s.dirty) return;
  cairo_surface_flush(s.background);
  cairo_surface_flush(s.composite);
  std::memcpy(cairo_image_surface_get_data(s.composite), cairo_image_surface_get_data(s.background),
              static_cast<size_t>(cairo_image_surface_get_stride(s.background)) * s.height);
  cairo_surface_mark_dirty(s.composite);
  if (!s.shapes.empty()) {
    cairo_t* cr = cairo_create(s.composite);
    for (const auto& entry : s.shapes) paintShape(cr, entry.second);
    cairo_destroy(cr);
    cairo_surface_flush(s.composite);
  }
  s.dirty = false;
}

std::uint32_t picturePixelAt(int x, int y) {
  State& s = state();
  if (!s.composite || x < 0 || y < 0 || x >= s.width || y >= s.height) return 0xFFFFFFFFu;
  renderComposite();
  const unsigned char* data = cairo_image_surface_get_data(s.composite);
  int stride = cairo_image_surface_get_stride(s.composite);
  std::uint32_t value;
  std::memcpy(&value, data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
  return value & 0xFFFFFFu;
}

std::string fontsInUse() { return "script: " + scriptFace().name + "; plain: " + plainFace().name; }

}  // namespace canvas_detail
