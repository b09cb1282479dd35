// The status file of the live pages ("statusConfig.ini", Qt INI arrays):
// which page windows held live pages, where they were, which tab was
// current, and each live grid's layout and open channels.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

struct StreamStatus {
    qint64 groupChannelID = 0;
    int videoIndex = 0;
    int isCurSelected = 0;
    int isSoundOn = 0;
};

struct MainViewStatus {
    bool isFullScreen = false;
    int screenIndex = 0;
    int screenBeginIndex = 0;
    int isScreenEnlarge = 0;
    int autoSwitchInterval = 0;
    int autoSwitchIndependent = 0;
    int autoSwitchIsOn = 0;
    QList<StreamStatus> streams;
};

struct ViewStatus {
    int viewType = 1; // 1: a live page, the only kind kept
    bool isCurView = false;
    int order = 0;
    QList<MainViewStatus> mainviews;
    QList<int> emaps;
};

struct WindowStatus {
    QRect windowGeometry;
    bool isFullScreen = false;
    bool isCurWindow = false;
    bool isMainWindow = false;
    int maxTabIndex = 0;
    QList<ViewStatus> views;
};

class Widget_Status
{
public:
    // Replaces the status file's content with the list.
    static void saveWidgetsStatus(const QList<WindowStatus>& windows);
    // An absent file gives an empty list; missing keys read as a null
    // rectangle, false and 0.
    static QList<WindowStatus> readWidgetsStatus();

    // Each account keeps its own file beside the shared one
    // ("statusConfig.ini" gives "statusConfig_<name>.ini", the name
    // percent-encoded), so one account's closing does not replace another's
    // grid. An account without a file of its own yet reads the shared file
    // (what earlier versions wrote for every account). An empty name is the
    // shared file.
    static QString accountPath(const QString& account);
    static void saveAccountStatus(const QString& account, const QList<WindowStatus>& windows);
    static QList<WindowStatus> readAccountStatus(const QString& account);

    // The same on a file of that path.
    static void saveWidgetsStatus(const QString& path, const QList<WindowStatus>& windows);
    static QList<WindowStatus> readWidgetsStatus(const QString& path);
};
