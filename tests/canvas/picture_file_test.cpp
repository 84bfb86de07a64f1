// Saving the picture to a file: the PNG is the off-screen picture pixel for pixel, the SVG
// and the PDF hold the same shapes as vectors, and a save that fails leaves nothing behind.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/offscreen.h"
#include "canvas/picture_formats.h"
#include "tests/support/files.h"
#include "tests/support/pictures.h"

namespace {

using test_files::namesIn;
using test_files::readFile;

// Each test runs on its own 500 by 500 off-screen canvas and in its own temporary folder. Listing
// that folder therefore shows exactly what a save made, stray files included.
class PictureFile : public ::testing::Test {
 protected:
  // Off-screen mode is switched on before initCanvas opens the canvas, and the click script is
  // cleared so that none set earlier carries over into the test.
  void SetUp() override {
    offscreen::enable(true);
    offscreen::setClickScript(nullptr);
    initCanvas("test", 500, 500);
  }
  void TearDown() override { closeCanvas(); }

  // A plot in small: an imprinted curve and tick label, then a live red frame over them
  // and a live filled square.
  void drawPlot() {
    {
      // The inner block destroys both shapes before any save. They can reach the file only because
      // imprint made them part of the picture, which is what sets them apart from the live frame
      // below.
      Line curve(60, 400, 440, 100);
      curve.setColor(COLOR("blue"));
      curve.imprint();
      Text label(250, 475, 3.1425);
      label.imprint();
    }
    // The edges go in as right, top, left, bottom, and the SVG test expects its strokes in this
    // same order. They are held by the fixture, not by this function, so they are still alive when
    // the test calls savePicture.
    frame.emplace_back(std::make_unique<Line>(450, 450, 450, 50));
    frame.emplace_back(std::make_unique<Line>(50, 50, 450, 50));
    frame.emplace_back(std::make_unique<Line>(50, 50, 50, 450));
    frame.emplace_back(std::make_unique<Line>(50, 450, 450, 450));
    for (auto& l : frame) l->setColor(COLOR("red"));
    square = std::make_unique<Rectangle>(250, 250, 20, 20);
    square->setFill();
  }

  // Must stay above dir: members are initialised in the order of declaration, and dir refers to
  // the path this object holds.
  test_files::TemporaryFolder folder{"picture"};
  const std::string& dir = folder.path();
  // Destroyed with the fixture, so only after TearDown has closed the canvas.
  std::vector<std::unique_ptr<Line>> frame;
  std::unique_ptr<Rectangle> square;
};

// How each format's files begin. A format of the table without its signature here fails
// the tests below.
const std::map<std::string_view, std::string_view> kSignatures = {
    {".png", "\x89PNG\r\n\x1a\n"},
    {".svg", "<?xml "},
    {".pdf", "%PDF-"},
};

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char may hold.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

TEST(PictureFormat, KnownByExtensionInAnyCase) {
  for (const picture::Format& f : picture::kFormats) {
    const std::string ext(f.extension), upperExt = upper(f.extension);
    // For ".png" these are ".png", "plot.png" and "a/B.PNG". The address is compared, so formatOf
    // has to return the entry of the table itself, not an equal copy.
    for (const std::string& known : {ext, "plot" + ext, "a/B" + upperExt})
      EXPECT_EQ(picture::formatOf(known), &f) << known;
    // For ".png" these are "png", ".png.txt", ".png/" and ".p": the dot is required, and the
    // extension must be whole and stand at the very end.
    for (const std::string& other : {ext.substr(1), ext + ".txt", ext + "/", ext.substr(0, 2)})
      EXPECT_FALSE(pictureFormatKnown(other)) << other;
  }
  for (const char* other : {"x.gif", "", "x.jpeg", "x."}) EXPECT_FALSE(pictureFormatKnown(other)) << other;
}

// The formats as the help and the refusals list them: "PNG, SVG or PDF".
TEST(PictureFormat, ListedWithCommasAndTheLastJoin) {
  std::string names, extensions;
  const std::size_t n = std::size(picture::kFormats);
  for (std::size_t i = 0; i < n; ++i) {
    // The first name takes no separator, the last takes " or " and those between take ", ". As i
    // == 0 is tested first, a table of one entry would give the bare name.
    names += std::string(i == 0 ? "" : i + 1 == n ? " or " : ", ") + std::string(picture::kFormats[i].name);
    extensions += std::string(i == 0 ? "" : ", ") + std::string(picture::kFormats[i].extension);
  }
  EXPECT_EQ(picture::list(&picture::Format::name, " or "), names);
  EXPECT_EQ(picture::list(&picture::Format::extension, ", "), extensions);
}

// Each format of the table writes a file of its own kind, picked by the name's ending in
// any case, and nothing else beside it.
TEST_F(PictureFile, EachFormatWritesItsOwnKind) {
  drawPlot();
  for (const picture::Format& f : picture::kFormats) {
    // The ASSERT ends the test when the table has a format the map lacks, so the end iterator is
    // never dereferenced below.
    const auto signature = kSignatures.find(f.extension);
    ASSERT_NE(signature, kSignatures.end()) << f.extension << ": its signature belongs in this test";
    for (const std::string& name : {"each" + std::string(f.extension), "EACH" + upper(f.extension)}) {
      std::string error;
      ASSERT_TRUE(savePicture(dir + name, error)) << name << ": " << error;
      EXPECT_EQ(readFile(dir + name).substr(0, signature->second.size()), signature->second) << name;
      EXPECT_EQ(namesIn(dir), (std::set<std::string>{name})) << name;
      // Removed at once, because the next round expects its own name to be alone in the folder.
      ASSERT_EQ(unlink((dir + name).c_str()), 0);
    }
  }
}

TEST_F(PictureFile, PngIsTheOffscreenPicturePixelForPixel) {
  drawPlot();
  std::string error;
  const std::string path = dir + "plot.PNG";
  ASSERT_TRUE(savePicture(path, error)) << error;
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"plot.PNG"})) << "no temporary file is left";
  EXPECT_EQ(pictureDifference(currentPicture(), readPng(path)), "");
  // The point lies on the frame's right edge, which runs along x = 450 from y = 50 to 450. This
  // guards against a comparison that passes because both pictures lack the frame.
  EXPECT_EQ(offscreen::pixel(450, 250), 0xFF0000u) << "the live frame is in the picture";
}

