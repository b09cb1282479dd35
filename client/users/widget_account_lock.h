// The screen-lock strip that stands in for a page window's title bar while
// the client is locked: a padlock, a password field and an unlock button. The current account's
// password unlocks (in device-login mode the device's), so a lock can always
// be undone. Dragging the strip moves the window.
#pragma once

#include "widget_dialogbase.h"

#include <QPoint>

class QLabel;
class QLineEdit;
class QPushButton;

class Widget_Account_Lock : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit Widget_Account_Lock(QWidget* parent = nullptr);

    void ClearPwd();
    // Only the picture stays (detached windows follow the main window's lock).
    void ShowPicOnly();

    QLineEdit* passwordEdit() const { return m_pEdtPassword; }
    QPushButton* loginButton() const { return m_pBtnLogin; }
    QLabel* picture() const { return m_pLabPic; }

signals:
    void UnlockApp();
    void moveWindowRequest(QPoint delta);

public slots:
    void login();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_pLabPic = nullptr;
    QLabel* m_pLabel = nullptr;
    QLineEdit* m_pEdtPassword = nullptr;
    QPushButton* m_pBtnLogin = nullptr;
    QPoint m_lastPos;
    bool m_bDragging = false;
};
