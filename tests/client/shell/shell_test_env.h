// What the shell tests share: the process was set up by shell_test_main.cpp
// with its own home, settings file and language file.
#pragma once

#include <QString>

namespace shelltest {

// The test process's home (a temporary folder).
QString home();
// The settings file the shared store uses.
QString settingsFile();
// The application folder the build made.
QString appDir();
// A fresh empty folder for one test.
QString freshDir(const QString& label);
// Runs a tool and returns its merged output.
QString run(const QString& tool, const QStringList& args, int* exitCode = nullptr, int timeoutMs = 20000);

} // namespace shelltest
