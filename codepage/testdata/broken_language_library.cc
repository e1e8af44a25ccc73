// A language library that lacks its second entry point, for the translator's
// test of a half-bound library.
#include <string>

extern "C" __attribute__((visibility("default"))) bool GBtoBIG5(const std::string& source,
                                                                std::string& result) {
  result = source;
  return true;
}
