// What the users tests share: the process runs offscreen with its own home,
// a settings file with cheap password hashes and the language file; each
// test gets fresh databases.
#pragma once

#include "client_databases.h"

#include <QString>

#include <functional>

namespace userstest {

QString appDir();
QString settingsFile();
QString outputDir();
// Spins the event loop until pred holds; false after ms.
bool waitFor(const std::function<bool()>& pred, int ms = 10000);

} // namespace userstest
