// SyntheticTraceWriter: the files of one synthetic read of fauxtrace.
//
// For every record it writes, in this order, a chromatogram (samples-only SCF
// 2.00 named <read>.scf, or with -abi a minimal ABIF file named <read>), a
// <read>.phd.1 file with one fixed quality value for every base, and, except
// in reference mode, a <read>.poly file that shows every base as a pure signal
// in its own channel.  The read name is the record's name, followed by the
// reference suffix in reference mode.
//
// The output directories are chromat_dir/, phd_dir/ and poly_dir/ of the
// project directory, which is the working directory, or its parent when the
// working directory is the project's edit_dir; a directory that is missing or
// not readable and writable is replaced by the project directory itself.
//
// Every file is first written to a temporary file beside it and then renamed
// over the old one, so a file of the same name is replaced whole or not at
// all.  A file that cannot be written is reported on the standard error
// stream; the progress lines go to the standard output.
#pragma once

#include "lib/file_writer.h"
#include "lib/temp_file.h"
#include "lib/str.h"

namespace Varisift {

class SyntheticTrace;

class SyntheticTraceWriter : public FileWriter {
 public:
  enum Result_t {
    Written,      // all files of the record are in place
    BadName,      // the read name could place files elsewhere: nothing written
    TooLong,      // more letters than a chromatogram can hold: nothing written
    WriteFailed   // some file could not be written (reported)
  };

  Str chromatDir;   // directory of the chromatograms, ending in '/'
  Str phdDir;       // directory of the PHD files, ending in '/'
  Str polyDir;      // directory of the POLY files, ending in '/'
  Str quality;      // quality text written for every base
  Str suffix;       // reference suffix
  bool reference;   // add the suffix to the name, write no POLY file
  bool abif;        // ABIF chromatograms instead of SCF

  SyntheticTraceWriter(const Str& quality, const Str& suffix, bool reference, bool abif);

  // Writes the chromatogram, PHD and POLY files of one record.
  Result_t WriteSequence(const Str& name, const Str& sequence);

  // The project directory for a working directory that ends in '/': the
  // directory less a last component "edit_dir" (a whole component only).
  static Str ProjectDirectory(const Str& workingDir);

  // A record name gives safe file names and PHD lines: not empty, not "." or
  // "..", and the read name (with the suffix in reference mode) holds no '/'
  // and no control character.
  bool IsSafeName(const Str& name) const;

 private:
  bool WriteChromatogram(const Str& path, const SyntheticTrace& trace);
  bool WritePhd(const Str& path, const Str& readName, const Str& chromatName,
                const SyntheticTrace& trace);
  bool WritePoly(const Str& path, const Str& readName, const SyntheticTrace& trace);

  // Opens a fresh temporary file beside path for writing; false (reported)
  // when none can be made.
  bool Begin(const Str& path);
  // Closes the temporary file and renames it over path; on any failure the
  // temporary file is removed, the failure reported and the result false.
  bool Finish(const Str& path);

  TempFile temp_;  // the temporary file being written
};

}  // namespace Varisift
