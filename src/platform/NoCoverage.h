// Marks an inner loop over pixels or samples that the fuzzing build should not trace:
// such loops hold no decision worth a fuzzer's attention, and tracing every
// comparison in them made drawing the test build's hottest code.
#pragma once

#if defined(__clang__)
#define ZR5_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define ZR5_NO_COVERAGE
#endif
