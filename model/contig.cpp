#include "model/contig.h"


namespace Varisift {

Contig::Contig(const Parameters* settings)
    : parameters(settings),
      compareSequence(&consensus),
      paddedLength(0),
      maxIndelLength(0),
      indelSearch(false),
      sourceIdLength(0),
      sourceIdStart(0),
      indelScoreLimit(80.0f) {}

Contig::~Contig() {
  std::vector<long>().swap(sourceCounts);
  DeleteAll();
}

void Contig::SetConsensus(const std::string& padded) {
  consensus.SetSequence(padded);
  paddedLength = static_cast<long>(padded.size());
  sourceCounts.assign(padded.size(), 0);
}

Sequence* Contig::GetSequence(const std::string& name) const {
  std::map<std::string, Sequence*>::const_iterator found = readsByName.find(name);
  return found == readsByName.end() ? nullptr : found->second;
}

void Contig::SortSequencesByName() {
  sort(SequenceNameLess);
}

}  // namespace Varisift
