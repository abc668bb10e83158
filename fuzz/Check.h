#pragma once

// What a harness asserts: a failed check names its line and aborts, which libFuzzer reports as
// a crash and keeps the input that caused it.

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void check(bool condition, const char* function = __builtin_FUNCTION(),
                  unsigned line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "check failed in %s, line %u\n", function, line);
        std::abort();
    }
}

} // namespace fuzz
