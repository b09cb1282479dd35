// The network SDK's log with every switch on, for tests that look for what
// must never be written to it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ZTNet.h"

namespace zt_test {

// Makes the folder dir names (mkdtemp's pattern, "XXXXXX" last; rewritten to
// the folder made) and logs everything into its ZTNet.log; the log's path, or
// empty where no folder could be made. The folder is the test's to remove.
inline std::string log_everything_into(char* dir)
{
    if (!mkdtemp(dir))
        return {};
    const std::string log_path = std::string(dir) + "/ZTNet.log";
    ZTNetLogParam lp{};
    snprintf(lp.log_file, sizeof lp.log_file, "%s", log_path.c_str());
    memset(lp.switches, 1, sizeof lp.switches);
    ZTNetInitLog(&lp);
    return log_path;
}

} // namespace zt_test
