// The strip of live counts along the bottom of a scene tile: Available,
// Enter, Exit and Stay, or Enter and Exit only. A left click reports them.
#pragma once

#include "ztscenecounts.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;

class ztDisplayNumbar : public QWidget
{
    Q_OBJECT
public:
    explicit ztDisplayNumbar(QWidget* parent);

    void setNumber(const displayNumbar* record);
    displayNumbar* getNumber() { return &m_record; }
    // 0 four columns, 1 Enter and Exit only.
    void setLayout(int n);
    int layoutKind() const { return m_kind; }
    void hideSome(bool show);

    // Its labels as they are shown (brought up to date first).
    QLabel* label(int i) const;

signals:
    void sendTonumber(displayNumbar* record);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showNumbers() const;

    displayNumbar m_record;
    QGridLayout* m_pGrid = nullptr;
    // Number and caption of Available, Enter, Exit and Stay.
    QList<QLabel*> m_labels;
    int m_kind = -1;
    // Counts come for every tile many times a second, most of them on hidden
    // pages: a hidden bar writes its labels when it is shown.
    mutable bool m_bStale = false;
    // A record was set (the first one is written even when all zero).
    bool m_bWritten = false;
    // The figures the labels show (Available, Enter, Exit, Stay).
    mutable qint64 m_shown[4] = {};
    mutable bool m_bShown = false;
};
