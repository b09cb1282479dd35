// The in-process main window tests run on Qt's offscreen platform.
#include <QByteArray>
#include <QtGlobal>

int mwTestMain(int argc, char** argv);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return mwTestMain(argc, argv);
}
