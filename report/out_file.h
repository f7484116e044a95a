// The report writers: one object per run writes the report's header, one
// block per analysed contig and the footer to the report stream that the file
// context opened (the standard output, or the -output file).
#pragma once

#include <ostream>

namespace Varisift {

class Contig;
class Files;
class Parameters;

// The writer family.  The driver makes one writer after the ACE index pass,
// calls OutputHeader, OutputContig for every contig with reads, OutputTrailer,
// and deletes it through this base.
class OutFile {
 public:
  OutFile(std::ostream& out, Parameters const& parameters, Files const& files)
      : out(out), parameters(parameters), files(files) {}
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  virtual ~OutFile() {}
  virtual void OutputHeader() = 0;
  virtual void OutputContig(Contig const& contig) = 0;
  virtual void OutputTrailer() = 0;

 protected:
  // Ends the run (message, integer exception 1) when the report stream has
  // failed, so that a report cut short by a full disk or a closed pipe never
  // passes for a complete one.  With `flush` the buffered text is pushed out
  // first, so that every write error so far has come to light.
  void CheckWritten(bool flush) const;

  std::ostream& out;
  Parameters const& parameters;
  Files const& files;
};

// The plain-text report.
class NormalOutFile : public OutFile {
 public:
  using OutFile::OutFile;

  void OutputHeader() override;
  void OutputContig(Contig const& contig) override;
  void OutputTrailer() override;

  // The SAMPLE block: one line per read summary of the contig.
  void OutputSample(Contig const& contig);
  // The GENOTYPE block (column false) or the COLUMNGENOTYPE block (column
  // true): the genotype lines of the sites listed in that block.
  void OutputGenotype(Contig const& contig, bool column);

 private:
  void OutputCommandLine();
};

// The XML report: the same content as the text report, element by element,
// without the indel loci and their read genotypes.  Every text value is
// written with '&', '<' and '>' escaped (and '"' too in attribute values), so
// that markup characters in names and comments cannot break the document;
// text without those characters is written as it stands.  Nothing else is
// changed and the document declares no encoding: it is well formed only for
// well-formed text, and a control byte or text that is not UTF-8 in a comment
// or a read name makes it unreadable for XML parsers.
class XMLOutFile : public OutFile {
 public:
  using OutFile::OutFile;

  void OutputHeader() override;
  void OutputContig(Contig const& contig) override;
  void OutputTrailer() override;

  // The sample_quality block: one element per read summary of the contig.
  void OutputSample(Contig const& contig);
  // The snp_genotype block (column false) or the manual_snp block (column
  // true): the genotype elements of the sites listed in that block.
  void OutputGenotype(Contig const& contig, bool column);
};

// The percent score of a site's score (a fraction from 0 to 1) as the reports,
// navigation files and tags show it: 100 times the score in double precision,
// capped at 99.9, truncated toward zero (0 to 99).
long PercentScore(float score);

}  // namespace Varisift
