// What the main window tests share: the process was set up by
// mw_test_main.cpp with its own home, settings file, language file, a keyed
// "base" database holding the administrator, and the registry's user
// services.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class ZTUser;

namespace mwtest {

QString home();
QString appDir();
// A fresh empty folder for one test.
QString freshDir(const QString& label);
// Where a test saves what a person would look at.
QString outputDir();
QString run(const QString& tool, const QStringList& args, int* exitCode = nullptr, int timeoutMs = 20000);
// Makes the user (a copy) the current one and announces the change.
void becomeUser(const ZTUser& user);
ZTUser administrator();
// An ordinary account with every feature right but the ones cleared by the
// caller afterwards.
ZTUser ordinaryUser(const QString& name);
// Runs this test program again with ZT_MW_CHILD=<name> and the extra
// environment; returns its exit code and puts its output in *output.
int runChild(const QString& name, const QStringList& env, QString* output, int timeoutMs = 60000);
// Answers the record-folder dialog that the next call opens: accepted with
// the default folder checked, or cancelled; *asked tells whether it came.
// look (when given) sees the shown dialog first.
void answerPathDialog(bool accept, bool* asked, std::function<void(QWidget*)> look = {});

} // namespace mwtest
