// Runs of the program on generated and real projects, shared by the report
// tests: project generation, a run with updating off, the report with its
// run-dependent fields masked, a copy of the real project.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testkit.h"

namespace reportruns {

const std::string kReportTests = std::string(TEST_SOURCE_DIR) + "/report";

inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The text or XML report with its run-dependent fields masked and the
// project directory written as <dir>.
inline std::string Stable(const std::string& report, const std::string& dir) {
  return ReplaceAll(testkit::Mask(report, {"Build [^\n]*", "VARISIFT_THUMBPRINT   [0-9]+",
                                           "TIME                  [^\n]*", "build=\"[^\"]*\"",
                                           "<thumbprint>[0-9]+</thumbprint>",
                                           "<time>[^<]*</time>"}),
                    dir, "<dir>");
}

// Generates the project of a fixture description in dir/project.
inline std::string Generate(const testkit::TempDir& dir, const std::string& description) {
  const std::string project = dir / "project";
  const testkit::RunResult made = testkit::Run(FIXTURE_BIN, {description, project}, dir.path());
  EXPECT_EQ(made.status, 0) << made.err;
  return project;
}

// varisift in the project directory with updating off and a home directory
// of its own.
inline testkit::RunResult RunVarisift(const testkit::TempDir& dir, const std::string& project,
                                      std::vector<std::string> args) {
  testkit::MakeDirs(dir / "home");
  args.push_back("-update");
  args.push_back("off");
  return testkit::Run(VARISIFT_BIN, args, project, {{"HOME", dir / "home"}, {"PWD", project}});
}

// A project in `dir` whose ACE file has no contig.
inline void WriteEmptyProject(const testkit::TempDir& dir) {
  testkit::WriteFile(dir / "edit_dir/empty.ace", "AS 0 0\n");
  testkit::MakeDirs(dir / "phd_dir");
  testkit::MakeDirs(dir / "poly_dir");
}

// A copy of the real project of the shared data folder, or "" (then skip).
inline std::string CopyRealProject(const testkit::TempDir& dir) {
  const std::string shared = testkit::SharedData();
  if (shared.empty()) return "";
  const testkit::RunResult copy =
      testkit::Run("/bin/cp", {"-R", shared + "/projects/achlo", dir / "achlo"}, dir.path());
  EXPECT_EQ(copy.status, 0) << copy.err;
  return dir / "achlo";
}

}  // namespace reportruns
