// The user guide (docs/guide.md) stays true to the program: its example
// .varisiftrc file works as the guide says.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "report/report_runs.h"
#include "support/testkit.h"

namespace {

// The indented lines after "An example:" in the guide.
std::string ExampleRcFile() {
  std::istringstream guide(testkit::ReadFile(std::string(TEST_SOURCE_DIR) + "/../docs/guide.md"));
  std::string line, example;
  bool inExample = false;
  while (std::getline(guide, line)) {
    if (line == "An example:") {
      inExample = true;
    } else if (inExample && line.compare(0, 4, "    ") == 0) {
      example += line.substr(4) + '\n';
    } else if (inExample && !example.empty()) {
      break;
    }
  }
  return example;
}

TEST(Guide, ExampleRcFileGivesTheSettingsItDescribes) {
  const std::string rc = ExampleRcFile();
  ASSERT_NE(rc.find("flag -source /_"), std::string::npos) << rc;
  testkit::TempDir dir;
  const std::string project =
      reportruns::Generate(dir, reportruns::kReportTests + "/../../examples/demo.fixture");
  testkit::WriteFile(project + "/.varisiftrc", rc);
  const testkit::RunResult run = reportruns::RunVarisift(dir, project, {});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Loading options from " + project + "/.varisiftrc\n"), std::string::npos)
      << run.err;
  // The report goes to edit_dir/report.txt with the -source and -ms settings.
  EXPECT_EQ(run.out, "");
  const std::string report = testkit::ReadFile(project + "/edit_dir/report.txt");
  EXPECT_NE(report.find("RC_FILE               " + project + "/.varisiftrc\n"), std::string::npos);
  EXPECT_NE(report.find("\n -source   /_\n -ms       on\nEND_COMMAND_LINE\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("\nBEGIN_MICROSATELLITE\n"), std::string::npos);
}

}  // namespace
