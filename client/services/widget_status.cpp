/*
 * Stores a tree of windows, views, mainviews and streams as nested arrays of one INI file and
 * rebuilds it from there. The account variants only choose the file name; the work is done by the
 * two functions that take a path. Those two mirror each other, so array names, keys and nesting
 * must be changed in both. The shared path in GlobalArg must be set first: while it is empty,
 * saving does nothing and reading gives an empty list.
 */
#include "widget_status.h"

#include "globalarg.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QSettings>

namespace {

// Array sizes are bounded on reading: a damaged file must not make the
// client build thousands of windows or tiles.
constexpr int kMaxWindows = 64;
// Used for views per window and for mainviews and emap entries per view; it limits one array, not
// the whole file.
constexpr int kMaxViews = 256;
constexpr int kMaxStreams = 1024;

// Opens the array and returns how many entries to read: a stored size of 5000 with max 64 gives
// 64, a missing or negative one 0. The array is open even at 0, so each call needs its endArray.
// Saving has no such bound.
int arraySize(QSettings& s, const QString& name, int max)
{
    return qBound(0, s.beginReadArray(name), max);
}

} // namespace

void Widget_Status::saveWidgetsStatus(const QList<WindowStatus>& windows)
{
    saveWidgetsStatus(GlobalArg::statusConfigPath(), windows);
}

QList<WindowStatus> Widget_Status::readWidgetsStatus()
{
    return readWidgetsStatus(GlobalArg::statusConfigPath());
}

// With the shared path "/cfg/status.ini", account "a/b" gives "/cfg/status_a%2Fb.ini". An empty
// account gives the shared path itself, so it reads and writes the common file.
QString Widget_Status::accountPath(const QString& account)
{
    const QString shared = GlobalArg::statusConfigPath();
    if (account.isEmpty() || shared.isEmpty())
        return shared;
    const QFileInfo f(shared);
    // Percent-encoding leaves only letters, digits and "-._~": a name can
    // neither leave the folder nor clash with another's file.
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(account));
    return f.path() + QLatin1Char('/') + f.completeBaseName() + QLatin1Char('_') + name + QLatin1Char('.')
           + f.suffix();
}

void Widget_Status::saveAccountStatus(const QString& account, const QList<WindowStatus>& windows)
{
    saveWidgetsStatus(accountPath(account), windows);
}

// An account without a file of its own starts from the shared one. Only existence counts: an own
// file that holds no windows gives an empty list, not the shared layout.
QList<WindowStatus> Widget_Status::readAccountStatus(const QString& account)
{
    const QString own = accountPath(account);
    return readWidgetsStatus(QFileInfo::exists(own) ? own : GlobalArg::statusConfigPath());
}

void Widget_Status::saveWidgetsStatus(const QString& path, const QList<WindowStatus>& windows)
{
    if (path.isEmpty())
        return;
    QSettings s(path, QSettings::IniFormat);
    // New entries overwrite only their own keys: going from three windows to one would otherwise
    // leave the old keys of the other two behind.
    s.clear();
    s.sync();
    // Without a size given, QSettings derives it from the highest index set. Indexes count from 0
    // here but from 1 in the stored keys: the first window's second view has its order under
    // "window_status/1/view_status/2/order".
    s.beginWriteArray(QStringLiteral("window_status"));
    for (int w = 0; w < windows.size(); ++w) {
        const WindowStatus& win = windows.at(w);
        s.setArrayIndex(w);
        s.setValue(QStringLiteral("windowGeometry"), win.windowGeometry);
        s.setValue(QStringLiteral("isFullScreen"), win.isFullScreen);
        s.setValue(QStringLiteral("isCurWindow"), win.isCurWindow);
        s.setValue(QStringLiteral("isMainWindow"), win.isMainWindow);
        s.setValue(QStringLiteral("maxTabIndex"), win.maxTabIndex);
        // Opened after setArrayIndex(w) and closed before the next window, because a nested array
        // lies under the current index. That prefix also keeps the window's "isFullScreen" apart
        // from a mainview's.
        s.beginWriteArray(QStringLiteral("view_status"));
        for (int v = 0; v < win.views.size(); ++v) {
            const ViewStatus& view = win.views.at(v);
            s.setArrayIndex(v);
            s.setValue(QStringLiteral("isCurView"), view.isCurView);
            s.setValue(QStringLiteral("viewType"), view.viewType);
            s.setValue(QStringLiteral("order"), view.order);
            s.beginWriteArray(QStringLiteral("mainview_status"));
            for (int m = 0; m < view.mainviews.size(); ++m) {
                const MainViewStatus& mv = view.mainviews.at(m);
                s.setArrayIndex(m);
                s.setValue(QStringLiteral("isFullScreen"), mv.isFullScreen);
                s.setValue(QStringLiteral("screenIndex"), mv.screenIndex);
                s.setValue(QStringLiteral("screenBeginIndex"), mv.screenBeginIndex);
                s.setValue(QStringLiteral("isScreenEnlarge"), mv.isScreenEnlarge);
                s.setValue(QStringLiteral("autoSwitchInterval"), mv.autoSwitchInterval);
                s.setValue(QStringLiteral("autoSwitchIndependent"), mv.autoSwitchIndependent);
                s.setValue(QStringLiteral("autoSwitchIsOn"), mv.autoSwitchIsOn);
                s.beginWriteArray(QStringLiteral("stream_status"));
                for (int i = 0; i < mv.streams.size(); ++i) {
                    const StreamStatus& st = mv.streams.at(i);
                    s.setArrayIndex(i);
                    s.setValue(QStringLiteral("groupChannelID"), st.groupChannelID);
                    s.setValue(QStringLiteral("videoIndex"), st.videoIndex);
                    s.setValue(QStringLiteral("isCurSelected"), st.isCurSelected);
                    s.setValue(QStringLiteral("isSoundOn"), st.isSoundOn);
                }
                s.endArray();
            }
            s.endArray();
            s.beginWriteArray(QStringLiteral("Emap_status"));
            for (int e = 0; e < view.emaps.size(); ++e) {
                s.setArrayIndex(e);
                s.setValue(QStringLiteral("emapIDIndex"), view.emaps.at(e));
            }
            s.endArray();
        }
        s.endArray();
    }
    s.endArray();
    s.sync();
}

