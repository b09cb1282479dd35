/*
 * A small form for one channel's name and icon shape, filled from the node it was given. Saving
 * runs in a fixed order: check the name, store a separate copy through the group model, then
 * change the node, pass the name to the device, refresh the view and write the log. An empty or
 * duplicate name keeps the dialog open with a tip at the field, while an attempt to store ends it
 * with doneRequest.
 */
#include "widget_channel_modify.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztchanneldata.h"
#include "ztlog.h"
#include "zttreemodel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QToolTip>

// The channel is borrowed, not owned: it has to outlive the dialog, because saving reads and
// writes it. With a null channel the fields stay empty and saving does nothing.
widget_channel_modify::widget_channel_modify(ztChannelData* channel, QWidget* parent)
    : Widget_DialogBase(parent), m_pChannel(channel)
{
    setObjectName(QStringLiteral("widget_channel_modify"));
    resize(323, 241);
    setMinimumSize(300, 120);
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(20);
    auto* row0 = new QHBoxLayout;
    row0->setObjectName(QStringLiteral("horizontalLayout"));
    row0->setSpacing(10);
    auto* label = new QLabel(LoadStringFromID(490), this);
    label->setObjectName(QStringLiteral("label"));
    m_plinedit = new QLineEdit(this);
    m_plinedit->setObjectName(QStringLiteral("m_plinedit"));
    m_plinedit->setMinimumWidth(150);
    row0->addWidget(label);
    row0->addWidget(m_plinedit);
    grid->addLayout(row0, 0, 0, 1, 3);
    auto* label2 = new QLabel(LoadStringFromID(1172), this);
    label2->setObjectName(QStringLiteral("label_2"));
    m_radiogun = new QRadioButton(this);
    m_radiogun->setObjectName(QStringLiteral("m_radiogun"));
    m_radioball = new QRadioButton(this);
    m_radioball->setObjectName(QStringLiteral("m_radioball"));
    auto* shapes = new QButtonGroup(this);
    shapes->addButton(m_radiogun);
    shapes->addButton(m_radioball);
    auto* label3 = new QLabel(this);
    label3->setObjectName(QStringLiteral("label_3"));
    label3->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("model/ch_online"), true)));
    auto* label4 = new QLabel(this);
    label4->setObjectName(QStringLiteral("label_4"));
    label4->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("model/Ball_machine/ch_online"), true)));
    m_btnSave = new QPushButton(LoadStringFromID(224), this);
    m_btnSave->setObjectName(QStringLiteral("tablebtn"));
    m_btnSave->setFixedSize(75, 23);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(m_radiogun, 1, 1);
    grid->addWidget(label3, 1, 2);
    grid->addWidget(m_radioball, 2, 1);
    grid->addWidget(label4, 2, 2);
    grid->addWidget(m_btnSave, 3, 2);
    // Four expanding spacers around the middle cell keep the form centred when the dialog grows.
    outer->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    outer->addLayout(grid, 1, 1);
    outer->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    outer->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    outer->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    setObjectName(QStringLiteral("Mydialogwidget"));
    if (m_pChannel) {
        m_plinedit->setText(m_pChannel->itemName());
        (m_pChannel->m_nShape != 0 ? m_radioball : m_radiogun)->setChecked(true);
    }
    connect(m_btnSave, &QPushButton::clicked, this, &widget_channel_modify::save);
}

void widget_channel_modify::refuse(int text)
{
    // Kept as well as shown, so that lastInputError can still return the text after the tip has
    // gone.
    m_lastTip = LoadStringFromID(text);
    QToolTip::showText(m_plinedit->mapToGlobal(QPoint(0, 0)), m_lastTip, m_plinedit);
}

void widget_channel_modify::save()
{
    if (!m_pChannel)
        return;
    // Cleared first, so lastInputError speaks of this attempt and not of an earlier one.
    m_lastTip.clear();
    const QString name = m_plinedit->text();
    if (name.isEmpty()) {
        refuse(578);
        return;
    }
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (tree) {
        // The channel's own ID is left out, so saving an unchanged name is no clash. The
        // comparison is exact and ignores the group: with another channel called "Gate", "Gate" is
        // refused wherever that one sits, but "gate" passes.
        for (const ztChannelData* c : tree->channels())
            if (c->m_id != m_pChannel->m_id && c->itemName() == name) {
                refuse(579);
                return;
            }
    }
    const int shape = m_radioball->isChecked() ? 1 : 0;
    // Stored from a copy first: a refused store leaves the node and the
    // device as they were.
    ztChannelData stored;
    // Field by field: whatever is not copied here goes to modChannel with its default value, so a
    // newly stored field needs a line here too.
    stored.m_id = m_pChannel->m_id;
    stored.m_name = name;
    stored.m_groupId = m_pChannel->m_groupId;
    stored.m_deviceId = m_pChannel->m_deviceId;
    stored.m_chNo = m_pChannel->m_chNo;
    stored.m_streamType = m_pChannel->m_streamType;
    stored.m_nShape = shape;
    // A missing model counts as a refused store. Both leave before the node is touched.
    if (!tree || !tree->modChannel(&stored)) {
        Msg().error(LoadStringFromID(7908));
        emit doneRequest(ResultType_Done, nullptr);
        return;
    }
    m_pChannel->setTreeItemName(name);
    m_pChannel->m_nShape = shape;
    // The device is told only at preview status 1, 4 or 6; at others the new name stays in the
    // store and the node. The list is replaced, not extended, and is filled before queryChName is
    // called, so no earlier rename is left in it.
    const int status = m_pChannel->m_nPreviewStatus;
    if (DeviceIteminfo* d = m_pChannel->getDevice()) {
        if (status == 1 || status == 4 || status == 6) {
            d->m_RenameChannels = {m_pChannel};
            d->queryChName(false);
        }
    }
    // An optional hook, so it is tested before the call. It runs after name and shape are set;
    // earlier it would show the old ones.
    if (ztItemData::s_refreshNode)
        ztItemData::s_refreshNode(m_pChannel);
    Msg().success(LoadStringFromID(225));
    ZTLog::instance()->ModifyGroupChannelOperation(m_pChannel);
    emit doneRequest(ResultType_Done, nullptr);
}
