// The one pop-up window of the message service: a frameless window at the
// bottom right of the desktop with a title, a success or failure icon and a
// message, hidden again after its display time (held while the mouse is
// over it). Plain messages show as plain text, so a name sent by a device
// never renders as markup; a message naming a saved file shows as a link
// that reveals the file in the file manager. Display times are shortened
// by ZT_TIME_SCALE.
#pragma once

#include "ztpopupwindow.h"

#include <QDialog>

class Dialog_TitleBar;
class Picture_label;
class QLabel;
class QTimer;
class QVBoxLayout;

class Widget_Popup : public QDialog, public ZTPopupWindow
{
    Q_OBJECT
public:
    Widget_Popup(QWidget* parent, int displayTimeMs, bool flag, int titleStyle);

    QWidget* widget() override { return this; }

    void initPopup(int displayTimeMs, bool flag, int titleStyle) override;
    void setTitle(const QString& title) override;
    Dialog_TitleBar* getTitle() const { return m_pTitleBar; }
    void setCustomstyle(bool success, bool flag2) override;
    // Kind 0 plain text; 1 and 4 picture files, 2 record files, 3 document
    // files (as links); false when refused.
    bool setText(const QString& text, int kind) override;
    void setpromptInfo(int status) override;
    // The icon and colours of a message kind: 0 error, 1 warning,
    // 2 information, 3 success (Model_MsgHelper::Kind).
    void setKindIcon(int kind) override;
    QString getUrlText() const { return m_text; }
    int kind() const { return m_nKind; }
    int displayTime() const { return m_nTime; }
    bool timerActive() const;

    QLabel* iconLabel() const { return m_pIconLabel; }
    QLabel* messageLabel() const { return m_pMsgLabel; }
    Picture_label* pictureLabel() const { return m_pPicLabel; }

    QSize sizeHint() const override { return QSize(200, 150); }

    // The visible text of a file link: the path elided in the middle to 160
    // pixels in the application's font.
    static QString elided(const QString& path);
    static bool suffixAccepted(const QString& path, int kind);

signals:
    void HideWidget();

public slots:
    void closeResponse();
    void openFile();
    void openFolder(const QString& link);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Init();
    void makeTitleBar(int style);

    int m_nTime = 3000;
    bool m_bFlag = false;
    int m_nKind = 0;
    QString m_text;
    QTimer* m_pTimer = nullptr;
    Dialog_TitleBar* m_pTitleBar = nullptr;
    QLabel* m_pIconLabel = nullptr;
    Picture_label* m_pPicLabel = nullptr;
    QLabel* m_pMsgLabel = nullptr;
    QVBoxLayout* m_pLayout = nullptr;
};

// Shows a saved file in the desktop's file manager: the file manager's
// D-Bus interface, else xdg-open on the file's folder. ZT_REVEAL_COMMAND, when
// set, is run instead with the path as its one argument. No shell is used.
void revealFileInFolder(const QString& path);
