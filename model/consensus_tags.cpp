/*
 * Fills the record from the contig in the initializer list alone, taking the name from its
 * consensus.
 */
#include "model/consensus_tags.h"

#include "model/contig.h"

namespace Varisift {

ContigConsensusTags::ContigConsensusTags(const Contig& contig)
    : contigName(contig.consensus.name),
      snpSites(contig.snpSites),
      microsatellites(contig.microsatellites),
      indelLoci(contig.indelLoci) {}

}  // namespace Varisift