// The stroked paths of the picture, in document order: "colour|path data".
std::vector<std::string> svgStrokes(xmlNode* node, bool inDefs = false) {
  std::vector<std::string> out;
  // Walks the siblings and descends into each element's children before moving on, which gives
  // document order. A null node yields an empty list.
  for (xmlNode* n = node; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    std::string name = reinterpret_cast<const char*>(n->name);
    // Paths inside defs are definitions, such as glyph outlines, that draw nothing where they
    // stand, so they are not counted.
    if (name == "path" && !inDefs) {
      xmlChar* style = xmlGetProp(n, BAD_CAST "style");
      xmlChar* d = xmlGetProp(n, BAD_CAST "d");
      std::smatch m;
      std::string s = style ? reinterpret_cast<char*>(style) : "";
      std::string path = d ? reinterpret_cast<char*>(d) : "";
      // The property must start the style or follow a semicolon, and its value must be an rgb
      // colour. So "stroke-width:2" and "stroke:none" do not match, and a path that is only filled
      // is passed over. Group 2 is the colour.
      static const std::regex stroke("(^|;)stroke:(rgb\\([^)]*\\))");
      if (std::regex_search(s, m, stroke)) {
        while (!path.empty() && path.back() == ' ') path.pop_back();
        out.push_back(m[2].str() + "|" + path);
      }
      // xmlGetProp returns strings the caller must free. Their text was copied into s and path
      // above, so nothing still points at them.
      xmlFree(style);
      xmlFree(d);
    }
    // The flag is passed down, so a path at any depth under defs is left out, not just its direct
    // children.
    auto inner = svgStrokes(n->children, inDefs || name == "defs");
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

TEST_F(PictureFile, SvgIsXmlWithTheFrameOverTheCurve) {
  drawPlot();
  std::string error;
  const std::string path = dir + "plot.svg";
  ASSERT_TRUE(savePicture(path, error)) << error;
  // NONET keeps the parser from fetching anything over the network, and the other two flags
  // silence its messages. Malformed XML shows as a null document.
  xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  ASSERT_NE(doc, nullptr) << "not well-formed XML";
  xmlNode* root = xmlDocGetRootElement(doc);
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "svg");
  xmlChar* width = xmlGetProp(root, BAD_CAST "width");
  xmlChar* height = xmlGetProp(root, BAD_CAST "height");
  EXPECT_STREQ(reinterpret_cast<const char*>(width), "500px");
  EXPECT_STREQ(reinterpret_cast<const char*>(height), "500px");
  xmlFree(width);
  xmlFree(height);
  const std::vector<std::string> strokes = svgStrokes(root->children);
  xmlFreeDoc(doc);
  // The lists must match exactly, so an extra stroke fails as well. The filled square is absent
  // because it must add no stroked path.
  const std::vector<std::string> want = {
      "rgb(0%,0%,100%)|M 60 400 L 440 100",  // the imprinted curve first
      "rgb(100%,0%,0%)|M 450 450 L 450 50",  // then the live frame, in order
      "rgb(100%,0%,0%)|M 50 50 L 450 50",   "rgb(100%,0%,0%)|M 50 50 L 50 450",
      "rgb(100%,0%,0%)|M 50 450 L 450 450",
  };
  EXPECT_EQ(strokes, want);
  // The tick label's characters are drawn as glyphs.
  EXPECT_NE(readFile(path).find("<use xlink:href=\"#glyph"), std::string::npos);
}

// The decompressed contents of every Flate stream of a PDF, joined.
std::string pdfStreams(const std::string& pdf) {
  std::string all;
  size_t at = 0;
  while ((at = pdf.find("stream", at)) != std::string::npos) {
    // The search also hits the tail of "endstream"; the three characters before the hit tell the
    // two apart.
    if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) {
      at += 6;
      continue;
    }
    size_t begin = at + 6;
    // The data starts after the line end that follows the keyword, either CR LF or LF alone. With
    // "stream" at 100 and a lone LF, begin goes from 106 to 107.
    if (pdf.compare(begin, 2, "\r\n") == 0)
      begin += 2;
    else if (pdf[begin] == '\n')
      begin += 1;
    size_t end = pdf.find("endstream", begin);
    if (end == std::string::npos) break;
    std::vector<unsigned char> out(1 << 20);
    // Holds the buffer's capacity on the call and the number of bytes produced after it. A stream
    // that is not zlib data, or that expands beyond 1 MiB, fails to decompress and is left out of
    // the result.
    uLongf len = out.size();
    if (uncompress(out.data(), &len, reinterpret_cast<const Bytef*>(pdf.data() + begin), end - begin) == Z_OK)
      all.append(reinterpret_cast<char*>(out.data()), len);
    // Steps over the nine characters of "endstream".
    at = end + 9;
  }
  return all;
}

