// The reads that cover one contig column, grouped into individuals, with the
// population model that scores the column for a single-nucleotide
// polymorphism and genotypes every individual there.
#pragma once

#include <string>
#include <unordered_map>

#include "lib/str.h"
#include "model/read_lists.h"

namespace Varisift {

class Parameters;
class Sequence;

// One individual at one column: the reads whose names carry the same source
// ID (or a single read when source IDs are not in use).  The reads stay owned
// by their contig.
class Source : public SList<Sequence> {
 public:
  Source(Sequence* first, char sourceIdSpec, long sourceIdStart);
  ~Source() override;
  // Makes the Source what a new one for `first` would be, keeping its
  // buffers: the Column reuses its Sources from column to column.
  void Reset(Sequence* first, char sourceIdSpec, long sourceIdStart);

  // Takes the read when its name carries this individual's ID.
  bool AddSequence(Sequence* read);
  // Combines the reads' log-odds per strand and returns the individual's
  // expected variant-allele fraction.
  float EstimateFrequency();
  // Posterior genotype for the column frequency p; raises the two maxima.
  char AssignGenotype(float& maxHomLogOdds, float& maxHetLogOdds, float frequency);
  // Writes the call into every read at its cursor.
  char ApplyGenotype(char consensusBase, char& variant, float& probability);
  // Writes "homozygous for base" into every read.
  void SetAllele(char base);

  Str id;
  long idStart = 0;
  float homLogOdds = 0.0f;
  float hetLogOdds = 0.0f;
  float homWeight = 0.0f;
  float hetWeight = 0.0f;
  float maxHom[2] = {-80.0f, -80.0f};
  float maxHet[2] = {-80.0f, -80.0f};
  char homAllele[2] = {0, 0};
  char hetAllele[2] = {0, 0};
  float posterior = 0.0f;
  int genotypeClass = 0;
  char allele = 0;
};

// The individuals of the column being scored; one per contig, emptied and
// refilled for every column.  It owns its Sources.
class Column : public AutoPtrList<Source> {
 public:
  Column() = default;
  ~Column() override;
  // Empties the list; its Sources are kept for the next column.
  void DeleteAll() override;

  void SetParameters(const Parameters& settings);
  // Files the read into the Source of its individual, making one if needed.
  void AddSequence(Sequence* read);
  // Column SNP score in [0, 1); genotypes every Source on the way.
  float Score();
  // Writes every Source's call into its reads; returns the variant base of
  // the most certain variant call, or the consensus base.
  char GetAllele(char consensusBase);
  // Reference-compare mode: every read becomes homozygous for the base.
  void SetAllele(char base);

  char sourceIdSpec = 0;
  long sourceIdStart = 0;
  char snpMode = 0;
  bool hetOnly = false;

 private:
  // The first Source (in list order) whose ID the read's name carries.
  Source* FindSource(const std::string& name) const;

  // The column's Sources by ID, with their place in the list, so that a read
  // finds its individual without a scan of every Source.  Rebuilt from empty
  // whenever the list has been emptied.
  struct Indexed {
    Source* source;
    size_t order;
  };
  std::unordered_map<std::string, Indexed> byId_;
  // Sources of earlier columns in their list nodes, owned and ready for
  // reuse, so that scoring a column allocates neither a Source nor a node
  // per individual.
  List spare_;
};

}  // namespace Varisift
