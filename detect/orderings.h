// Read-name order for the genotype records of a site and the sample records
// of a contig: both name their read by its index in the contig's read-name
// table, and the reports list them by name.
#pragma once

#include <string>
#include <vector>

#include "detect/sample.h"
#include "model/sites.h"

namespace Varisift {

template <class Names>
class GenotypeNameCompare {
 public:
  explicit GenotypeNameCompare(const Names& names) : names_(names) {}
  bool operator()(const Genotype& a, const Genotype& b) const {
    return names_[a.readIndex] < names_[b.readIndex];
  }

 private:
  const Names& names_;
};

class SampleSorter {
 public:
  explicit SampleSorter(const std::vector<std::string>& names) : names_(names) {}
  bool operator()(const Sample& a, const Sample& b) const {
    return names_[a.readIndex] < names_[b.readIndex];
  }

 private:
  const std::vector<std::string>& names_;
};

}  // namespace Varisift
