// The strip across the top of every page window: the title area, one tab
// per page (with an overflow menu for the tabs that do not fit), the tool
// buttons and below them the clock and CPU meter. It is the handle by which
// the frameless window is dragged and the drop target for tabs dragged from
// window to window. It never creates or destroys pages: every gesture
// becomes a signal the page window acts on.
#pragma once

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QVariant>

class QAction;
class QHBoxLayout;
class QJsonObject;
class QLabel;
class QMimeData;
class QTimer;
class QStringList;
class QVBoxLayout;
class SSToolButton;
class WaitingDialog;
class Widget_Cpu;
class ZTTab;
class ZtPushButton;
class ztPopMenuWidget;

class TitleBar : public QFrame
{
    Q_OBJECT
public:
    explicit TitleBar(QWidget* parent);
    ~TitleBar() override;

    // --- tabs (indexes are positions in the tab list, from 0) ---
    void insertTab(int index, const QString& iconPath, const QString& hoverIconPath, const QString& text,
                   QVariant& data, bool addEnable, const QString& addText);
    void addTab(const QString& iconPath, const QString& hoverIconPath, const QString& text, QVariant& data);
    void removeTab(int index, bool animate);
    // Asks for the close of the tab holding data (tabCloseRequested).
    void removeTab(QVariant& data, bool);
    bool moveTab(int from, int to);
    void setCurrentIndex(int index);
    void setCurrentByData(const QVariant& data);
    int count() const { return m_tabs.size(); }
    int currentIndex() const { return m_nCurrentIndex; }
    void setData(int index, QVariant& data);
    QVariant getData(int index) const;
    QString getText(int index) const;
    QString getText(QVariant& data) const;
    QIcon getIcon(int index) const;
    QIcon getIcon_hover(int index) const;
    QString getIconStr(int index) const;
    QString getIcon_hoverStr(int index) const;
    QRect tabRect(int index) const;
    int tabIndexAtPoint(const QPoint& p) const;
    ZTTab* tabAt(int index) const { return index >= 0 && index < m_tabs.size() ? m_tabs.at(index) : nullptr; }
    void fixFirstTab(bool fixed);
    bool isFirstTabFixed() const { return m_bFirstFixed; }
    void setCloseEnable(bool enable);
    void setMoveEnable(bool enable);
    void setMimeType(const QString& type) { m_mimeType = type; }
    QString mimeType() const { return m_mimeType; }
    void updateVisibleTabNum();
    void resizeTabsPositon(bool animate);
    bool checkCurIndexIsInMenu();
    int visibleCount() const { return m_nVisibleCount; }
    int dropIndex() const { return m_nDropIndex; }
    int tabWidth() const { return m_nTabWidth; }
    int tabSpacing() const { return m_nTabSpacing; }
    // Left edge of the strip: the title column's right edge.
    int stripLeft() const;
    // Room for tabs between the title column and the right column.
    int availableWidth() const;
    // The drop index for a drag at x (bar coordinates); places the indicator.
    int dropIndexAt(int x);

    // --- the rest of the bar ---
    void setTitle(const QString& title, const QString& subtitle);
    void SetTitlePixmap(const QString& path);
    void loadBkPixmap(const QString& path, const QString&, const QString&);
    void setCloseBtnEnabled(bool enabled);
    void showCloseBtn(bool show);
    void showHelpBtn(bool) {}
    void showMaxBtn() { m_bMaximised = false; }
    void showMinBtn() { m_bMaximised = true; }
    bool isMaximised() const { return m_bMaximised; }
    void hideUserToolMenu();

