// Black-box runs of varisift on projects of the fixture generator and the
// blocks of the text report they write.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/testkit.h"

namespace detect_black_box {

// Writes the project of `description` (plus `extra` statements) into dir.
inline void MakeProject(const testkit::TempDir& dir, const std::string& description, const std::string& extra = "") {
  testkit::WriteFile(dir / "fixture.txt", description + extra);
  const testkit::RunResult made = testkit::Run(FIXTURE_BIN, {dir / "fixture.txt", dir / "project"}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
}

inline testkit::RunResult Varisift(const testkit::TempDir& dir, std::vector<std::string> args) {
  return testkit::Run(VARISIFT_BIN, args, dir / "project");
}

// The lines of one block of one contig in a text report.
inline std::vector<std::string> Block(const std::string& report, const std::string& contig, const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(report);
  std::string line, current;
  bool inContig = false, inBlock = false, expectName = false;
  while (std::getline(in, line)) {
    if (line == "BEGIN_CONTIG") {
      expectName = true;
      continue;
    }
    if (expectName) {
      inContig = line == contig;
      expectName = false;
      continue;
    }
    if (!inContig) continue;
    if (line == "BEGIN_" + name) {
      inBlock = true;
    } else if (line == "END_" + name) {
      inBlock = false;
    } else if (inBlock) {
      lines.push_back(line);
    }
  }
  return lines;
}

inline std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// One INDELPOLY line.
struct Locus {
  long posn = 0, start = 0, end = 0, length = 0, score = 0;
};

// The INDELPOLY lines of a contig.
inline std::vector<Locus> Loci(const std::string& report, const std::string& contig) {
  std::vector<Locus> loci;
  for (const std::string& line : Block(report, contig, "INDELPOLY")) {
    const std::vector<std::string> w = Words(line);
    if (w.size() < 5) {
      ADD_FAILURE() << "malformed INDELPOLY line: " << line;
      continue;
    }
    loci.push_back(Locus{std::atol(w[0].c_str()), std::atol(w[1].c_str()), std::atol(w[2].c_str()),
                         std::atol(w[3].c_str()), std::atol(w[4].c_str())});
  }
  return loci;
}

// Read name -> call text ("+-", "++", "--", "NN") of every INDELGENOTYPE line.
inline std::map<std::string, std::string> Calls(const std::string& report, const std::string& contig) {
  std::map<std::string, std::string> calls;
  for (const std::string& line : Block(report, contig, "INDELGENOTYPE")) {
    const std::vector<std::string> w = Words(line);
    if (w.size() < 6) {
      ADD_FAILURE() << "malformed INDELGENOTYPE line: " << line;
      continue;
    }
    calls[w[3]] = w.back();
  }
  return calls;
}

// The -idat read rows of the reads whose names begin with `prefix`: read
// name -> its row's words (the name, then the twenty columns).
inline std::map<std::string, std::vector<std::string> > DataRows(const std::string& out, const std::string& prefix) {
  std::map<std::string, std::vector<std::string> > rows;
  std::istringstream in(out);
  bool header = false;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = Words(line);
    if (!w.empty() && w[0] == "seqName") {
      header = true;
      EXPECT_EQ(w.size(), 21u) << line;
      continue;
    }
    if (header && w.size() == 21 && w[0].rfind(prefix, 0) == 0) rows[w[0]] = w;
  }
  return rows;
}

}  // namespace detect_black_box
