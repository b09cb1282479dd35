// The frameless alarm dock along the bottom of the main window: a title
// widget (the alarm status bar) above a replaceable content (the alarm
// panel). Its owner places it; it does not dock by itself.
#pragma once

#include <QFrame>

class QVBoxLayout;

class ZtDockWidget : public QFrame
{
    Q_OBJECT
public:
    explicit ZtDockWidget(QWidget* parent = nullptr);

    void setTitleBarWidget(QWidget* w);
    QWidget* titleBarWidget() const { return m_pTitle; }
    void setWidget(QWidget* w);
    QWidget* widget() const { return m_pContent; }

signals:
    // The mouse left (true) or entered (false) the dock: the status bar may
    // hide the panel automatically.
    void hide(bool leaving);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QVBoxLayout* m_pLayout = nullptr;
    QWidget* m_pTitle = nullptr;
    QWidget* m_pContent = nullptr;
};
