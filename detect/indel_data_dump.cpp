// The -idat dump of the indel detector on the standard output: the repeat
// sites a contig's search works around, one row per searched read under the
// column header, and the table of candidate loci.  Fields follow the
// standard output's adjustment (left while the report goes there).
#include <iomanip>
#include <iostream>

#include "detect/indel_detector.h"
#include "detect/repeats.h"
#include "model/contig.h"

namespace Varisift {

void IndelDetector::WriteRepeatSites(const Contig& contig) const {
  for (const auto& entry : contig.indelRepeats.sites) {
    const RepeatSite& site = entry.second;
    std::cout << std::setw(10) << site.position << ' ' << std::setw(10) << site.end << ' ' << std::setw(10)
              << site.unitLength << std::endl;
  }
}

void IndelDetector::WriteReadRows(Contig& contig) {
  // The rows' repeat positions follow the compare sequence as it is now.
  contig.indelRepeats.sites.clear();
  FindRepeats(*contig.compareSequence, contig.indelRepeats.sites, repeatLimits);
  std::cout << IDatHeader();
  for (auto& entry : readResults) {
    SetRepeatPosition(contig, entry.second);
    std::cout << std::setw(30) << entry.first.data << ' ' << entry.second;
  }
}

void IndelDetector::WriteLocusTable(const std::vector<IndelLocusResults>& loci) {
  std::cout << "posn indelLen msatPosn start end cardinality dbmsatPosn llr seqllr fracNR\n";
  for (const IndelLocusResults& locus : loci) {
    std::cout << locus.posn << ' ' << locus.indelLen << ' ' << locus.msatPosn << ' ' << locus.start << ' '
              << locus.end << ' ' << locus.cardinality << ' ' << locus.dbmsatPosn << ' ' << locus.llr << ' '
              << locus.seqllr << ' ' << locus.fracNR << '\n';
  }
}

}  // namespace Varisift
