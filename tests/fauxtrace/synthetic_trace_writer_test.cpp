// SyntheticTraceWriter on its own: the project directory it derives from the
// working directory, and the records it refuses before writing anything.
#include <gtest/gtest.h>

#include <string>

#include "tools/fauxtrace/synthetic_trace.h"
#include "tools/fauxtrace/synthetic_trace_writer.h"

namespace {

using Varisift::Str;
using Varisift::SyntheticTraceWriter;

TEST(FauxtraceWriter, ProjectDirectoryLeavesOutOnlyAWholeLastEditDir) {
  const struct {
    const char* cwd;
    const char* project;
  } cases[] = {
      {"/p/edit_dir/", "/p/"},
      {"/edit_dir/", "/"},
      {"edit_dir/", ""},
      {"/p/myedit_dir/", "/p/myedit_dir/"},
      {"/p/edit_dir/sub/", "/p/edit_dir/sub/"},
      {"/p/edit_dirs/", "/p/edit_dirs/"},
      {"/p/", "/p/"},
      {"/", "/"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(SyntheticTraceWriter::ProjectDirectory(Str(c.cwd)).data, c.project) << c.cwd;
}

// Directories that cannot be written: a record that got past the checks
// reports WriteFailed, one refused by them reports why, and nothing is made.
void Unwritable(SyntheticTraceWriter& w) {
  w.chromatDir = "/nonexistent-fauxtrace-dir/";
  w.phdDir = w.chromatDir;
  w.polyDir = w.chromatDir;
}

TEST(FauxtraceWriter, RefusesUnsafeNamesAndOverlongSequences) {
  SyntheticTraceWriter plain(Str("59"), Str(".REF"), false, false);
  Unwritable(plain);
  EXPECT_EQ(plain.WriteSequence(Str("ok"), Str("AC")), SyntheticTraceWriter::WriteFailed);
  for (const char* bad : {"", ".", "..", "a/b", "/abs", "../up"})
    EXPECT_EQ(plain.WriteSequence(Str(bad), Str("AC")), SyntheticTraceWriter::BadName) << bad;
  // "..." and names beginning with a dot are plain file names.
  EXPECT_EQ(plain.WriteSequence(Str("..."), Str("AC")), SyntheticTraceWriter::WriteFailed);

  SyntheticTraceWriter slashSuffix(Str("59"), Str("/x"), true, false);
  Unwritable(slashSuffix);
  EXPECT_EQ(slashSuffix.WriteSequence(Str("chr1"), Str("AC")), SyntheticTraceWriter::BadName);

  const long most = Varisift::SyntheticTrace::kMaxLetters;
  const std::string letters(static_cast<size_t>(most), 'N');
  EXPECT_EQ(plain.WriteSequence(Str("long"), Str(letters)), SyntheticTraceWriter::WriteFailed);
  EXPECT_EQ(plain.WriteSequence(Str("long"), Str(letters + "A")), SyntheticTraceWriter::TooLong);
  // Characters that are not letters do not count.
  EXPECT_EQ(plain.WriteSequence(Str("long"), Str(letters + "-*12 ")),
            SyntheticTraceWriter::WriteFailed);
}

}  // namespace
