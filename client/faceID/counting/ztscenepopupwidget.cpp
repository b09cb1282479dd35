/*
 * Fills a pop-up with one check box per item and reports each later change through sendCboxReq
 * with the tag, the text and the state. setItems rebuilds the boxes and m_TickedCount, and
 * itemChanged keeps that count in step from then on. Control runs both ways: the select-all box
 * drives the items, and after each item change the select-all box is set to whether all are
 * ticked.
 */
#include "ztscenepopupwidget.h"

#include "cxmllanguage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

// Text that is not a plain decimal number counts as 0, so it sorts ahead of items numbered from 1.
int number(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? n : 0;
}

} // namespace

ztScenePopupWidget::ztScenePopupWidget(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::Popup);
    resize(114, 184);
    auto* outer = new QVBoxLayout(this);
    int l, t, r, b;
    outer->getContentsMargins(&l, &t, &r, &b);
    outer->setContentsMargins(10, t, 10, b);
    m_CheboxSelectall = new QCheckBox(LoadStringFromID(795), this);
    m_CheboxSelectall->setObjectName(QStringLiteral("m_CheboxSelectall"));
    m_CheboxSelectall->setTristate(false);
    outer->addWidget(m_CheboxSelectall);
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(true);
    m_CheboxWidget = new QWidget;
    m_CheboxWidget->setObjectName(QStringLiteral("m_CheboxWidget"));
    m_CheboxWidget->setAutoFillBackground(true);
    m_CheboxWidget->setContextMenuPolicy(Qt::NoContextMenu);
    m_CheboxLayout = new QVBoxLayout(m_CheboxWidget);
    m_CheboxLayout->setContentsMargins(0, 6, 0, 0);
    // The stretch stays last: setItems inserts its boxes in front of it, which keeps a short list
    // at the top.
    m_CheboxLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    scrollArea->setWidget(m_CheboxWidget);
    outer->addWidget(scrollArea);
    connect(m_CheboxSelectall, &QCheckBox::stateChanged, this, &ztScenePopupWidget::selectAllChanged);
}

// Sorting by number puts channel 2 before channel 10, which plain text order would reverse. If the
// channel label is "CH", "CH10" gets the number 10; an item with the label further inside is
// numbered by what follows its first ">".
QStringList ztScenePopupWidget::sortedItems(const QStringList& items)
{
    const QString local = LoadStringFromID(1660);
    const QString ch = LoadStringFromID(1573);
    struct Keyed {
        bool notLocal;
        int n;
        QString text;
    };
    QList<Keyed> keyed;
    for (const QString& item : items) {
        // The isEmpty tests matter because contains() and startsWith() are true for an empty
        // string: an empty label would match every item.
        Keyed k{local.isEmpty() || !item.contains(local), 0, item};
        if (!ch.isEmpty() && item.startsWith(ch))
            k.n = number(QString(item).remove(ch));
        else if (!ch.isEmpty() && item.contains(ch))
            k.n = number(item.contains(QLatin1Char('>')) ? item.mid(item.indexOf(QLatin1Char('>')) + 1) : item);
        keyed.append(k);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.notLocal, a.n, a.text) < std::tie(b.notLocal, b.n, b.text);
    });
    QStringList out;
    for (const Keyed& k : keyed)
        out << k.text;
    return out;
}

void ztScenePopupWidget::setItems(QString tag, QStringList items, QStringList tickedItems)
{
    m_WidthDirty = true;
    m_TickedCount = 0;
    clearItems();
    int at = 0;
    for (const QString& item : sortedItems(items)) {
        auto* box = new QCheckBox(item, m_CheboxWidget);
        box->setTristate(false);
        box->setObjectName(tag);
        if (tickedItems.contains(item)) {
            // Counted by hand, since the box is not yet connected to itemChanged.
            box->setChecked(true);
            ++m_TickedCount;
        }
        m_CheboxList.append(box);
        m_CheboxLayout->insertWidget(at++, box);
        // Connected after the preset tick, so filling reports nothing.
        connect(box, &QCheckBox::stateChanged, this, [this, box](int state) { itemChanged(box, state); });
    }
}

void ztScenePopupWidget::clearItems()
{
    // A deleted widget leaves its parent and its layout by itself, so only the list of pointers
    // has to be cleared.
    qDeleteAll(m_CheboxList);
    m_CheboxList.clear();
}

void ztScenePopupWidget::SelectAllHide()
{
    m_CheboxSelectall->hide();
}

void ztScenePopupWidget::itemChanged(QCheckBox* box, int state)
{
    if (state == Qt::Checked)
        ++m_TickedCount;
    else if (state == Qt::Unchecked)
        --m_TickedCount;
    emit sendCboxReq(box->objectName(), box->text(), state);
    // Blocked so that this update does not come back as a click on select-all. While select-all
    // ticks three unticked boxes, it is set to unticked after the first and second and to ticked
    // again after the third.
    const QSignalBlocker quiet(m_CheboxSelectall);
    m_CheboxSelectall->setChecked(m_TickedCount == m_CheboxList.size());
}

// Unticking clears the items only if all of them are ticked; in any other state the items keep
// their ticks.
void ztScenePopupWidget::selectAllChanged(int state)
{
    if (state == Qt::Checked) {
        for (QCheckBox* box : QList<QCheckBox*>(m_CheboxList))
            box->setChecked(true);
    } else if (state == Qt::Unchecked && m_TickedCount == m_CheboxList.size()) {
        for (QCheckBox* box : QList<QCheckBox*>(m_CheboxList))
            box->setChecked(false);
    }
}

void ztScenePopupWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_WidthDirty)
        return;
    // Cleared before the width changes, so the repaint that follows returns early. Widths are read
    // here because the layout has sized the boxes by now; a widest box of 90 gives a pop-up of
    // 130.
    m_WidthDirty = false;
    int widest = 0;
    for (QCheckBox* box : qAsConst(m_CheboxList))
        widest = std::max(widest, box->width());
    if (!m_CheboxList.isEmpty())
        setFixedWidth(widest + 40);
}

// Refusing the close keeps the widget and its boxes alive for the next showing.
void ztScenePopupWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}
