// Where the heterozygous-indel detector joins the two SNP pipelines.  The
// pipelines make one per contig when indel detection is on and call these
// hooks at the points the detector needs; until the detector is built they
// do nothing, so -indel changes only when the PHD files are rewritten.
#pragma once

namespace Varisift {

class Contig;
class Parameters;
class Sequence;
class TextSequence;

class IndelSeam {
 public:
  explicit IndelSeam(const Parameters&) {}
  // In-memory pipeline: the whole search on the rebuilt consensus.
  void ProcessContig(Contig&) {}
  // Streaming pipeline: before any read is loaded (repeats of the compare
  // sequence as read from the ACE file).
  void PrepareContig(Contig&) {}
  // Streaming pipeline: one read, just before its trace analysis.
  void SearchRead(Contig&, Sequence&, const TextSequence&) {}
  // Streaming pipeline: at the end of the contig, stores loci and genotypes.
  void AnalyzeLoci(Contig&) {}
};

}  // namespace Varisift
