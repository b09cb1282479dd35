// The pieces of start-up that decide something, apart from main's sequence.
#pragma once

#include <QString>

namespace ZtStartup {

// The scale-factor argument: exactly one argument that splits at ":" into at
// least two parts; the second, read in single precision, is accepted above
// 1.1 or from 0.1 to 0.8. On acceptance text is the part as written.
bool scaleFactorArgument(int argc, char** argv, QString* text, double* value);

struct Language {
    QString code; // "ENU", "CHS", ...
    QString file; // relative to the application folder, "/Language/ENU.xml"
    QString qm;   // Qt's translation, "/qt_de.qm"; empty for none
};
// The language of "function-customize/LanguageCurrent"; unknown ids are English.
Language languageForId(unsigned int id);

// Restores the missing member of a twin pair from the other one.
void restoreTwin(const QString& file, const QString& twin);

// Files that hold secrets (the settings file keeps the database keys): made
// readable and writable by the owner only; a missing one is created empty.
void makePrivate(const QString& path, bool create);

// Copies a template database into place with owner-only permissions.
bool copyTemplate(const QString& from, const QString& to);

// "base", "Alarm" and "Local", in this order; each flushes its pending
// statements before its worker ends.
void releaseDatabases();

} // namespace ZtStartup
