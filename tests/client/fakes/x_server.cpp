/*
 * Runs an Xvfb process and works with it over one Xlib connection: windows are read back by
 * queries, input is faked through XTest, and a close is a message to the window. start() first has
 * to learn the display number from Xvfb; if a step fails, m_display stays null, and queries then
 * answer empty while input does nothing. Xlib buffers requests, so the input methods end with
 * XSync, which returns once the server has processed them. Windows may vanish between two queries,
 * so results are checked one by one.
 */
#include "x_server.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

// Last: Xlib defines None, Status and Bool as macros.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace zt_fake {

namespace {
Display* dpy(void* d)
{
    return static_cast<Display*>(d);
}

// The program under test makes and destroys windows while the test looks:
// a window gone between listing and asking is an answer, not a fatal error
// (Xlib's default handler would end the test process).
int ignoreVanishedWindow(Display*, XErrorEvent* e)
{
    // Other errors are printed but do not end the process either; the failed call reports it
    // through its own result.
    if (e->error_code != BadWindow && e->error_code != BadDrawable && e->error_code != BadMatch)
        std::fprintf(stderr, "X error %d (request %d)\n", int(e->error_code), int(e->request_code));
    return 0;
}
} // namespace

XServer::XServer(int width, int height, int screens)
{
    QList<QSize> sizes;
    for (int i = 0; i < qMax(1, screens); ++i)
        sizes << QSize(width, height);
    start(sizes);
}

// An empty list stands for one screen of 1280x800.
XServer::XServer(const QList<QSize>& screens)
{
    start(screens.isEmpty() ? QList<QSize>{QSize(1280, 800)} : screens);
}

void XServer::start(const QList<QSize>& screens)
{
    // The root window spans the largest head.
    for (const QSize& s : screens) {
        m_width = qMax(m_width, s.width());
        m_height = qMax(m_height, s.height());
    }
    // Xvfb writes the display number it picked to the descriptor we name.
    m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    // Descriptor 1 is the standard output read below, which is why error output is kept on a
    // channel of its own.
    QStringList args{QStringLiteral("-displayfd"), QStringLiteral("1")};
    for (int i = 0; i < screens.size(); ++i)
        args << QStringLiteral("-screen") << QString::number(i)
             << QStringLiteral("%1x%2x24").arg(screens.at(i).width()).arg(screens.at(i).height());
    if (screens.size() > 1)
        // Without RandR Qt reads the heads from Xinerama, one screen each.
        args << QStringLiteral("+xinerama") << QStringLiteral("-extension") << QStringLiteral("RANDR");
    // Without -noreset the server would reset itself whenever its last client disconnects.
    args << QStringLiteral("-nolisten") << QStringLiteral("tcp") << QStringLiteral("-noreset");
    m_xvfb.start(QStringLiteral("Xvfb"), args);
    if (!m_xvfb.waitForStarted(30000))
        return;
    // Xvfb names its display once it listens, after compiling its keymap:
    // on a machine busy with the whole suite that took longer than ten
    // seconds, and the program then had no display to open. It is waited
    // for as long as it runs.
    QByteArray number;
    QElapsedTimer t;
    t.start();
    // The newline marks the number as complete, since a read may bring only the "1" of "12". An
    // Xvfb that exits ends the wait early.
    while (!number.contains('\n') && t.elapsed() < 120000 && m_xvfb.state() == QProcess::Running) {
        m_xvfb.waitForReadyRead(200);
        number += m_xvfb.readAllStandardOutput();
    }
    if (!number.contains('\n'))
        return;
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    m_display = XOpenDisplay(m_name.toLatin1().constData());
    // The handler holds for the whole process, including Xlib connections made elsewhere in it.
    XSetErrorHandler(ignoreVanishedWindow);
}

XServer::~XServer()
{
    // The window manager is ended first, while its server still runs.
    if (m_wm.state() != QProcess::NotRunning) {
        m_wm.terminate();
        if (!m_wm.waitForFinished(3000)) {
            m_wm.kill();
            m_wm.waitForFinished(3000);
        }
    }
    // Closed before Xvfb stops: Xlib treats a lost connection as fatal and would end the process
    // at the next use.
    if (m_display)
        XCloseDisplay(dpy(m_display));
    m_xvfb.terminate();
    if (!m_xvfb.waitForFinished(3000)) {
        m_xvfb.kill();
        m_xvfb.waitForFinished(3000);
    }
}

