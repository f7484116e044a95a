// The banded alignment of the heterozygous-indel test: the two-row band
// gives the split-point maxima of the full (n+1) x (n+1) matrix, and the
// side-by-side lanes give the one-shift numbers bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "detect/het_indel_band.h"
#include "indel_band_reference.h"

using namespace Varisift;

namespace {

std::uint64_t Bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

struct Problem {
  long n, w, maxIns;
  double g = std::log(0.05);
  std::vector<double> emission;           // n x stride
  std::vector<std::vector<int>> codes;    // per lane, n codes
  std::vector<long> shifts;               // per lane

  Problem(long n_, long w_, long maxIns_, unsigned seed) : n(n_), w(w_), maxIns(maxIns_) {
    unsigned x = seed;
    auto next = [&x]() {
      x = x * 1103515245u + 12345u;
      return (x >> 8) & 0xffff;
    };
    emission.resize(static_cast<std::size_t>(n * kBandEmissionStride));
    for (double& e : emission) e = next() % 7 == 0 ? 0.0 : -static_cast<double>(next()) / 6553.6;
    // Shifts of both signs, including insertions longer than some rows.
    const long pattern[] = {-maxIns - 1, -7, -3, -1, 1, 2, 9, 30};
    for (int s = 0; s < kBandMaxLanes; ++s) {
      shifts.push_back(pattern[s % 8]);
      std::vector<int> c(static_cast<std::size_t>(n));
      for (int& v : c) v = static_cast<int>(next() % 15);
      codes.push_back(c);
    }
  }

  // The split-point maxima from the whole matrix, cell by cell as described.
  std::vector<double> Reference(int lane) const {
    const long d = shifts[static_cast<std::size_t>(lane)];
    const std::vector<int>& H = codes[static_cast<std::size_t>(lane)];
    const detect_test::WholeIndelMatrix whole(n, w, g, [&](long i, long j) {
      return emission[static_cast<std::size_t>((n - i) * kBandEmissionStride + H[n - j])];
    });
    std::vector<double> best(static_cast<std::size_t>(n + 1), -1e20);
    for (long L = 2; L <= n - maxIns - 1; ++L) best[L] = whole.SplitMax(L, d);
    return best;
  }
};

}  // namespace

TEST(HetIndelBandTest, BandAndLanesEqualTheWholeMatrix) {
  struct Shape {
    long n, bandWidth, maxIns;
  } shapes[] = {{5, 20, 0}, {6, 20, 2}, {19, 20, 3}, {20, 20, 3},
                {21, 20, 0}, {45, 20, 30}, {120, 20, 30}, {64, 8, 5}};
  unsigned seed = 1;
  for (const Shape& shape : shapes) {
    const long w = shape.n >= shape.bandWidth ? shape.bandWidth : shape.n - 2;
    const Problem problem(shape.n, w, shape.maxIns, seed++);
    HetIndelBand band;
    band.Prepare(problem.n, w, problem.maxIns, problem.g);
    band.emission = problem.emission.data();
    const long n = problem.n;
    // The one-shift band against the whole matrix.
    std::vector<std::vector<double>> one;
    for (int s = 0; s < kBandMaxLanes; ++s) {
      SCOPED_TRACE(testing::Message() << "n " << n << " w " << w << " shift "
                                      << problem.shifts[static_cast<std::size_t>(s)]);
      const std::vector<double> reference = problem.Reference(s);
      one.emplace_back(static_cast<std::size_t>(n + 1), 0.0);
      band.Shift(problem.shifts[static_cast<std::size_t>(s)],
                 problem.codes[static_cast<std::size_t>(s)].data(), one.back().data());
      for (long L = 2; L <= n - problem.maxIns - 1; ++L)
        EXPECT_EQ(one.back()[static_cast<std::size_t>(L)], reference[static_cast<std::size_t>(L)])
            << "L " << L;
    }
    // Each lane kernel this processor runs against the one-shift band, bit for bit.
    for (HetIndelBand::Kernel kernel :
         {HetIndelBand::kPortable, HetIndelBand::kAvx2, HetIndelBand::kAvx512}) {
      if (!HetIndelBand::Runs(kernel)) {
        std::printf("kernel %d does not run on this processor: not checked\n", kernel);
        continue;
      }
      const int K = HetIndelBand::Lanes(kernel);
      std::vector<int> interleaved(static_cast<std::size_t>(n * K));
      for (long k = 0; k < n; ++k)
        for (int s = 0; s < K; ++s)
          interleaved[static_cast<std::size_t>(k * K + s)] =
              problem.codes[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)];
      std::vector<double> lanes(static_cast<std::size_t>((n + 1) * K), 0.0);
      band.Shifts(kernel, problem.shifts.data(), interleaved.data(), lanes.data());
      for (int s = 0; s < K; ++s)
        for (long L = 2; L <= n - problem.maxIns - 1; ++L)
          EXPECT_EQ(Bits(lanes[static_cast<std::size_t>(L * K + s)]),
                    Bits(one[static_cast<std::size_t>(s)][static_cast<std::size_t>(L)]))
              << "n " << n << " kernel " << kernel << " lane " << s << " L " << L;
    }
  }
}
