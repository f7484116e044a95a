// The XML report: the document's start with the header and command-line
// elements, one contig element per analysed contig, and the end.
//
// The values inside an element are separated by one blank each, but for the
// three blanks that come before a tag's comment and before a repeat's length.
// No widths are set, so the stream's left adjustment has no visible effect.
#include <cstddef>
#include <ostream>
#include <string>

#include "input/files.h"
#include "input/parameters.h"
#include "lib/str.h"
#include "model/contig.h"
#include "report/out_file.h"
#include "report/report_lines.h"

namespace Varisift {

namespace {

// Text as it goes into the document: '&', '<' and '>' replaced by their
// entity references, and in an attribute value '"' as well.  A text without
// them is written in one piece.
struct Escaped {
  // The bytes are viewed, not owned: the text must live until the value has been streamed. Callers
  // therefore build an Escaped inside the output statement itself, where even a temporary lasts to
  // the end of the statement.
  const char* data;
  std::size_t size;
  bool attribute;
};

// Works in runs: `run` marks the first character not yet written, and a character without an
// entity just lengthens the run. For a<b the loop writes "a", then "&lt;", and moves `run` to "b",
// which the final write sends out. An empty text writes nothing.
std::ostream& operator<<(std::ostream& out, const Escaped& text) {
  const char* run = text.data;
  const char* const end = text.data + text.size;
  for (const char* c = run; c != end; ++c) {
    const char* entity = nullptr;
    switch (*c) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      // Outside an attribute the quote keeps a null entity and so stays in the run as it is.
      case '"': entity = text.attribute ? "&quot;" : nullptr; break;
      default: break;
    }
    if (entity == nullptr) continue;
    out.write(run, c - run);
    out << entity;
    run = c + 1;
  }
  return out.write(run, end - run);
}

Escaped Xml(const std::string& text) { return Escaped{text.data(), text.size(), false}; }
Escaped Xml(const Str& text) {
  return Escaped{text.data, static_cast<std::size_t>(text.length), false};
}
// Takes a reference because the result points at the character: a by-value parameter would be gone
// before the character is written.
Escaped Xml(const char& character) { return Escaped{&character, 1, false}; }
Escaped XmlAttribute(const std::string& text) { return Escaped{text.data(), text.size(), true}; }

// "\n", the indent, the start tag, the value, the end tag.
template <class Value>
void Element(std::ostream& out, const char* indent, const char* name, const Value& value) {
  // Nothing is escaped here. A text value has to come wrapped by Xml, while numbers can be passed
  // as they are.
  out << '\n' << indent << '<' << name << '>' << value << "</" << name << '>';
}

// A block with one line per element: "\n    <block-NAME>", what `write`
// writes, "\n    </block-NAME>".
template <class Write>
void Block(std::ostream& out, const char* name, Write write) {
  // Each element that `write` puts out has to begin with its own line break and end without one,
  // since the end tag brings its own. With nothing written, the two tags stand on adjacent lines.
  out << "\n    <block-" << name << '>';
  write();
  out << "\n    </block-" << name << '>';
}

// The consensus position of a column and, when the reference is shown, its
// reference position after one blank.
void Positions(std::ostream& out, const ContigLines& lines, long column) {
  // Unlike the ContigLines method of the same name, this sets no width.
  out << lines.contig.consensus.GetUnpaddedPosition(column);
  if (lines.showRef) out << ' ' << lines.contig.reference.GetUnpaddedPosition(column);
}

void OutputSnpSites(std::ostream& out, ContigLines& lines, Files const& files) {
  for (const auto& entry : lines.contig.snpSites.sites) {
    const SnpSite& site = entry.second;
    // Refills the shared left and right buffers, so it must come before the output of this site.
    // The middle is not asked for, because the two alleles are written in its place.
    lines.Flanks(site.position, site.position, false);
    out << "\n      <snp_site>";
    Positions(out, lines, site.position);
    // Without a rank limit, Rank hands the percent score back unchanged. A score of 1.0 becomes
    // 100, is capped at 99.9 and appears as 99.
    out << ' ' << Xml(lines.left) << ' ' << Xml(site.allele1) << ' ' << Xml(site.allele2) << ' '
        << Xml(lines.right) << ' ' << files.Rank(PercentScore(site.score), false)
        << "</snp_site>";
  }
}

// The SNP sites that carry a manual indel tag, through that tag.
void OutputIndelSites(std::ostream& out, ContigLines& lines) {
  for (const auto& entry : lines.contig.snpSites.sites) {
    const SnpSite& site = entry.second;
    // The pointer is tested as well as the flag because the tag is dereferenced next.
    if (!site.manualIndel || site.manualIndelTag == nullptr) continue;
    const ManualSite& tag = *site.manualIndelTag;
    lines.Flanks(tag.position, tag.end, true);
    out << "\n      <indel_site>";
    Positions(out, lines, tag.position);
    // No blank is written before the comment's first line here, so its separator has to come with
    // the text that CommentFirstLine returns.
    out << ' ' << Xml(lines.left) << ' ' << Xml(lines.middle) << ' ' << Xml(lines.right)
        << Xml(tag.CommentFirstLine()) << "</indel_site>";
  }
}

void OutputIndelGenotypes(std::ostream& out, ContigLines& lines) {
  for (const auto& entry : lines.contig.snpSites.sites) {
    const SnpSite& site = entry.second;
    if (!site.manualIndel || site.manualIndelTag == nullptr) continue;
    const ManualSite& tag = *site.manualIndelTag;
    // One element per genotype of the site: the position and the type are the tag's and repeat,
    // the read position and name change. A tagged site without genotypes leaves no trace in this
    // block.
    for (const Genotype& genotype : site.genotypes) {
      out << "\n      <indel_genotype>";
      Positions(out, lines, tag.position);
      out << ' ' << genotype.readPosition << ' ' << Xml(lines.ReadName(genotype.readIndex))
          << ' ' << Xml(tag.tagType) << "</indel_genotype>";
    }
  }
}

void OutputManualGenotypes(std::ostream& out, ContigLines& lines) {
  for (const auto& entry : lines.contig.manualGenotypes.sites) {
    const ManualGenotype& tag = entry.second;
    out << "\n      <manual_genotype>";
    Positions(out, lines, tag.position);
    // The tag carries its read's name itself, so no lookup by read index is needed, unlike in the
    // blocks built from SNP sites.
    out << ' ' << tag.readPosition << ' ' << Xml(tag.readName) << ' ' << Xml(tag.tagType)
        << Xml(tag.CommentFirstLine()) << "</manual_genotype>";
  }
}

void OutputVerified(std::ostream& out, ContigLines& lines) {
  for (const auto& entry : lines.contig.verifiedSites.sites) {
    const ManualSite& tag = entry.second;
    out << "\n      <verified_site>";
    Positions(out, lines, tag.position);
    out << ' ' << Xml(tag.tagType) << Xml(tag.CommentFirstLine()) << "</verified_site>";
  }
}

// Each repeat: its start, three blanks, its length in consensus bases and its
// unit length.
void OutputMicrosatellites(std::ostream& out, ContigLines& lines) {
  TextSequence const& consensus = lines.contig.consensus;
  for (const auto& entry : lines.contig.microsatellites.sites) {
    const RepeatSite& repeat = entry.second;
    out << "\n      <microsatellite>";
    Positions(out, lines, repeat.position);
    // Subtracting unpadded positions leaves pad columns out of the length. No one is added, so the
    // base at `end` is not counted: positions 101 and 113 give 12.
    out << "   "
        << consensus.GetUnpaddedPosition(repeat.end) -
               consensus.GetUnpaddedPosition(repeat.position)
        << ' ' << repeat.unitLength << "</microsatellite>";
  }
}

void OutputCoverage(std::ostream& out, Contig const& contig) {
  // A profile of 1, 3, 101, 5, 201 gives the elements "1 100 3" and "101 200 5". Along a
  // complemented compare sequence the first number of an element is the higher one.
  ForEachCoverageRun(contig, [&out](long first, long last, long count) {
    out << "\n      <coverage>" << first << ' ' << last << ' ' << count << "</coverage>";
  });
}

}  // namespace

