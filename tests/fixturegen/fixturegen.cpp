// varisift-fixture: writes a complete, deterministic varisift project from a
// small text description, for tests, examples and benchmarks.
//
// Usage:  varisift-fixture DESCRIPTION PROJECT_DIR
//         (DESCRIPTION "-" reads the description from the standard input)
//
// It writes PROJECT_DIR/edit_dir/<project>.ace.1, one PROJECT_DIR/phd_dir/
// <read>.phd.1 and one PROJECT_DIR/poly_dir/<read>.poly per read, an empty
// PROJECT_DIR/chromat_dir/ and PROJECT_DIR/.varisiftrc.  The same description
// always gives byte-identical files: every random choice comes from the
// description's seed.
//
// Description format: one statement per line, words separated by blanks;
// '#' starts a comment line.  Positions are 1-based padded consensus columns,
// as in ACE files.
//
//   seed N                 seed of the pseudo-random numbers (default 1)
//   project NAME           ACE file base name (default "fixture")
//   rc TEXT...             a line copied verbatim into .varisiftrc
//   quality LO HI          base qualities of a read's body (default 30 50);
//                          the first and last 4 bases of each read get 8..14
//   amplitude A SPREAD     primary peak height A, varied by +-SPREAD (a
//                          fraction) from base to base (default 20000 0.15)
//   background LO HI       heights of the three other channels (default 300 1500)
//   secondaries RATE       share of the bases without a planted peak whose POLY
//                          line names the strongest other channel as second
//                          base (default 1: every base; else drawn per base)
//   contig NAME            starts a contig (no '_' in the name)
//   consensus TEXT         consensus bases, '*' for a pad; several lines join
//   reference [TEXT]       a reference read NAME.REF over the whole contig,
//                          with the consensus bases or the given padded text
//   refbase POS X          the reference read has base X at POS
//   tag TYPE START END [COMMENT...]
//                          a consensus tag block of that type in the ACE file
//   individual NAME        starts an individual of the current contig (no '_');
//                          its reads are named CONTIG_NAME_K_F / CONTIG_NAME_K_R,
//                          so "-source /_" groups them by individual
//   reads F R              forward and reverse reads of the individual (1 1)
//   span START END         columns its reads cover (default: whole contig); a
//                          start below 1 or an end past the contig gives the
//                          reads low-quality bases of their own beyond it
//   hom POS X              the individual is homozygous for X at POS: every
//                          read calls X there, the consensus channel is background
//   het POS X [RATIO]      the individual is heterozygous at POS: every read
//                          calls its own base (primary height lowered to 0.6),
//                          with a secondary peak X of RATIO times the primary
//                          height and area (default 0.8)
//   hetindel del|ins POS LEN [RATIO]
//                          the individual is heterozygous for an indel: its
//                          second allele lacks the LEN consensus bases from
//                          POS (del) or carries LEN extra bases (drawn from the
//                          seed) in front of POS (ins).  Where the two alleles
//                          differ in a read, the read still calls the
//                          consensus base (primary height lowered to 0.6) and
//                          shows the second allele's base as a secondary peak
//                          of RATIO (default 0.75, +-10 %) times the primary
//                          height: behind POS in a forward read, in front of
//                          the indel's far end in a reverse read, which reads
//                          toward it from the other side
//   missing phd|poly READ  that read's PHD or POLY file is not written
//
// Read layout: peaks every 12 trace samples (+-2), qualities as above, POLY
// lines with the strongest other channel as second base, amplitudes in the
// read's own channel order (complemented for reverse reads, as the ACE file
// stores reverse reads complemented).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// splitmix64: small, fast and fully specified, so fixtures are the same on
// every platform and library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform integer in lo..hi, both included.
  long Between(long lo, long hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<long>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }
  // Uniform real in [-1, 1].
  double Signed() { return (static_cast<double>(Next() >> 11) / 9007199254740992.0) * 2.0 - 1.0; }

 private:
  uint64_t state_;
};

struct Genotype {
  char kind;    // 'o' homozygous, 'e' heterozygous
  char allele;  // the homozygous base, or the heterozygous secondary base
  double ratio;
};

