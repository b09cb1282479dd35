#include "db_test_util.h"

#include "ztdbsettings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The driver plugin sits beside the executable in the application folder.
    QCoreApplication::addLibraryPath(dbtest::appDir() + "/plugins");
    // A settings file without keys: every test starts from the built-in
    // database and cipher keys. Password hashes are made cheap here; the
    // hash test checks the shipped cost itself.
    QTemporaryDir dir;
    const QString ini = dir.filePath("zentor.ini");
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(ZTDbSettings::kIterationsName, 1000);
    }
    ZTDbSettings::setFileName(ini);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
