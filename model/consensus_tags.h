// What the final rewrite of the ACE file needs of one contig after the contig
// itself has been reported and deleted: its name, a copy of its SNP sites with
// their genotypes, of its microsatellites and of its accepted indel loci.
#pragma once

#include <string>
#include <vector>

#include "model/indel_records.h"
#include "model/sites.h"

namespace Varisift {

class Contig;

struct ContigConsensusTags {
  std::string contigName;
  MarkedSites<SnpSite> snpSites;          // copies; manualIndelTag is never followed
  MarkedSites<RepeatSite> microsatellites;
  std::vector<indelLocResults> indelLoci;

  ContigConsensusTags() {}
  // Name, SNP sites, microsatellites and indel loci of the contig, in this order.
  explicit ContigConsensusTags(const Contig& contig);
};

}  // namespace Varisift
