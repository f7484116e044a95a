#include "detect/base_codes.h"
#include "detect/het_indel_results.h"
#include "detect/indel_log_prob_tables.h"
#include "model/sequence.h"
#include "model/text_sequence.h"

namespace Varisift {

void Sequence::TestHetIndel(long, long, const TextSequence&, HetIndelResults& results,
                            const IndelLogProbTables&, long, long, bool, std::map<char, double>&,
                            std::map<char, long>&, double, long, double) const {
  results.pIndel = -1e20;
  results.pNonIndel = 0.0;
  results.pIndelIR = 0.0;
  results.downstreamLen = 0;
  results.indelLen = 0;
}

}  // namespace Varisift
