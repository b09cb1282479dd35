// A menu entry with icon and text at a fixed size.
#pragma once

#include <QAction>
#include <QSize>

class ZTWidgetAction : public QAction
{
    Q_OBJECT
public:
    explicit ZTWidgetAction(QObject* parent = nullptr) : QAction(parent) {}

    void setActionSize(const QSize& size) { m_size = size; }
    QSize actionSize() const { return m_size; }

private:
    QSize m_size;
};