    QAction* viewAction(int i) const { return i >= 0 && i < 3 ? m_pViewActions[i] : nullptr; }
    QList<QAction*> viewActions() const;
    ztPopMenuWidget* userMenu() const { return m_pUserMenu; }
    ztPopMenuWidget* overflowMenu() const { return m_pTabMenu; }
    ztPopMenuWidget* viewMenuWidget() const { return m_pViewMenu; }
    QAction* lockAction() const { return m_pActLock; }
    QAction* switchUserAction() const { return m_pActSwitchUser; }
    QAction* logoutAction() const { return m_pActLogout; }
    ZtPushButton* dropdownButton() const { return m_pBtnDropdown; }
    SSToolButton* userSwitchButton() const { return m_pBtnUserSwitch; }
    SSToolButton* closeButton() const { return m_pBtnClose; }
    SSToolButton* viewButton() const { return m_pBtnView; }
    SSToolButton* playerButton() const { return m_pBtnPlayer; }
    SSToolButton* upgradeButton() const { return m_pBtnUpgrade; }
    Widget_Cpu* cpuWidget() const { return m_pCpu; }
    QWidget* dropIndicator() const { return m_pDropIndicator; }
    WaitingDialog* busyDialog() const { return m_pWaiting; }
    QLabel* titleLabel() const { return m_pTitleLabel; }

signals:
    void minRequest();
    void closeRequest();
    void showMinRequest();
    void showMaxRequest();
    void moveWindowRequest(QPoint delta);
    void currentChanged(int index);
    void tabCloseRequested(int index);
    void tabLeave(int index);
    void dragIn(int index, const QMimeData* data);
    void lockApp();
    void show1024768();
    void show1280800();
    void show19201080();

public slots:
    void popupMenu();
    void menuClicked();
    void moveTabRespose(ZTTab* tab, QMouseEvent* event);
    void presseTabRespose(ZTTab* tab, QMouseEvent* event);
    void removeTabRespose(ZTTab* tab);
    void switchUserMenu();
    void openlock();
    void openHelp() {}
    void openAbout();
    void switchUser();
    void RestoreAlarm();
    void updateDevice();
    void recvUpdateInfo(const QJsonObject& info);
    void recvFtpUpdateInfo(const QJsonObject& info);
    void startWaitForDialg(QWidget* parent = nullptr);
    void stopWaitForDialg();
    void logout();
    void viewMenu();
    void OpenPlayer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    SSToolButton* makeButton(const char* picture);
    // The upgrade button's picture: lit while a found firmware waits.
    void setUpgradePicture(bool waiting);
    // A drop this bar may take: our format, started in this process from a
    // drag record that still exists.
    bool acceptsDrop(const QMimeData* mime, QObject* source) const;
    int firstSlot() const { return m_bFirstFixed ? 1 : 0; }

    bool m_bMaximised = false;
    bool m_bBkLoaded = false;
    ztPopMenuWidget* m_pUserMenu = nullptr;
    ztPopMenuWidget* m_pTabMenu = nullptr;
    ztPopMenuWidget* m_pViewMenu = nullptr;
    QAction* m_pActLock = nullptr;
    QAction* m_pActSwitchUser = nullptr;
    QAction* m_pActAbout = nullptr;
    QAction* m_pActHelp = nullptr;
    QAction* m_pActLogout = nullptr;
    QAction* m_pViewActions[3] = {nullptr, nullptr, nullptr};
    SSToolButton* m_pBtnMin = nullptr;
    SSToolButton* m_pBtnMax = nullptr;
    SSToolButton* m_pBtnRestore = nullptr;
    SSToolButton* m_pBtnClose = nullptr;
    SSToolButton* m_pBtnUserSwitch = nullptr;
    SSToolButton* m_pBtnUpgrade = nullptr;
    SSToolButton* m_pBtnView = nullptr;
    SSToolButton* m_pBtnPlayer = nullptr;
    ZtPushButton* m_pBtnDropdown = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QLabel* m_pSubTitleLabel = nullptr;
    QPixmap m_leftPix;
    QPixmap m_midPix;
    QPixmap m_rightPix;
    QPixmap m_titlePix;
    int m_nTabWidth = 56;
    int m_nTabSpacing = 3;
    int m_nVisibleCount = 0;
    int m_nCurrentIndex = -1;
    int m_nDropIndex = 0;
    bool m_bWindowDrag = false;
    bool m_bFirstFixed = true;
    bool m_bDefaultMovable = true;
    bool m_bDefaultClosable = true;
    QString m_mimeType;
    QWidget* m_pDropIndicator = nullptr;
    Widget_Cpu* m_pCpu = nullptr;
    QHBoxLayout* m_pBarLayout = nullptr;
    QVBoxLayout* m_pTitleLayout = nullptr;
    QVBoxLayout* m_pRightLayout = nullptr;
    QPoint m_lastWindowPos;
    QPoint m_lastTabPos;
    QList<ZTTab*> m_tabs;
    WaitingDialog* m_pWaiting = nullptr;
    QTimer* m_pBusyTimer = nullptr;
};
