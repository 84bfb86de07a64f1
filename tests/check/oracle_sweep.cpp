// A larger sweep of the check's references against the oracle (oracle.h), for finding new
// mismatches by hand: `check_sweep [N [SEED [unknown]]]` draws N points of each kind (100 by
// default) and prints each mismatch, and with "unknown" each reference the check could not
// tell, then the counts. Not a test: it takes as long as N asks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/check/oracle.h"

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100;
  const unsigned seed = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 1;
  const bool unknown = argc > 3 && std::strcmp(argv[3], "unknown") == 0;
  long cases = 0, misses = 0;
  oracle::sweep(
      n, seed,
      [&](const std::string& what, const std::string& miss) {
        ++cases;
        if (miss.empty()) return;
        ++misses;
        std::printf("%s: %s\n", what.c_str(), miss.c_str());
      },
      unknown);
  std::printf("%ld cases, %ld mismatches\n", cases, misses);
  return misses == 0 ? 0 : 1;
}
