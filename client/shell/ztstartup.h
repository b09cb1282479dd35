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

// A Qt lock file (QSettings writes "<file>.lock") that no live process
// holds: empty or torn (a start killed between making it and writing its
// owner) or naming an owner of this host that is gone. Qt would wait its
// stale time (30 s) on such a file before the first settings write; it is
// removed. A lock some process still holds (Qt keeps an advisory lock on the
// open file for as long as it owns it), or one naming a live process or
// another host, stays. Only call while nothing else of this program can be
// making that lock (the single-instance guard held). True when removed.
bool clearAbandonedLock(const QString& lockPath);

// Files that hold secrets (the settings file keeps the database keys): made
// readable and writable by the owner only; a missing one is created empty.
void makePrivate(const QString& path, bool create);

// Copies a template database into place with owner-only permissions. The
// copy is made under a temporary name and renamed, so a kill never leaves a
// partial file under the target's name.
bool copyTemplate(const QString& from, const QString& to);

// A plain (unkeyed) SQLite file: its first 16 bytes are SQLite's magic.
bool isPlainDatabase(const QString& path);

// Makes sure the keyed "base" database is at basePath. A missing one is made
// from the template in one step a kill cannot leave half done: copied under a
// temporary name beside it, merged with backupBase (when not empty), keyed
// with key, then renamed into place. A plain file found there (the template
// of a start that was killed before keying) is keyed in place, or made again
// when it cannot be. A keyed file is left as it is. False when nothing
// usable could be put there.
bool ensureKeyedBase(const QString& templ, const QString& basePath, const QString& backupBase, const QString& key);

// How long the end of the program waits for a worker (a database worker's
// last batch, the close screen's workers) before it goes on without it:
// 30 s, shortened by ZT_TIME_SCALE, at least 1 s.
qint64 shutdownBoundMs();

// "base", "Alarm" and "Local": each is asked to flush its pending statements
// and end, then each is waited for, all within one shutdown bound. A worker
// that does not end in time is logged and left; false then.
bool releaseDatabases();

// Waits, running events, until no device facade freed late is left (one a
// call still held when its device was logged out or deleted), within one
// shutdown bound. False when one still is: the SDKs must then stay.
bool awaitFreedDevices();

// The user interface thread's turns on a busy processor: the kernel gives it
// the shortest slice it allows, so when woken (an input event, a reply, a
// timer) it takes a core from a running decoding thread at once instead of
// waiting behind it and the other woken threads for a full slice (about
// 3 ms each). Its share of the processor stays the same. Threads it starts
// afterwards get the default slice. False where the kernel has no such
// setting or refuses it (the thread is left as it was).
bool takeShortTurns();

} // namespace ZtStartup
