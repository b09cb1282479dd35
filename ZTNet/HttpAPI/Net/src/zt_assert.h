// Broken internal invariants of the stream runtime (never network input)
// end the process with one line saying where.
#pragma once

#include <cstdio>
#include <cstdlib>

#define ZT_ASSERT(cond)                                                                       \
    do {                                                                                      \
        if (!(cond)) {                                                                        \
            std::printf("assert failed: func: [%s], line [%d], file: [%s]\n", __func__,       \
                        __LINE__, __FILE__);                                                  \
            std::fflush(stdout);                                                              \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)
