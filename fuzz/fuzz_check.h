#pragma once
// An invariant of a fuzz target: a violated one stops the run as a crash, so libFuzzer keeps
// the input that broke it.
#define FUZZ_CHECK(condition)               \
    do {                                    \
        if (!(condition)) __builtin_trap(); \
    } while (0)