// A heterozygous indel on the individual's second allele.
struct HetIndel {
  bool active = false;
  bool insertion = false;
  long column = 0;  // 1-based padded column of POS
  long length = 0;
  double ratio = 0.75;
};

struct Individual {
  std::string name;
  HetIndel indel;
  long forward = 1;
  long reverse = 1;
  long start = 0;  // 1-based padded columns; 0 = whole contig
  long end = 0;
  std::map<long, Genotype> genotypes;
};

struct Tag {
  std::string type;
  long start;
  long end;
  std::string comment;
};

struct ContigSpec {
  std::string name;
  std::string consensus;
  bool hasReference = false;
  std::string reference;
  std::map<long, char> referenceBases;
  std::vector<Tag> tags;
  std::vector<Individual> individuals;
};

struct Description {
  uint64_t seed = 1;
  std::string project = "fixture";
  std::vector<std::string> rcLines;
  long qualityLo = 30, qualityHi = 50;
  double amplitude = 20000.0, spread = 0.15;
  long backgroundLo = 300, backgroundHi = 1500;
  double secondaries = 1.0;
  std::vector<ContigSpec> contigs;
  std::set<std::string> missingPhd, missingPoly;
};

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "varisift-fixture: " << message << std::endl;
  std::exit(2);
}

std::string Where(const std::string& source, long line) {
  return source + ", line " + std::to_string(line) + ": ";
}

long ToLong(const std::string& word, const std::string& where) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || errno != 0) Fail(where + "not a whole number: " + word);
  return value;
}

double ToDouble(const std::string& word, const std::string& where) {
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  if (word.empty() || *end != '\0') Fail(where + "not a number: " + word);
  return value;
}

char ToBase(const std::string& word, const std::string& where) {
  if (word.size() != 1 || std::strchr("ACGT", word[0]) == nullptr)
    Fail(where + "expected one of A, C, G, T: " + word);
  return word[0];
}

