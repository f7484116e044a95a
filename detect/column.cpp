// Individuals and the column score: per-strand combination of the reads'
// log-odds, a Hardy-Weinberg model with a prior variant frequency of 0.05,
// posterior genotypes, and the logistic column score.
#include "detect/column.h"

#include <cfloat>
#include <cmath>
#include <iterator>
#include <memory>

#include "input/parameters.h"
#include "model/sequence.h"

namespace Varisift {

namespace {

// The log-odds of one strand's reads: the largest positive value plus the
// smallest negative one (each 0 when there is none), so that the reads count
// with their strongest value of each sign, in whatever order they come.
struct StrandEvidence {
  float largest = 0.0f;
  float smallest = 0.0f;
  void Add(float value) {
    if (value > largest) largest = value;
    if (value < smallest) smallest = value;
  }
  float Total() const { return largest + smallest; }
};

// e^x in single precision; a weight too large for a float is held at the
// largest float, so that the model's ratios stay finite.
float Weight(float logOdds) {
  const float weight = std::exp(logOdds);
  if (std::isinf(weight)) return FLT_MAX;
  if (std::isnan(weight)) return 0.0f;
  return weight;
}

}  // namespace

// ---- Source ----

Source::Source(Sequence* first, char sourceIdSpec, long sourceIdStart) { Reset(first, sourceIdSpec, sourceIdStart); }

void Source::Reset(Sequence* first, char sourceIdSpec, long sourceIdStart) {
  // The first list node is kept for the new first read.
  if (!empty()) erase(std::next(begin()), end());
  id.Clear();
  idStart = 0;
  homLogOdds = hetLogOdds = homWeight = hetWeight = 0.0f;
  maxHom[0] = maxHom[1] = maxHet[0] = maxHet[1] = -80.0f;
  homAllele[0] = homAllele[1] = hetAllele[0] = hetAllele[1] = 0;
  posterior = 0.0f;
  genotypeClass = 0;
  allele = 0;
  if (empty()) {
    PushBack(first);
  } else {
    front() = first;
    cursor = begin();
  }
  if (sourceIdSpec != 0) {
    idStart = sourceIdStart;
    id.Set(first->GetSourceIdString(sourceIdSpec, sourceIdStart).c_str());
  }
}

Source::~Source() = default;

bool Source::AddSequence(Sequence* read) {
  if (id.length == 0) return false;
  if (!read->NameMatches(id, idStart)) return false;
  PushBack(read);
  return true;
}

float Source::EstimateFrequency() {
  maxHom[0] = maxHom[1] = -80.0f;
  maxHet[0] = maxHet[1] = -80.0f;
  homAllele[0] = homAllele[1] = 0;
  hetAllele[0] = hetAllele[1] = 0;
  StrandEvidence hom[2], het[2];
  for (Sequence* read : *this) {
    const int s = read->complemented ? 1 : 0;
    float hetScore = 0.0f, homScore = 0.0f;
    read->GetSiteScores(hetScore, homScore);
    if (homScore > maxHom[s]) {
      maxHom[s] = homScore;
      homAllele[s] = read->GetAlleleBase();
    }
    hom[s].Add(homScore);
    if (hetScore > maxHet[s]) {
      maxHet[s] = hetScore;
      hetAllele[s] = read->GetAlleleBase();
    }
    het[s].Add(hetScore);
  }
  homLogOdds = hom[0].Total() + hom[1].Total();
  hetLogOdds = het[0].Total() + het[1].Total();
  homWeight = Weight(homLogOdds);
  hetWeight = Weight(hetLogOdds);
  const float h = static_cast<float>(0.0025 * homWeight);
  const float e = static_cast<float>(0.095 * hetWeight);
  return (h + 0.5f * e) / (h + 0.9025f + e);
}

char Source::AssignGenotype(float& maxHomLogOdds, float& maxHetLogOdds, float frequency) {
  if (homLogOdds > maxHomLogOdds) maxHomLogOdds = homLogOdds;
  if (hetLogOdds > maxHetLogOdds) maxHetLogOdds = hetLogOdds;
  const float p = frequency;
  const float r = 1.0f - p;
  const float a = p * p * homWeight;
  const float b = 2.0f * p * r * hetWeight;
  const float sum = a + b + r * r;
  homWeight = a / sum;
  hetWeight = b / sum;
  const float reference = 1.0f - homWeight - hetWeight;
  if (reference > homWeight && reference > hetWeight) {
    genotypeClass = 0;
    posterior = reference;
    allele = 0;
  } else if (homWeight > hetWeight) {
    genotypeClass = 1;
    posterior = homWeight;
    allele = maxHom[1] > maxHom[0] ? homAllele[1] : homAllele[0];
  } else {
    genotypeClass = 2;
    posterior = hetWeight;
    allele = maxHet[1] > maxHet[0] ? hetAllele[1] : hetAllele[0];
  }
  // A posterior that is not a number (no evidence a float can hold) counts
  // as no certainty at all.
  if (std::isnan(posterior)) posterior = 0.0f;
  return static_cast<char>(genotypeClass);
}

char Source::ApplyGenotype(char consensusBase, char& variant, float& probability) {
  for (Sequence* read : *this) {
    read->SetGenotype(consensusBase, allele, static_cast<Sequence::Genotype_t>(genotypeClass), posterior);
  }
  variant = allele;
  probability = posterior;
  return static_cast<char>(genotypeClass);
}

void Source::SetAllele(char base) {
  for (Sequence* read : *this) {
    read->SetGenotype(base, base, Sequence::HomozygousFirst, posterior);
  }
}

// ---- Column ----

Column::~Column() {
  DeleteAll();
  DeleteElements(spare_);
}

void Column::DeleteAll() {
  spare_.splice(spare_.end(), *this);
  cursor = end();
}

void Column::SetParameters(const Parameters& settings) {
  settings.GetSource(sourceIdSpec, sourceIdStart);
  snpMode = settings.snpMode;
  hetOnly = snpMode == 2;
}

Source* Column::FindSource(const std::string& name) const {
  if (sourceIdStart >= 0) {
    // Position form: the ID stands at its fixed place in the name.
    const size_t length = static_cast<unsigned char>(sourceIdSpec);
    const size_t start = static_cast<size_t>(sourceIdStart);
    if (start >= name.size() || start + length > name.size()) return nullptr;
    auto found = byId_.find(name.substr(start, length));
    return found == byId_.end() ? nullptr : found->second.source;
  }
  // Delimiter form: an ID runs from one delimiter to the next, so the IDs a
  // name can carry are the stretches between consecutive delimiters; the
  // earliest Source among them takes the read.
  const Indexed* best = nullptr;
  size_t from = name.find(sourceIdSpec);
  while (from != std::string::npos) {
    const size_t to = name.find(sourceIdSpec, from + 1);
    if (to == std::string::npos) break;
    auto found = byId_.find(name.substr(from, to - from + 1));
    if (found != byId_.end() && (best == nullptr || found->second.order < best->order)) best = &found->second;
    from = to;
  }
  return best == nullptr ? nullptr : best->source;
}

void Column::AddSequence(Sequence* read) {
  if (empty()) byId_.clear();
  if (sourceIdSpec != 0) {
    Source* source = FindSource(read->name);
    if (source != nullptr && source->AddSequence(read)) return;
  }
  Source* added;
  if (spare_.empty()) {
    std::unique_ptr<Source> source(new Source(read, sourceIdSpec, sourceIdStart));
    added = source.get();
    PushBack(source);
  } else {
    // The spare's node moves to the end of the list, its Source with it.
    splice(end(), spare_, spare_.begin());
    cursor = std::prev(end());
    added = *cursor;
    added->Reset(read, sourceIdSpec, sourceIdStart);
  }
  if (added->id.length > 0) {
    // A later Source of the same ID is never offered a read: the first keeps it.
    byId_.insert(std::make_pair(std::string(added->id.data, static_cast<size_t>(added->id.length)),
                                Indexed{added, size()}));
  }
}

float Column::Score() {
  if (empty()) return 0.0f;
  float sum = 0.0f;
  for (Source* source : *this) sum += source->EstimateFrequency();
  float p = sum / static_cast<float>(size());
  if (p < 0.05f) p = 0.05f;
  float maxHom = 0.0f, maxHet = 0.0f;
  char best = 0;
  for (Source* source : *this) {
    const char admitted = static_cast<char>(source->AssignGenotype(maxHom, maxHet, p) & snpMode);
    if (admitted > best) best = admitted;
  }
  if (best == 0) return 0.0f;
  if (hetOnly && maxHom > 4.6f) maxHom = 4.6f;
  const double score = 1.0 - 1.0 / (1.0 + std::exp(maxHet - 7.5810998322) + std::exp(maxHom - 8.5684864858));
  return static_cast<float>(score);
}

char Column::GetAllele(char consensusBase) {
  char best = consensusBase;
  float bestPosterior = 0.0f;
  for (Source* source : *this) {
    char variant = 0;
    float probability = 0.0f;
    const char genotype = source->ApplyGenotype(consensusBase, variant, probability);
    if (genotype != 0 && probability > bestPosterior) {
      best = variant;
      bestPosterior = probability;
    }
  }
  return best;
}

void Column::SetAllele(char base) {
  for (Source* source : *this) source->SetAllele(base);
}

}  // namespace Varisift
