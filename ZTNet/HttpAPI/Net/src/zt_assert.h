// Broken internal invariants of the stream runtime (never network input)
// end the process with one line saying where.
#pragma once

#include "util/net_log.h"

#include <cstdio>
#include <cstdlib>

#define ZT_ASSERT(cond)                                                                       \
    do {                                                                                      \
        if (!(cond)) {                                                                        \
            zt_net_log_sink().print(zt::kLogError, "assert failed: func: [%s], line [%d], file: [%s]", \
                                    __func__, __LINE__, __FILE__);                            \
            /* the process ends here: the one line that says where */                         \
            std::fprintf(stderr, "assert failed: func: [%s], line [%d], file: [%s]\n", __func__, \
                         __LINE__, __FILE__);                                                 \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)
