// The window tests that need a window system run on an X server of their
// own (1920 x 1080, no window manager), so real drags and screenshots see
// nothing of other tests.
#include "x_server.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <memory>

int mwTestMain(int argc, char** argv);

int main(int argc, char** argv)
{
    std::unique_ptr<zt_fake::XServer> x;
    // A child of a test inherits its parent's server.
    if (qEnvironmentVariableIsEmpty("ZT_MW_CHILD")) {
        x = std::make_unique<zt_fake::XServer>(1920, 1080);
        if (!x->ok()) {
            std::fprintf(stderr, "no X server\n");
            return 1;
        }
        qputenv("DISPLAY", x->name().toLatin1());
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Widgets only: no GL integration (Mesa keeps allocations past exit).
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    return mwTestMain(argc, argv);
}
