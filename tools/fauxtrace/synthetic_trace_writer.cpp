/*
 * Turns one named sequence into a chromatogram, a PHD file and, outside reference mode, a POLY
 * file, all derived from a single SyntheticTrace so that their peak positions agree. The
 * constructor settles the three output directories once. WriteSequence checks the name and length
 * before it touches any file, then runs the writers in turn. Each writer calls Begin, streams its
 * content through the inherited FileWriter and ends with Finish. They share one temp_ and one
 * output buffer, so a file must be finished before the next is begun.
 */
#include "tools/fauxtrace/synthetic_trace_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "lib/date.h"
#include "lib/directory.h"
#include "lib/file_replacement.h"
#include "lib/paths.h"
#include "tools/common/scf.h"
#include "tools/fauxtrace/synthetic_trace.h"

namespace Varisift {

namespace {

const int kBufferSize = 262144;
// The trailing slash is part of the pattern, because the directories compared with it end in one.
const char kEditDir[] = "edit_dir/";

// The channel amplitudes of a POLY line for a letter's channel (0..3, -1).
const char* const kAmplitudes[5] = {"60000 0 0 0\n", "0 60000 0 0\n", "0 0 60000 0\n",
                                    "0 0 0 60000\n", "0 0 0 0\n"};

// A usable output directory, else the project directory.
Str UsableDir(const Str& dir, const Str& base) {
  try {
    Directory::Check(dir.data, true, true);
    return dir;
  } catch (const Directory::Exception&) {
    return base;
  }
}

}  // namespace

SyntheticTraceWriter::SyntheticTraceWriter(const Str& quality_, const Str& suffix_,
                                           bool reference_, bool abif_)
    : FileWriter(kBufferSize),
      quality(quality_),
      suffix(suffix_),
      reference(reference_),
      abif(abif_) {
  const Str base = ProjectDirectory(CurrentDir());
  chromatDir = UsableDir(base + "chromat_dir/", base);
  phdDir = UsableDir(base + "phd_dir/", base);
  polyDir = UsableDir(base + "poly_dir/", base);
}

Str SyntheticTraceWriter::ProjectDirectory(const Str& workingDir) {
  Str base(workingDir);
  // sizeof also counts the terminating NUL, so one is taken off, which leaves 9 characters to
  // compare and chop.
  const int cut = static_cast<int>(sizeof kEditDir) - 1;
  // The length test comes first so that the pointer never starts before the text. The character
  // before the match must be a slash: "/p/edit_dir/" becomes "/p/", while "/p/my_edit_dir/" stays
  // whole. A base that is exactly "edit_dir/" has no such character and becomes empty.
  if (base.length >= cut && std::strcmp(base.data + base.length - cut, kEditDir) == 0 &&
      (base.length == cut || base.data[base.length - cut - 1] == '/'))
    base.Chop(cut);
  return base;
}

namespace {

// Whether a text may stand in a file name and on a PHD line: no '/' and no
// control character (a line end would break the PHD file's lines).
bool HasOnlyNameCharacters(const Str& text) {
  for (int i = 0; i < text.length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text.data[i]);
    if (c == '/' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

bool SyntheticTraceWriter::IsSafeName(const Str& name) const {
  if (name.length == 0 || name == "." || name == "..") return false;
  if (!HasOnlyNameCharacters(name)) return false;
  // The suffix becomes part of the file names only in reference mode, so its characters count only
  // there.
  return !reference || HasOnlyNameCharacters(suffix);
}

SyntheticTraceWriter::Result_t SyntheticTraceWriter::WriteSequence(const Str& name,
                                                                   const Str& sequence) {
  if (!IsSafeName(name)) return BadName;
  const std::string letters = SyntheticTrace::LettersOf(sequence.data, sequence.length);
  // The limit is 22369615 letters, giving 268435392 samples. It applies to SCF output too, and it
  // keeps the int casts of sample numbers below within range.
  if (static_cast<long>(letters.size()) > SyntheticTrace::kMaxLetters) return TooLong;
  const SyntheticTrace trace(letters);

  Str readName(name);
  if (reference) readName.Append(suffix);

  // Kept apart from the path because the PHD file cites the chromatogram by its bare name, without
  // a directory.
  Str chromatName(readName);
  if (!abif) chromatName.Append(".scf");
  const Str chromatPath = chromatDir + chromatName;
  std::cout << "\nWriting chromat file " << chromatPath << '\n';
  bool ok = WriteChromatogram(chromatPath, trace);

  const Str phdPath = phdDir + readName + ".phd.1";
  std::cout << "Writing " << phdPath << '\n';
  // The call stands left of "&& ok" so that it runs even when an earlier file failed; one failure
  // does not keep the remaining files from being written.
  ok = WritePhd(phdPath, readName, chromatName, trace) && ok;

  if (!reference) {
    const Str polyPath = polyDir + readName + ".poly";
    std::cout << "Writing " << polyPath << '\n';
    ok = WritePoly(polyPath, readName, trace) && ok;
  }
  return ok ? Written : WriteFailed;
}

bool SyntheticTraceWriter::WriteChromatogram(const Str& path, const SyntheticTrace& trace) {
  if (!Begin(path)) return false;
  const long samples = trace.Samples();
  enum : long { kChunk = 4096 };
  std::uint16_t values[SyntheticTrace::kChannels][kChunk];
  unsigned char bytes[kChunk * Scf::kPointSize];

  if (!abif) {
    Scf::SamplesOnlyHeader header;
    header.SetSamples(static_cast<std::uint32_t>(samples));
    WriteBytes(reinterpret_cast<const char*>(header.bytes), Scf::kHeaderSize);
    // SCF points hold all four channels together, so every block fills the four rows before
    // encoding. A read without letters still has 12 samples, all zero, and passes through here
    // once.
    for (long first = 0; first < samples; first += kChunk) {
      const long n = samples - first < kChunk ? samples - first : kChunk;
      for (int c = 0; c < SyntheticTrace::kChannels; ++c) trace.Fill(c, first, n, values[c]);
      Scf::EncodePoints(values[0], values[1], values[2], values[3], 0, n, bytes);
      WriteBytes(reinterpret_cast<const char*>(bytes), static_cast<int>(n * Scf::kPointSize));
    }
  } else {
    unsigned char header[Abif::kDataStart];
    Abif::EncodeHeader(samples, header);
    WriteBytes(reinterpret_cast<const char*>(header), Abif::kDataStart);
    // Here the traces follow one another whole, so the channel loop is the outer one and a single
    // row of values serves for all four.
    for (int c = 0; c < SyntheticTrace::kChannels; ++c) {
      for (long first = 0; first < samples; first += kChunk) {
        const long n = samples - first < kChunk ? samples - first : kChunk;
        trace.Fill(c, first, n, values[0]);
        for (long i = 0; i < n; ++i) Scf::PutBE16(bytes + 2 * i, values[0][i]);
        WriteBytes(reinterpret_cast<const char*>(bytes), static_cast<int>(2 * n));
      }
    }
  }
  return Finish(path);
}

bool SyntheticTraceWriter::WritePhd(const Str& path, const Str& readName,
                                    const Str& chromatName, const SyntheticTrace& trace) {
  if (!Begin(path)) return false;
  Write("BEGIN_SEQUENCE ");
  Write(readName);
  Write("\n\nBEGIN_COMMENT\nCHROMAT_FILE: ");
  Write(chromatName);
  Write("\nABI_THUMBPRINT: 0\nPHRED_VERSION: fauxTrace\nCALL_METHOD: fauxTrace\n"
        "QUALITY_LEVELS: 99\nTIME: ");
  Write(Date().ToString());
  Write("\nTRACE_ARRAY_MIN_INDEX: 0\nTRACE_ARRAY_MAX_INDEX: ");
  // The index is inclusive: 3 letters make 48 samples, so 47 is written.
  Write(static_cast<int>(trace.Samples() - 1));
  Write("\nCHEM: unknown\nDYE: unknown\nEND_COMMENT\n\nBEGIN_DNA\n");
  const std::string& letters = trace.LetterText();
  for (std::string::size_type k = 0; k < letters.size(); ++k) {
    Write(letters[k]);
    Write(' ');
    Write(quality);
    Write(' ');
    Write(static_cast<int>(SyntheticTrace::PeakPosition(static_cast<long>(k))));
    NewLine();
  }
  Write("END_DNA\nEND_SEQUENCE\n");
  return Finish(path);
}

bool SyntheticTraceWriter::WritePoly(const Str& path, const Str& readName,
                                     const SyntheticTrace& trace) {
  if (!Begin(path)) return false;
  Write(readName);
  Write(" 1 1 1 1 1\n");
  const std::string& letters = trace.LetterText();
  for (std::string::size_type k = 0; k < letters.size(); ++k) {
    Write(letters[k]);
    Write(' ');
    Write(static_cast<int>(SyntheticTrace::PeakPosition(static_cast<long>(k))));
    Write(" 300000 1 N  -1  -1 -1 ");
    const int c = SyntheticTrace::ChannelOf(letters[k]);
    // ChannelOf gives -1 for a letter other than A, C, G or T; entry 4, the all-zero line, stands
    // for it.
    Write(kAmplitudes[c < 0 ? 4 : c]);
  }
  return Finish(path);
}

bool SyntheticTraceWriter::Begin(const Str& path) {
  // A hidden name beside the target: directory listings pass over it, and the
  // final rename never crosses file systems.
  const std::string target(path.data);
  // The substr below relies on dir being a leading part of target: what remains is the file name,
  // so "r.poly" gives ".r.poly.tmp".
  const std::string dir = DirectoryOf(target);
  if (temp_.Create(dir, "." + target.substr(dir.size()) + ".tmp")) {
    if (Attach(temp_.TakeDescriptor())) return true;
    temp_.Remove();
  }
  // Flushed so that the progress line for this file comes out before the error.
  std::cout.flush();
  std::cerr << "\nERROR: can not write file " << path << ": " << std::strerror(errno)
            << std::endl;
  return false;
}

bool SyntheticTraceWriter::Finish(const Str& path) {
  // The writers do not check single writes; Failed() is asked here for all of them, after Close()
  // so that closing counts too.
  Close();
  // EIO stands in when writing failed, since no errno was kept from that moment. A failed rename
  // saves its errno at once, before Remove and the flush can change it.
  int error = EIO;
  if (!Failed()) {
    // The new file keeps the permissions of the one it replaces.
    if (temp_.MoveTo(path.data)) return true;
    error = errno;
  }
  temp_.Remove();
  std::cout.flush();
  std::cerr << "\nERROR: can not write file " << path << ": " << std::strerror(error)
            << std::endl;
  return false;
}

}  // namespace Varisift
