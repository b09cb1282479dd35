// What the stand-ins ask of the program they run in (the in-process tests'
// main, or a benchmark's): its application folder and settings file, which
// the program names once at its start, and an event loop spun while waiting.
#pragma once

#include <QString>

#include <functional>

namespace clienttest {

// Named by the program's main before any stand-in asks.
void setProgramFiles(const QString& appDir, const QString& settingsFile);
QString appDir();
QString settingsFile();
// Spins the event loop until pred holds; false after ms.
bool waitFor(const std::function<bool()>& pred, int ms = 10000);

} // namespace clienttest
