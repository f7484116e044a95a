// The read name chromaprep derives from a trace's name.
#include <gtest/gtest.h>

#include "tools/chromaprep/converter.h"

namespace {

// Feeds ReadNameOf a table of file names. The cases show a closing .gz dropped whether or not
// strip is set, one trace extension or a leading part of it dropped with strip, and names that
// would become empty kept whole.
TEST(ReadName, ExtensionsAndCompression) {
  struct Case {
    const char* listName;
    bool strip;
    const char* readName;
  } cases[] = {
      {"r7.ab1.gz", true, "r7"},   {"r7.ab1.gz", false, "r7.ab1"}, {"r7.abi", true, "r7"},
      {"r7.scf", true, "r7"},      {"r7.ab", true, "r7"},          {"r7.s", true, "r7"},
      {"r7.sc", true, "r7"},       {"r7.", true, "r7"},            {"r7.txt", true, "r7.txt"},
      {"r7.bi", true, "r7.bi"},    {"r7.f", true, "r7.f"},         {"a.b.scf", true, "a.b"},
      {"r.ab1.ab1", true, "r.ab1"}, {"r7", true, "r7"},            {"r7.gz", true, "r7"},
      {".gz", true, ".gz"},        {".ab1", true, ".ab1"},         {"r7.scf.gz", false, "r7.scf"},
  };
  for (const Case& c : cases) {
    const Varisift::Str name = Chromaprep::ReadNameOf(Varisift::Str(c.listName), c.strip);
    // Data and length build the string together, so exactly length characters are compared.
    EXPECT_EQ(std::string(name.data, name.length), c.readName) << c.listName << " strip " << c.strip;
  }
}

}  // namespace
