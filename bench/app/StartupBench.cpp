// startup_bench PROGRAM BARE [RUNS]
//
// Starts the program and the bare Qt window in turn, RUNS times each (21 by
// default), and prints for each the median time from exec to its first frame
// and the median peak resident memory, and their ratios, each against its
// goal (ours at most 1.05 times the bare window's) with the verdict, met or
// missed. Exits 0 either way, once both have started. Run it on a display:
// tools/with-x-server startup_bench ...
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Start {
    double ms;     // exec to first frame
    long peakKiB;  // peak resident memory
};

long long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

bool Run(const char* program, Start& start) {
    int out[2];
    if (pipe(out) != 0) return false;
    const long long before = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return false;
    start.ms = static_cast<double>(std::atoll(text.c_str()) - before) / 1e6;
    start.peakKiB = usage.ru_maxrss;
    return true;
}

template <class T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM BARE [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 21;
    std::vector<double> ms[2];
    std::vector<long> kib[2];
    // One start of each first, not counted: it brings the files into the cache.
    for (int i = -1; i < runs; ++i) {
        for (int which = 0; which < 2; ++which) {
            Start start{};
            if (!Run(argv[1 + which], start)) {
                std::fprintf(stderr, "%s did not show its window\n", argv[1 + which]);
                return 1;
            }
            if (i < 0) continue;
            ms[which].push_back(start.ms);
            kib[which].push_back(start.peakKiB);
        }
    }
    const double ourMs = Median(ms[0]), bareMs = Median(ms[1]);
    const long ourKiB = Median(kib[0]), bareKiB = Median(kib[1]);
    std::printf("medians of %d starts each, alternating\n", runs);
    std::printf("%-10s %12s %14s\n", "", "first frame", "peak memory");
    std::printf("%-10s %9.1f ms %10ld KiB\n", "ours", ourMs, ourKiB);
    std::printf("%-10s %9.1f ms %10ld KiB\n", "bare Qt", bareMs, bareKiB);
    const double timeRatio = ourMs / bareMs;
    const double memoryRatio = static_cast<double>(ourKiB) / static_cast<double>(bareKiB);
    std::printf("%-10s %12.3f %14.3f\n", "ratio", timeRatio, memoryRatio);
    constexpr double kGoal = 1.05;
    const auto verdict = [](double ratio) { return ratio <= kGoal ? "met" : "missed"; };
    std::printf("\ngoals:\n");
    std::printf("  first frame: %.3f times the bare window's (goal: at most %.2f): %s\n", timeRatio,
                kGoal, verdict(timeRatio));
    std::printf("  peak memory: %.3f times the bare window's (goal: at most %.2f): %s\n",
                memoryRatio, kGoal, verdict(memoryRatio));
    return 0;
}
