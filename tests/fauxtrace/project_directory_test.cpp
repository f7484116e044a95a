// The project directory of fauxtrace: the working directory less a whole last
// component "edit_dir".
#include <gtest/gtest.h>

#include "tools/fauxtrace/synthetic_trace_writer.h"

namespace {

TEST(FauxtraceProjectDirectory, OnlyAWholeLastEditDirIsLeftOut) {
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
    EXPECT_STREQ(Varisift::SyntheticTraceWriter::ProjectDirectory(Varisift::Str(c.cwd)).data,
                 c.project)
        << c.cwd;
}

}  // namespace
