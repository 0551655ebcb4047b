// All 2^32 MBF inputs through MbfSingleToIeee, each against the value the MBF layout defines:
// (-1)^s (1 + m / 2^23) 2^(e - 129) for exponent bytes e >= 3 and +0.0 below. That value is a
// normal float for every e >= 3, so an exact match also rules out infinities, NaNs, subnormals and
// negative zeros. Too slow for the unit tests, which check a sample of every exponent byte; a
// mismatch here ends the benchmark with an error naming the input.
#include "files/mbf.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Mismatch {
  bool found = false;
  MbfBytes input{};
  float got = 0;
};

// Checks every input whose exponent byte is slice, slice + step, ...; stops at the first mismatch.
Mismatch CheckExponentBytes(unsigned slice, unsigned step) {
  for (unsigned exponent = slice; exponent < 256; exponent += step) {
    double unit = std::ldexp(1.0, static_cast<int>(exponent) - 129 - 23);
    for (std::uint32_t low = 0; low < (1u << 24); ++low) {
      MbfBytes input{static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(low >> 8),
                     static_cast<std::uint8_t>(low >> 16), static_cast<std::uint8_t>(exponent)};
      float got = MbfSingleToIeee(input);
      bool good;
      if (exponent >= 3) {
        double magnitude = static_cast<double>((1u << 23) + (low & 0x7FFFFF)) * unit;
        good = static_cast<double>(got) == ((low >> 23) ? -magnitude : magnitude);
      } else {
        std::uint32_t bits;
        std::memcpy(&bits, &got, sizeof bits);
        good = bits == 0;
      }
      if (!good) return {true, input, got};
    }
  }
  return {};
}

std::string Describe(const Mismatch& mismatch) {
  std::ostringstream text;
  text << "MBF bytes " << std::hex << int{mismatch.input[0]} << ' ' << int{mismatch.input[1]} << ' '
       << int{mismatch.input[2]} << ' ' << int{mismatch.input[3]} << " gave " << mismatch.got;
  return text.str();
}

void BM_MbfEveryInput(benchmark::State& state) {
  unsigned threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
  for (auto _ : state) {
    std::vector<Mismatch> mismatches(threadCount);
    std::vector<std::thread> threads;
    for (unsigned slice = 0; slice < threadCount; ++slice) {
      threads.emplace_back([&mismatches, slice, threadCount] {
        mismatches[slice] = CheckExponentBytes(slice, threadCount);
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (const Mismatch& mismatch : mismatches) {
      if (mismatch.found) {
        state.SkipWithError(Describe(mismatch).c_str());
        return;
      }
    }
  }
  state.counters["threads"] = threadCount;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * (std::int64_t{1} << 32));
}
BENCHMARK(BM_MbfEveryInput)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The cost of one conversion, over a spread of exponents and mantissas.
void BM_MbfSingleToIeee(benchmark::State& state) {
  std::uint32_t word = 0x12345678;
  for (auto _ : state) {
    word = word * 1664525u + 1013904223u;
    MbfBytes input{static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                   static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
    benchmark::DoNotOptimize(MbfSingleToIeee(input));
  }
}
BENCHMARK(BM_MbfSingleToIeee);

}  // namespace

BENCHMARK_MAIN();
