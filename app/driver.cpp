// The run driver: one run of varisift from the command line to the last
// contig.  RunPipeline lists the steps of a run in their order; each step is
// an operation of its own below or of the part of the system it belongs to.
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "input/ace_reader.h"
#include "input/files.h"
#include "lib/parse_error.h"
#include "lib/predicates.h"
#include "lib/str.h"
#include "model/consensus_tags.h"
#include "model/contig.h"
#include "report/out_file.h"

namespace Varisift {

namespace {

// Takes "-rcfile" and its name out of the arguments into the settings and
// joins the others, each followed by one blank, into the option text.
std::string CommandLineOptions(Parameters& settings, int argc, char** argv) {
  std::ostringstream options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-rcfile") {
      if (i + 1 >= argc) {
        std::cerr << "Error: `-rcfile' requires a single argument" << std::endl;
        throw 1;
      }
      settings.rcFile = argv[++i];
      continue;
    }
    options << argument << ' ';
  }
  return options.str();
}

// Every read, or the reads whose names match the -group expression.
std::unique_ptr<StringPredicate> MakeReadFilter(const std::string& groupRegex) {
  if (groupRegex.empty()) return std::unique_ptr<StringPredicate>(new StringTrue);
  try {
    return std::unique_ptr<StringPredicate>(new ReMatcher(groupRegex));
  } catch (const BadRegexp& error) {
    std::cerr << "error: invalid regular expression `" << error.Pattern()
              << "' as argument to -group flag" << std::endl;
    throw 1;
  }
}

// The ACE index pass; a syntax error found there ends the run.
std::vector<ContigSpec>* IndexAceFile(AceReader& reader) {
  try {
    return reader.ContigSpecs();
  } catch (const ParseError& error) {
    EndRunOnAceError(error);
  }
}

// The XML writer with -xml, else the text writer, on the report stream.
std::unique_ptr<OutFile> MakeReportWriter(const Parameters& settings, Files& files) {
  if (settings.xmlOutput) {
    return std::unique_ptr<OutFile>(new XMLOutFile(*files.output, settings, files));
  }
  return std::unique_ptr<OutFile>(new NormalOutFile(*files.output, settings, files));
}

}  // namespace

void Application::RunPipeline(int argc, char** argv) {
  Files files;
  const std::string options = CommandLineOptions(*this, argc, argv);
  files.ReadRcFile(*this);
  Parse(Str("COMMAND LINE "), Str(options.c_str()));
  files.SetUp();
  // -clear: the removal of the program's own tags ends the run here, and
  // the normal return gives the status 0.
  if (clearTags) {
    files.ClearTags();
    return;
  }
  std::unique_ptr<StringPredicate> readFilter = MakeReadFilter(groupRegex);
  AceReader aceReader(files.aceFile.c_str(), *this, files, readFilter.get());
  std::unique_ptr<std::vector<ContigSpec> > contigSpecs(IndexAceFile(aceReader));
  std::unique_ptr<OutFile> report(MakeReportWriter(*this, files));
  report->OutputHeader();
  files.OpenNavFile();
  files.OpenIndelNavFile();
  std::vector<ContigConsensusTags> consensusTags;
  for (const ContigSpec& entry : *contigSpecs) {
    std::unique_ptr<Contig> contig(aceReader.ReadContig(entry));
    if (contig->empty()) {
      std::cerr << "warning: contig `" << contig->consensus.name
                << "' contains no reads - skipping." << std::endl;
      continue;
    }
    contig->Process(*this);
    report->OutputContig(*contig);
    files.WriteConsensusRegions(*contig);
    files.WriteIndelRegions(*contig);
    consensusTags.push_back(ContigConsensusTags(*contig));
  }
  report->OutputTrailer();
  files.CloseNavFile();
  files.CloseIndelNavFile();
  // The consensus tags of the whole run go into the ACE file in one rewrite.
  files.UpdateAceFile(consensusTags);
  // The run has succeeded: its rewritten PHD files, the ACE file and then
  // the report and navigation files are put in place, and only then said
  // to be written.
  files.CommitReplacements(Files::KeepBackupsIfAsked);
  files.AnnounceWrittenFiles();
}

}  // namespace Varisift
