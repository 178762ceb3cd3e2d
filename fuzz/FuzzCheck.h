#pragma once

#include <QString>
#include <cstdio>
#include <cstdlib>

// A property the reader promises, checked on every input the fuzzer makes: a broken promise
// aborts, and libFuzzer keeps the input that broke it.
#define QX_FUZZ_CHECK(condition, what)                                                            \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "property broken: %s (%s)\n", #condition, qPrintable(what));     \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)
