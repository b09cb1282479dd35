// A menu entry drawn as a widget: a large icon on the left, a text on the
// right, a hover look from the style sheet's "hover" property.
#pragma once

#include <QFrame>
#include <QWidgetAction>

class QHBoxLayout;
class QLabel;
class QPushButton;

class ZTWidgetActionWidget : public QFrame
{
    Q_OBJECT
public:
    explicit ZTWidgetActionWidget(QWidget* parent = nullptr);

    void setActionSize(const QSize& size);
    void setIcon(const QIcon& icon);
    void setText(const QString& text);

    QPushButton* iconButton() const { return m_pBtnIcon; }
    QLabel* textLabel() const { return m_pLabText; }

signals:
    void triggered();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHover(bool hover);

    QHBoxLayout* m_pLayout = nullptr;
    QPushButton* m_pBtnIcon = nullptr;
    QLabel* m_pLabText = nullptr;
};

class ZTWidgetAction : public QWidgetAction
{
    Q_OBJECT
public:
    explicit ZTWidgetAction(QObject* parent = nullptr);

    void setIcon(const QIcon& icon);
    void setText(const QString& text);
    void setActionSize(const QSize& size);
    QSize actionSize() const { return m_size; }
    ZTWidgetActionWidget* actionWidget() const { return m_pWidget; }

private:
    ZTWidgetActionWidget* m_pWidget = nullptr;
    QSize m_size;
};
