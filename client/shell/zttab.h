// One tab of the title bar's page strip: the page's icon, looks for normal,
// hovered, current and disabled, a close button while hovered, and for
// live-view pages a page number with a button that opens a further live
// page. A held tab follows the mouse along the strip and slides back to its
// place (its home rectangle) in 200 ms when released. Where tabs stand and
// which is current is the title bar's decision.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QVariant>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class ZtPushButton;

class ZTTab : public QWidget
{
    Q_OBJECT
public:
    enum Status { Normal = 0, Hovered = 1, Current = 2, Disabled = 3 };

    ZTTab(const QString& iconPath, const QString& hoverIconPath, const QString& text, QWidget* parent, bool closable,
          bool movable);
    ~ZTTab() override;

    void setEnabled(bool enabled);
    void setPressed(bool pressed);
    void setAddEnable(bool enable, const QString& number);
    void setClose(bool closable);
    void setMove(bool movable) { m_bMovable = movable; }
    void changeStatus(int status);

    QIcon getIcon() const { return m_icon; }
    QIcon getIcon_hover() const { return m_hoverIcon; }
    QString getText() const { return m_text; }
    QString getIconPath() const { return m_iconPath; }
    QString getHoverIconPath() const { return m_hoverIconPath; }
    bool moveEnable() const { return m_bMovable; }
    bool mousePressed() const { return m_bHeld; }
    bool dragEnable() const { return m_bDragOut; }
    bool closable() const { return m_bClosable; }
    bool isCurrent() const { return m_bCurrent; }
    bool addEnabled() const { return m_bAddEnable; }
    int status() const { return m_nStatus; }
    QString pageNumber() const { return m_pageNumber; }
    QVariant data() const { return m_data; }
    void setData(const QVariant& data) { m_data = data; }

    QRect homeRect() const { return m_homeRect; }
    void setHomeRect(const QRect& r) { m_homeRect = r; }
    void animationMove();
    QPropertyAnimation* animation() const { return m_pAnimation; }

    ZtPushButton* closeButton() const { return m_pCloseBtn; }
    ZtPushButton* addButton() const { return m_pAddBtn; }
    QLabel* pageNumberLabel() const { return m_pNumberLabel; }
    QLabel* iconLabel() const { return m_pIconLabel; }

signals:
    void moveTab(ZTTab* tab, QMouseEvent* event);
    void presseTab(ZTTab* tab, QMouseEvent* event);
    void removeTab(ZTTab* tab);

public slots:
    void closeBtnClicked();
    void addPreviewWnd();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void showIcon(const QIcon& icon);

    QRect m_homeRect;
    QString m_iconPath;
    QString m_hoverIconPath;
    QString m_pageNumber;
    int m_nStatus = Current;
    bool m_bCurrent = false;
    bool m_bClosable = false;
    bool m_bMovable = false;
    bool m_bHeld = false;
    bool m_bEnabled = true;
    bool m_bDragOut = true;
    bool m_bAddEnable = false;
    QLabel* m_pNumberLabel = nullptr;
    QLabel* m_pIconLabel = nullptr;
    QIcon m_icon;
    QIcon m_hoverIcon;
    QString m_text;
    QFont m_font;
    QPoint m_pressPoint;
    QPropertyAnimation* m_pAnimation = nullptr;
    QVariant m_data;
    ZtPushButton* m_pCloseBtn = nullptr;
    ZtPushButton* m_pAddBtn = nullptr;
};
