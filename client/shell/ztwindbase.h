// The frameless outer window of the client: the main window derives from
// it, every detached page window is a plain ZTWindBase. From the top: a
// title bar of page tabs (or, while locked, the lock panel in its place) and
// the stack of pages.
//
// Rules that span windows live here: a page that is open anywhere is raised
// instead of opened twice; in account-login mode at most four live-view
// pages exist, each with an index name "1" to "4"; tabs are dragged out into
// new windows or into other windows; a page's sound and video pause when its
// tab is left; a detached window closes when its last page leaves; locking
// follows the main window.
//
// A dragged tab travels as "tab-drag-data": 8 bytes, the address of the
// source window's drag record. The address means something only in this
// process and only while the source window lives, so a drop is taken only
// when it started in this process and names a record a living window holds.
#pragma once

#include "ztmimedata.h"

#include <QFrame>
#include <QList>
#include <QRect>
#include <QString>
#include <QVector>

#include <functional>

class MainWindow;
class QDrag;
class QStackedWidget;
class QVBoxLayout;
class TitleBar;
class Widget_Account_Lock;
class Dialog_Alarm;

class ZTWindBase : public QFrame
{
    Q_OBJECT
public:
    struct ZTTabDragData {
        QWidget* page = nullptr;
        QString icon;
        QString hoverIcon;
        QString text;
    };
    struct WndIndex {
        QString name;
        bool used = false;
    };

    ZTWindBase(QWidget* parent, bool isSubWindow);
    ~ZTWindBase() override;

    void addTab(QWidget* page, const QString& text);
    void addTab(QWidget* page, const QString& icon, const QString& hoverIcon, const QString& text);
    void insertTab(int index, QWidget* page, const QString& icon, const QString& hoverIcon, const QString& text,
                   bool limitPreview);
    static QString getWndIndexName();
    static void clearWndIndexName(const QString& name);
    bool isBeyondPreViewNum();
    void setSubWindowFlag();
    // The wanted rectangle moved (and cut to size) so that it lies wholly on
    // the screen that holds the drop point.
    static QRect fittedOnScreen(const QRect& wanted, const QPoint& dropPoint);
    // Makes a page a native window of its own before it joins a window.
    static void makeNativePage(QWidget* page);
    // A tab drag whose button is already up: dropped on the title bar under
    // the cursor (the move action) or nowhere (the ignore action).
    static Qt::DropAction dropWithoutDrag(const QMimeData* mime);
    void removeDragTab(int index, bool emitRemoved);
    void openOrCloseSound(QWidget* page, bool leaving);
    void openOrClosePreview(QWidget* page, bool leaving);
    QWidget* getCurrentWidget() const;
    void showWndMaximize() {}

    // Build steps and hooks; the base constructor runs its own versions.
    virtual void selPage(QWidget* page, int index);
    virtual bool isCtrBarShow(int top, int x, int height);
    virtual void InitWindows();
    virtual void CreateWidget();
    virtual void CreateConnection();
    virtual void CreateLayout();
    virtual void SetStyle();
    virtual void translateLanguage(bool) {}

    // The drag record that a drop's data names, or null when the drop did not
    // start in this process (no source) or names no record a living window
    // holds.
    static ZTTabDragData* dragRecordOf(const QMimeData* mime, QObject* source);
    // Runs a started drag; tests may replace it (null: QDrag::exec).
    static std::function<Qt::DropAction(QDrag*)> s_dragExec;

    TitleBar* titleBar() const { return m_pTitleBar; }
    Widget_Account_Lock* lockPanel() const { return m_pLockPanel; }
    QStackedWidget* headerStack() const { return m_pHeaderStack; }
    QStackedWidget* pageStack() const { return m_pStackedWidget; }
    bool isSubWindow() const { return m_bIsSubWindow; }
    bool isMaximizedState() const { return m_bMaximized; }
    QRect normalGeometry() const { return m_normalRect; }
    void setNormalGeometry(const QRect& rect) { m_normalRect = rect; }
    const ZTTabDragData& dragRecord() const { return m_dragData; }
    QList<ZTWindBase*> subWindows() const { return m_subWindows; }

    static MainWindow* s_mainwindow;
    static QVector<WndIndex> s_preWnds;
    static QList<QWidget*> m_pPages;
    static Dialog_Alarm* Alarmdialog;

signals:
    void moveWindowRequest(QPoint delta);
    void widgetRemoved(QWidget* page);
    void closeWindowRequest();
    void maxWindowRequest();
    void moveAlarmBar();
    void mApplock();
    void mAppUnlock();
    void windowBaseMove();
    void MAXWindowHotKeyReq();

public slots:
    void maxWindowRespone();
    void setWidget(int index);
    void removeTab(int index);
    void removeTab(int index, bool emitRemoved);
    void tabClosed(QWidget* page);
    void dragWidget(int index);
    void dragInWindow(int index, const QMimeData* mime);
    void MoveWindow(QPoint delta);
    void DoubleClickedTitle() {}
    void closeWindBase();
    void minWindBase();
    void showMinResponse();
    void showMaxResponse();
    virtual void CheckCuruserRights();
    void LockResponseBase();
    void UnlockResponseBase();
    void show1024768Response();
    void show1280800Response();
    void show19201280Response();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    void applyPreset(int width, int height, int entry);
    void removeFromMain();
    QList<ZTWindBase*>& detachedWindows();

    ZTTabDragData m_dragData;
    bool m_bIsSubWindow = false;
    QStackedWidget* m_pHeaderStack = nullptr;
    TitleBar* m_pTitleBar = nullptr;
    Widget_Account_Lock* m_pLockPanel = nullptr;
    QStackedWidget* m_pStackedWidget = nullptr;
    QList<ZTWindBase*> m_subWindows;
    QRect m_normalRect;
    QVBoxLayout* m_pMainLayout = nullptr;
    QFrame* m_pContentFrame = nullptr;
    QVBoxLayout* m_pContentLayout = nullptr;
    bool m_bMaximized = false;
    bool m_bClosing = false;
};
