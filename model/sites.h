// Site records of a contig and the container that keeps them by position.
//
// Every site class derives from MarkedSite, which carries the position, so one
// container template (MarkedSites) keeps any of them ordered.  Positions are
// padded consensus columns counted from 0 (the ACE file's 1-based padded
// positions less one), except for repeat sites, whose positions are those of
// the repeat finder.  Unpadded positions count from 1; 0 stands for none.
// Sites are values: a container owns its records and erasing one destroys it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lib/str.h"

namespace Varisift {

class MarkedSite {
 public:
  long position = 0;  // padded column from 0 (repeat finder's position for repeats)

  virtual ~MarkedSite() {}
  virtual long Position() const { return position; }
};

// A tag comment, the second base of the two tag classes.
class CommentedSite {
 public:
  Str comment;  // may hold several lines; consensus-tag lines end with '\n'

  // Three blanks and the comment's first line; "" for an empty comment.
  std::string CommentFirstLine() const;
};

// The genotype of one read at one SNP site.
struct Genotype {
  long readIndex = 0;       // index in Contig::readNames
  long readPosition = 0;    // the base's position in the read, read order, from 1
  char base1 = 0;           // primary call as the genotype call left it
  char base2 = 0;           // secondary call (same as base1 when homozygous)
  long qualityPercent = 0;  // 100 x genotype posterior, 0..99
  bool complemented = false;  // the read is complemented in the contig
  long peakPosition = 0;    // trace sample position of the base's peak
};

class ManualSite;

// A detected SNP site, or one forced by a manual column tag.
class SnpSite : public MarkedSite {
 public:
  long consensusPosition = 0;  // unpadded consensus position from 1
  long referencePosition = 0;  // unpadded reference position from 1; 0 = not covered / none
  float score = 0;             // site score, fraction 0..1
  char allele1 = 0;            // the smaller character of the two alleles
  char allele2 = 0;            // the other allele (equal alleles stored twice)
  bool genotypeListed = true;  // listed in GENOTYPE and written as a consensus tag
  bool columnListed = false;   // column has a manual SNP column tag (COLUMNGENOTYPE)
  bool manualIndel = false;    // column has a manual indel column tag
  const ManualSite* manualIndelTag = nullptr;  // that tag, in Contig::manualIndelSites; not owned
  std::vector<Genotype> genotypes;  // one per covering read, sorted by read name

  // position = padded column; the alleles are ordered here.
  SnpSite(long position, float score, char a, char b);
  SnpSite(const SnpSite&) = default;
  SnpSite& operator=(const SnpSite&) = default;
  ~SnpSite() override {}
};

// A tandem repeat (microsatellite) in repeat-finder positions.
class RepeatSite : public MarkedSite {
 public:
  long end = 0;         // first position after the repeat
  long unitLength = 0;  // length of the repeated unit
  ~RepeatSite() override {}
};

// A consensus tag read from the ACE file.
class ManualSite : public MarkedSite, public CommentedSite {
 public:
  long end = 0;  // the tag's end column (padded, from 0), inclusive
  Str tagType;   // the tag type as written in the ACE file
  ~ManualSite() override {}
};

// A read tag taken from a read's PHD file.
class ManualGenotype : public MarkedSite, public CommentedSite {
 public:
  long readPosition = 0;  // tag's first unpadded read position as written (read order)
  Str readName;           // the read's name
  Str tagType;            // the tag type
  ~ManualGenotype() override {}
};

// Sites of one class keyed by Position(); equal keys keep insertion order.
template <class T>
class MarkedSites {
 public:
  typedef std::multimap<long, T> Map;
  Map sites;
  typename Map::iterator cursor;  // sites.end() = unset

  MarkedSites() : sites(), cursor(sites.end()) {}
  MarkedSites(const MarkedSites& other) : sites(other.sites), cursor(sites.end()) {}
  MarkedSites& operator=(const MarkedSites& other) {
    if (this != &other) {
      sites = other.sites;
      cursor = sites.end();
    }
    return *this;
  }

  // Files a site under its position, after any sites already there.
  typename Map::iterator Insert(const T& site) {
    const MarkedSite& base = site;
    return sites.insert(typename Map::value_type(base.Position(), site));
  }
  std::size_t size() const { return sites.size(); }
  bool empty() const { return sites.empty(); }
};

}  // namespace Varisift
