// StrToInt against std::from_chars and strtol on the same numbers.
//
// The short texts run in batches of all lengths 1 to 10 (decimal) or 1 to 8
// (hexadecimal), so a figure is the time of one pass over the batch. The long
// text is a million-character number, to show that time grows linearly.
// After the figures, each goal with the figure it is judged by and its
// verdict, met or missed: StrToInt within 1.25 times std::from_chars per call
// on the short texts, and linear on the long one. Exits 0 either way: the
// figures are for reading; a missed goal is no failure of the command.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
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

namespace {

// Prints as the console does, and keeps each run's time per iteration by name.
class KeepingReporter : public benchmark::ConsoleReporter {
public:
    // In colour on a terminal only, as the library's own main does.
    KeepingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(reports);
    }

    // The time of a run, in the unit the console printed it in; 0 when it did not run.
    double Of(const std::string& name) const {
        const auto found = seconds.find(name);
        return found == seconds.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> seconds;
};

const char* Verdict(bool met) {
    return met ? "met" : "missed";
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\ngoals:\n");
    for (const char* kind : {"Decimal", "Hex"}) {
        const double ours = reporter.Of(std::string("BM_") + kind + "_StrToInt");
        const double theirs = reporter.Of(std::string("BM_") + kind + "_FromChars");
        if (ours <= 0 || theirs <= 0) continue;  // filtered out
        const double ratio = ours / theirs;
        std::printf(
            "  %-11s StrToInt at %.2f times std::from_chars per call "
            "(goal: at most 1.25): %s\n",
            kind[0] == 'D' ? "decimal:" : "hex:", ratio, Verdict(ratio <= 1.25));
    }
    // Linear: a character costs at a million characters what it costs at ten
    // thousand, give or take the machine's noise (at most 1.5 times).
    const double small = reporter.Of("BM_Long_StrToInt/10000") / 10'000;
    const double large = reporter.Of("BM_Long_StrToInt/1000000") / 1'000'000;
    if (small > 0 && large > 0) {
        std::printf(
            "  %-11s a character of a million takes %.2f times one of ten thousand "
            "(goal: linear, at most 1.5): %s\n",
            "long text:", large / small, Verdict(large / small <= 1.5));
    }
    return 0;
}
