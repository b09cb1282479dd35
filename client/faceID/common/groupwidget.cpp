/*
 * Lets the user pick face groups of one device at a time. InitsingerWidget builds the device list
 * and the check box grid from a map of device to group flags; a click on another row clears the
 * flags of the device being left and rebuilds the grid for the new one. Ticks live in the check
 * boxes until getSelGrpIds copies them into the map and hands it out. The select-all box and the
 * group boxes keep each other in step through setAllBoxState and ClickAllGrps.
 */
#include "groupwidget.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

GroupWidget::GroupWidget(QWidget* parent) : Widget_DialogBase(parent)
{
    setFixedSize(650, 350);
}

// Needs m_GrpLayout to exist already. The slot hangs on clicked, which Qt emits for user clicks
// but not for setCheckState, so setAllBoxState can change the box without starting ClickAllGrps.
void GroupWidget::newAllBox()
{
    m_AllGrpBox = new QCheckBox(LoadStringFromID(14), this);
    m_AllGrpBox->setTristate(true);
    connect(m_AllGrpBox, &QCheckBox::clicked, this, &GroupWidget::ClickAllGrps);
    m_GrpLayout->addWidget(m_AllGrpBox, 0, 0);
}

// Makes one box for each listed group that the device still has; ids missing from m_FaceGroups get
// none. Without a current device the grid stays empty but both containers are still cleared.
void GroupWidget::fillBoxes(const QMap<qint64, bool>& groups, bool skipReserved)
{
    m_GrpBoxMap.clear();
    m_GrpBoxList.clear();
    if (!m_CurDev)
        return;
    int n = 0;
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
        const auto g = m_CurDev->m_FaceGroups.constFind(it.key());
        if (g == m_CurDev->m_FaceGroups.constEnd())
            continue;
        const QString name = g->value(QStringLiteral("Name")).toString();
        if (skipReserved && (name == QLatin1String("Stranger") || it.key() == 4))
            continue;
        auto* box = new QCheckBox(name, this);
        connect(box, &QCheckBox::clicked, this, &GroupWidget::ClicksingerGrp);
        box->setChecked(it.value());
        m_GrpBoxList.append(box);
        m_GrpBoxMap.insert(it.key(), box);
        // Row 0 belongs to the select-all box, so groups start in row 1, four to a row: n = 0 goes
        // to row 1, column 0, and n = 5 to row 2, column 1.
        m_GrpLayout->addWidget(box, n / 4 + 1, n % 4);
        ++n;
    }
}

// Zero is tested before the total, so a grid without boxes shows Unchecked, not Checked. With five
// boxes, three ticked gives PartiallyChecked.
void GroupWidget::setAllBoxState()
{
    int checked = 0;
    for (QCheckBox* b : m_GrpBoxList)
        checked += b->isChecked() ? 1 : 0;
    const QSignalBlocker block(m_AllGrpBox);
    if (checked == 0)
        m_AllGrpBox->setCheckState(Qt::Unchecked);
    else if (checked == m_GrpBoxList.size())
        m_AllGrpBox->setCheckState(Qt::Checked);
    else
        m_AllGrpBox->setCheckState(Qt::PartiallyChecked);
}

// Meant to run once per dialog, since it creates the layouts, the list and the buttons. When no
// device is given it falls back to the first map entry and uses that entry's flags in place of
// `groups`.
void GroupWidget::InitsingerWidget(QMap<DeviceIteminfo*, QMap<qint64, bool>> devGroups, DeviceIteminfo* device,
                                   QMap<qint64, bool> groups)
{
    m_DevGrpMap = devGroups;
    if (!device && !devGroups.isEmpty()) {
        device = devGroups.firstKey();
        groups = devGroups.first();
    }
    m_CurDev = device;
    m_GrpLayout = new QGridLayout;
    newAllBox();
    fillBoxes(groups, true);
    setAllBoxState();

    m_pList = new QListWidget(this);
    m_pList->setFixedWidth(150);
    m_pList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    for (auto it = m_DevGrpMap.constBegin(); it != m_DevGrpMap.constEnd(); ++it) {
        DeviceIteminfo* d = it.key();
        auto* item = new QListWidgetItem(d ? d->m_Name : QString());
        if (d) {
            item->setToolTip(d->m_Name);
            if (tree)
                if (ztGroupData* g = tree->getGroupByGrpID(d->m_GroupID))
                    item->setIcon(g->icon(364));
        }
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setSizeHint(QSize(0, 30));
        m_pList->addItem(item);
        // Rows are traced back to their device through this map, as the list item itself stores
        // only name and icon.
        m_ItemDevMap.insert(item, d);
        if (d == device) {
            item->setSelected(true);
            m_CurItem = item;
        }
    }
    connect(m_pList, &QListWidget::itemClicked, this, &GroupWidget::ChangeListItem);

    m_pBtnOK = new QPushButton(LoadStringFromID(754), this);
    m_pBtnCancel = new QPushButton(LoadStringFromID(755), this);
    for (QPushButton* b : {m_pBtnOK, m_pBtnCancel}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumSize(75, 23);
    }
    connect(m_pBtnOK, &QPushButton::clicked, this, &GroupWidget::addGroupFaceInfo);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &GroupWidget::Canceladd);
    auto* v = new QVBoxLayout(this);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_pList);
    middle->addLayout(m_GrpLayout);
    middle->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pBtnOK);
    buttons->addSpacing(100);
    buttons->addWidget(m_pBtnCancel);
    buttons->addStretch(1);
    v->addLayout(middle);
    v->addLayout(buttons);
}