// Leaves the report element open: the contigs have to follow, and OutputTrailer closes it.
void XMLOutFile::OutputHeader() {
  out.setf(std::ios::left, std::ios::adjustfield);
  out << "<?xml version=\"1.0\" standalone=\"yes\"?>"
      << "\n<report program=\"Varisift\" version=\"" << XmlAttribute(parameters.version)
      << "\" build=\"" << XmlAttribute(parameters.build) << "\">";
  out << "\n  <header>";
  Element(out, "    ", "thumbprint", static_cast<long>(files.runDate.time));
  Element(out, "    ", "time", Xml(files.dateText));
  Element(out, "    ", "current_dir", Xml(files.currentDir));
  if (files.rcFile.HasNonSpace()) Element(out, "    ", "rc_file", Xml(files.rcFile));
  out << "\n  </header>\n  <command_line>";
  for (const CommandLineItem& item : CommandLineItems(parameters, files)) {
    // An item for the text report alone, such as -lomem, has a null name, which must not reach
    // Element.
    if (item.xmlName == nullptr) continue;
    // Takes the XML value, which can differ from the text one: an indel score limit of 70.5 is 70
    // there and 70.5 here.
    Element(out, item.xmlDeeper ? "      " : "    ", item.xmlName, Xml(item.xml));
  }
  out << "\n  </command_line>";
  // Checked without a flush, so a failure among bytes still buffered may only show at a later
  // check.
  CheckWritten(false);
}