// An empty path, a missing file, a file QSettings cannot parse and one without windows all give
// the same empty list.
QList<WindowStatus> Widget_Status::readWidgetsStatus(const QString& path)
{
    QList<WindowStatus> windows;
    if (path.isEmpty() || !QFile::exists(path))
        return windows;
    QSettings s(path, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return windows;
    const int nw = arraySize(s, QStringLiteral("window_status"), kMaxWindows);
    for (int w = 0; w < nw; ++w) {
        s.setArrayIndex(w);
        WindowStatus win;
        // A missing key reads as a null rectangle, false or 0. Only array lengths are bounded
        // here; indexes, types and intervals come back as stored, so whoever uses the list has to
        // check their range.
        win.windowGeometry = s.value(QStringLiteral("windowGeometry")).toRect();
        win.isFullScreen = s.value(QStringLiteral("isFullScreen")).toBool();
        win.isCurWindow = s.value(QStringLiteral("isCurWindow")).toBool();
        win.isMainWindow = s.value(QStringLiteral("isMainWindow")).toBool();
        win.maxTabIndex = s.value(QStringLiteral("maxTabIndex")).toInt();
        const int nv = arraySize(s, QStringLiteral("view_status"), kMaxViews);
        for (int v = 0; v < nv; ++v) {
            s.setArrayIndex(v);
            ViewStatus view;
            view.isCurView = s.value(QStringLiteral("isCurView")).toBool();
            view.viewType = s.value(QStringLiteral("viewType")).toInt();
            view.order = s.value(QStringLiteral("order")).toInt();
            const int nm = arraySize(s, QStringLiteral("mainview_status"), kMaxViews);
            for (int m = 0; m < nm; ++m) {
                s.setArrayIndex(m);
                MainViewStatus mv;
                mv.isFullScreen = s.value(QStringLiteral("isFullScreen")).toBool();
                mv.screenIndex = s.value(QStringLiteral("screenIndex")).toInt();
                mv.screenBeginIndex = s.value(QStringLiteral("screenBeginIndex")).toInt();
                mv.isScreenEnlarge = s.value(QStringLiteral("isScreenEnlarge")).toInt();
                mv.autoSwitchInterval = s.value(QStringLiteral("autoSwitchInterval")).toInt();
                mv.autoSwitchIndependent = s.value(QStringLiteral("autoSwitchIndependent")).toInt();
                mv.autoSwitchIsOn = s.value(QStringLiteral("autoSwitchIsOn")).toInt();
                const int ns = arraySize(s, QStringLiteral("stream_status"), kMaxStreams);
                for (int i = 0; i < ns; ++i) {
                    s.setArrayIndex(i);
                    StreamStatus st;
                    // Through toInt an id above 2147483647 would read as 0.
                    st.groupChannelID = s.value(QStringLiteral("groupChannelID")).toLongLong();
                    st.videoIndex = s.value(QStringLiteral("videoIndex")).toInt();
                    st.isCurSelected = s.value(QStringLiteral("isCurSelected")).toInt();
                    st.isSoundOn = s.value(QStringLiteral("isSoundOn")).toInt();
                    mv.streams << st;
                }
                s.endArray();
                view.mainviews << mv;
            }
            s.endArray();
            const int ne = arraySize(s, QStringLiteral("Emap_status"), kMaxViews);
            for (int e = 0; e < ne; ++e) {
                s.setArrayIndex(e);
                view.emaps << s.value(QStringLiteral("emapIDIndex")).toInt();
            }
            // Closes the array even when it had no entries; otherwise the next view's keys would
            // be looked up inside it.
            s.endArray();
            win.views << view;
        }
        s.endArray();
        windows << win;
    }
    s.endArray();
    return windows;
}
