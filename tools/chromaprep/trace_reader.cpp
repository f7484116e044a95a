/*
 * Loads one chromatogram, SCF or ABIF, plain or gzip-compressed, into one common form: four sample
 * vectors, then a letter, a quality byte and a peak position per base. Read locates the file,
 * unpacks it into a temporary copy where needed and passes it to ReadFile, which chooses ReadScf
 * or ReadAbif by the leading bytes. ReadFile sets fileSize_ first, because Fits measures offsets
 * and lengths from the file against it. When parsing fails, Read discards what was stored, so the
 * accessors are of use only after a successful Read.
 */
#include "tools/chromaprep/trace_reader.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "lib/date.h"
#include "tools/chromaprep/gunzip.h"
#include "lib/temp_file.h"

namespace Chromaprep {

namespace {

std::uint32_t Be32(const unsigned char* p) {
  // Each byte is widened before its shift: as a plain int, a first byte of 128 or more would
  // overflow when shifted by 24.
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

std::uint16_t Be16(const unsigned char* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// Cuts a name taken from a file at its first control character, so that a
// stray line end or zero byte cannot break the line it is written into.
void SetPrintable(Varisift::Str& dst, const unsigned char* text, long n) {
  // Only values below 32 end the name; bytes from 127 up are kept.
  long len = 0;
  while (len < n && text[len] >= 32) ++len;
  dst.SetBytes(text, static_cast<int>(len));
}

// Index of a base letter among A, C, G, T (either case), or -1.
int ChannelOf(char base) {
  switch (base) {
    case 'A': case 'a': return 0;
    case 'C': case 'c': return 1;
    case 'G': case 'g': return 2;
    case 'T': case 't': return 3;
    default: return -1;
  }
}

// Only a regular file is read or decompressed: opening a FIFO or a device
// could block or never end.
bool IsRegularFile(const char* path) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file is accepted.
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The directory that holds the decompressed copy: the working directory, or,
// when no file can be made there, the system's temporary directory.
bool CreateDecompressionFile(Varisift::TempFile& temp, const std::string& stem) {
  if (temp.Create("", stem)) return true;
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, which also keeps dir non-empty for the back() call.
  std::string dir = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  if (dir.back() != '/') dir += '/';
  return temp.Create(dir, stem);
}

}  // namespace

TraceReader::TraceReader() {
  Varisift::Date now;
  tempName = now.Format("temp%y%M%D%h%m%s");
}

TraceReader::~TraceReader() {
  if (stream.is_open()) stream.close();
}

void TraceReader::SetDirectory(const Varisift::Str& dir) {
  directory = dir;
  // Read joins directory and name without a separator.
  if (!directory.EndsWith('/')) directory.Append('/');
}

void TraceReader::Forget() {
  samples = 0;
  baseCount = 0;
  // Swapping with an empty vector gives the memory back, which clear() need not do. status is left
  // alone here; Read sets it.
  for (auto* trace : {&traceA, &traceC, &traceG, &traceT}) std::vector<std::uint16_t>().swap(*trace);
  std::vector<char>().swap(bases);
  std::vector<char>().swap(quality);
  std::vector<int>().swap(peaks);
  callMethod.Clear();
  fileSize_ = 0;
}

bool TraceReader::Read(Varisift::Str& name) {
  Forget();
  status = Ok;
  // Built before the name is chopped, so path keeps its ".gz" while the caller's string loses it.
  Varisift::Str path = directory + name;
  bool compressed = false;
  if (name.EndsWith(".gz")) {
    name.Chop(3);
    compressed = true;
  } else if (!Exists(path)) {
    path.Append(".gz");
    if (!Exists(path)) {
      status = NoSuchFile;
      return false;
    }
    compressed = true;
  }

  bool ok;
  if (compressed) {
    Varisift::TempFile temp;  // removed when this block ends, whatever happens
    // The order matters: no temporary file is made and no gunzip started unless the source is a
    // regular file. gunzip writes through the open descriptor, and the copy is then read back by
    // its path.
    ok = IsRegularFile(path.data) && CreateDecompressionFile(temp, tempName.data) &&
         Gunzip(std::string(path.data, path.length), temp.Descriptor());
    temp.Close();
    ok = ok && ReadFile(Varisift::Str(temp.Path()));
  } else {
    ok = ReadFile(path);
  }
  if (!ok) {
    // A parser may fail after filling some members; this drops them so that no half-read trace
    // remains.
    Forget();
    status = Unreadable;
  }
  return ok;
}

bool TraceReader::ReadFile(const Varisift::Str& path) {
  if (!IsRegularFile(path.data) || !Open(path)) return false;
  // The size of the file as opened bounds every offset and count read from it.
  fileSize_ = Size();
  bool ok = false;
  // An unusable size becomes 0, so the first read below fails and the file is refused. The INT_MAX
  // limit is what allows offsets and lengths to be narrowed to int later.
  if (fileSize_ < 0 || fileSize_ > INT_MAX) fileSize_ = 0;
  unsigned char magic[4];
  if (ReadBytesAt(0, magic, 4)) {
    if (std::memcmp(magic, ".scf", 4) == 0) {
      ok = ReadScf();
    } else if (std::memcmp(magic, "ABIF", 4) == 0) {
      ok = ReadAbif(0);
    } else if (ReadBytesAt(128, magic, 4) && std::memcmp(magic, "ABIF", 4) == 0) {
      // Here the ABIF data starts after 128 other bytes, and ReadAbif adds that base to the
      // offsets it reads.
      ok = ReadAbif(128);
    }
  }
  stream.close();
  // Clears error flags left by a failed read, so they do not carry over to the next file.
  stream.clear();
  return ok;
}

bool TraceReader::Fits(long long offset, long long bytes) const {
  // Compares with the space left instead of adding offset and bytes, which could overflow. In a
  // file of 1000 bytes, 10 bytes at offset 990 fit and 11 do not.
  return offset >= 0 && bytes >= 0 && offset <= fileSize_ && bytes <= fileSize_ - offset;
}

bool TraceReader::ReadBytesAt(long long offset, void* dst, long long n) {
  if (!Fits(offset, n)) return false;
  // An empty request succeeds without touching dst, which may be the null data() of an empty
  // vector.
  if (n == 0) return true;
  // Both casts hold because Fits has bounded the values by fileSize_. A short read counts as
  // failure.
  return Seek(static_cast<int>(offset)) &&
         Read(static_cast<unsigned char*>(dst), static_cast<int>(n)) == n;
}

bool TraceReader::ReadTrace16At(long long offset, std::vector<std::uint16_t>& dst, int n) {
  // The check comes before the allocation, so a negative or oversized n is refused without
  // reserving memory.
  if (!Fits(offset, 2LL * n)) return false;
  dst.assign(static_cast<size_t>(n), 0);
  if (n == 0) return true;
  return Seek(static_cast<int>(offset)) && ReadBE(dst.data(), n) == n;
}

bool TraceReader::PeaksInsideSamples() const {
  for (int i = 0; i < baseCount; ++i) {
    // PeakAnalysis uses these positions as sample indexes. The extra last entry equals samples on
    // purpose and is not tested.
    if (peaks[i] < 0 || peaks[i] >= samples) return false;
  }
  return true;
}

bool TraceReader::BasesArePrintable() const {
  for (char b : bases) {
    const unsigned char u = static_cast<unsigned char>(b);
    // Blanks are refused too, since the letters are written into blank-separated output lines. The
    // unsigned copy makes bytes from 128 up fail the upper limit instead of turning negative.
    if (u <= 32 || u >= 127) return false;
  }
  return true;
}

// ---------------------------------------------------------------- SCF

bool TraceReader::ReadScf() {
  unsigned char header[128];
  if (!ReadBytesAt(0, header, sizeof header)) return false;
  const std::uint32_t sampleCount = Be32(header + 4);
  const std::uint32_t samplesAt = Be32(header + 8);
  const std::uint32_t basesStored = Be32(header + 12);
  const std::uint32_t basesAt = Be32(header + 24);
  const std::uint32_t commentsSize = Be32(header + 28);
  const std::uint32_t commentsAt = Be32(header + 32);
  // Compares the first character of the version text, so '3' or higher selects the newer layout.
  const bool version3 = header[36] > '2';
  // Anything other than 1 in the width field is read as two bytes per sample.
  const int width = Be32(header + 40) == 1 ? 1 : 2;

  // Both blocks must lie inside the file before anything is allocated.
  const long long traceBytes = 4LL * sampleCount * width;
  // A base takes 9 bytes in version 3 (4 for the peak, 4 probabilities, 1 letter) and a 12-byte
  // record before that.
  const long long baseBytes = static_cast<long long>(basesStored) * (version3 ? 9 : 12);
  // Passing this also proves that both counts fit an int, as the casts below need.
  if (!Fits(samplesAt, traceBytes) || !Fits(basesAt, baseBytes)) return false;
  if (sampleCount == 0) return false;  // an empty trace, as ABIF requires samples too
  samples = static_cast<int>(sampleCount);
  baseCount = static_cast<int>(basesStored);

  std::vector<unsigned char> raw(static_cast<size_t>(traceBytes));
  if (!ReadBytesAt(samplesAt, raw.data(), traceBytes)) return false;
  std::vector<std::uint16_t>* traces[4] = {&traceA, &traceC, &traceG, &traceT};
  for (auto* t : traces) t->assign(static_cast<size_t>(samples), 0);
  auto value = [&](long long index) -> std::uint16_t {
    // index counts samples, not bytes: with two-byte samples, index 3 reads bytes 6 and 7.
    return width == 1 ? raw[static_cast<size_t>(index)] : Be16(&raw[static_cast<size_t>(2 * index)]);
  };
  if (version3) {
    // Each trace in turn, stored as second differences: two running sums,
    // wrapping in the width of a sample.
    for (int c = 0; c < 4; ++c) {
      std::uint16_t* out = traces[c]->data();
      const long long first = static_cast<long long>(c) * samples;
      std::uint16_t sum1 = 0, sum2 = 0;
      const std::uint16_t mask = width == 1 ? 0xFF : 0xFFFF;
      for (int i = 0; i < samples; ++i) {
        // Stored values 5, 3, 65534 give sum1 = 5, 8, 6 and sum2 = 5, 13, 19: the large value acts
        // as -2 through the wrap. One-byte samples wrap at 256 instead.
        sum1 = static_cast<std::uint16_t>((sum1 + value(first + i)) & mask);
        sum2 = static_cast<std::uint16_t>((sum2 + sum1) & mask);
        out[i] = sum2;
      }
    }
  } else {
    for (int i = 0; i < samples; ++i) {
      // Older files interleave the channels, so the C value of sample 2 is at index 9.
      for (int c = 0; c < 4; ++c) (*traces[c])[static_cast<size_t>(i)] = value(4LL * i + c);
    }
  }

  std::vector<unsigned char> block(static_cast<size_t>(baseBytes));
  if (!ReadBytesAt(basesAt, block.data(), baseBytes)) return false;
  bases.assign(static_cast<size_t>(baseCount), 0);
  quality.assign(static_cast<size_t>(baseCount), 0);
  // The additional entry holding samples closes the last base's window in PeakAnalysis.
  peaks.assign(static_cast<size_t>(baseCount) + 1, samples);
  for (int i = 0; i < baseCount; ++i) {
    std::uint32_t peak;
    unsigned char prob[4];
    char base;
    if (version3) {
      // Version 3 stores whole columns. With 100 bases the peaks fill bytes 0 to 399, the four
      // probability columns start at 400, 500, 600 and 700, and the letters at 800.
      peak = Be32(&block[4 * static_cast<size_t>(i)]);
      // peaks, then the probabilities of A, C, G and T, then the bases
      for (int c = 0; c < 4; ++c) prob[c] = block[static_cast<size_t>(4 + c) * baseCount + i];
      base = static_cast<char>(block[8 * static_cast<size_t>(baseCount) + i]);
    } else {
      const unsigned char* rec = &block[12 * static_cast<size_t>(i)];
      peak = Be32(rec);
      std::memcpy(prob, rec + 4, 4);
      base = static_cast<char>(rec[8]);
    }
    // Tested while still unsigned, so a huge stored value cannot turn negative and slip through.
    if (peak >= sampleCount) return false;
    peaks[i] = static_cast<int>(peak);
    bases[i] = base;
    // The probabilities belong to the four letters; another code (N, an
    // ambiguity code) gets the largest of them.
    const int channel = ChannelOf(base);
    unsigned char q = 0;
    if (channel >= 0) {
      // With probabilities 12, 40, 3, 5 a G gets 3, while an N gets 40.
      q = prob[channel];
    } else {
      for (unsigned char p : prob) q = p > q ? p : q;
    }
    quality[i] = static_cast<char>(q);
  }
  if (!BasesArePrintable()) return false;
  // The call method is optional: if it is not found, it stays empty and the trace is still
  // accepted.
  FindScfCallMethod(commentsAt, commentsSize);
  return true;
}

void TraceReader::FindScfCallMethod(long long offset, long long size) {
  if (size <= 0 || offset <= 0 || offset >= fileSize_) return;
  // A comment block that runs past the end of the file is shortened, not refused.
  if (size > fileSize_ - offset) size = fileSize_ - offset;
  std::vector<unsigned char> text(static_cast<size_t>(size));
  if (!ReadBytesAt(offset, text.data(), size)) return;
  for (long long start = 0; start < size;) {
    long long end = start;
    while (end < size && text[static_cast<size_t>(end)] != '\n') ++end;
    // The length test comes first so that the comparison stays inside the text. The first matching
    // line wins.
    if (end - start >= 5 && std::memcmp(&text[static_cast<size_t>(start)], "BCAL=", 5) == 0) {
      SetPrintable(callMethod, &text[static_cast<size_t>(start + 5)], end - start - 5);
      return;
    }
    start = end + 1;
  }
}

// ---------------------------------------------------------------- ABIF

namespace {

// One directory entry of an ABIF file, as far as it is used.
struct AbifEntry {
  bool present = false;
  std::int32_t count = 0;      // number of elements
  std::int32_t size = 0;       // data size in bytes
  std::uint32_t offset = 0;    // data offset (from the header's base)
  unsigned char inlined[4] = {0, 0, 0, 0};  // the data itself when size <= 4

  void Take(const unsigned char* e) {
    present = true;
    count = static_cast<std::int32_t>(Be32(e + 12));
    size = static_cast<std::int32_t>(Be32(e + 16));
    // The same four bytes are kept as a number and raw, because only the entry's size tells
    // whether they are an offset or the data itself.
    offset = Be32(e + 20);
    std::memcpy(inlined, e + 20, 4);
  }
};

enum : int { kAbifEntrySize = 28 };

}  // namespace

bool TraceReader::ReadAbif(int base) {
  baseCount = 0;
  callMethod.Clear();
  unsigned char header[34];
  if (!ReadBytesAt(base, header, sizeof header)) return false;
  const int entrySize = Be16(header + 16);
  const std::int32_t entries = static_cast<std::int32_t>(Be32(header + 18));
  const std::uint32_t directoryAt = Be32(header + 26);
  // Entries closer than their own size would overlap; the whole directory must
  // lie inside the file.
  if (entries <= 0 || entrySize < kAbifEntrySize) return false;
  // The last entry needs only its 28 used bytes, not a full stride: 3 entries with a stride of 32
  // span 2 * 32 + 28 = 92 bytes.
  const long long span = static_cast<long long>(entries - 1) * entrySize + kAbifEntrySize;
  // The 0LL makes the sum 64 bits wide, so a large stored offset cannot wrap round to a small one.
  if (!Fits(base + 0LL + directoryAt, span)) return false;
  std::vector<unsigned char> dir(static_cast<size_t>(span));
  if (!ReadBytesAt(base + 0LL + directoryAt, dir.data(), span)) return false;

  unsigned char order[4];
  bool haveOrder = false;
  AbifEntry pbas, pcon, ploc, spac, data[4];
  for (std::int32_t i = 0; i < entries; ++i) {
    const unsigned char* e = &dir[static_cast<size_t>(i) * entrySize];
    const std::uint32_t number = Be32(e + 4);
    const std::int32_t dataSize = static_cast<std::int32_t>(Be32(e + 16));
    if (std::memcmp(e, "FWO_", 4) == 0 && number == 1) {
      if (dataSize == 4) {
        std::memcpy(order, e + 20, 4);
        haveOrder = true;
      }
    } else if (std::memcmp(e, "PBAS", 4) == 0 && number == 1) {
      pbas.Take(e);
    } else if (std::memcmp(e, "PCON", 4) == 0 && number == 1) {
      pcon.Take(e);
    } else if (std::memcmp(e, "PLOC", 4) == 0 && number == 1) {
      ploc.Take(e);
    } else if (std::memcmp(e, "SPAC", 4) == 0 && number == 2) {
      spac.Take(e);
    } else if (std::memcmp(e, "DATA", 4) == 0 && number >= 9 && number <= 12 && dataSize > 4) {
      // Numbers 9 to 12 map to data[0] to data[3]; a repeated entry replaces the earlier one.
      // Sizes of 4 or less were filtered out because the samples are read through the offset,
      // never from the entry.
      data[number - 9].Take(e);
    }
  }

  // The base order must name each of A, C, G and T once.
  if (!haveOrder) return false;
  std::vector<std::uint16_t>* byLetter[4] = {nullptr, nullptr, nullptr, nullptr};
  std::vector<std::uint16_t>* traces[4] = {&traceA, &traceC, &traceG, &traceT};
  for (int i = 0; i < 4; ++i) {
    const int channel = (order[i] == 'A' || order[i] == 'C' || order[i] == 'G' || order[i] == 'T')
                            ? ChannelOf(static_cast<char>(order[i]))
                            : -1;
    if (channel < 0) return false;
    for (int j = 0; j < i; ++j) {
      // Equal pointers mean a repeated letter, as in "GATA". Four different letters out of four
      // must cover all channels.
      if (byLetter[j] == traces[channel]) return false;
    }
    // For the order "GATC", data[0] goes to traceG, data[1] to traceA, data[2] to traceT and
    // data[3] to traceC.
    byLetter[i] = traces[channel];
  }
  const std::int32_t count = data[0].count;
  for (const AbifEntry& d : data) {
    // The channels must agree on their length, since samples is one number for all four, and each
    // needs two bytes per sample.
    if (!d.present || d.count != count || 2LL * d.count > d.size) return false;
  }
  if (count <= 0) return false;
  samples = count;
  for (int i = 0; i < 4; ++i) {
    if (!ReadTrace16At(base + 0LL + data[i].offset, *byLetter[i], samples)) return false;
  }

  // This counts as success, but with baseCount 0 GetBaseCalls returns false and the converter
  // skips the trace.
  if (!pbas.present || pbas.count == 0) return true;  // traces only, no base calls
  // An absent quality or position entry has count 0 and so fails here without a separate test.
  if (pbas.count < 0 || pcon.count != pbas.count || ploc.count != pbas.count) return false;
  baseCount = pbas.count;

  // The data of an entry: inside the entry when it takes 4 bytes or less, else
  // at its offset; it must be no larger than the entry says and inside the file.
  auto readData = [&](const AbifEntry& entry, long long bytes, unsigned char* dst) -> bool {
    if (entry.size <= 4) {
      if (bytes > 4) return false;
      std::memcpy(dst, entry.inlined, static_cast<size_t>(bytes));
      return true;
    }
    return bytes <= entry.size && ReadBytesAt(base + 0LL + entry.offset, dst, bytes);
  };
  bases.assign(static_cast<size_t>(baseCount), 0);
  quality.assign(static_cast<size_t>(baseCount), 0);
  std::vector<unsigned char> locations(2 * static_cast<size_t>(baseCount));
  if (!readData(pbas, baseCount, reinterpret_cast<unsigned char*>(bases.data())) ||
      !readData(pcon, baseCount, reinterpret_cast<unsigned char*>(quality.data())) ||
      !readData(ploc, 2LL * baseCount, locations.data())) {
    return false;
  }
  peaks.assign(static_cast<size_t>(baseCount) + 1, samples);
  // Positions are two-byte values, so base i is at bytes 2i and 2i + 1.
  for (int i = 0; i < baseCount; ++i) peaks[i] = Be16(&locations[2 * static_cast<size_t>(i)]);
  if (!PeaksInsideSamples() || !BasesArePrintable()) return false;

  if (spac.present && spac.count > 1) {
    std::vector<unsigned char> name(static_cast<size_t>(spac.count));
    if (!readData(spac, spac.count, name.data())) return false;
    // The first data byte is not part of the name, hence the count above 1. Unlike in SCF, a name
    // that is present but cannot be read rejects the trace.
    SetPrintable(callMethod, name.data() + 1, spac.count - 1);
  }
  return true;
}

// ---------------------------------------------------------------- access

void TraceReader::CopyTraces(std::uint16_t* out[4], int* count) const {
  *count = samples;
  const std::vector<std::uint16_t>* traces[4] = {&traceA, &traceC, &traceG, &traceT};
  for (int c = 0; c < 4; ++c) {
    // The caller owns the arrays and must free them with delete[]; ConvertOne hands them to
    // unique_ptr. At least one element is allocated even for an empty trace.
    out[c] = new std::uint16_t[samples > 0 ? samples : 1]();
    std::memcpy(out[c], traces[c]->data(), sizeof(std::uint16_t) * static_cast<size_t>(samples));
  }
}

void TraceReader::GetTrace(std::uint16_t* dst, unsigned index) const {
  const std::vector<std::uint16_t>* traces[4] = {&traceA, &traceC, &traceG, &traceT};
  // An index above 3 leaves dst untouched; otherwise dst needs room for samples values.
  if (index > 3) return;
  std::memcpy(dst, traces[index]->data(), sizeof(std::uint16_t) * static_cast<size_t>(samples));
}

void TraceReader::GetTraces(std::uint16_t* dst[4]) const {
  for (unsigned c = 0; c < 4; ++c) GetTrace(dst[c], c);
}

bool TraceReader::GetBaseCalls(Varisift::Str& basesOut, Varisift::Str& qualityOut,
                               Varisift::Vector<long>& peaksOut) const {
  if (baseCount == 0) return false;
  basesOut.SetBytes(bases.data(), baseCount);
  // Copies baseCount + 1 positions, including the end entry that PeakAnalysis::Run requires.
  std::vector<long> positions(peaks.begin(), peaks.end());
  peaksOut.Assign(positions.data(), static_cast<long>(positions.size()));
  for (char q : quality) {
    // One quality from 10 to 127 is enough; bytes from 128 up are negative here and do not count.
    // If none qualifies, the result is false although basesOut and peaksOut are already filled.
    if (static_cast<signed char>(q) >= 10) {
      qualityOut.SetBytes(quality.data(), baseCount);
      return true;
    }
  }
  return false;
}

}  // namespace Chromaprep
