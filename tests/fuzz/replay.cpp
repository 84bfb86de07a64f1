// Runs a fuzz target's LLVMFuzzerTestOneInput on given inputs, so that the seeds and every
// input a fuzzer ever found are replayed by any compiler, in every test run.
//   replay PATH...
// A PATH ending in ".seeds" holds one input per line (the line without its line break);
// a folder gives every file in it, in name order, each file one input; any other file is
// one input. A target that finds a fault aborts (or a sanitizer ends the program); this
// program prints each input's name before running it, so the last name printed is the culprit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int run(const std::string& name, const std::string& bytes) {
  std::fprintf(stderr, "%s\n", name.c_str());
  // A copy of exactly the input's size, so that a read past its end is caught.
  std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(copy.data(), copy.size());
  return 1;
}

std::string contents(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  long inputs = 0;
  for (int a = 1; a < argc; ++a) {
    const fs::path path = argv[a];
    if (fs::is_directory(path)) {
      std::vector<fs::path> files;
      for (const auto& entry : fs::directory_iterator(path))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
          files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) inputs += run(f.string(), contents(f));
    } else if (path.extension() == ".seeds") {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", argv[a]);
        return 2;
      }
      std::string line;
      for (int n = 1; std::getline(in, line); ++n)
        inputs += run(path.string() + ":" + std::to_string(n), line);
    } else {
      if (!fs::is_regular_file(path)) {
        std::fprintf(stderr, "replay: no file %s\n", argv[a]);
        return 2;
      }
      inputs += run(path.string(), contents(path));
    }
  }
  std::printf("%ld inputs replayed\n", inputs);
  return 0;
}
