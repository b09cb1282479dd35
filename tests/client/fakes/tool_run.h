// A tool of the tests run to its end (see zt_spawn.h): what it printed, its
// error output among it (merged) or after it, and its exit code (-1 unless
// it ended by itself within timeoutMs).
#pragma once

#include "zt_spawn.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace zt_fake {

inline QString toolOutput(const QString& tool, const QStringList& args, int timeoutMs, bool merged, int* exitCode = nullptr)
{
    std::vector<std::string> a;
    for (const QString& s : args)
        a.push_back(s.toStdString());
    const zt_test::SpawnResult r = zt_test::spawn_run(tool.toStdString(), a, timeoutMs, merged);
    if (exitCode)
        *exitCode = r.exit_code;
    return QString::fromStdString(r.out) + QString::fromStdString(r.err);
}

} // namespace zt_fake
