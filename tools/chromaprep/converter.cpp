#include "tools/chromaprep/converter.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "lib/directory.h"
#include "lib/file_writer.h"
#include "lib/paths.h"
#include "lib/progress_meter.h"
#include "lib/vector.h"
#include "tools/chromaprep/peak_analysis.h"
#include "lib/file_replacement.h"
#include "lib/temp_file.h"
#include "tools/chromaprep/trace_reader.h"

namespace Chromaprep {

namespace {

std::string Text(const Varisift::Str& s) { return std::string(s.data, static_cast<size_t>(s.length)); }

// Writes one output file completely into a temporary file beside it and then
// renames it over its final name, so that a failure never leaves a partial
// file under that name.  False when anything fails; nothing is left behind.
template <class Fill>
bool WriteOutput(const std::string& target, Fill fill) {
  const std::string dir = Varisift::DirectoryOf(target);
  const std::string name = target.substr(dir.size());
  Varisift::TempFile temp;
  if (!temp.Create(dir, "." + name + ".tmp")) return false;
  Varisift::FileWriter out(65536);
  if (!out.Attach(temp.TakeDescriptor())) return false;
  fill(out);
  out.Close();
  if (out.Failed()) return false;
  return temp.MoveTo(target);
}

// A name usable as the first part of an output file name: not empty, not "."
// or "..", no '/', no control character.
bool IsBareFileName(const Varisift::Str& name) {
  if (name.length == 0 || std::strcmp(name.data, ".") == 0 || std::strcmp(name.data, "..") == 0) return false;
  for (int i = 0; i < name.length; ++i) {
    const unsigned char c = static_cast<unsigned char>(name.data[i]);
    if (c == '/' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// Quality test: at the base positions 40 to 59 every call other than N must
// carry a quality from 1 to 99.  A trace with fewer bases is tested on the
// positions it has.
bool QualityUsable(const Varisift::Str& bases, const Varisift::Str& quality) {
  for (int i = 40; i < 60 && i < bases.length && i < quality.length; ++i) {
    if (bases.data[i] == 'N' || bases.data[i] == 'n') continue;
    const int q = static_cast<unsigned char>(quality.data[i]);
    if (q < 1 || q > 99) return false;
  }
  return true;
}

}  // namespace

Varisift::Str ReadNameOf(const Varisift::Str& listName, bool strip) {
  Varisift::Str name(listName);
  if (name.EndsWith(".gz")) name.Chop(3);
  if (strip) {
    const int dot = name.FindLast('.');
    if (dot > 0) {
      Varisift::Str ending;
      ending.SetFrom(name, dot);
      if (std::string(" .abi .ab1 .scf ").find(Text(ending)) != std::string::npos) {
        name.Truncate(dot);
      }
    }
  }
  return name;
}

Converter::Converter(Parameters* p)
    : params(p), workingDir(Varisift::CurrentDir()), timeText(date.ToString()) {}

void Converter::SetupDirectories() {
  std::string project;
  if (!params->dataDir.empty() && params->dataDir[0] == '/') {
    project = params->dataDir;
  } else {
    project = Text(workingDir) + params->dataDir;
    // A run started inside the project's edit directory works on the project;
    // only a whole last component is cut ("/p/myedit_dir/" stays).
    const std::string& edit = params->editDir;
    if (!edit.empty() && edit[0] != '/' && project.size() >= edit.size() &&
        project.compare(project.size() - edit.size(), edit.size(), edit) == 0 &&
        (project.size() == edit.size() || project[project.size() - edit.size() - 1] == '/')) {
      project.erase(project.size() - edit.size());
    }
  }
  AddTrailingSlash(project);
  projectDir = project;
  const std::string* dirs[3] = {&params->chromatDir, &params->phdDir, &params->polyDir};
  Varisift::Str* fields[3] = {&chromatDir, &phdDir, &polyDir};
  try {
    Varisift::Directory::Check(projectDir.data, true, false);
    for (int i = 0; i < 3; ++i) {
      const std::string& dir = *dirs[i];
      Varisift::Str path = (!dir.empty() && dir[0] == '/') ? Varisift::Str(dir) : projectDir + dir.c_str();
      Varisift::Directory::Check(path.data, true, i > 0);
      *fields[i] = path;
    }
  } catch (const Varisift::Directory::Exception& e) {
    std::cerr << "ERROR: " << e.Message() << " " << e.Path() << std::endl;
    throw 1;
  }
}

std::vector<std::string> Converter::TraceNames() const {
  std::vector<std::string> names;
  Varisift::Str list;
  if (!params->GetListFile(list)) {
    Varisift::Directory dir(chromatDir.data);
    for (const auto& file : dir.files) names.push_back(file);
    return names;
  }
  std::ifstream file;
  std::istream* in = &std::cin;
  if (Text(list) != "-") {
    file.open(list.data);
    if (!file.is_open()) {
      std::cerr << "ERROR: can not open the file " << list;
      throw 1;
    }
    in = &file;
  }
  std::string line;
  while (std::getline(*in, line)) {
    std::istringstream words(line);
    std::string word;
    if (words >> word) names.push_back(word);
  }
  return names;
}

void Converter::ConvertAll() {
  const std::vector<std::string> names = TraceNames();
  Varisift::ProgressMeter meter(static_cast<int>(names.size()));
  PeakAnalysis analysis;  // its summed-trace buffer serves the whole run
  for (const std::string& name : names) {
    meter.Step(nullptr);
    ConvertOne(Varisift::Str(name), analysis);
  }
  if (writeFailed_) throw 1;
}

void Converter::ConvertOne(const Varisift::Str& listName, PeakAnalysis& analysis) {
  const Varisift::Str readName = ReadNameOf(listName, params->strip);
  if (!IsBareFileName(readName)) {
    // The read name places the output files: one that would leave the PHD or
    // POLY directory, or break the PHD file's lines, is not a usable trace.
    std::cerr << "ERROR: invalid trace file " << chromatDir + listName << " - skipping." << std::endl;
    return;
  }
  const Varisift::Str phdPath = phdDir + readName + ".phd.1";
  if (!params->overwrite && Varisift::FileReader::Exists(phdPath)) return;

  Varisift::Str tracePath = chromatDir + listName;
  Varisift::Str bases, quality, callMethod;
  Varisift::Vector<long> peaks;
  std::unique_ptr<std::uint16_t[]> traces[4];
  int samples = 0;
  bool haveCalls;
  {
    TraceReader reader;
    if (!reader.Read(tracePath)) {
      std::cerr << "ERROR: invalid trace file " << tracePath << " - skipping." << std::endl;
      return;
    }
    std::uint16_t* copies[4];
    reader.CopyTraces(copies, &samples);
    for (int c = 0; c < 4; ++c) traces[c].reset(copies[c]);
    haveCalls = reader.GetBaseCalls(bases, quality, peaks);
    callMethod = reader.callMethod;
  }
  if (!haveCalls || !QualityUsable(bases, quality)) {
    std::cout << "Warning: missing quality values in trace file " << tracePath << " - skipping."
              << std::endl;
    return;
  }

  std::uint16_t* channels[4] = {traces[0].get(), traces[1].get(), traces[2].get(), traces[3].get()};
  const int baseCount = bases.length;
  analysis.Run(channels, samples, bases.data, baseCount, peaks.data);

  // The POLY file first and the PHD file last: a trace is taken as done once
  // its .phd.1 exists, so that file must only appear when both are complete.
  const Varisift::Str polyPath = polyDir + readName + ".poly";
  const bool polyWritten = WriteOutput(Text(polyPath), [&](Varisift::FileWriter& out) {
    out.Write(readName);
    out.Write(" 1 1 1 1 1\n");
    for (int i = 0; i < baseCount; ++i) {
      const char call = bases.data[i];
      const int channel = PeakAnalysis::ChannelOfCall(call);
      const int second = PeakAnalysis::ChannelOfCall(analysis.secondBase[i]);
      out.Write(call);
      out.Write(' ');
      out.WriteWord(static_cast<int>(peaks.data[i]));
      out.Write(channel >= 0 ? analysis.area[channel][i] : 0);
      out.Write(" 0 ");
      out.WriteWord(analysis.secondBase[i]);
      out.WriteWord(analysis.secondPosition[i]);
      out.Write(second >= 0 ? analysis.area[second][i] : 0);
      out.Write(" 0 ");
      for (int c = 0; c < 4; ++c) {
        out.Write(analysis.height[c][i]);
        out.Write(c < 3 ? ' ' : '\n');
      }
    }
  });
  if (!polyWritten) {
    std::cerr << "ERROR: can not write " << polyPath << " - skipping." << std::endl;
    writeFailed_ = true;
    return;
  }

  const bool phdWritten = WriteOutput(Text(phdPath), [&](Varisift::FileWriter& out) {
    out.Write("BEGIN_SEQUENCE ");
    out.Write(readName);
    out.Write("\n\nBEGIN_COMMENT\nCHROMAT_FILE: ");
    out.Write(readName);
    out.Write("\nABI_THUMBPRINT: 0\nPHRED_VERSION: chromaprep\nCALL_METHOD: ");
    out.Write(callMethod);
    out.Write("\nQUALITY_LEVELS: 99\nTIME: ");
    out.Write(timeText);
    out.Write("\nTRACE_ARRAY_MIN_INDEX: 0\nTRACE_ARRAY_MAX_INDEX: ");
    out.Write(samples - 1);
    out.Write("\nCHEM: term\nDYE: big\nEND_COMMENT\n\nBEGIN_DNA\n");
    for (int i = 0; i < baseCount; ++i) {
      out.Write(bases.data[i]);
      out.Write(' ');
      out.WriteWord(static_cast<int>(static_cast<unsigned char>(quality.data[i])));
      out.WriteLine(static_cast<int>(peaks.data[i]));
    }
    out.Write("END_DNA\nEND_SEQUENCE\n");
  });
  if (!phdWritten) {
    // With -overwrite an older .phd.1 may still stand beside the new .poly:
    // remove it, so that the next run converts this trace again.
    unlink(phdPath.data);
    std::cerr << "ERROR: can not write " << phdPath << " - skipping." << std::endl;
    writeFailed_ = true;
  }
}

}  // namespace Chromaprep
