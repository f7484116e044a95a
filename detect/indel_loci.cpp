// The indel detector's locus stage: the credible per-read indel positions are
// clustered into loci; each locus is scored from its best read's call and the
// share of nearby reads that carry a call; an accepted locus decides which
// reads (or individuals, with -source) carry the indel and genotypes the
// other covering reads with one of two models of their alignment features.
// The accepted loci, their navigation records and the read genotypes go into
// the contig.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "detect/indel_detector.h"
#include "detect/indel_read_stats.h"
#include "lib/progress_meter.h"
#include "model/contig.h"
#include "model/sequence.h"
#include "model/text_sequence.h"

namespace Varisift {

namespace {

// e^x / (e^x + 1), the logistic form of the scores; 1 where e^x overflows.
double Logistic(double x) {
  const double e = std::exp(x);
  return std::isinf(e) ? 1.0 : e / (e + 1.0);
}

int Percent(double probability) { return static_cast<int>(100.0 * probability); }

// A value and the read that holds it, per individual: the first read sets
// it, a later one replaces it only with a strictly greater value.
typedef std::map<std::string, std::pair<long, std::string> > Maxima;

void TakeMaximum(Maxima& maxima, const std::string& source, long value, const std::string& name) {
  auto found = maxima.find(source);
  if (found == maxima.end()) {
    maxima[source] = std::make_pair(value, name);
  } else if (value > found->second.first) {
    found->second = std::make_pair(value, name);
  }
}

bool HoldsMaximum(const Maxima& maxima, const std::string& source, const std::string& name) {
  auto found = maxima.find(source);
  return found != maxima.end() && found->second.second == name;
}

// First genotyping model: the read's inserted bases across the locus.
double InsertModel(long q, long g, long indelLen) {
  const int m = std::labs(g) == std::labs(indelLen) ? 1 : 0;
  const double c1 = m == 1 ? -0.281148848138874 : 0.0;
  return -0.25 + c1 + 0.00272437450100015 * q - 0.0385576993420154 + 0.00854006152856924 * g +
         static_cast<double>(-q) * -0.000172154501403896 + 0.0187640495225078 * q * m +
         0.0288422749313078 * m * g;
}

// Second genotyping model: the read's alignment gaps and peak spacing.
double SpacingModel(const IndelReadStats& stats, long indelLen) {
  const long u = stats.meanQuality, v = stats.gapQuality, z = stats.gapCount;
  double r = stats.spacingRatio;
  if (std::isnan(r)) r = 0.0;
  r = std::min(std::max(r, 0.0), 0.9);
  const long length = std::labs(indelLen);
  const long d = std::labs(z - length);
  const int m = std::labs(z) == length ? 1 : 0;
  const double c2 = m == 1 ? -0.486202252566915 : 0.0;
  return 0.0506030245420493 - 0.00156758524951692 * u + 0.00113618396912132 * v - 0.203681459025255 * r -
         0.0212198670471427 * z + c2 + 0.000708493021432151 * d + 6.53748071090512e-05 * (u * v) +
         0.000954681944173997 * (u * z) + 0.0137668025870029 * m * u - 3.53178205337549e-05 * u * d -
         0.000430013497653583 * (v * z) + 0.00801777130628981 * m * v - 7.81197469274188e-05 * v * d +
         0.022937829431908 * r * z + 0.119481352342635 * m * r + 0.00455517543391641 * r * d +
         0.00831485687223078 * m * z - 9.7597660122546e-05 * d * z - 0.25;
}

// The individual of a read at a locus: its source ID, or, when its name
// yields none, the read alone, as in the column scoring.  The key of such a
// read is a NUL followed by its name, which no source ID cut from a name can
// equal.
std::string IndividualOf(const Sequence& read, const Contig& contig) {
  std::string id = read.GetSourceIdString(contig.sourceIdLength, contig.sourceIdStart);
  if (id.empty()) id = std::string(1, '\0') + read.name;
  return id;
}

}  // namespace

void IndelDetector::AnalyzeLoci(Contig& contig) {
  // Complemented reads report the upper end of the mixed stretch.
  for (auto& entry : readResults) {
    HetIndelResults& r = entry.second;
    if (r.complement) r.indelPosn = std::max(r.indelPosn - std::labs(r.indelLen), 1L);
  }
  std::vector<long> positions;
  for (const auto& entry : readResults) {
    if (entry.second.llr > -1.0) positions.push_back(entry.second.indelPosn);
  }
  if (showIndelData) WriteReadRows(contig);
  if (!positions.empty()) {
    std::unique_ptr<std::vector<IndelLocusResults> > loci = FindLoci(positions, 50, 50);
    std::cerr << "Analyzing " << loci->size() << " indel loci." << std::endl;
    ProgressMeter meter(static_cast<int>(loci->size()));
    for (IndelLocusResults& locus : *loci) {
      meter.Step(nullptr);
      AnalyzeLocus(contig, locus);
    }
    if (showIndelData) WriteLocusTable(*loci);
  }
  contig.indelRepeats.sites.clear();
}

void IndelDetector::AnalyzeLocus(Contig& contig, IndelLocusResults& L) {
  const TextSequence& compare = *contig.compareSequence;
  const long C = compare.unpaddedLength;
  const bool individuals = contig.sourceIdLength != 0;
  auto inLocus = [&L](const HetIndelResults& r) { return L.start <= r.indelPosn && r.indelPosn <= L.end; };

  // Locus statistics from the calls inside the cluster.
  indelNavData nav;
  L.seqllr = L.llr = -1e20;
  L.dbmsatPosn = -1;
  L.cardinality = 0;
  for (const auto& entry : readResults) {
    const HetIndelResults& r = entry.second;
    if (!inLocus(r)) continue;
    if (L.dbmsatPosn == -1 && r.dbmsatPosn != -1) L.dbmsatPosn = r.dbmsatPosn;
    ++L.cardinality;
    if (r.llr > L.seqllr) {
      L.seqllr = r.llr;
      L.posn = r.indelPosn;
      L.indelLen = r.indelLen;
      L.msatPosn = r.msatPosn;
      nav.readName = entry.first;
      nav.readScore = Percent(Logistic(r.llr));
    }
  }
  if (L.cardinality == 0) return;

  // Score and acceptance.
  const double s = L.seqllr;
  const long near = CountReadsNear(L.posn, contig, 3);
  const double f = L.fracNR = static_cast<double>(L.cardinality) / (static_cast<double>(near) + 0.0001);
  L.llr = 0.060773 + 0.1379427 * s + 1.2477933 * f - 0.0047538 * s * s - 1.7787847 * f * f -
          0.0364597 * s * f - std::log(0.3);
  const int score = Percent(Logistic(L.llr));
  if (contig.indelScoreLimit > static_cast<float>(score)) return;
  indelLocResults locus;
  locus.posn = L.posn;
  long column = 0;
  locus.paddedPosn = PositionColumn(compare, L.posn, column) ? column : 0;
  locus.indelLen = L.indelLen;
  locus.score = score;
  locus.start = L.start;
  locus.end = L.end;
  locus.msatPosn = L.msatPosn;
  locus.dbmsatPosn = L.dbmsatPosn;
  locus.hidden = false;
  locus.llr = L.llr;
  nav.locusScore = score;
  nav.posn = L.posn;
  nav.indelLen = L.indelLen;
  nav.msatPosn = L.msatPosn;

  // The reads with a called base near the locus.
  std::map<std::string, std::pair<char, std::string> > labels;  // name -> (label, individual)
  std::map<std::string, std::pair<double, int> > probability;   // name -> (probability, percent)
  std::map<std::string, std::pair<long, long> > position;       // name -> (indel position, length)
  const long lo = std::max(L.posn - 10, 10L), hi = std::min(L.posn + 10, C - 10);
  for (Sequence* read : contig) {
    if (!read->HasBaseInRange(lo, hi)) continue;
    labels[read->name] = std::make_pair('a', individuals ? IndividualOf(*read, contig) : std::string());
  }

  // Positive calls.
  if (!individuals) {
    for (const auto& entry : readResults) {
      const HetIndelResults& r = entry.second;
      if (!inLocus(r)) continue;
      const std::string name(entry.first.data);
      const double x = r.llr + 0.5;
      const double p = Logistic(x);
      probability[name] = std::make_pair(p, Percent(p));
      if (x >= 0) {
        position[name] = std::make_pair(r.indelPosn, r.indelLen);
        labels[name].first = 'p';
      } else {
        position[name] = std::make_pair(0L, 0L);
      }
    }
  } else {
    // Each individual's best read by its call inside the locus.
    std::map<std::string, std::pair<double, std::string> > best;  // source ID -> (call value, read)
    for (const auto& label : labels) {
      double call = -7.0;
      auto range = readResults.equal_range(Str(label.first));
      for (auto it = range.first; it != range.second; ++it) {
        if (inLocus(it->second)) call = it->second.llr;
      }
      const std::string& source = label.second.second;
      auto found = best.find(source);
      if (found == best.end()) {
        best[source] = std::make_pair(call, label.first);
      } else if (call > found->second.first) {
        found->second = std::make_pair(call, label.first);
      }
    }
    // Allele frequency by two rounds of expectation maximisation.
    std::map<std::string, double> posterior;
    double p = 0.05;
    for (int round = 0; round < 2; ++round) {
      double sum = 0.0;
      for (const auto& individual : best) {
        const double odds = p / (1.0 - p) * std::exp(individual.second.first);
        const double q = std::isinf(odds) ? 1.0 : odds / (odds + 1.0);
        posterior[individual.first] = q;
        sum += q;
      }
      p = best.empty() ? 0.05 : std::max(sum / static_cast<double>(best.size()), 0.05);
    }
    // A positive individual takes its indel from its best read's record; one
    // whose best read has no record has no indel to take and counts as not
    // positive.
    std::map<std::string, std::pair<long, long> > carried;  // positive source ID -> (position, length)
    for (const auto& individual : best) {
      if (posterior[individual.first] < 0.5) continue;
      auto record = readResults.find(Str(individual.second.second));
      if (record == readResults.end()) continue;
      carried[individual.first] = std::make_pair(record->second.indelPosn, record->second.indelLen);
    }
    for (auto& label : labels) {
      if (label.second.first != 'a') continue;
      const std::string& source = label.second.second;
      const double q = posterior[source];
      probability[label.first] = std::make_pair(q, Percent(q));
      auto found = carried.find(source);
      if (found != carried.end()) {
        label.second.first = 'p';
        position[label.first] = found->second;
      } else {
        position[label.first] = std::make_pair(0L, 0L);
      }
    }
  }
  bool positive = false;
  for (const auto& label : labels) positive = positive || label.second.first == 'p';
  if (!positive) return;
  contig.indelLoci.push_back(locus);
  contig.indelNavRecords.push_back(nav);

  // Features of the other covering reads over the genotyping window.
  const long w = std::min(6 * std::labs(L.indelLen) + 50, 120L);
  const long h = w / 2;
  const long a = std::max(L.posn - h, 10L), b = std::min(L.posn + h, C - 10);
  std::map<std::string, std::pair<double, double> > features;  // name -> (s1, s2)
  Maxima insertQuality, meanQuality, gapQuality;
  int hits = 0;
  for (auto& label : labels) {
    if (label.second.first != 'a') continue;
    features[label.first] = std::make_pair(-100.0, -100.0);
    Sequence* read = contig.GetSequence(label.first);
    if (read == nullptr || !read->valid) {
      label.second.first = 'z';
      continue;
    }
    const IndelReadStats stats = read->IndelRegionStats(a, b - a, compare);
    const double s1 = InsertModel(stats.insertQuality, stats.gapCount, L.indelLen);
    features[label.first].first = s1;
    if (!stats.valid) {
      label.second.first = 'z';
    } else if (s1 > 0.2) {
      ++hits;
    }
    if (individuals) {
      TakeMaximum(insertQuality, label.second.second, stats.insertQuality, label.first);
      TakeMaximum(meanQuality, label.second.second, stats.meanQuality, label.first);
    }
  }
  const bool insertModel = hits >= 2;
  if (!insertModel) {
    for (auto& feature : features) {
      const std::pair<char, std::string>& label = labels[feature.first];
      if (label.first == 'z') continue;
      Sequence* read = contig.GetSequence(feature.first);
      if (read == nullptr) continue;
      const IndelReadStats stats = read->IndelPeakSpacingStats(a, b - a, compare);
      feature.second.second = SpacingModel(stats, L.indelLen);
      if (individuals) TakeMaximum(gapQuality, label.second, stats.gapQuality, feature.first);
    }
  }

  // At most two representatives per individual.
  if (individuals) {
    const Maxima& deciding = insertModel ? insertQuality : gapQuality;
    for (auto& label : labels) {
      if (label.second.first != 'a') continue;
      const std::string& source = label.second.second;
      if (deciding.find(source) == deciding.end()) continue;
      const std::pair<double, double>& s12 = features[label.first];
      const double own = insertModel ? s12.first : s12.second;
      if (HoldsMaximum(deciding, source, label.first) && own > 0.2) {
        label.second.first = insertModel ? 'l' : 's';
      } else if (HoldsMaximum(meanQuality, source, label.first)) {
        label.second.first = insertModel ? 's' : 'l';
      } else {
        label.second.first = 'w';
      }
    }
  }

  // Genotype codes.
  long locusColumn = 0;
  const bool hasColumn = PositionColumn(compare, L.posn, locusColumn);
  std::map<Str, indelGtResults> genotypes;
  for (const auto& label : labels) {
    const std::string& name = label.first;
    const char mark = label.second.first;
    Sequence* read = contig.GetSequence(name);
    auto p = probability.find(name);
    indelGtResults g;
    if (mark == 'z' || (individuals && p == probability.end())) {
      g.code = 'N';
      g.probability = 0.0;
      g.score = -1;
    } else if (mark == 'p') {
      g.code = 'H';
      g.indelPosn = position[name].first;
      g.indelLen = position[name].second;
      g.probability = p != probability.end() ? p->second.first : 0.0;
      g.score = p != probability.end() ? p->second.second : 0;
      if (read != nullptr) read->indelHet = true;
    } else if (mark == 'w') {
      g.code = 'w';
      g.probability = 0.0;
      g.score = -1;
    } else {
      g.probability = p != probability.end() ? p->second.first : 0.0;
      g.score = p != probability.end() ? p->second.second : 0;
      const std::pair<double, double>& s12 = features[name];
      g.code = insertModel ? (s12.first > 0.2 ? 'L' : 'S') : (s12.second > 0.2 ? 'S' : 'L');
    }
    if (read == nullptr || !hasColumn || !read->IsCalledBase(locusColumn)) {
      g.code = 'X';
      g.readPosn = 10;
    } else {
      g.readPosn = read->GetReadPosition(locusColumn);
    }
    g.posn = L.posn;
    g.msatPosn = L.msatPosn;
    genotypes[Str(name)] = g;
  }
  if (!locus.hidden && contig.indelGenotypes.find(L.posn) == contig.indelGenotypes.end())
    contig.indelGenotypes[L.posn] = genotypes;
}

}  // namespace Varisift
