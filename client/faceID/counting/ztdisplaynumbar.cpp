/*
 * Shows four counts as number and caption labels, written as late as possible. setNumber copies
 * the record and marks the labels stale; showNumbers brings them up to date at once on a visible
 * bar, otherwise on the next show or when label() is asked. The labels sit in one list, number at
 * 2 * i and caption at 2 * i + 1, and both the writing and the column layouts rely on that order.
 */
#include "ztdisplaynumbar.h"

#include "cxmllanguage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

ztDisplayNumbar::ztDisplayNumbar(QWidget* parent) : QWidget(parent)
{
    resize(546, 54);
    setMaximumHeight(70);
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    m_pGrid = new QGridLayout;
    m_pGrid->setObjectName(QStringLiteral("gridLayout"));
    // Equal stretches on both sides keep the columns centred.
    row->addStretch();
    row->addLayout(m_pGrid);
    row->addStretch();
    outer->addLayout(row, 0, 0);
    const char* numbers[4] = {"m_IntAvailableCnt", "m_IntEnterCnt", "m_IntExitCnt", "m_IntStayCnt"};
    const char* captions[4] = {"m_LabAvailableCnt", "m_LabEnterCnt", "m_LabExitCnt", "m_LabStayCnt"};
    const int texts[4] = {1653, 1649, 1685, 1650};
    QPalette white = palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        white.setColor(g, QPalette::WindowText, Qt::white);
    for (int i = 0; i < 4; ++i) {
        auto* n = new QLabel(QStringLiteral("0"), this);
        n->setObjectName(QLatin1String(numbers[i]));
        n->setFont(QFont(QStringLiteral("Agency FB"), 9));
        n->setAlignment(Qt::AlignCenter);
        auto* c = new QLabel(LoadStringFromID(texts[i]), this);
        c->setObjectName(QLatin1String(captions[i]));
        c->setAlignment(Qt::AlignCenter);
        c->setMinimumWidth(56);
        c->setMaximumHeight(23);
        n->setPalette(white);
        c->setPalette(white);
        m_labels << n << c;
    }
    // m_kind starts at -1, so this first call is not taken for a repeat and really places the
    // labels.
    setLayout(0);
}

void ztDisplayNumbar::setNumber(const displayNumbar* record)
{
    // A push names every channel, and mostly one of them has changed.
    if (!record || (*record == m_record && m_bWritten))
        return;
    m_record = *record;
    m_bWritten = true;
    m_bStale = true;
    if (isVisible())
        showNumbers();
}

void ztDisplayNumbar::showNumbers() const
{
    if (!m_bStale)
        return;
    m_bStale = false;
    // Only the figures that differ from those on screen are written.
    const qint64 figures[4] = {m_record.AvailableCnt, m_record.EnterCnt, m_record.ExitCnt, m_record.StayCnt};
    for (int i = 0; i < 4; ++i)
        if (!m_bShown || figures[i] != m_shown[i]) {
            // If only Enter goes from 5 to 6, just label 2 is rewritten. Until m_bShown is set,
            // all four are.
            m_labels[2 * i]->setText(QString::number(figures[i]));
            m_shown[i] = figures[i];
        }
    m_bShown = true;
}

QLabel* ztDisplayNumbar::label(int i) const
{
    showNumbers();
    // An index out of range gives null.
    return m_labels.value(i);
}

void ztDisplayNumbar::showEvent(QShowEvent* event)
{
    showNumbers(); // before its first paint
    QWidget::showEvent(event);
}

void ztDisplayNumbar::setLayout(int n)
{
    if (n == m_kind)
        return;
    m_kind = n;
    for (QLabel* l : m_labels)
        m_pGrid->removeWidget(l);
    if (n == 0) {
        for (int i = 0; i < 4; ++i) {
            m_pGrid->addWidget(m_labels[2 * i], 0, i);
            m_pGrid->addWidget(m_labels[2 * i + 1], 1, i);
        }
        hideSome(true);
    } else if (n == 1) {
        // Enter and Exit are pairs 1 and 2, moved to columns 0 and 1. The other two pairs are out
        // of the grid but still children, so they must be hidden as well.
        for (int i = 1; i < 3; ++i) {
            m_pGrid->addWidget(m_labels[2 * i], 0, i - 1);
            m_pGrid->addWidget(m_labels[2 * i + 1], 1, i - 1);
        }
        hideSome(false);
    }
}

// True shows and false hides: labels 0 and 1 are Available, 6 and 7 are Stay.
void ztDisplayNumbar::hideSome(bool show)
{
    for (int i : {0, 1, 6, 7})
        m_labels[i]->setVisible(show);
}

void ztDisplayNumbar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Left to the parent, so other buttons still reach the tile.
        event->ignore();
        return;
    }
    event->accept();
    // The receiver gets the bar's own record, which the next setNumber overwrites and which dies
    // with the bar.
    emit sendTonumber(&m_record);
}

void ztDisplayNumbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(43, 44, 46));
}
