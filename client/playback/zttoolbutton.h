// A tool button that reports itself at every press, before any click
// handling of its own.
#pragma once

#include <QToolButton>

class ZtToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ZtToolButton(QWidget* parent = nullptr);

public slots:
    void clickResponse();

signals:
    void clicked(ZtToolButton* button);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* m_parent = nullptr;
};