QList<XServer::Window> XServer::windows() const
{
    QList<Window> out;
    if (!m_display)
        return out;
    Display* d = dpy(m_display);
    ::Window root = 0, parent = 0, *kids = nullptr;
    unsigned int n = 0;
    XSync(d, False);
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n))
        return out;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        // A window destroyed since the listing fails here and is skipped, as are unmapped ones and
        // those under 8 pixels in either direction.
        if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable || a.width < 8 || a.height < 8)
            continue;
        Window w;
        w.id = kids[i];
        w.geometry = QRect(a.x, a.y, a.width, a.height);
        char* title = nullptr;
        if (XFetchName(d, kids[i], &title) && title) {
            w.title = QString::fromUtf8(title);
            XFree(title);
        }
        out << w;
    }
    if (kids)
        XFree(kids);
    return out;
}

bool XServer::waitFor(const std::function<bool(const QList<Window>&)>& pred, int ms) const
{
    QElapsedTimer t;
    t.start();
    // The predicate is tried once more after the time is up, so even ms = 0 gives two looks. The
    // caller's event loop does not run meanwhile.
    do {
        if (pred(windows()))
            return true;
        QThread::msleep(50);
    } while (t.elapsed() < ms);
    return pred(windows());
}

XServer::Window XServer::windowOfSize(const QSize& size) const
{
    const QList<Window> all = windows();
    // The list runs bottom to top, so searching from its end finds the topmost match.
    for (int i = all.size() - 1; i >= 0; --i) {
        if (all[i].geometry.size() == size)
            return all[i];
    }
    return Window();
}

void XServer::tapKeycode(unsigned int keycode, bool shift)
{
    // Callers have checked m_display. Shift goes down before the key and up after it, or the
    // program would see the unshifted character.
    Display* d = dpy(m_display);
    const unsigned int shiftCode = XKeysymToKeycode(d, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(d, shiftCode, True, 0);
    XTestFakeKeyEvent(d, keycode, True, 0);
    XTestFakeKeyEvent(d, keycode, False, 0);
    if (shift)
        XTestFakeKeyEvent(d, shiftCode, False, 0);
    XSync(d, False);
    QThread::msleep(15);
}

bool XServer::waitForFocus(unsigned long window, int ms) const
{
    if (!m_display)
        return false;
    Display* d = dpy(m_display);
    QElapsedTimer t;
    t.start();
    // Each round climbs from the focused window through its parents until it meets the wanted
    // window or the root.
    do {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        // The focus may sit on a child of the top-level window.
        for (::Window w = focus; w && w != DefaultRootWindow(d);) {
            if (w == window) {
                // Let the program take in its focus-in before keys arrive.
                QThread::msleep(150);
                return true;
            }
            ::Window root = 0, parent = 0, *kids = nullptr;
            unsigned int n = 0;
            // Also ends the climb when the focus is PointerRoot, which is a constant and no
            // window, or when the window has just gone.
            if (!XQueryTree(d, w, &root, &parent, &kids, &n))
                break;
            if (kids)
                XFree(kids);
            w = parent;
        }
        QThread::msleep(50);
    } while (t.elapsed() < ms);
    return false;
}

void XServer::key(const char* keysymName)
{
    if (!m_display)
        return;
    // Shift is never added here, so "a" and "A" press the same key.
    const KeySym sym = XStringToKeysym(keysymName);
    tapKeycode(XKeysymToKeycode(dpy(m_display), sym), false);
}

void XServer::type(const QString& text)
{
    if (!m_display)
        return;
    Display* d = dpy(m_display);
    for (QChar c : text) {
        const KeySym sym = KeySym(c.unicode()); // Latin-1 keysyms equal their code
        const KeyCode code = XKeysymToKeycode(d, sym);
        // Characters the keymap has no key for are left out silently.
        if (!code)
            continue;
        // The key's unshifted symbol decides: the key found for "A" gives "a" at level 0, which
        // differs, so shift is held; for "a" they match.
        const bool shift = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
        tapKeycode(code, shift);
    }
}

void XServer::close(unsigned long window)
{
    if (!m_display)
        return;
    Display* d = dpy(m_display);
    // The polite close of the window manager protocol: the program gets a request and decides
    // itself what to do, so the window may still exist on return.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(d, window, False, NoEventMask, &ev);
    XSync(d, False);
}

void XServer::click(const QPoint& at)
{
    if (!m_display)
        return;
    Display* d = dpy(m_display);
    // Screen -1 means the one the pointer is on now.
    XTestFakeMotionEvent(d, -1, at.x(), at.y(), 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
}

void XServer::move(const QPoint& at)
{
    if (!m_display)
        return;
    XTestFakeMotionEvent(dpy(m_display), -1, at.x(), at.y(), 0);
    XSync(dpy(m_display), False);
}

// The button stays down until release(), so moves in between act as a drag.
void XServer::press(const QPoint& at)
{
    if (!m_display)
        return;
    XTestFakeMotionEvent(dpy(m_display), -1, at.x(), at.y(), 0);
    XTestFakeButtonEvent(dpy(m_display), 1, True, 0);
    XSync(dpy(m_display), False);
}

void XServer::release(const QPoint& at)
{
    if (!m_display)
        return;
    // The move comes first, so the program sees the pointer at the drop position before the button
    // goes up.
    XTestFakeMotionEvent(dpy(m_display), -1, at.x(), at.y(), 0);
    XTestFakeButtonEvent(dpy(m_display), 1, False, 0);
    XSync(dpy(m_display), False);
}

QImage XServer::grab() const
{
    if (!m_display)
        return QImage();
    Display* d = dpy(m_display);
    XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, unsigned(m_width), unsigned(m_height), AllPlanes, ZPixmap);
    if (!img)
        return QImage();
    QImage out(m_width, m_height, QImage::Format_RGB32);
    for (int y = 0; y < m_height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // The screens have depth 24, so the top byte carries no colour and is set to opaque:
        // 0x00336699 becomes 0xff336699.
        for (int x = 0; x < m_width; ++x)
            line[x] = QRgb(XGetPixel(img, x, y)) | 0xff000000u;
    }
    XDestroyImage(img);
    return out;
}

} // namespace zt_fake

