// Matches patterns a person types ("*a*a*a*a*a*a*b" and longer runs of stars) against texts of growing
// length, and prints each time as a ratio to a plain case-insensitive comparison of the same text with
// itself: the ratio grows with the text's length and the pattern's wildcards, never exponentially.
// Usage: wildcard_benchmark [repeats]
#include "benchmarks/BenchmarkClock.h"
#include "platform/text/CmRegularExpression.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

} // namespace

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 20;
    const char* const patterns[] = {"*a*a*a*a*a*a*b", "*a*a*a*a*a*a*a*a*a*a*a*a*b", "?a?a?a?a?a?a*b"};
    std::printf("pattern                          letters  matcher / plain comparison\n");
    for (const char* pattern : patterns) {
        CmRegularExpression expression(pattern, false);
        for (int letters : {50, 100, 200, 400}) {
            const std::string text(size_t(letters), 'a');
            volatile bool sink = false;
            double start = benchmarkSeconds();
            for (int r = 0; r < repeats; ++r)
                sink = expression.match(text.c_str());
            const double matched = benchmarkSeconds() - start;
            CmRegularExpression plain(text.c_str(), false);
            start = benchmarkSeconds();
            for (int r = 0; r < repeats; ++r)
                sink = plain.match(text.c_str());
            const double compared = benchmarkSeconds() - start;
            (void)sink;
            std::printf("%-32s %7d  %10.1f\n", pattern, letters, compared > 0 ? matched / compared : 0.0);
        }
    }
    return 0;
}
