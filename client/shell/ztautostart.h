// Start at login on a freedesktop session: an XDG autostart entry
// "<name>.desktop" in the user's autostart folder ($XDG_CONFIG_HOME/autostart,
// else ~/.config/autostart). The entry starts the program by its absolute
// path, quoted by the Desktop Entry rules, never through a shell line; it is
// written whole through a temporary file and a rename.
#pragma once

#include <QString>

namespace ZtAutostart {

QString folder();
QString entryPath(const QString& name);
// The program path as one argument of an Exec line.
QString quoteExecArgument(const QString& path);
// The program path an Exec line of quoteExecArgument gives back; empty when
// the line is not one quoted argument.
QString unquoteExecArgument(const QString& exec);
// Writes (on) or removes (off) the entry. False with *error set when the
// folder or file could not be written or removed.
bool apply(const QString& name, const QString& programPath, bool on, QString* error = nullptr);

} // namespace ZtAutostart