Description Parse(std::istream& in, const std::string& source) {
  Description d;
  std::string text;
  long lineNo = 0;
  while (std::getline(in, text)) {
    ++lineNo;
    const std::string where = Where(source, lineNo);
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty() || w[0][0] == '#') continue;
    const std::string& key = w[0];
    auto need = [&](size_t lo, size_t hi) {
      if (w.size() < lo + 1 || w.size() > hi + 1) Fail(where + "wrong number of words for " + key);
    };
    ContigSpec* contig = d.contigs.empty() ? nullptr : &d.contigs.back();
    Individual* individual =
        (contig == nullptr || contig->individuals.empty()) ? nullptr : &contig->individuals.back();
    auto needContig = [&]() {
      if (contig == nullptr) Fail(where + key + " before the first contig");
    };
    auto needIndividual = [&]() {
      if (individual == nullptr) Fail(where + key + " before the first individual");
    };
    if (key == "seed") {
      need(1, 1);
      d.seed = static_cast<uint64_t>(ToLong(w[1], where));
    } else if (key == "project") {
      need(1, 1);
      d.project = w[1];
    } else if (key == "rc") {
      const size_t at = text.find("rc") + 2;
      d.rcLines.push_back(text.substr(text.find_first_not_of(" \t", at)));
    } else if (key == "quality") {
      need(2, 2);
      d.qualityLo = ToLong(w[1], where);
      d.qualityHi = ToLong(w[2], where);
    } else if (key == "amplitude") {
      need(2, 2);
      d.amplitude = ToDouble(w[1], where);
      d.spread = ToDouble(w[2], where);
    } else if (key == "background") {
      need(2, 2);
      d.backgroundLo = ToLong(w[1], where);
      d.backgroundHi = ToLong(w[2], where);
    } else if (key == "secondaries") {
      need(1, 1);
      d.secondaries = ToDouble(w[1], where);
    } else if (key == "contig") {
      need(1, 1);
      if (w[1].find('_') != std::string::npos) Fail(where + "contig names must not hold '_'");
      d.contigs.push_back(ContigSpec());
      d.contigs.back().name = w[1];
    } else if (key == "consensus") {
      needContig();
      need(1, 1);
      for (char c : w[1]) {
        if (std::strchr("ACGTN*", c) == nullptr) Fail(where + "invalid consensus character");
      }
      contig->consensus += w[1];
    } else if (key == "reference") {
      needContig();
      need(0, 1);
      contig->hasReference = true;
      if (w.size() == 2) contig->reference = w[1];
    } else if (key == "refbase") {
      needContig();
      need(2, 2);
      contig->referenceBases[ToLong(w[1], where)] = ToBase(w[2], where);
    } else if (key == "tag") {
      needContig();
      if (w.size() < 4) Fail(where + "tag needs a type, a start and an end");
      Tag tag{w[1], ToLong(w[2], where), ToLong(w[3], where), ""};
      for (size_t i = 4; i < w.size(); ++i) tag.comment += (i > 4 ? " " : "") + w[i];
      contig->tags.push_back(tag);
    } else if (key == "individual") {
      needContig();
      need(1, 1);
      if (w[1].find('_') != std::string::npos) Fail(where + "individual names must not hold '_'");
      contig->individuals.push_back(Individual());
      contig->individuals.back().name = w[1];
    } else if (key == "reads") {
      needIndividual();
      need(2, 2);
      individual->forward = ToLong(w[1], where);
      individual->reverse = ToLong(w[2], where);
    } else if (key == "span") {
      needIndividual();
      need(2, 2);
      individual->start = ToLong(w[1], where);
      individual->end = ToLong(w[2], where);
    } else if (key == "hom") {
      needIndividual();
      need(2, 2);
      individual->genotypes[ToLong(w[1], where)] = Genotype{'o', ToBase(w[2], where), 0.0};
    } else if (key == "het") {
      needIndividual();
      need(2, 3);
      const double ratio = w.size() > 3 ? ToDouble(w[3], where) : 0.8;
      individual->genotypes[ToLong(w[1], where)] = Genotype{'e', ToBase(w[2], where), ratio};
    } else if (key == "hetindel") {
      needIndividual();
      need(3, 4);
      if (w[1] != "del" && w[1] != "ins") Fail(where + "hetindel takes del or ins");
      HetIndel& indel = individual->indel;
      indel.active = true;
      indel.insertion = w[1] == "ins";
      indel.column = ToLong(w[2], where);
      indel.length = ToLong(w[3], where);
      if (indel.length < 1) Fail(where + "hetindel needs a length of at least 1");
      if (w.size() > 4) indel.ratio = ToDouble(w[4], where);
    } else if (key == "missing") {
      need(2, 2);
      if (w[1] == "phd") d.missingPhd.insert(w[2]);
      else if (w[1] == "poly") d.missingPoly.insert(w[2]);
      else Fail(where + "missing takes phd or poly");
    } else {
      Fail(where + "unknown statement " + key);
    }
  }
  for (const ContigSpec& c : d.contigs) {
    if (c.consensus.empty()) Fail(source + ": contig " + c.name + " has no consensus");
    if (c.hasReference && !c.reference.empty() && c.reference.size() != c.consensus.size())
      Fail(source + ": reference of contig " + c.name + " differs in length from the consensus");
  }
  return d;
}

char Complement(char c) {
  switch (c) {
    case 'A': return 'T';
    case 'C': return 'G';
    case 'G': return 'C';
    case 'T': return 'A';
    default: return c;
  }
}

int Channel(char base) {
  switch (base) {
    case 'A': return 0;
    case 'C': return 1;
    case 'G': return 2;
    case 'T': return 3;
    default: return -1;
  }
}

const char kLetters[] = "ACGT";

// The second allele of a heterozygous indel as a read of one strand sees it
// at unpadded consensus position k (1-based) of the unpadded consensus u: a
// forward read is aligned with both alleles at its start, a reverse read at
// its end.  0 where the second allele has no base there.
char SecondAllele(const HetIndel& indel, const std::string& u, long p, const std::string& inserted, long k,
                  bool reverse) {
  const long n = static_cast<long>(u.size());
  const long e = indel.length;
  auto at = [&](long i) -> char { return i >= 1 && i <= n ? u[static_cast<size_t>(i - 1)] : 0; };
  if (!indel.insertion) {
    if (!reverse) return k >= p ? at(k + e) : at(k);
    return k <= p + e - 1 ? at(k - e) : at(k);
  }
  if (!reverse) {
    if (k < p) return at(k);
    return k < p + e ? inserted[static_cast<size_t>(k - p)] : at(k - e);
  }
  if (k >= p) return at(k);
  return k + e >= p ? inserted[static_cast<size_t>(k + e - p)] : at(k + e);
}

void MakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) Fail("cannot create directory " + path);
}

// Writes a whole file through a temporary file and a rename, so that a
// reader never sees a half-written file.
void WriteWhole(const std::string& path, const std::string& text) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) Fail("cannot write " + temp);
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) Fail("cannot rename " + temp + " to " + path);
}

// One base of a read, in contig orientation.
struct BaseData {
  char call;
  int quality;
  long amplitude[4];
  char secondary;  // 'N' none
  double secondaryRatio;
  bool background = true;  // without a planted peak: the POLY line names the strongest other channel
};

struct ReadData {
  std::string name;
  bool complemented;
  long paddedStart;     // 1-based column of the first padded character
  std::string padded;   // padded bases in contig orientation
  std::vector<BaseData> bases;  // unpadded, contig orientation
};

void AppendWrapped(std::string& out, const std::string& text) {
  for (size_t i = 0; i < text.size(); i += 50) out += text.substr(i, 50) + "\n";
}

std::string PhdText(const ReadData& read, const std::vector<long>& peaks) {
  std::string out = "BEGIN_SEQUENCE " + read.name + "\n\nBEGIN_COMMENT\nCHROMAT_FILE: " + read.name +
                    "\nABI_THUMBPRINT: 0\nPHRED_VERSION: varisift-fixture\nCALL_METHOD: fixture"
                    "\nQUALITY_LEVELS: 99\nTIME: Mon Dec 21 12:00:00 2026\nTRACE_ARRAY_MIN_INDEX: 0"
                    "\nTRACE_ARRAY_MAX_INDEX: " +
                    std::to_string(peaks.empty() ? 0 : peaks.back() + 12) +
                    "\nCHEM: term\nDYE: big\nEND_COMMENT\n\nBEGIN_DNA\n";
  const long n = static_cast<long>(read.bases.size());
  for (long i = 0; i < n; ++i) {
    const BaseData& b = read.bases[read.complemented ? n - 1 - i : i];
    const char call = read.complemented ? Complement(b.call) : b.call;
    out += std::string(1, call) + " " + std::to_string(b.quality) + " " + std::to_string(peaks[i]) + "\n";
  }
  out += "END_DNA\nEND_SEQUENCE\n";
  return out;
}

std::string PolyText(const ReadData& read, const std::vector<long>& peaks) {
  std::string out = read.name + " 1 1 1 1 1\n";
  const long n = static_cast<long>(read.bases.size());
  for (long i = 0; i < n; ++i) {
    const BaseData& b = read.bases[read.complemented ? n - 1 - i : i];
    // Channel heights in the read's own orientation.
    long height[4];
    for (int k = 0; k < 4; ++k) {
      const int contigChannel = read.complemented ? Channel(Complement(kLetters[k])) : k;
      height[k] = b.amplitude[contigChannel];
    }
    const char call = read.complemented ? Complement(b.call) : b.call;
    const int callChannel = Channel(call);
    // Second base: the planted secondary peak, else the strongest other channel.
    char second = 'N';
    if (b.secondary != 'N') {
      second = read.complemented ? Complement(b.secondary) : b.secondary;
    } else if (b.background) {
      long best = 0;
      for (int k = 0; k < 4; ++k) {
        if (k != callChannel && height[k] > best) {
          best = height[k];
          second = kLetters[k];
        }
      }
    }
    const long area = callChannel >= 0 ? height[callChannel] * 10 : 0;
    std::ostringstream line;
    line << call << ' ' << peaks[i] << ' ' << area << " 0 " << second << ' ';
    if (second == 'N') {
      line << "0 0 0 ";
    } else {
      const long secondArea = b.secondary != 'N' ? static_cast<long>(area * b.secondaryRatio)
                                                 : height[Channel(second)] * 10;
      // A planted peak stands under the call; a background one just beside it.
      line << (b.secondary != 'N' ? peaks[i] : peaks[i] + 1) << ' ' << secondArea << " 0 ";
    }
    line << height[0] << ' ' << height[1] << ' ' << height[2] << ' ' << height[3] << '\n';
    out += line.str();
  }
  return out;
}