void XMLOutFile::OutputContig(Contig const& contig) {
  if (contig.empty()) return;
  // The blocks below share this one object and its flank buffers, which is sound because they run
  // one after another.
  ContigLines lines(contig, parameters);

  out << "\n\n  <contig>\n    <contig_name>" << Xml(contig.consensus.name) << "</contig_name>";
  // The element depends on the mode alone, the reference positions on showRef. A contig without
  // reference bases is thus marked "None" and its lines carry one position fewer.
  if (parameters.referenceMode != 0) {
    out << "\n    <reference_name>";
    if (lines.showRef) {
      out << Xml(contig.reference.name);
    } else {
      out << "None";
    }
    out << "</reference_name>";
  }
  ForEachContigBlock(parameters, [&](Parameters::OutputBlock_t block) {
    switch (block) {
      case Parameters::BLOCK_POLY:
        Block(out, "snp_site", [&] { OutputSnpSites(out, lines, files); });
        break;
      // Writes its own block tags, as its lines end with a line break instead of starting with
      // one, which does not fit Block.
      case Parameters::BLOCK_GENOTYPE: OutputGenotype(contig, false); break;
      case Parameters::BLOCK_COLUMNGENOTYPE: OutputGenotype(contig, true); break;
      // The indel loci are not part of this report: their block stays empty.
      case Parameters::BLOCK_INDEL: Block(out, "marked_indel", [] {}); break;
      case Parameters::BLOCK_POLYINDEL:
        Block(out, "indel_site", [&] { OutputIndelSites(out, lines); });
        break;
      case Parameters::BLOCK_COLUMNINDEL:
        Block(out, "manual_indel", [&] { OutputIndelGenotypes(out, lines); });
        break;
      case Parameters::BLOCK_MANUALGENOTYPE:
        Block(out, "manual_genotype", [&] { OutputManualGenotypes(out, lines); });
        break;
      case Parameters::BLOCK_VERIFIED:
        Block(out, "verified_site", [&] { OutputVerified(out, lines); });
        break;
      case Parameters::BLOCK_MICROSATELLITE:
        Block(out, "microsatellite", [&] { OutputMicrosatellites(out, lines); });
        break;
      case Parameters::BLOCK_SAMPLE: OutputSample(contig); break;
      case Parameters::BLOCK_COVERAGE:
        Block(out, "coverage", [&] { OutputCoverage(out, contig); });
        break;
      // Not reached, since ForEachContigBlock stops below this value.
      case Parameters::BLOCK_COUNT: break;
    }
  });
  out << "\n  </contig>";
  CheckWritten(false);
}

void XMLOutFile::OutputGenotype(Contig const& contig, bool column) {
  const ContigLines lines(contig, parameters);
  const char* const name = column ? "manual_snp" : "snp_genotype";
  out << "\n    <block-" << name << ">\n";
  for (const auto& entry : contig.snpSites.sites) {
    const SnpSite& site = entry.second;
    // The two listings have separate flags, so a site can appear in both blocks, in one or in
    // neither. The inner element is named snp_genotype in either case.
    if (!(column ? site.columnListed : site.genotypeListed)) continue;
    for (const Genotype& genotype : site.genotypes) {
      // Uses the positions stored in the site rather than working them out from a column.
      out << "      <snp_genotype>" << site.consensusPosition << ' ';
      if (lines.showRef) out << site.referencePosition << ' ';
      out << genotype.readPosition << ' ' << Xml(lines.ReadName(genotype.readIndex)) << ' '
          << Xml(genotype.base1) << ' ' << Xml(genotype.base2) << ' '
          << files.Rank(genotype.qualityPercent, false);
      if (parameters.extendedGenotype) {
        out << ' ' << (genotype.complemented ? 'C' : 'U') << ' ' << genotype.peakPosition;
      }
      out << "</snp_genotype>\n";
    }
  }
  out << "    </block-" << name << '>';
}

void XMLOutFile::OutputSample(Contig const& contig) {
  // Needed only to turn a sample's read index into its name.
  const ContigLines lines(contig, parameters);
  out << "\n    <block-sample_quality>\n";
  for (const Sample& sample : contig.samples) {
    out << "      <sample_quality>" << Xml(lines.ReadName(sample.readIndex)) << ' '
        << sample.clipStart << ' ' << sample.clipEnd << ' ' << sample.averageQuality
        << "</sample_quality>\n";
  }
  out << "    </block-sample_quality>";
}

void XMLOutFile::OutputTrailer() {
  out << "\n</report>\n";
  // The flush forces out what is still buffered, so that a write failing this late still throws
  // instead of passing unnoticed.
  CheckWritten(true);
}

}  // namespace Varisift