namespace zt_fake {

namespace {
// Reads a property that holds window ids. A missing property still counts as Success but has
// format 0, so it gives an empty list, the same as a failed read.
QList<unsigned long> windowListProperty(Display* d, ::Window w, const char* name)
{
    QList<unsigned long> out;
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, XA_WINDOW, &type, &format, &n, &after,
                           &data) == Success &&
        data && format == 32) {
        // Xlib hands out format 32 data as an array of longs, even where a long has 64 bits, so
        // the ids must not be read as 32-bit integers.
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < n; ++i)
            out << ids[i];
    }
    if (data)
        XFree(data);
    return out;
}
} // namespace

bool XServer::startWindowManager()
{
    if (!m_display)
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    m_wm.setProcessEnvironment(env);
    m_wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_wm.waitForStarted(5000))
        return false;
    // Up once it names its check window on the root.
    Display* d = dpy(m_display);
    QElapsedTimer t;
    t.start();
    // Ends early if openbox exits. After a timeout it is left running, and the destructor ends it.
    while (t.elapsed() < 15000) {
        if (!windowListProperty(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK").isEmpty())
            return true;
        if (m_wm.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(50);
    }
    return false;
}

QList<unsigned long> XServer::managedWindows() const
{
    if (!m_display)
        return {};
    Display* d = dpy(m_display);
    XSync(d, False);
    // Empty without a window manager, since nobody then sets the property.
    return windowListProperty(d, DefaultRootWindow(d), "_NET_CLIENT_LIST");
}

QRect XServer::onScreen(unsigned long window) const
{
    if (!m_display)
        return QRect();
    Display* d = dpy(m_display);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, window, &a))
        return QRect();
    int x = 0, y = 0;
    ::Window child = 0;
    // The window's own 0,0 is translated to the root, because its x and y attributes are relative
    // to the parent, which under a window manager can be a frame.
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return QRect();
    return QRect(x, y, a.width, a.height);
}

QString XServer::title(unsigned long window) const
{
    if (!m_display)
        return QString();
    char* name = nullptr;
    QString out;
    if (XFetchName(dpy(m_display), window, &name) && name) {
        out = QString::fromUtf8(name);
        XFree(name);
    }
    return out;
}

// Descends recursively, with fresh queries for each window, so the tree is not one frozen moment.
// A window that has gone gives a node with nothing but its id.
XServer::Node XServer::tree(unsigned long window) const
{
    Node node;
    node.id = window;
    if (!m_display)
        return node;
    Display* d = dpy(m_display);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, window, &a))
        return node;
    node.geometry = QRect(a.x, a.y, a.width, a.height);
    node.viewable = a.map_state == IsViewable;
    node.onScreen = onScreen(window);
    ::Window root = 0, parent = 0, *kids = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, window, &root, &parent, &kids, &n)) {
        for (unsigned int i = 0; i < n; ++i)
            node.children << tree(kids[i]);
        if (kids)
            XFree(kids);
    }
    return node;
}

} // namespace zt_fake
