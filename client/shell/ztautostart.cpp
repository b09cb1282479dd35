#include "ztautostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace ZtAutostart {

QString folder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The specification says a relative value is to be ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart");
}

QString entryPath(const QString& name)
{
    return folder() + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

QString quoteExecArgument(const QString& path)
{
    // Inside double quotes the Exec rules escape '"', '`', '$' and '\' with a
    // backslash; the value is a string, so each backslash is escaped once more;
    // a literal '%' is written "%%".
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QStringLiteral("\\\\") + c;
        else if (c == QLatin1Char('\\'))
            quoted += QStringLiteral("\\\\\\\\");
        else if (c == QLatin1Char('%'))
            quoted += QStringLiteral("%%");
        else
            quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString unquoteExecArgument(const QString& exec)
{
    // Undo the string escapes first, then the Exec quoting.
    QString value;
    for (int i = 0; i < exec.size(); ++i) {
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size() && exec[i + 1] == QLatin1Char('\\')) {
            value += QLatin1Char('\\');
            ++i;
        } else {
            value += exec[i];
        }
    }
    if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
        return QString();
    QString path;
    for (int i = 1; i < value.size() - 1; ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size() - 1) {
            path += value[++i];
        } else if (c == QLatin1Char('%') && i + 1 < value.size() - 1 && value[i + 1] == QLatin1Char('%')) {
            path += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            return QString();
        } else {
            path += c;
        }
    }
    return path;
}

namespace {
// Values of the entry's string keys: only newlines and backslashes need escapes.
QString escapeValue(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return out;
}
} // namespace

bool apply(const QString& name, const QString& programPath, bool on, QString* error)
{
    const QString path = entryPath(name);
    if (!on) {
        if (!QFile::exists(path) || QFile::remove(path))
            return true;
        if (error)
            *error = path;
        return false;
    }
    // A line break or other control character cannot stand in an Exec line.
    for (const QChar c : programPath) {
        if (c.category() == QChar::Other_Control) {
            if (error)
                *error = path;
            return false;
        }
    }
    if (!QDir().mkpath(folder())) {
        if (error)
            *error = folder();
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = path;
        return false;
    }
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=") + escapeValue(name) + QLatin1Char('\n');
    // The Exec line holds the escapes already; no further string escaping.
    text += QStringLiteral("Exec=") + quoteExecArgument(QDir::toNativeSeparators(programPath)) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    file.write(text.toUtf8());
    if (!file.commit()) {
        if (error)
            *error = path;
        return false;
    }
    return true;
}

} // namespace ZtAutostart
