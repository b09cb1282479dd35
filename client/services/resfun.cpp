/*
 * Builds picture paths under the current theme and keeps the complete ones in a mutex-guarded set,
 * which askedPaths returns sorted. The theme is read at each call, so a change applies to paths
 * built later, not to those already handed out. The getters of the single kinds go through
 * GetResUrlByName; a file in the skin folder bypasses it.
 */
#include "resfun.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

QString& ResFun::themeName()
{
    static QString theme = QStringLiteral("darkgreen");
    return theme;
}

namespace {
QMutex g_askedLock;
QSet<QString>& asked()
{
    static QSet<QString> paths;
    return paths;
}
} // namespace

QStringList ResFun::askedPaths()
{
    QMutexLocker l(&g_askedLock);
    QStringList list = asked().values();
    list.sort();
    return list;
}

QString ResFun::GetResUrlByName(const QString& name, int kind, bool withExtension)
{
    const char* ext = nullptr;
    switch (kind) {
    case Png: ext = ".png"; break;
    case Gif: ext = ".gif"; break;
    case Bmp: ext = ".bmp"; break;
    case Svg: ext = ".svg"; break;
    default: return QString();
    }
    QString url = QStringLiteral(":/png/res/") + themeName() + QStringLiteral("/png/") + name;
    // Without its extension the path is not yet complete, so it is not recorded.
    if (withExtension) {
        url += QLatin1String(ext);
        QMutexLocker l(&g_askedLock);
        asked().insert(url);
    }
    return url;
}

QString ResFun::GetPngResUrlByName(const QString& name, bool withExtension, const QString&)
{
    return GetResUrlByName(name, Png, withExtension);
}

QString ResFun::GetSvgResUrlByName(const QString& name, bool withExtension)
{
    return GetResUrlByName(name, Svg, withExtension);
}

QString ResFun::GetBmpResUrlByName(const QString& name, bool withExtension)
{
    return GetResUrlByName(name, Bmp, withExtension);
}

QString ResFun::GetGifResUrlByName(const QString& name, bool withExtension)
{
    return GetResUrlByName(name, Gif, withExtension);
}

QString ResFun::GetImageFromFile(const QString& name)
{
    const QString skin = QCoreApplication::applicationDirPath() + QStringLiteral("/skin/") + name;
    if (QFileInfo::exists(skin))
        return skin;
    // The name brings its own extension: "app.png" gives ":/png/res/darkgreen/png/app.png" under
    // the default theme. GetResUrlByName does not record such a path, so it is added below.
    const QString themed = GetPngResUrlByName(name, false);
    QMutexLocker l(&g_askedLock);
    asked().insert(themed);
    return themed;
}

QIcon ResFun::GetWindowIcon(const QString& name)
{
    return QIcon(GetImageFromFile(name));
}
