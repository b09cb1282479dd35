// A tool button that reports itself at every press, before any click
// handling of its own.
#pragma once

#include <QToolButton>

class ZtToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ZtToolButton(QWidget* parent = nullptr);
    // Screen position of the last mouse press; null before any.
    QPoint lastPressGlobal() const { return m_lastPress; }

public slots:
    void clickResponse();

signals:
    void clicked(ZtToolButton* button);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* m_parent = nullptr;
    QPoint m_lastPress;
};
