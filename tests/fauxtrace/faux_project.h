// A scratch project directory for running fauxtrace, and a listing of every
// file below it.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/testkit.h"

namespace fauxexpect {

class Project {
 public:
  // With the three output directories unless told otherwise.
  explicit Project(bool withDirs = true) {
    if (withDirs)
      for (const char* d : {"chromat_dir", "phd_dir", "poly_dir"}) testkit::MakeDirs(dir / d);
  }
  std::string path() const { return dir.path(); }
  std::string operator/(const std::string& relative) const { return dir / relative; }

  // Runs fauxtrace in `cwd` (the project directory by default) with PWD set.
  testkit::RunResult Run(const std::vector<std::string>& args, const std::string& cwd = "") const {
    const std::string where = cwd.empty() ? dir.path() : cwd;
    return testkit::Run(FAUXTRACE_BIN, args, where, {{"PWD", where}});
  }

  // Relative paths of all plain files below the project, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    Walk(dir.path(), "", out);
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  static void Walk(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
    DIR* d = opendir((root + "/" + rel).c_str());
    if (d == nullptr) return;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      const std::string sub = rel.empty() ? name : rel + "/" + name;
      struct stat st;
      if (stat((root + "/" + sub).c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode))
        Walk(root, sub, out);
      else
        out.push_back(sub);
    }
    closedir(d);
  }

  testkit::TempDir dir;
};

}  // namespace fauxexpect
