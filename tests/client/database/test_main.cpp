#include "db_test_util.h"

#include "ztdbsettings.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The driver plugin sits beside the executable in the application folder.
    QCoreApplication::addLibraryPath(dbtest::appDir() + "/plugins");
    // No settings file: every test starts from the built-in defaults.
    ZTDbSettings::setFileName(QString());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
