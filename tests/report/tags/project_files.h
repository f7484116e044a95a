// Whole projects in black-box tests: one made by the fixture generator, a run
// of varisift in it, the three directories a run reads and rewrites, a
// snapshot of all their files, and a copy of a project.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/demo_contig.h"
#include "support/testkit.h"

namespace projectfiles {

inline const char* const kDirs[] = {"edit_dir", "phd_dir", "poly_dir"};

// Four individuals, one read per strand each: a homozygous G at 60, b
// heterozygous G at 80; the ACE file carries a tag of another program.
inline const std::string kProject = democontig::kHead + "tag comment 5 9 a user note\n" +
                                    democontig::kVariants + "individual c\nindividual d\n";

// The project of a fixture description, in dir/project.
inline std::string MakeProject(const testkit::TempDir& dir, const std::string& description) {
  testkit::WriteFile(dir / "fixture.txt", description);
  const testkit::RunResult made = testkit::Run(FIXTURE_BIN, {dir / "fixture.txt", dir / "project"}, dir.path());
  EXPECT_EQ(made.status, 0) << made.err;
  return dir / "project";
}

inline testkit::RunResult Varisift(const std::string& project, const std::vector<std::string>& args) {
  return testkit::Run(VARISIFT_BIN, args, project);
}

// Every file of the project's three directories by relative path.
inline std::map<std::string, std::string> Snapshot(const std::string& project) {
  std::map<std::string, std::string> files;
  for (const char* sub : kDirs) {
    for (const std::string& name : testkit::ListDir(project + "/" + sub)) {
      files[std::string(sub) + "/" + name] = testkit::ReadFile(project + "/" + sub + "/" + name);
    }
  }
  return files;
}

// The three directories of project `from` written anew below `to`.
inline void CopyProject(const std::string& from, const std::string& to) {
  for (const char* sub : kDirs) {
    for (const std::string& name : testkit::ListDir(from + "/" + sub)) {
      testkit::WriteFile(to + "/" + sub + "/" + name, testkit::ReadFile(from + "/" + sub + "/" + name));
    }
  }
}

}  // namespace projectfiles