TEST_F(PictureFile, PdfHoldsTheFrameOverTheCurve) {
  drawPlot();
  std::string error;
  const std::string path = dir + "plot.pdf";
  ASSERT_TRUE(savePicture(path, error)) << error;
  const std::string pdf = readFile(path);
  ASSERT_EQ(pdf.rfind("%PDF-1.", 0), 0u);
  // The cross-reference table is where the trailer says.
  std::smatch m;
  // The match holds iterators into pdf, so the searched string must be a named one that outlives
  // m. Group 1 is the byte offset of the table.
  ASSERT_TRUE(std::regex_search(pdf, m, std::regex("startxref\\s+(\\d+)\\s+%%EOF\\s*$")));
  EXPECT_EQ(pdf.compare(std::stoul(m[1].str()), 4, "xref"), 0);
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 500 500 ]"), std::string::npos);
  const std::string content = pdfStreams(pdf);
  size_t curve = content.find("60 400 m 440 100 l S");
  // In PDF operators RG sets the stroke colour, m moves, l draws a line and S strokes. Including
  // the colour in the search proves that the first edge is red.
  size_t frame = content.find("1 0 0 RG 450 450 m 450 50 l S");
  ASSERT_NE(curve, std::string::npos) << content;
  ASSERT_NE(frame, std::string::npos) << content;
  EXPECT_LT(curve, frame) << "the live frame is drawn over the imprinted curve";
  // Finds the last blue setting before the curve. If there is none, rfind gives npos, the largest
  // value, and the comparison fails as it should.
  EXPECT_LT(content.rfind("0 0 1 RG", curve), curve) << "the curve is blue";
  for (const char* edge : {"50 50 m 450 50 l S", "50 50 m 50 450 l S", "50 450 m 450 450 l S"})
    EXPECT_NE(content.find(edge, frame), std::string::npos) << edge;
  EXPECT_NE(content.find("TJ"), std::string::npos) << "the tick label is text";
}

