/*
 * Builds the bytes of small ABIF and SCF files in memory from one Trace, so that both formats can
 * carry the same samples, calls, qualities and peaks. A trace is made first, then serialised by
 * one of the two writers, and the result may be passed on to be compressed. Both writers append
 * big-endian numbers through the same two helpers, and both finish their data blocks before the
 * header, because the offsets stored there depend on the block sizes. No state is kept between
 * calls.
 */
#include "chromaprep/chromatograms.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "support/testkit.h"

namespace chromatest {

namespace {

// Keeps the low 16 bits, high byte first. A larger value is cut without notice: 65541 (0x10005) is
// written as 00 05, which matters for the 32-bit peak positions that Abif stores this way.
void Be16(std::string& out, std::uint32_t v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}

void Be32(std::string& out, std::uint32_t v) {
  out += static_cast<char>((v >> 24) & 0xFF);
  out += static_cast<char>((v >> 16) & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}

// The result indexes Trace::channel. It is -1 for any other character, so a caller must either
// test it or pass one of the four letters.
int ChannelOf(char base) {
  switch (base) {
    case 'A': case 'a': return 0;
    case 'C': case 'c': return 1;
    case 'G': case 'g': return 2;
    case 'T': case 't': return 3;
    default: return -1;
  }
}

// One directory entry with its data. count is in elements while data.size() is in bytes, so
// elementSize * count has to equal data.size(). name must have exactly four characters, because it
// is copied unpadded into a fixed-size entry.
struct AbifTag {
  std::string name;
  std::uint32_t number;
  std::uint16_t type;
  std::uint16_t elementSize;
  std::uint32_t count;
  std::string data;
};

}  // namespace

Trace Simple(const std::string& calls, int samples, std::uint16_t top) {
  Trace t;
  // All four channels get the same length because Samples() looks at channel 0 alone.
  for (auto& c : t.channel) c.assign(static_cast<size_t>(samples), 0);
  t.bases = calls;
  for (size_t i = 0; i < calls.size(); ++i) {
    const int p = static_cast<int>(10 * i + 5);
    t.peaks.push_back(static_cast<std::uint32_t>(p));
    t.quality.push_back(static_cast<unsigned char>(20 + i % 40));
    const int c = ChannelOf(calls[i]);
    // A call such as N keeps the peak position and quality pushed above but leaves no signal in
    // any channel.
    if (c < 0) continue;
    // The height halves with each step from the centre: top 1000 gives 250, 500, 1000, 500, 250.
    // Negative d is negated first, since a shift by a negative count is undefined. Peaks are 10
    // samples apart and 5 wide, so neighbours do not overlap.
    for (int d = -2; d <= 2; ++d) {
      const int x = p + d;
      if (x >= 0 && x < samples) {
        t.channel[c][static_cast<size_t>(x)] =
            static_cast<std::uint16_t>(top / (d < 0 ? 1 << -d : 1 << d));
      }
    }
  }
  return t;
}

std::string Abif(const Trace& trace, const AbifOptions& options) {
  std::vector<AbifTag> tags;
  auto traceData = [&](int channel, int shortfall) {
    std::string d;
    const int n = trace.Samples() - shortfall;
    for (int i = 0; i < n; ++i) Be16(d, trace.channel[channel][static_cast<size_t>(i)]);
    return d;
  };
  tags.push_back({"FWO_", 1, 2, 1, 4, options.order});
  // The length 6 is passed explicitly because the literal starts with a zero byte and would
  // otherwise give an empty string.
  tags.push_back({"DATA", 1, 4, 2, 3, std::string("\0\1\0\2\0\3", 6)});  // raw data: ignored
  for (int i = 0; i < 4; ++i) {
    // DATA 9 to 12 follow the letters of the order: with "GATC", DATA 9 holds channel 2. The order
    // therefore needs four letters out of A, C, G and T.
    const int channel = ChannelOf(options.order[static_cast<size_t>(i)]);
    const int shortfall = i == 1 ? options.data10Shortfall : 0;
    tags.push_back({"DATA", static_cast<std::uint32_t>(9 + i), 4, 2,
                    static_cast<std::uint32_t>(trace.Samples() - shortfall),
                    traceData(channel, shortfall)});
  }
  if (options.withBases) {
    const std::uint32_t n = static_cast<std::uint32_t>(trace.bases.size());
    std::string quality(trace.quality.begin(), trace.quality.end());
    std::string locations;
    for (std::uint32_t p : trace.peaks) Be16(locations, p);
    tags.push_back({"PBAS", 2, 2, 1, n, std::string(n, 'N')});  // the other call set: ignored
    tags.push_back({"PBAS", 1, 2, 1, n, trace.bases});
    tags.push_back({"PCON", 1, 2, 1, n, quality});
    tags.push_back({"PLOC", 1, 4, 2, n, locations});
  }
  if (!trace.callMethod.empty()) {
    // A length byte comes first, so "KB 1.4" is stored as 06 and six characters, with a count of
    // 7. The name must fit in 255 characters.
    std::string pascal(1, static_cast<char>(trace.callMethod.size()));
    pascal += trace.callMethod;
    tags.push_back({"SPAC", 2, 18, 1, static_cast<std::uint32_t>(pascal.size()), pascal});
  }

  // Header (128 bytes), then the data of every tag longer than 4 bytes, then
  // the directory.
  std::string body;
  std::vector<std::uint32_t> offsets;
  const std::uint32_t headerSize = 128;
  for (const AbifTag& tag : tags) {
    // Recorded for short tags too, so that offsets and tags share an index. The 4-byte FWO_ gets
    // 128 and adds nothing to the body, so DATA 1 gets 128 as well and DATA 9 gets 134.
    offsets.push_back(headerSize + static_cast<std::uint32_t>(body.size()));
    if (tag.data.size() > 4) body += tag.data;
  }
  const std::uint32_t directoryAt = headerSize + static_cast<std::uint32_t>(body.size());
  std::string directory;
  for (size_t i = 0; i < tags.size(); ++i) {
    const AbifTag& tag = tags[i];
    directory += tag.name;
    Be32(directory, tag.number);
    Be16(directory, tag.type);
    Be16(directory, tag.elementSize);
    Be32(directory, tag.count);
    Be32(directory, static_cast<std::uint32_t>(tag.data.size()));
    // Data of up to 4 bytes takes the place of the offset, padded to 4, which keeps each entry at
    // 28 bytes.
    if (tag.data.size() <= 4) {
      directory += tag.data + std::string(4 - tag.data.size(), '\0');
    } else {
      Be32(directory, offsets[i]);
    }
    Be32(directory, 0);
  }
  std::string header = "ABIF";
  Be16(header, 101);
  // From here the header holds one more entry in the same 28-byte layout, describing the directory
  // itself.
  header += "tdir";
  Be32(header, 1);
  Be16(header, 1023);
  Be16(header, 28);
  Be32(header, static_cast<std::uint32_t>(tags.size()));
  Be32(header, static_cast<std::uint32_t>(directory.size()));
  Be32(header, directoryAt);
  Be32(header, 0);
  header += std::string(headerSize - header.size(), '\xFF');
  std::string file = header + body + directory;
  // The stored offsets are not moved by the prefix; they still count from the "ABIF" mark.
  if (options.prefix128) file = std::string(128, 'p') + file;
  return file;
}

std::string Scf(const Trace& trace, char version, int width, bool basesFirst) {
  const int samples = trace.Samples();
  const std::uint32_t n = static_cast<std::uint32_t>(trace.bases.size());
  auto put = [&](std::string& out, std::uint32_t v) {
    if (width == 1) {
      // One-byte samples wrap: 1000 is stored as 232.
      out += static_cast<char>(v & 0xFF);
    } else {
      Be16(out, v);
    }
  };
  std::string sampleBlock;
  if (version == '3') {
    for (int c = 0; c < 4; ++c) {
      // second differences, wrapping in the sample width
      std::uint32_t p1 = 0, p2 = 0;
      for (int i = 0; i < samples; ++i) {
        const std::uint32_t v = trace.channel[c][static_cast<size_t>(i)];
        // Samples 0, 250, 500, 1000, 500 give 0, 250, 0, 250 and -1000, the last stored as 64536
        // in two bytes.
        const std::uint32_t delta = v - 2 * p1 + p2;
        put(sampleBlock, delta);
        p2 = p1;
        p1 = v;
      }
    }
  } else {
    for (int i = 0; i < samples; ++i) {
      for (int c = 0; c < 4; ++c) put(sampleBlock, trace.channel[c][static_cast<size_t>(i)]);
    }
  }
  // A call of one of the four letters has its quality in its own channel and
  // 2 in the others; any other call (N) has its quality in the G channel and
  // 1, 2 and 4 in A, C and T, so that its quality byte is the largest of the
  // four, neither the first nor the last.
  auto prob = [&](size_t i, int c) -> char {
    const int own = ChannelOf(trace.bases[i]);
    if (own < 0) return c == 2 ? static_cast<char>(trace.quality[i]) : static_cast<char>("\x01\x02\x00\x04"[c]);
    return own == c ? static_cast<char>(trace.quality[i]) : '\x02';
  };
  std::string baseBlock;
  // Version 3 stores the bases by column and version 2 by record, but both take 12 bytes per base.
  if (version == '3') {
    for (size_t i = 0; i < n; ++i) Be32(baseBlock, trace.peaks[i]);
    for (int c = 0; c < 4; ++c) {
      for (size_t i = 0; i < n; ++i) baseBlock += prob(i, c);
    }
    baseBlock += trace.bases;
    baseBlock += std::string(3 * n, '\0');  // spare bytes
  } else {
    for (size_t i = 0; i < n; ++i) {
      Be32(baseBlock, trace.peaks[i]);
      for (int c = 0; c < 4; ++c) baseBlock += prob(i, c);
      baseBlock += trace.bases[i];
      baseBlock += std::string(3, '\0');
    }
  }
  std::string comments = "MACH=test\n";
  if (!trace.callMethod.empty()) comments += "BCAL=" + trace.callMethod + "\n";
  comments += "NAME=r1\n";
  comments += '\0';

  const std::uint32_t first = 128;
  const std::uint32_t samplesAt = basesFirst ? first + static_cast<std::uint32_t>(baseBlock.size()) : first;
  const std::uint32_t basesAt = basesFirst ? first : first + static_cast<std::uint32_t>(sampleBlock.size());
  // The same for either block order, as both blocks come before the comments.
  const std::uint32_t commentsAt =
      first + static_cast<std::uint32_t>(sampleBlock.size() + baseBlock.size());
  std::string header = ".scf";
  Be32(header, static_cast<std::uint32_t>(samples));
  Be32(header, samplesAt);
  Be32(header, n);
  Be32(header, 0);
  Be32(header, 0);
  Be32(header, basesAt);
  Be32(header, static_cast<std::uint32_t>(comments.size()));
  Be32(header, commentsAt);
  header += version == '3' ? "3.00" : "2.00";
  Be32(header, static_cast<std::uint32_t>(width));
  Be32(header, 0);
  Be32(header, 0);
  Be32(header, 0);
  header += std::string(128 - header.size(), '\0');
  return header + (basesFirst ? baseBlock + sampleBlock : sampleBlock + baseBlock) + comments;
}

// Goes through a temporary file and the shell. The -n option leaves name and time out of the gzip
// header, so equal input gives equal bytes.
std::string Gzip(const std::string& bytes) {
  testkit::TempDir dir;
  const std::string path = dir / "data";
  testkit::WriteFile(path, bytes);
  const std::string command = "gzip -n -c '" + path + "' > '" + path + ".gz'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("gzip failed");
  return testkit::ReadFile(path + ".gz");
}

}  // namespace chromatest