std::string QaDs(const ReadData& read) {
  const long p = static_cast<long>(read.padded.size());
  return "QA 1 " + std::to_string(p) + " 1 " + std::to_string(p) + "\nDS CHROMAT_FILE: " + read.name +
         " PHD_FILE: " + read.name + ".phd.1 TIME: Mon Dec 21 12:00:00 2026\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: varisift-fixture DESCRIPTION PROJECT_DIR" << std::endl;
    return 2;
  }
  const std::string source = argv[1];
  Description d;
  if (source == "-") {
    d = Parse(std::cin, "<stdin>");
  } else {
    std::ifstream in(source);
    if (!in) Fail("cannot open " + source);
    d = Parse(in, source);
  }
  const std::string dir = argv[2];
  MakeDir(dir);
  for (const char* sub : {"/edit_dir", "/phd_dir", "/poly_dir", "/chromat_dir"}) MakeDir(dir + sub);

  Random random(d.seed);
  std::string ace;
  std::string body;
  long totalReads = 0;

  for (const ContigSpec& contig : d.contigs) {
    const std::string& cons = contig.consensus;
    const long columns = static_cast<long>(cons.size());
    std::vector<ReadData> reads;
    std::string unpaddedCons;
    for (char c : cons) {
      if (c != '*') unpaddedCons += c;
    }

    for (const Individual& ind : contig.individuals) {
      const long first = ind.start != 0 ? ind.start : 1;
      const long last = ind.end != 0 ? ind.end : columns;
      if (last < first) Fail("individual " + ind.name + " has an empty span");
      // The heterozygous indel: its unpadded position and inserted bases.
      long indelPosition = 0;
      std::string inserted;
      if (ind.indel.active) {
        for (long col = 1; col <= columns && col < ind.indel.column; ++col) {
          if (cons[col - 1] != '*') ++indelPosition;
        }
        ++indelPosition;
        for (long i = 0; ind.indel.insertion && i < ind.indel.length; ++i) inserted += kLetters[random.Between(0, 3)];
      }
      long k = 0;
      for (int strand = 0; strand < 2; ++strand) {
        const long count = strand == 0 ? ind.forward : ind.reverse;
        for (long r = 0; r < count; ++r) {
          ReadData read;
          read.name = contig.name + "_" + ind.name + "_" + std::to_string(++k) + (strand == 0 ? "_F" : "_R");
          read.complemented = strand == 1;
          read.paddedStart = first;
          std::vector<bool> overhang;
          long position = 0;  // unpadded consensus position of the column
          for (long col = 1; col < first && col <= columns; ++col) {
            if (cons[col - 1] != '*') ++position;
          }
          for (long col = first; col <= last; ++col) {
            // Beyond the consensus the read has bases of its own (low quality).
            const bool outside = col < 1 || col > columns;
            const char c = outside ? kLetters[random.Between(0, 3)] : cons[col - 1];
            if (c == '*') {
              read.padded += '*';
              continue;
            }
            if (!outside) ++position;
            BaseData b;
            b.call = c == 'N' ? kLetters[random.Between(0, 3)] : c;
            b.secondary = 'N';
            b.secondaryRatio = 0.0;
            double primary = d.amplitude * (1.0 + d.spread * random.Signed());
            auto it = outside ? ind.genotypes.end() : ind.genotypes.find(col);
            if (it != ind.genotypes.end() && it->second.kind == 'o') b.call = it->second.allele;
            for (int ch = 0; ch < 4; ++ch) b.amplitude[ch] = random.Between(d.backgroundLo, d.backgroundHi);
            if (it != ind.genotypes.end() && it->second.kind == 'e' && it->second.allele != b.call) {
              primary *= 0.6;
              b.secondary = it->second.allele;
              b.secondaryRatio = it->second.ratio;
              b.amplitude[Channel(b.secondary)] = static_cast<long>(primary * b.secondaryRatio);
            }
            if (ind.indel.active && !outside && b.secondary == 'N') {
              const char second =
                  SecondAllele(ind.indel, unpaddedCons, indelPosition, inserted, position, read.complemented);
              if (Channel(second) >= 0 && second != b.call) {
                primary *= 0.6;
                b.secondary = second;
                b.secondaryRatio = ind.indel.ratio * (1.0 + 0.1 * random.Signed());
                b.amplitude[Channel(b.secondary)] = static_cast<long>(primary * b.secondaryRatio);
              }
            }
            b.amplitude[Channel(b.call)] = static_cast<long>(primary);
            if (d.secondaries < 1.0) b.background = (random.Signed() + 1.0) / 2.0 < d.secondaries;
            read.padded += b.call;
            read.bases.push_back(b);
            overhang.push_back(outside);
          }
          const long n = static_cast<long>(read.bases.size());
          for (long i = 0; i < n; ++i) {
            const bool end = i < 4 || i >= n - 4 || overhang[i];
            read.bases[i].quality = static_cast<int>(end ? random.Between(8, 14)
                                                         : random.Between(d.qualityLo, d.qualityHi));
          }
          reads.push_back(read);
        }
      }
    }

    // The reference read: unloaded by the analysis, but a complete read.
    if (contig.hasReference) {
      ReadData ref;
      ref.name = contig.name + ".REF";
      ref.complemented = false;
      ref.paddedStart = 1;
      ref.padded = contig.reference.empty() ? cons : contig.reference;
      for (auto& [pos, base] : contig.referenceBases) {
        if (pos >= 1 && pos <= columns) ref.padded[pos - 1] = base;
      }
      for (char c : ref.padded) {
        if (c == '*') continue;
        BaseData b{c == 'N' ? 'A' : c, 40, {0, 0, 0, 0}, 'N', 0.0, true};
        b.amplitude[Channel(b.call)] = 20000;
        ref.bases.push_back(b);
      }
      reads.push_back(ref);
    }

    const std::string& unpadded = unpaddedCons;
    ace += "CO " + contig.name + " " + std::to_string(columns) + " " + std::to_string(reads.size()) +
           " 0 U\n";
    AppendWrapped(ace, cons);
    ace += "\nBQ\n";
    std::string bq;
    for (size_t i = 0; i < unpadded.size(); ++i) bq += (i % 25 == 0 && i > 0 ? "\n" : (i > 0 ? " " : "")) + std::string("40");
    ace += bq + "\n\n";
    for (const ReadData& read : reads) {
      ace += "AF " + read.name + (read.complemented ? " C " : " U ") + std::to_string(read.paddedStart) + "\n";
    }
    ace += "\n";
    for (const ReadData& read : reads) {
      ace += "RD " + read.name + " " + std::to_string(read.padded.size()) + " 0 0\n";
      AppendWrapped(ace, read.padded);
      ace += "\n" + QaDs(read) + "\n";

      std::vector<long> peaks;
      long at = 8;
      for (size_t i = 0; i < read.bases.size(); ++i) {
        at += 12;
        peaks.push_back(at + random.Between(-2, 2));
      }
      if (!d.missingPhd.count(read.name))
        WriteWhole(dir + "/phd_dir/" + read.name + ".phd.1", PhdText(read, peaks));
      const bool isReference = read.name.find(".REF") != std::string::npos;
      if (!isReference && !d.missingPoly.count(read.name))
        WriteWhole(dir + "/poly_dir/" + read.name + ".poly", PolyText(read, peaks));
    }
    totalReads += static_cast<long>(reads.size());
    for (const Tag& tag : contig.tags) {
      body += "\nCT{\n" + contig.name + " " + tag.type + " fixture " + std::to_string(tag.start) + " " +
              std::to_string(tag.end) + " 201221:120000\n";
      if (!tag.comment.empty()) body += "COMMENT{\n" + tag.comment + "\nC}\n";
      body += "}\n";
    }
  }

  const std::string header =
      "AS " + std::to_string(d.contigs.size()) + " " + std::to_string(totalReads) + "\n\n";
  WriteWhole(dir + "/edit_dir/" + d.project + ".ace.1", header + ace + body);
  std::string rc;
  for (const std::string& line : d.rcLines) rc += line + "\n";
  WriteWhole(dir + "/.varisiftrc", rc);
  return 0;
}