// A polyline of many points is one path in SVG and in PDF: one move, then its lines (cairo
// joins those that run on in one direction), and one stroke.
TEST_F(PictureFile, APolylineIsOnePathInVectorPictures) {
  std::vector<Point> points;
  // Gives 401 points with x from 50 to 450 and y within 100 of 250. The sine runs over 16 radians,
  // about two and a half waves, so the line keeps bending and cannot collapse into a few segments.
  for (int k = 0; k <= 400; ++k) points.push_back({50.0 + k, 250 + 100 * std::sin(k / 25.0)});
  {
    Polyline curve(points);
    curve.setColor(COLOR("blue"));
    curve.imprint();
  }
  std::string error;
  ASSERT_TRUE(savePicture(dir + "curve.svg", error)) << error;
  xmlDoc* doc = xmlReadFile((dir + "curve.svg").c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
  ASSERT_NE(doc, nullptr);
  const std::vector<std::string> strokes = svgStrokes(xmlDocGetRootElement(doc)->children);
  xmlFreeDoc(doc);
  ASSERT_EQ(strokes.size(), 1u);
  const std::string& path = strokes[0];
  // Counting capitals over the whole entry is sound, as the "rgb(...)|" prefix contains neither M
  // nor L.
  EXPECT_EQ(std::count(path.begin(), path.end(), 'M'), 1);
  EXPECT_GT(std::count(path.begin(), path.end(), 'L'), 100);
  ASSERT_TRUE(savePicture(dir + "curve.pdf", error)) << error;
  const std::string content = pdfStreams(readFile(dir + "curve.pdf"));
  auto count = [&](const char* pattern) {
    // Needs a name of its own: the iterators keep a pointer to the regex, so a temporary would not
    // do.
    const std::regex re(pattern);
    return std::distance(std::sregex_iterator(content.begin(), content.end(), re), std::sregex_iterator());
  };
  EXPECT_EQ(count("\\d m\\b"), 1) << "one move";
  EXPECT_GT(count("\\d l\\b"), 100);
  EXPECT_EQ(count("\\bS\\b"), 1) << "one stroke";
}

TEST_F(PictureFile, AFailedSaveSaysWhyAndLeavesNoFile) {
  drawPlot();
  ASSERT_EQ(mkdir((dir + "taken.png").c_str(), 0755), 0);
  std::ofstream(dir + "plain") << "a file, not a folder";
  // Mode 0555 lets nobody but root create files here. Root is not held back by it, so the case is
  // added below only for other users.
  ASSERT_EQ(mkdir((dir + "locked").c_str(), 0555), 0);
  struct Case {
    std::string path;
    const char* error;  // what the line says; empty: any line
  } cases[] = {
      {dir + "missing/plot.png", "No such file or directory"},
      {dir + "plain/plot.svg", "Not a directory"},
      {dir + "taken.png", "Is a directory"},
      {dir + "plot.gif", ""},  // names the formats: below
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  if (geteuid() != 0) all.push_back({dir + "locked/plot.pdf", "Permission denied"});
  // Taken after the obstacles are made, so any later difference in the folder was left by a failed
  // save.
  const std::set<std::string> before = namesIn(dir);
  for (const Case& c : all) {
    std::string error;
    EXPECT_FALSE(savePicture(c.path, error)) << c.path;
    EXPECT_FALSE(error.empty()) << c.path;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    if (*c.error) {
      EXPECT_EQ(error, c.error) << c.path;
    }
    EXPECT_EQ(namesIn(dir), before) << c.path;
    EXPECT_EQ(namesIn(dir + "locked"), std::set<std::string>{});
  }
  std::string error;
  ASSERT_FALSE(savePicture(dir + "plot.gif", error));
  for (const picture::Format& f : picture::kFormats)
    EXPECT_NE(error.find(f.extension), std::string::npos) << f.extension << " in " << error;
}

TEST_F(PictureFile, ASaveReplacesAnOlderFile) {
  const std::string path = dir + "plot.png";
  std::ofstream(path) << "old";
  drawPlot();
  std::string error;
  ASSERT_TRUE(savePicture(path, error)) << error;
  // Skips the first byte of the signature, 0x89, and compares the three letters after it.
  EXPECT_EQ(readFile(path).substr(1, 3), "PNG");
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"plot.png"}));
}

}  // namespace