// Sets the flags to false but leaves the keys, so that a later click on such a device can still
// build its boxes.
void GroupWidget::clearOtherDevices()
{
    for (auto it = m_DevGrpMap.begin(); it != m_DevGrpMap.end(); ++it)
        if (it.key() != m_CurDev)
            for (bool& flag : it.value())
                flag = false;
}

void GroupWidget::ClicksingerGrp()
{
    setAllBoxState();
    clearOtherDevices();
}

// A click on a three-state box steps Unchecked, PartiallyChecked, Checked, Unchecked. From an
// empty box it therefore lands on PartiallyChecked, which is raised to Checked here so that one
// click ticks everything; from a partial box it lands on Checked directly.
void GroupWidget::ClickAllGrps()
{
    bool target = false;
    if (m_AllGrpBox->checkState() == Qt::Checked) {
        target = true;
    } else if (m_AllGrpBox->checkState() == Qt::PartiallyChecked) {
        const QSignalBlocker block(m_AllGrpBox);
        m_AllGrpBox->setCheckState(Qt::Checked);
        target = true;
    }
    for (QCheckBox* b : m_GrpBoxList) {
        const QSignalBlocker block(b);
        b->setChecked(target);
    }
    clearOtherDevices();
}

// Clicking the row already shown changes nothing, so its ticks survive. Otherwise the order
// matters: clear the flags of the device being left, empty the grid, switch m_CurDev, then build
// the new boxes from it.
void GroupWidget::ChangeListItem(QListWidgetItem* item)
{
    if (item == m_CurItem)
        return;
    if (m_CurItem) {
        auto e = m_DevGrpMap.find(m_ItemDevMap.value(m_CurItem));
        if (e != m_DevGrpMap.end())
            for (bool& flag : e.value())
                flag = false;
    }
    m_CurItem = item;
    if (!m_ItemDevMap.contains(item))
        return;
    // takeAt passes the layout item to the caller, and deleting the item doesn't delete its
    // widget, so both are disposed of. The old select-all box sits in this grid too and goes with
    // the rest.
    while (QLayoutItem* li = m_GrpLayout->takeAt(0)) {
        if (QWidget* w = li->widget())
            w->deleteLater();
        delete li;
    }
    // The boxes listed here are about to be deleted, so the pointers must go before anything walks
    // the lists again.
    m_GrpBoxList.clear();
    m_GrpBoxMap.clear();
    m_CurDev = m_ItemDevMap.value(item);
    newAllBox();
    if (!m_DevGrpMap.contains(m_CurDev))
        return;
    fillBoxes(m_DevGrpMap.value(m_CurDev), false);
    setAllBoxState();
}

// Carries no picks; getSelGrpIds hands those out.
void GroupWidget::addGroupFaceInfo()
{
    emit doneRequest(ResultType_Done, nullptr);
}

void GroupWidget::Canceladd()
{
    emit doneRequest(ResultType_Cancel, nullptr);
}

// Replaces the shown device's flags by the state of its boxes, so a group without a box drops out
// of that device's entry. Checked ids are appended to `ids`, which is not cleared first. For
// example, boxes 2 (ticked) and 7 (unticked) give the entry {2: true, 7: false} and append 2.
void GroupWidget::getSelGrpIds(QMap<DeviceIteminfo*, QMap<qint64, bool>>& devGroups, QList<qint64>& ids,
                               DeviceIteminfo*& device)
{
    device = m_CurDev;
    if (m_DevGrpMap.contains(m_CurDev)) {
        QMap<qint64, bool> shown;
        for (auto it = m_GrpBoxMap.constBegin(); it != m_GrpBoxMap.constEnd(); ++it) {
            shown.insert(it.key(), it.value()->isChecked());
            if (it.value()->isChecked())
                ids.append(it.key());
        }
        m_DevGrpMap.insert(m_CurDev, shown);
    }
    devGroups = m_DevGrpMap;
}
