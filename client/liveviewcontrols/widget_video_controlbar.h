// A thin bar of icon buttons over the bottom edge of a video window. The
// owner makes the buttons and decides which are available; the bar lays out
// as many as fit and puts the rest into a small pop-up behind a menu button
// at the right end.
#pragma once

#include <QFrame>
#include <QList>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
class SSToolButton;

class Widget_Video_Controlbar_Menu : public QFrame
{
    Q_OBJECT
public:
    Widget_Video_Controlbar_Menu(QWidget* parent, const QList<SSToolButton*>& first,
                                 const QList<SSToolButton*>& second);

    void setBtns(const QList<SSToolButton*>& first, const QList<SSToolButton*>& second);
    const QList<SSToolButton*>& firstRow() const { return m_first; }
    const QList<SSToolButton*>& secondRow() const { return m_second; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Init();

    QList<SSToolButton*> m_first;
    QList<SSToolButton*> m_second;
    QVBoxLayout* m_pLayout = nullptr;
    QHBoxLayout* m_pRow1 = nullptr;
    QHBoxLayout* m_pRow2 = nullptr;
};

class Widget_Video_Controlbar : public QFrame
{
    Q_OBJECT
public:
    Widget_Video_Controlbar(QWidget* parent, QList<SSToolButton*>& buttons, bool flag);
    ~Widget_Video_Controlbar() override;

    void setMenuHide();
    bool isShowMenu() const;
    // The pop-up's geometry in screen coordinates.
    QRect menuRect() const;
    QSize sizeHint() const override;

    // Stays on top while pinned (set by the owner).
    bool m_bPinned = false;

    QToolButton* menuButton() const { return m_pBtnMenu; }
    Widget_Video_Controlbar_Menu* popup() const { return m_pMenu; }
    const QList<SSToolButton*>& buttons() const { return m_buttons; }
    // The buttons the last show put into the pop-up, in strip order.
    const QList<SSToolButton*>& overflow() const { return m_overflow; }

signals:
    void controlBarWasHiden();
    void updateBtnStatus();

public slots:
    void showMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Init();
    void layOutButtons();

    QHBoxLayout* m_pLayout = nullptr;
    QList<SSToolButton*> m_buttons;
    QList<SSToolButton*> m_overflow;
    QToolButton* m_pBtnMenu = nullptr;
    Widget_Video_Controlbar_Menu* m_pMenu = nullptr;
    int m_nMargin = 5;
    int m_nSpacing = 4;
    int m_nBtnWidth = 24;
};
