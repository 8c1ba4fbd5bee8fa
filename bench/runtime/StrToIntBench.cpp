// StrToInt against std::from_chars and strtol on the same numbers.
//
// The short texts run in batches of all lengths 1 to 10 (decimal) or 1 to 8
// (hexadecimal), so a figure is the time of one pass over the batch. The long
// text is a million-character number, to show that time grows linearly.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "SysUtils.h"

namespace {

std::vector<std::string> Numbers(int maxDigits, const char* digits) {
    std::vector<std::string> texts;
    for (int length = 1; length <= maxDigits; ++length) {
        std::string text;
        for (int i = 0; i < length; ++i) text += digits[i];
        texts.push_back(text);
    }
    return texts;
}

const std::vector<std::string> kDecimal = Numbers(10, "1987654321");
const std::vector<std::string> kHex = Numbers(8, "7fEdCbA9");

std::vector<std::string> WithPrefix(const std::vector<std::string>& texts, const char* prefix) {
    std::vector<std::string> out;
    for (const auto& text : texts) out.push_back(prefix + text);
    return out;
}

const std::vector<std::string> kHexDollar = WithPrefix(kHex, "$");
const std::vector<std::string> kHex0x = WithPrefix(kHex, "0x");

template <class Parse>
void RunBatch(benchmark::State& state, const std::vector<std::string>& texts, Parse parse) {
    for (auto _ : state) {
        for (const auto& text : texts) benchmark::DoNotOptimize(parse(text));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

// Each contender is one out-of-line call that does the whole job StrToInt
// does: read the number, and tell whether the whole text was one. (Inlined
// into the loop, from_chars would be measured as part of the caller.)
[[gnu::noinline]] std::int32_t FromChars(const std::string& text, int base) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (ec != std::errc{} || ptr != end) return -1;
    return value;
}

[[gnu::noinline]] long Strtol(const std::string& text, int base) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, base);
    if (errno != 0 || *end != '\0') return -1;
    return value;
}

void BM_Decimal_StrToInt(benchmark::State& s) {
    RunBatch(s, kDecimal, [](const std::string& t) { return sysutils::StrToInt(t); });
}
void BM_Decimal_FromChars(benchmark::State& s) {
    RunBatch(s, kDecimal, [](const std::string& t) { return FromChars(t, 10); });
}
void BM_Decimal_Strtol(benchmark::State& s) {
    RunBatch(s, kDecimal, [](const std::string& t) { return Strtol(t, 10); });
}
void BM_Hex_StrToInt(benchmark::State& s) {
    RunBatch(s, kHexDollar, [](const std::string& t) { return sysutils::StrToInt(t); });
}
void BM_Hex_FromChars(benchmark::State& s) {
    // from_chars takes no prefix: it gets the bare digits.
    RunBatch(s, kHex, [](const std::string& t) { return FromChars(t, 16); });
}
void BM_Hex_Strtol(benchmark::State& s) {
    RunBatch(s, kHex0x, [](const std::string& t) { return Strtol(t, 16); });
}

void BM_Long_StrToInt(benchmark::State& state) {
    const std::string text = std::string(static_cast<std::size_t>(state.range(0)) - 3, '0') + "123";
    for (auto _ : state) benchmark::DoNotOptimize(sysutils::StrToInt(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
void BM_Long_FromChars(benchmark::State& state) {
    const std::string text = std::string(static_cast<std::size_t>(state.range(0)) - 3, '0') + "123";
    for (auto _ : state) benchmark::DoNotOptimize(FromChars(text, 10));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_Decimal_StrToInt);
BENCHMARK(BM_Decimal_FromChars);
BENCHMARK(BM_Decimal_Strtol);
BENCHMARK(BM_Hex_StrToInt);
BENCHMARK(BM_Hex_FromChars);
BENCHMARK(BM_Hex_Strtol);
BENCHMARK(BM_Long_StrToInt)->RangeMultiplier(10)->Range(1'000, 1'000'000)->Complexity();
BENCHMARK(BM_Long_FromChars)->RangeMultiplier(10)->Range(1'000, 1'000'000)->Complexity();
