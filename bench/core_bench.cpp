// The core's number texts and typing, next to the C library on the same inputs:
//   Format          vs snprintf("%.17Le")   (the same values)
//   Parse           vs strtold              (the same texts, C locale)
//   TypeDigit/N     one digit key on a display of N characters: the same cost for any N
//   ParseLong/N     a text of N digits: linear in N (also the hardest case, a midpoint)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/calculator.h"
#include "core/number_text.h"

namespace {

constexpr size_t kSetSize = 4096;

// Values a calculator meets: results of operations on typed numbers, a few decades either way.
std::vector<double> DisplayValues() {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> digits(1, 1e6);
  std::uniform_int_distribution<int> scale(-8, 8);
  std::vector<double> values;
  for (size_t i = 0; i < kSetSize; ++i) {
    const double a = std::round(digits(random)) * std::pow(10.0, scale(random));
    const double b = std::round(digits(random));
    values.push_back(i % 4 == 0 ? a : (i % 4 == 1 ? a / b : (i % 4 == 2 ? a * b : -a)));
  }
  return values;
}

// Any binary64: every exponent, every sign.
std::vector<double> AnyValues() {
  std::mt19937_64 random(2);
  std::vector<double> values;
  while (values.size() < kSetSize) {
    const uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
  }
  return values;
}

std::vector<double> ValueSet(int which) { return which == 0 ? DisplayValues() : AnyValues(); }
const char* kSetName[] = {"display_values", "any_values"};

void BM_Format(benchmark::State& state) {
  const std::vector<double> values = ValueSet(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    std::string text = core::Format(values[i++ % values.size()], '.');
    benchmark::DoNotOptimize(text);
  }
  state.SetLabel(kSetName[state.range(0)]);
}

void BM_SnprintfLe(benchmark::State& state) {
  const std::vector<double> values = ValueSet(static_cast<int>(state.range(0)));
  size_t i = 0;
  char buffer[64];
  for (auto _ : state) {
    const long double value = values[i++ % values.size()];
    std::snprintf(buffer, sizeof buffer, "%.17Le", value);
    benchmark::DoNotOptimize(buffer);
  }
  state.SetLabel(kSetName[state.range(0)]);
}

// Texts to parse: what the display shows (Format of the values), and 17-digit texts of any
// binary64.
std::vector<std::string> TextSet(int which) {
  std::vector<std::string> texts;
  if (which == 0) {
    for (double value : DisplayValues()) texts.push_back(core::Format(value, '.'));
  } else {
    char buffer[64];
    for (double value : AnyValues()) {
      std::snprintf(buffer, sizeof buffer, "%.16e", value);
      texts.push_back(buffer);
    }
  }
  return texts;
}
const char* kTextSetName[] = {"display_texts", "any_17_digits"};

void BM_Parse(benchmark::State& state) {
  const std::vector<std::string> texts = TextSet(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    long double value = core::ParseExtended(texts[i++ % texts.size()], '.');
    benchmark::DoNotOptimize(value);
  }
  state.SetLabel(kTextSetName[state.range(0)]);
}

void BM_Strtold(benchmark::State& state) {
  const std::vector<std::string> texts = TextSet(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    long double value = std::strtold(texts[i++ % texts.size()].c_str(), nullptr);
    benchmark::DoNotOptimize(value);
  }
  state.SetLabel(kTextSetName[state.range(0)]);
}

// One digit key per iteration on a display that starts N characters long.
void BM_TypeDigit(benchmark::State& state) {
  core::PlainDisplay display;
  core::Calculator calc(display);
  display.SetDisplayText(std::string(static_cast<size_t>(state.range(0)), '7'));
  for (auto _ : state) {
    calc.Digit('5');
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

std::string RandomDigits(size_t count) {
  std::mt19937_64 random(3);
  std::string digits(count, '0');
  for (char& digit : digits) digit = static_cast<char>('0' + random() % 10);
  return digits;
}

void ParseLong(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    long double value = core::ParseExtended(text, '.');
    benchmark::DoNotOptimize(value);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// 0.ddd... with N random digits.
void BM_ParseLong(benchmark::State& state) {
  ParseLong(state, "0." + RandomDigits(static_cast<size_t>(state.range(0))));
}

// The midpoint between 1 and the next long double, N zeros, then 1: only all the digits
// decide, so the exact path runs to its digit bound.
void BM_ParseLongMidpoint(benchmark::State& state) {
  ParseLong(state, "1.0000000000000000000542101086242752217003726400434970855712890625" +
                       std::string(static_cast<size_t>(state.range(0)), '0') + "1");
}

BENCHMARK(BM_Format)->Arg(0)->Arg(1);
BENCHMARK(BM_SnprintfLe)->Arg(0)->Arg(1);
BENCHMARK(BM_Parse)->Arg(0)->Arg(1);
BENCHMARK(BM_Strtold)->Arg(0)->Arg(1);
BENCHMARK(BM_TypeDigit)->Arg(1)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_ParseLong)->RangeMultiplier(10)->Range(1'000, 1'000'000)->Complexity(benchmark::oN);
BENCHMARK(BM_ParseLongMidpoint)
    ->RangeMultiplier(10)
    ->Range(1'000, 1'000'000)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
