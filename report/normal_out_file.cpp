// The plain-text report: header, command-line block, one block per contig
// with its sub-blocks, and the footer.
//
// Every field with a width is padded on the right: the file context left-
// adjusts the report stream once at set-up, and nothing here changes the
// stream's flags, fill or precision.
#include <iomanip>
#include <iostream>
#include <string>

#include "input/files.h"
#include "input/parameters.h"
#include "lib/str.h"
#include "lib/vector.h"
#include "model/contig.h"
#include "report/out_file.h"
#include "report/report_lines.h"

namespace Varisift {

namespace {

const char* const kRule = "---------------------------------------------------------";

// One sub-block: an empty line, its BEGIN_ line, the lines that `write`
// writes, its END_ line.
template <class Write>
void Block(std::ostream& out, const char* name, Write write) {
  // Runs `write` in place between the two marker lines, so callers may capture locals by
  // reference. A block whose list turns out empty still gets both its BEGIN_ and END_ lines.
  out << "\nBEGIN_" << name << '\n';
  write();
  out << "END_" << name << '\n';
}

// Writes one line per SNP site in the order of the site map, ending in the rank of the site's
// score.
void OutputPoly(std::ostream& out, ContigLines& lines, Files const& files) {
  for (const auto& entry : lines.contig.snpSites.sites) {
    const SnpSite& site = entry.second;
    // Must come before `left` and `right` are read below: one ContigLines serves every site, and
    // its flank texts have to belong to this one.
    lines.Flanks(site.position, site.position, false);
    lines.Positions(out, site.position);
    // A width holds only for the next value written, so each padded field sets its own. The rank
    // comes last without one and leaves no trailing blanks.
    out << std::setw(lines.flankWidth) << lines.left << std::setw(3) << site.allele1
        << std::setw(3) << site.allele2 << std::setw(lines.flankWidth) << lines.right
        << files.Rank(PercentScore(site.score), false) << '\n';
  }
}

// One line per indel locus of the contig; loci marked hidden are left out.
void OutputIndelPoly(std::ostream& out, Contig const& contig, bool showData) {
  for (const indelLocResults& locus : contig.indelLoci) {
    if (locus.hidden) continue;
    out << std::setw(10) << locus.posn << std::setw(10) << locus.start << std::setw(10)
        << locus.end << std::setw(5) << locus.indelLen << std::setw(5) << locus.score;
    // The likelihood column has no width, so the explicit blank is what separates it from the
    // padded position after it.
    if (showData) out << locus.llr << ' ' << std::setw(10) << locus.dbmsatPosn;
    out << '\n';
  }
}

// Each text is four characters long, so the call column keeps its width. Any code other than H, L
// or S reads as " NN ".
const char* IndelCallText(char code) {
  switch (code) {
    case 'H': return " +- ";
    case 'L': return " ++ ";
    case 'S': return " -- ";
    default: return " NN ";
  }
}

// The calls are nested: the outer map goes by locus, the inner one by read name, which is why the
// name printed is the inner key.
void OutputIndelGenotypes(std::ostream& out, Contig const& contig, bool showData) {
  const int nameWidth = static_cast<int>(contig.readNames.longest) + 7;
  for (const auto& locus : contig.indelGenotypes) {
    for (const auto& read : locus.second) {
      const indelGtResults& call = read.second;
      // Only an 'H' call shows its own indel position in the second column; other codes repeat the
      // first. With posn 120 and indelPosn 125, 'H' gives 120 and 125, while 'L' gives 120 twice.
      out << std::setw(10) << call.posn << std::setw(10)
          << (call.code == 'H' ? call.indelPosn : call.posn) << std::setw(5) << call.indelLen
          << std::setw(nameWidth) << read.first << std::setw(5) << call.score;
      if (showData) out << call.probability << ' ' << std::setw(10) << call.msatPosn;
      out << IndelCallText(call.code) << '\n';
    }
  }
}

void OutputPolyIndel(std::ostream& out, ContigLines& lines) {
  for (const auto& entry : lines.contig.manualIndelSites.sites) {
    const ManualSite& tag = entry.second;
    lines.Flanks(tag.position, tag.end, true);
    lines.Positions(out, tag.position);
    out << std::setw(lines.flankWidth) << lines.left << lines.middle << "  " << lines.right
        << tag.CommentFirstLine() << '\n';
  }
}

// Walks the SNP sites, not the manual tags: a site counts only when it is flagged and has a tag
// attached. Each genotype of the site then gives one line, placed at the tag's position, so a site
// without genotypes writes nothing.
void OutputColumnIndel(std::ostream& out, ContigLines& lines) {
  for (const auto& entry : lines.contig.snpSites.sites) {
    const SnpSite& site = entry.second;
    if (!site.manualIndel || site.manualIndelTag == nullptr) continue;
    const ManualSite& tag = *site.manualIndelTag;
    for (const Genotype& genotype : site.genotypes) {
      lines.Positions(out, tag.position);
      out << std::setw(10) << genotype.readPosition << std::setw(lines.nameWidth)
          << lines.ReadName(genotype.readIndex) << tag.tagType << '\n';
    }
  }
}

void OutputManualGenotypes(std::ostream& out, ContigLines& lines) {
  for (const auto& entry : lines.contig.manualGenotypes.sites) {
    const ManualGenotype& tag = entry.second;
    lines.Positions(out, tag.position);
    out << std::setw(10) << tag.readPosition << std::setw(lines.nameWidth) << tag.readName
        << tag.tagType << tag.CommentFirstLine() << '\n';
  }
}

void OutputVerified(std::ostream& out, ContigLines& lines) {
  for (const auto& entry : lines.contig.verifiedSites.sites) {
    const ManualSite& tag = entry.second;
    lines.Positions(out, tag.position);
    out << tag.tagType << tag.CommentFirstLine() << '\n';
  }
}

// The length is the difference of two unpadded positions, so pads inside the repeat do not count.
// Unpadded positions 101 and 113 give 12.
void OutputMicrosatellites(std::ostream& out, ContigLines& lines) {
  TextSequence const& consensus = lines.contig.consensus;
  for (const auto& entry : lines.contig.microsatellites.sites) {
    const RepeatSite& repeat = entry.second;
    lines.Positions(out, repeat.position);
    out << "  " << std::setw(5)
        << consensus.GetUnpaddedPosition(repeat.end) -
               consensus.GetUnpaddedPosition(repeat.position)
        << ' ' << repeat.unitLength << '\n';
  }
}

// The coverage runs: first position, last position and number of individuals.
void OutputCoverage(std::ostream& out, Contig const& contig) {
  ForEachCoverageRun(contig, [&out](long first, long last, long count) {
    out << std::setw(10) << first << std::setw(10) << last << count << '\n';
  });
}

}  // namespace

// Opens BEGIN_MESSAGE, which only OutputTrailer closes, so this must be the first call and
// OutputTrailer the last.
void NormalOutFile::OutputHeader() {
  out << "BEGIN_MESSAGE\n\nBEGIN_HEADER\n"
      << kRule << "\nVARISIFT Version " << parameters.version << "    Build "
      << parameters.build << '\n'
      << kRule << '\n';
  out << std::setw(22) << "VARISIFT_THUMBPRINT" << static_cast<long>(files.runDate.time) << '\n';
  out << std::setw(22) << "TIME" << files.dateText << '\n';
  out << std::setw(22) << "CURRENT_DIRECTORY" << files.currentDir << '\n';
  // The line is left out altogether when the name is blank.
  if (files.rcFile.HasNonSpace()) out << std::setw(22) << "RC_FILE" << files.rcFile << '\n';
  out << "END_HEADER\n";
  OutputCommandLine();
  CheckWritten(false);
}

// Each item starts with its own newline instead of ending with one, so the BEGIN_ line has none
// and the END_ line brings its own. Without items the two lines simply follow each other.
void NormalOutFile::OutputCommandLine() {
  out << "\nBEGIN_COMMAND_LINE";
  for (const CommandLineItem& item : CommandLineItems(parameters, files)) {
    if (item.textValue) {
      // A blank, the name in a field of 10, the value.
      out << "\n " << std::setw(10) << item.textName << item.text;
    } else {
      out << "\n " << item.textName;
    }
  }
  // The flush here lets the check at the end of OutputHeader see write errors of the whole header.
  out << "\nEND_COMMAND_LINE" << std::endl;
}

// An empty contig leaves no trace in the report, not even its BEGIN_CONTIG line. Otherwise
// ForEachContigBlock decides which blocks come and in what order, and the switch maps each to its
// writer. One ContigLines is shared by the blocks written through the helpers above;
// OutputGenotype and OutputSample build their own.
void NormalOutFile::OutputContig(Contig const& contig) {
  if (contig.empty()) return;
  ContigLines lines(contig, parameters);

  out << "\nBEGIN_CONTIG\n" << contig.consensus.name << '\n';
  // With a reference mode set, the REFERENCE line is written in either case, with "None" when no
  // reference is shown.
  if (parameters.referenceMode != 0) {
    if (lines.showRef) {
      out << "REFERENCE  " << contig.reference.name << '\n';
    } else {
      out << "REFERENCE  None\n";
    }
  }
  ForEachContigBlock(parameters, [&](Parameters::OutputBlock_t block) {
    switch (block) {
      case Parameters::BLOCK_POLY:
        Block(out, "POLY", [&] { OutputPoly(out, lines, files); });
        break;
      case Parameters::BLOCK_GENOTYPE: OutputGenotype(contig, false); break;
      case Parameters::BLOCK_COLUMNGENOTYPE: OutputGenotype(contig, true); break;
      // This one choice yields two blocks, the loci first and then the read calls.
      case Parameters::BLOCK_INDEL:
        Block(out, "INDELPOLY", [&] { OutputIndelPoly(out, contig, parameters.showIndelData); });
        Block(out, "INDELGENOTYPE",
              [&] { OutputIndelGenotypes(out, contig, parameters.showIndelData); });
        break;
      case Parameters::BLOCK_POLYINDEL:
        Block(out, "POLYINDEL", [&] { OutputPolyIndel(out, lines); });
        break;
      case Parameters::BLOCK_COLUMNINDEL:
        Block(out, "COLUMNINDEL", [&] { OutputColumnIndel(out, lines); });
        break;
      case Parameters::BLOCK_MANUALGENOTYPE:
        Block(out, "MANUALGENOTYPE", [&] { OutputManualGenotypes(out, lines); });
        break;
      case Parameters::BLOCK_VERIFIED:
        Block(out, "VERIFIED", [&] { OutputVerified(out, lines); });
        break;
      case Parameters::BLOCK_MICROSATELLITE:
        Block(out, "MICROSATELLITE", [&] { OutputMicrosatellites(out, lines); });
        break;
      case Parameters::BLOCK_SAMPLE: OutputSample(contig); break;
      case Parameters::BLOCK_COVERAGE:
        Block(out, "COVERAGE", [&] { OutputCoverage(out, contig); });
        break;
      // Writes nothing. As the switch has no default label, compilers that check enum switches can
      // warn about a block without a case.
      case Parameters::BLOCK_COUNT: break;
    }
  });
  out << "END_CONTIG\n";
  // Checks without flushing: an error in text still buffered comes to light at a later check, at
  // the latest in OutputTrailer.
  CheckWritten(false);
}

void NormalOutFile::OutputGenotype(Contig const& contig, bool column) {
  const ContigLines lines(contig, parameters);
  Block(out, column ? "COLUMNGENOTYPE" : "GENOTYPE", [&] {
    for (const auto& entry : contig.snpSites.sites) {
      const SnpSite& site = entry.second;
      // The two flags are independent, so a site with both set appears in both blocks.
      if (!(column ? site.columnListed : site.genotypeListed)) continue;
      for (const Genotype& genotype : site.genotypes) {
        lines.Positions(out, site.consensusPosition, site.referencePosition);
        out << std::setw(10) << genotype.readPosition << std::setw(lines.nameWidth)
            << lines.ReadName(genotype.readIndex) << std::setw(3) << genotype.base1
            << std::setw(3) << genotype.base2;
        // The rank comes from the quality of this read's genotype, not from the site's score as in
        // the POLY block.
        const long rank = files.Rank(genotype.qualityPercent, false);
        // In the extended form the rank is padded to make room for two more columns: rank 1 on a
        // complemented read with peak position 5021 gives "1   C  5021".
        if (parameters.extendedGenotype) {
          out << std::setw(4) << rank << std::setw(3) << (genotype.complemented ? "C" : "U")
              << genotype.peakPosition << std::endl;
        } else {
          out << rank << std::endl;
        }
      }
    }
  });
}

void NormalOutFile::OutputSample(Contig const& contig) {
  const ContigLines lines(contig, parameters);
  Block(out, "SAMPLE", [&] {
    for (const Sample& sample : contig.samples) {
      out << std::setw(lines.nameWidth) << lines.ReadName(sample.readIndex) << std::setw(10)
          << sample.clipStart << std::setw(10) << sample.clipEnd << sample.averageQuality << '\n';
    }
  });
}

// Flushes before checking, since no later check would catch a failure in the last buffered text.
void NormalOutFile::OutputTrailer() {
  out << "END_MESSAGE\n";
  CheckWritten(true);
}

}  // namespace Varisift
