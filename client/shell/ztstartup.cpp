#include "ztstartup.h"

#include "databasework.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZtStartup {

bool scaleFactorArgument(int argc, char** argv, QString* text, double* value)
{
    if (argc != 2 || !argv || !argv[1])
        return false;
    const QStringList parts = QString::fromLatin1(argv[1]).split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return false;
    bool ok = false;
    float f = parts.at(1).toFloat(&ok);
    if (!ok)
        f = 0.0f;
    const double d = f;
    if (!(d > 1.1 || (d >= 0.1 && d <= 0.8)))
        return false;
    if (text)
        *text = parts.at(1);
    if (value)
        *value = d;
    return true;
}

Language languageForId(unsigned int id)
{
    struct Row {
        unsigned int id;
        const char* code;
        const char* file;
        const char* qm;
    };
    static const Row rows[] = {
        {0x1, "ENU", "/Language/ENU.xml", ""},
        {0x2, "CHS", "/Language/CHS.xml", "/qt_zh_CN.qm"},
        {0x4, "RUS", "/Language/RUS.xml", "/qt_ru.qm"},
        {0x8, "DEU", "/Language/DEU.xml", "/qt_de.qm"},
        {0x10, "UKA", "/Language/UKA.xml", "/qt_ru.qm"},
        {0x20, "ITA", "/Language/ITA.xml", "/qt_lt.qm"},
        {0x40, "ELL", "/Language/ELL.xml", "/qt_lt.qm"},
        {0x80, "PLK", "/Language/PLK.xml", "/qt_pl.qm"},
        {0x100, "FRA", "/Language/FRA.xml", "/qt_fr.qm"},
        {0x200, "ESN", "/Language/SPA.xml", "/qt_sp.qm"},
        {0x800, "KOR", "/Language/KOR.xml", "/qt_ko.qm"},
        {0x1000, "TUR", "/Language/TUR.xml", ""},
        {0x2000, "PTB", "/Language/PTB.xml", ""},
        {0x4000, "PTG", "/Language/PTG.xml", ""},
        {0x8000, "HOL", "/Language/HOL.xml", ""},
        // Only editions ship these languages: no generic file.
        {0x10000, "CHT", "", ""},
        {0x20000, "JPN", "", ""},
        {0x40000, "BRG", "/Language/BRG.xml", ""},
        {0x80000, "HUN", "/Language/HUN.xml", ""},
        {0x100000, "ARA", "", ""},
    };
    for (const Row& r : rows) {
        if (r.id == id)
            return Language{QString::fromLatin1(r.code), QString::fromLatin1(r.file), QString::fromLatin1(r.qm)};
    }
    return Language{QStringLiteral("ENU"), QStringLiteral("/Language/ENU.xml"), QString()};
}

void restoreTwin(const QString& file, const QString& twin)
{
    const bool haveFile = QFileInfo::exists(file);
    const bool haveTwin = QFileInfo::exists(twin);
    if (haveFile && !haveTwin)
        QFile::copy(file, twin);
    else if (!haveFile && haveTwin)
        QFile::copy(twin, file);
}

void makePrivate(const QString& path, bool create)
{
    const QByteArray native = QFile::encodeName(path);
    if (create) {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    struct stat st;
    if (::stat(native.constData(), &st) == 0 && (st.st_mode & 0777) != 0600)
        ::chmod(native.constData(), 0600);
}

bool copyTemplate(const QString& from, const QString& to)
{
    if (!QFile::copy(from, to))
        return false;
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                  | QFileDevice::WriteUser);
    return true;
}

void releaseDatabases()
{
    for (const char* name : {"base", "Alarm", "Local"})
        DataBaseWrap::releaseDB(QString::fromLatin1(name));
}

} // namespace ZtStartup
