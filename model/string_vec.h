// The read-name table of a contig: the names of its accepted reads in the
// order of their AF lines, so that a read's index (kept in genotype and sample
// records) turns back into its name, and the length of the longest name, by
// which the reports pad their name columns.
#pragma once

#include <string>
#include <vector>

namespace Varisift {

struct StringVec {
  std::vector<std::string> names;  // by read index (0-based, AF order)
  long longest = 0;                // length of the longest name; 0 while empty

  // Appends a name; returns its read index.
  long Append(const std::string& name) {
    if (static_cast<long>(name.size()) > longest) longest = static_cast<long>(name.size());
    names.push_back(name);
    return static_cast<long>(names.size()) - 1;
  }
};

}  // namespace Varisift
