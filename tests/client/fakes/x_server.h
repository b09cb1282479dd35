// A private X server (Xvfb) for one test: the program under test gets a
// screen, a keyboard focus and a pointer nobody else shares, so keys can be
// typed into it and its windows read back while other tests run.
// No window manager runs unless startWindowManager() starts one: windows are
// where the program puts them, and a "window-manager close" is the
// WM_DELETE_WINDOW message sent here.
#pragma once

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

namespace zt_fake {

class XServer
{
public:
    // screens above 1: that many screens of the same size joined by
    // Xinerama into one root window; Xvfb lays every head at 0,0, so the
    // heads overlap and tell apart only as screens, not by place.
    explicit XServer(int width = 1280, int height = 800, int screens = 1);
    // Screens of these sizes, joined as above when more than one: heads of
    // different sizes tell apart by the size of what covers one.
    explicit XServer(const QList<QSize>& screens);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return m_display != nullptr; }
    // ":N", for DISPLAY.
    QString name() const { return m_name; }
    QSize size() const { return QSize(m_width, m_height); }

    struct Window {
        unsigned long id = 0;
        QRect geometry;
        QString title;
    };
    // Mapped top-level windows, bottom to top.
    QList<Window> windows() const;
    // Polls until pred holds for the window list; false after ms.
    bool waitFor(const std::function<bool(const QList<Window>&)>& pred, int ms) const;
    // The topmost mapped window of that size, or id 0.
    Window windowOfSize(const QSize& size) const;

    // Keys through the XTest extension, to whatever has the keyboard focus:
    // a key by its X name ("Return", "Escape", "Tab"), printable ASCII text.
    void key(const char* keysymName);
    // Waits until the keyboard focus is in that window.
    bool waitForFocus(unsigned long window, int ms) const;
    void type(const QString& text);
    void close(unsigned long window);
    // Clicks the left button at a root position.
    void click(const QPoint& at);
    // The pointer moved to a root position; the left button pressed or
    // released there (a hold, a drag).
    void move(const QPoint& at);
    void press(const QPoint& at);
    void release(const QPoint& at);
    QImage grab() const;

    // A window manager (openbox) on this server, for tests that ask what a
    // managed window does; it ends with the server. False when none runs.
    bool startWindowManager();
    // The windows the window manager manages (_NET_CLIENT_LIST).
    QList<unsigned long> managedWindows() const;
    // A window's place on the root window (0 for a window gone).
    QRect onScreen(unsigned long window) const;
    QString title(unsigned long window) const;

    // A window and its descendants: geometry relative to the parent, place
    // on the screen, mapped and viewable, children bottom to top.
    struct Node {
        unsigned long id = 0;
        QRect geometry;
        QRect onScreen;
        bool viewable = false;
        QList<Node> children;
    };
    Node tree(unsigned long window) const;

private:
    void start(const QList<QSize>& screens);
    void tapKeycode(unsigned int keycode, bool shift);

    QProcess m_xvfb;
    QProcess m_wm;
    QString m_name;
    void* m_display = nullptr;
    int m_width = 0;
    int m_height = 0;
};

} // namespace zt_fake
