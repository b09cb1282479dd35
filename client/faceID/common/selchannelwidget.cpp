/*
 * Two widgets for choosing channels of one device, each with a select-all box that follows the
 * single boxes. SelChannelWidget is a pop-up over a checkable list: initChsList fills it, the
 * setters adjust the checks and the getters read them while bringing the select-all box up to
 * date. CreatChkBoxForDevWidget lays out a box per channel in a grid and keeps a running count of
 * checked ones to choose the select-all state.
 */
#include "selchannelwidget.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "previewdevlist.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

SelChannelWidget::SelChannelWidget(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("SelChannelWidget"));
    resize(211, 461);
    setWindowTitle(QStringLiteral("Form"));
    // As a pop-up window it gets a close request when the user clicks outside it, which closeEvent
    // turns into a plain hide.
    setWindowFlags(Qt::Popup);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QVBoxLayout;
    inner->setObjectName(QStringLiteral("verticalLayout_11"));
    m_pChkChAll = new QCheckBox(this);
    m_pChkChAll->setObjectName(QStringLiteral("m_pChkChAll"));
    m_pChkChAll->setMinimumHeight(30);
    m_pChkChAll->setText(LoadStringFromID(230));
    m_pListCh = new PreviewDevList(this);
    m_pListCh->setObjectName(QStringLiteral("m_pListCh"));
    inner->addWidget(m_pChkChAll);
    inner->addWidget(m_pListCh);
    outer->addLayout(inner);
    connect(m_pChkChAll, &QCheckBox::clicked, this, &SelChannelWidget::checkAll);
    // Forwards the click as this widget's own signal. Qt calls connections in the order they were
    // made, so direct listeners of channelCheck run before checkChannel has updated the select-all
    // box.
    connect(m_pListCh, &QListWidget::itemClicked, this, &SelChannelWidget::channelCheck);
    connect(m_pListCh, &QListWidget::itemClicked, this, &SelChannelWidget::checkChannel);
}

SelChannelWidget::~SelChannelWidget() = default;

// setChecked doesn't emit clicked, so calling this from code doesn't run the slot a second time.
void SelChannelWidget::checkAll(bool checked)
{
    m_pChkChAll->setChecked(checked);
    for (int i = 0; i < m_pListCh->count(); ++i)
        m_pListCh->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Compares with the number of rows, so an empty list with nothing checked counts as all checked.
void SelChannelWidget::followCount(int checked)
{
    m_pChkChAll->setChecked(m_pListCh->count() == checked);
}

// Picks made for the previous device are lost with its rows. checkAll comes last because it works
// on the rows present.
void SelChannelWidget::initChsList(DeviceIteminfo* dev, bool defaultNames)
{
    m_pDev = dev;
    m_pListCh->clear();
    m_pListCh->addItemByDev(dev, defaultNames);
    checkAll(true);
}

void SelChannelWidget::checkChannel(QListWidgetItem*)
{
    QList<int> checked;
    m_pListCh->getChNo(checked);
    followCount(checked.size());
}

// Reading also sets the select-all box from the number of channels returned.
void SelChannelWidget::getChkChannels(QList<int>& out)
{
    m_pListCh->getChNo(out);
    followCount(out.size());
}

void SelChannelWidget::getChkChannelinfo(QList<int>& out)
{
    m_pListCh->getChNos(out);
    followCount(out.size());
}

// The number of given rows is compared with the rows in the list, so initChsList has to come
// first.
void SelChannelWidget::setChkChannels(QList<int> rows)
{
    followCount(rows.size());
    m_pListCh->setChNo(rows);
}

// The item type holds the channel number. Checks are taken away but not added: with rows 1 to 4
// all checked, the list {1, 3} unchecks 2 and 4, while a row that was already unchecked stays so
// even when listed. The first row left out also clears the select-all box.
void SelChannelWidget::setChsList(QList<quint64> channelNos)
{
    for (int i = 0; i < m_pListCh->count(); ++i) {
        QListWidgetItem* item = m_pListCh->item(i);
        if (!channelNos.contains(quint64(item->type()))) {
            m_pChkChAll->setChecked(false);
            item->setCheckState(Qt::Unchecked);
        }
    }
}

void SelChannelWidget::closeEvent(QCloseEvent* event)
{
    // Closing (a click outside the pop-up too) only hides it: the checks stay.
    event->ignore();
    hide();
}

CreatChkBoxForDevWidget::CreatChkBoxForDevWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CreatChkBoxForDevWidget"));
    resize(173, 310);
    setWindowTitle(QStringLiteral("Form"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_pGridLayout = new QGridLayout;
    m_pGridLayout->setObjectName(QStringLiteral("m_pGridLayout"));
    m_pGridLayout->setHorizontalSpacing(4);
    // The four expanding spacers surround the inner grid and keep it centred as the widget grows.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    grid->addLayout(m_pGridLayout, 1, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    m_pSelAllBox = new QCheckBox(LoadStringFromID(230), this);
    m_pSelAllBox->setObjectName(QStringLiteral("m_pSelAllBox"));
}

CreatChkBoxForDevWidget::~CreatChkBoxForDevWidget() = default;

// To be called once per widget: CreateLayout appends boxes and connects the select-all box without
// removing earlier ones.
void CreatChkBoxForDevWidget::setDev(DeviceIteminfo* dev)
{
    m_pDev = dev;
    CreateLayout();
}

void CreatChkBoxForDevWidget::CreateLayout()
{
    m_pGridLayout->addWidget(m_pSelAllBox, 0, 0);
    const int n = m_pDev ? m_pDev->m_ChannelNum : 0;
    for (int i = 1; i <= n; ++i) {
        auto* box = new QCheckBox(QStringLiteral("CH%1").arg(i), this);
        connect(box, &QCheckBox::stateChanged, this, &CreatChkBoxForDevWidget::changedAllState);
        m_chkBoxes.append(box);
        // Up to 16 channels stand in one column below the select-all box. Beyond that the grid is
        // 16 wide and cell 0, 0 stays with the select-all box: CH1 goes to row 0, column 1, CH16
        // to row 1, column 0, and CH31 to row 1, column 15.
        if (n <= 16)
            m_pGridLayout->addWidget(box, i, 0);
        else
            m_pGridLayout->addWidget(box, i / 16, i % 16);
    }
    // Each box that really changes emits stateChanged, so m_nCheckedCount stays right without
    // being touched here. A null device gives no boxes to loop over.
    connect(m_pSelAllBox, &QCheckBox::clicked, this, [this](bool checked) {
        for (QCheckBox* box : m_chkBoxes)
            box->setChecked(checked);
    });
}

// The count is right because boxes start unchecked and have two states, so every signal is one
// step up or down. With four boxes, the third tick makes it 3 and shows PartiallyChecked; the
// fourth shows Checked.
void CreatChkBoxForDevWidget::changedAllState(int state)
{
    m_nCheckedCount += state == Qt::Checked ? 1 : -1;
    if (m_nCheckedCount == m_chkBoxes.size())
        m_pSelAllBox->setCheckState(Qt::Checked);
    else if (m_nCheckedCount != 0)
        m_pSelAllBox->setCheckState(Qt::PartiallyChecked);
    else
        m_pSelAllBox->setCheckState(Qt::Unchecked);
}

// Positions count from 0 while the labels count from 1, so a ticked CH1 yields 0. They are
// appended to `out`.
void CreatChkBoxForDevWidget::getChNo(QList<int>& out) const
{
    for (int i = 0; i < m_chkBoxes.size(); ++i)
        if (m_chkBoxes.at(i)->isChecked())
            out << i;
}
