/*
 * Runs a settings page for counting channels, channel groups and the picture display, from a
 * device's replies back to the request that stores them. analysisRange and analysisValue turn the
 * two replies into m_rangeData and m_valueData; updateInterface must follow them, since it copies
 * both into the table models, reopens the cell editors and sets the picture controls. Edits in the
 * cells, the group popup and the alarm dialogs then live in the models until saveCCSetup has
 * setBody read them and posts the result. The picture controls take a shorter way:
 * configChangeSlot stores each change and announces it at once, before anything is saved.
 */
#include "ztscenesetup.h"

#include "ztaisetupcodec.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "scenechannelheaderview.h"
#include "scenegroupheaderview.h"
#include "ztscenealarmwidget.h"
#include "ztsceneccountwidget.h"
#include "ztscenechanneldelegate.h"
#include "ztscenechannelmodel.h"
#include "ztscenegroupdelegate.h"
#include "ztscenegroupmodel.h"
#include "ztsceneimagewidget.h"
#include "ztscenepopupwidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

using namespace zt_scene;

namespace {

// Selects the conversion a field gets in fromDevice and forDevice. A new kind needs a case in both
// switches, or its fields are silently dropped.
enum Kind { Bool, Int, Text, Array };

// The channel fields that travel in both directions. A field missing from this list is neither
// kept from a reply nor sent on save, and the kind given here must match the JSON type the device
// uses.
const QList<QPair<QString, Kind>>& channelFields()
{
    static const QList<QPair<QString, Kind>> fields{
        {"channel_switch", Bool}, {"chn_set_enable", Bool}, {"channel_group", Int},  {"channel_capacity", Int},
        {"chn_buzzer", Text},     {"chn_latch_time", Text}, {"chn_alarm_out", Array}};
    return fields;
}

// The same contract for group records. setBody also looks up start_time and end_time by these
// names, so renaming one here means renaming it there.
const QList<QPair<QString, Kind>>& groupFields()
{
    static const QList<QPair<QString, Kind>> fields{
        {"group_switch", Bool}, {"group_capacity", Int}, {"start_time", Text},     {"end_time", Text},
        {"alarm_type", Text},   {"grp_buzzer", Text},    {"grp_latch_time", Text}, {"grp_alarm_out", Array}};
    return fields;
}

// A device record as the table keeps it: known fields only, each in its kind.
QVariantMap fromDevice(const QJsonObject& record, const QList<QPair<QString, Kind>>& fields)
{
    QVariantMap out;
    for (const auto& f : fields) {
        // An absent field stays absent instead of getting a default. forDevice makes the same
        // test, so a field the device never sent is not invented on save unless an edit put it
        // into the record.
        if (!record.contains(f.first))
            continue;
        const QJsonValue v = record.value(f.first);
        // QJsonValue does not convert between types: a value of another type gives the default, so
        // the string "5" in an Int field becomes 0, and a number in a Text field becomes an empty
        // string.
        switch (f.second) {
        case Bool:
            out.insert(f.first, v.toBool());
            break;
        case Int:
            out.insert(f.first, v.toInt());
            break;
        case Text:
            out.insert(f.first, v.toString());
            break;
        case Array:
            out.insert(f.first, QVariant::fromValue(v.toArray()));
            break;
        }
    }
    return out;
}

// The inverse of fromDevice. It writes each field in its listed kind even if an editor stored
// another one: QVariant does convert, so the text "12" in an Int field goes out as the number 12.
QJsonObject forDevice(const QVariantMap& record, const QList<QPair<QString, Kind>>& fields)
{
    QJsonObject out;
    for (const auto& f : fields) {
        if (!record.contains(f.first))
            continue;
        const QVariant v = record.value(f.first);
        switch (f.second) {
        case Bool:
            out.insert(f.first, v.toBool());
            break;
        case Int:
            out.insert(f.first, v.toInt());
            break;
        case Text:
            out.insert(f.first, v.toString());
            break;
        case Array:
            out.insert(f.first, v.toJsonArray());
            break;
        }
    }
    return out;
}

// A time of day "H:m:s" or "H:m"; invalid when neither.
QTime timeOfDay(const QString& text)
{
    QTime t = QTime::fromString(text, QStringLiteral("H:m:s"));
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("H:m"));
    return t;
}

// An invalid time counts as earlier than every valid one.
bool later(const QTime& a, const QTime& b)
{
    // This also settles the case of two invalid times: neither is later than the other.
    if (!a.isValid())
        return false;
    // A valid start with an unreadable end therefore counts as later, and setBody refuses the
    // group; an unreadable start with a valid end passes.
    if (!b.isValid())
        return true;
    return a > b;
}

// Makes a label without text; init fills in the texts from the language table. The object name
// lets style sheets and findChild reach it.
QLabel* title(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

void tableLook(QTableView* table)
{
    table->verticalHeader()->hide();
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setFocusPolicy(Qt::NoFocus);
    table->setMouseTracking(true);
    table->setShowGrid(false);
}

} // namespace

// Builds the form first, then init, then createConnect. The order matters: init fills widgets made
// here, and createConnect connects the models, delegates, headers and popup that init makes.
ztSceneSetup::ztSceneSetup(QWidget* parent) : QWidget(parent)
{
    resize(693, 667);
    m_labImageConfigration = title(this, "m_labImageConfigration");
    m_labADvertiseMode = title(this, "m_labADvertiseMode");
    m_chkADvertiseMode = new QCheckBox(this);
    m_chkADvertiseMode->setObjectName(QStringLiteral("m_chkADvertiseMode"));
    m_labKeepAspectRatic = title(this, "m_labKeepAspectRatic");
    m_chkKeepAspectRatic = new QCheckBox(this);
    m_chkKeepAspectRatic->setObjectName(QStringLiteral("m_chkKeepAspectRatic"));
    m_labSEQ = title(this, "m_labSEQ");
    m_sboxTime = new QSpinBox(this);
    m_sboxTime->setObjectName(QStringLiteral("m_sboxTime"));
    m_btnImage = new QPushButton(this);
    m_btnImage->setObjectName(QStringLiteral("m_btnImage"));
    m_btnImage->setMinimumSize(80, 25);
    m_labDescribe = title(this, "m_labDescribe");
    m_labChannel = title(this, "m_labChannel");
    m_tableViewChannel = new QTableView(this);
    m_tableViewChannel->setObjectName(QStringLiteral("m_tableViewChannel"));
    m_labGroup = title(this, "m_labGroup");
    m_tableViewGroup = new QTableView(this);
    m_tableViewGroup->setObjectName(QStringLiteral("m_tableViewGroup"));
    m_btnRefresh = new QPushButton(this);
    m_btnRefresh->setObjectName(QStringLiteral("m_btnRefresh"));
    m_btnRefresh->setMinimumSize(80, 25);
    m_btnApply = new QPushButton(this);
    m_btnApply->setObjectName(QStringLiteral("m_btnApply"));
    m_btnApply->setMinimumSize(80, 25);

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_labImageConfigration);
    auto* settings = new QHBoxLayout;
    auto* lines = new QGridLayout;
    lines->addWidget(m_labADvertiseMode, 0, 0);
    lines->addWidget(m_chkADvertiseMode, 0, 1);
    lines->addWidget(m_labKeepAspectRatic, 0, 2);
    lines->addWidget(m_chkKeepAspectRatic, 0, 3);
    lines->addWidget(m_labSEQ, 1, 0);
    lines->addWidget(m_sboxTime, 1, 1);
    lines->addWidget(m_btnImage, 1, 2, 1, 2, Qt::AlignLeft);
    settings->addLayout(lines);
    settings->addStretch(1);
    settings->addWidget(m_labDescribe);
    column->addLayout(settings);
    column->addWidget(m_labChannel);
    column->addWidget(m_tableViewChannel, 1);
    column->addWidget(m_labGroup);
    column->addWidget(m_tableViewGroup, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_btnRefresh);
    bottom->addWidget(m_btnApply);
    column->addLayout(bottom);

    init();
    createConnect();
}

// The popup, models and delegates were made without a parent, and a view takes no ownership of its
// model or delegate, so they are deleted by hand. The tables outlive this body as child widgets,
// hence they let go of the models first. The headers are not deleted here because
// setHorizontalHeader hands them to the tables.
ztSceneSetup::~ztSceneSetup()
{
    delete m_popupWidget;
    m_tableViewChannel->setModel(nullptr);
    m_tableViewGroup->setModel(nullptr);
    delete m_channelModel;
    delete m_groupModel;
    delete m_channelDelegate;
    delete m_groupDelegate;
}

void ztSceneSetup::init()
{
    m_labImageConfigration->setText(LoadStringFromID(1662));
    m_labADvertiseMode->setText(LoadStringFromID(1663));
    m_labKeepAspectRatic->setText(LoadStringFromID(1664));
    m_labSEQ->setText(LoadStringFromID(1665));
    m_btnImage->setText(LoadStringFromID(1666));
    m_labDescribe->setText(LoadStringFromID(1669));
    m_labChannel->setText(LoadStringFromID(1668));
    m_labGroup->setText(LoadStringFromID(1648));
    m_btnRefresh->setText(LoadStringFromID(1342));
    m_btnApply->setText(LoadStringFromID(853));
    for (QLabel* l : {m_labImageConfigration, m_labChannel, m_labGroup})
        l->setStyleSheet(QStringLiteral("font-size: 20px;"));
    // No signals are connected yet, so the jump of the box to its minimum of 1 does not reach
    // configChangeSlot.
    m_sboxTime->setRange(1, 65535);
    m_sboxTime->setToolTip(LoadStringFromID(1667));
    m_sboxTime->setStyleSheet(QStringLiteral("QSpinBox::up-button,QSpinBox::down-button{width: 0px;}"));
    m_labDescribe->setFixedWidth(280);
    QFont small = m_labDescribe->font();
    small.setPointSize(9);
    m_labDescribe->setFont(small);
    m_labDescribe->setWordWrap(true);
    m_labDescribe->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    m_groupModel = new ztSceneGroupModel;
    m_groupDelegate = new ztSceneGroupDelegate;
    m_groupHeader = new sceneGroupHeaderView(Qt::Horizontal, nullptr);
    m_tableViewGroup->setModel(m_groupModel);
    m_tableViewGroup->setItemDelegate(m_groupDelegate);
    m_tableViewGroup->setHorizontalHeader(m_groupHeader);
    m_channelModel = new ztSceneChannelModel;
    m_channelDelegate = new ztSceneChannelDelegate;
    m_channelHeader = new sceneChannelHeaderView(Qt::Horizontal, nullptr);
    m_tableViewChannel->setModel(m_channelModel);
    m_tableViewChannel->setItemDelegate(m_channelDelegate);
    m_tableViewChannel->setHorizontalHeader(m_channelHeader);
    tableLook(m_tableViewChannel);
    tableLook(m_tableViewGroup);
    // The buttons stay off until updateInterface has values to show, so an empty table cannot be
    // applied.
    setBtnState(false);
    m_popupWidget = new ztScenePopupWidget(nullptr);
    m_popupWidget->setObjectName(QStringLiteral("m_popupWidget"));
}

// The popup's answer goes to the channel model although it is opened from a group row, because
// membership is stored in each channel's channel_group, not in the group record.
void ztSceneSetup::createConnect()
{
    connect(m_btnApply, &QPushButton::clicked, this, &ztSceneSetup::saveCCSetup);
    connect(m_btnImage, &QPushButton::clicked, this, &ztSceneSetup::imageBtnClicked);
    connect(m_btnRefresh, &QPushButton::clicked, this, &ztSceneSetup::getParamConfig);
    connect(m_channelHeader, &sceneChannelHeaderView::changeEnableStateSig, m_channelModel,
            &ztSceneChannelModel::changeEnableStateSlot);
    connect(m_groupHeader, &sceneGroupHeaderView::changeEnableStateSig, m_groupModel,
            &ztSceneGroupModel::changeEnableStateSlot);
    connect(m_groupHeader, &sceneGroupHeaderView::changeTypeSig, m_groupModel, &ztSceneGroupModel::changeTypeSlot);
    connect(m_groupDelegate, &ztSceneGroupDelegate::groupAddCamera, this, &ztSceneSetup::setPopupWidgetData);
    connect(m_groupDelegate, &ztSceneGroupDelegate::groupAlarmSetup, this, &ztSceneSetup::groupAlarmSetupSlot);
    connect(m_popupWidget, &ztScenePopupWidget::sendCboxReq, m_channelModel, &ztSceneChannelModel::setGroupChannel);
    // These signals also fire when code changes the widgets, not just the operator. Whoever sets
    // them from the stored values must expect configChangeSlot to run in between, as
    // updateInterface does.
    connect(m_chkADvertiseMode, &QCheckBox::stateChanged, this, &ztSceneSetup::configChangeSlot);
    connect(m_chkKeepAspectRatic, &QCheckBox::stateChanged, this, &ztSceneSetup::configChangeSlot);
    connect(m_sboxTime, QOverload<int>::of(&QSpinBox::valueChanged), this, &ztSceneSetup::configChangeSlot);
    connect(m_channelDelegate, &ztSceneChannelDelegate::channelCCSetupSig, this, &ztSceneSetup::channelCCSetupSlot);
    connect(m_channelDelegate, &ztSceneChannelDelegate::channelCCAlarmSig, this, &ztSceneSetup::channelCCAlarmSlot);
}

void ztSceneSetup::setBtnState(bool enabled)
{
    for (QPushButton* b : {m_btnImage, m_btnApply, m_btnRefresh})
        b->setEnabled(enabled);
}

void ztSceneSetup::clearData()
{
    m_adSwitch = false;
    m_adDisplayMode = false;
    m_adSeqTime = 0;
    // The models hold their own copies of the maps, so they are emptied directly, and reset
    // afterwards to make the views drop the old rows.
    m_channelModel->m_rangeMap.clear();
    m_channelModel->m_valueMap.clear();
    m_groupModel->m_rangeMap.clear();
    m_groupModel->m_valueMap.clear();
    m_channelModel->resetModel();
    m_groupModel->resetModel();
    m_chkADvertiseMode->setChecked(false);
    m_chkKeepAspectRatic->setChecked(false);
    // The box cannot go below 1, so it ends up showing 1 here.
    m_sboxTime->setValue(0);
    setBtnState(false);
}

// Reads the limits, nested as data, channel_info, items, row key, items, field. The
// channel_capacity limits of CH1 end up in m_rangeData under "channel", "CH1", "channel_capacity",
// as a JSON object left for its users to interpret. An empty reply keeps the previous limits; a
// non-empty one replaces them all, and a missing level yields an empty table.
void ztSceneSetup::analysisRange(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    m_rangeData.clear();
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    for (const char* table : {"channel", "group"}) {
        const QJsonObject rows = data.value(QLatin1String(table) + QStringLiteral("_info"))
                                     .toObject()
                                     .value(QStringLiteral("items"))
                                     .toObject();
        QMap<QString, QVariantMap> out;
        for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
            QVariantMap fields;
            const QJsonObject items = it.value().toObject().value(QStringLiteral("items")).toObject();
            for (auto f = items.constBegin(); f != items.constEnd(); ++f)
                fields.insert(f.key(), QVariant::fromValue(f.value().toObject()));
            out.insert(it.key(), fields);
        }
        m_rangeData.insert(QLatin1String(table), out);
    }
}

// Reads the current settings. Unlike the limits, the rows sit directly under channel_info and
// group_info, without the "items" levels. An empty reply changes nothing; in any other, a missing
// picture setting becomes false or 0.
void ztSceneSetup::analysisValue(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    m_valueData.clear();
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    m_adSwitch = data.value(QStringLiteral("adSwitch")).toBool();
    m_adDisplayMode = data.value(QStringLiteral("ad_displayMode")).toBool();
    m_adSeqTime = data.value(QStringLiteral("ad_seqTime")).toInt();
    QMap<QString, QVariantMap> channels, groups;
    const QJsonObject ch = data.value(QStringLiteral("channel_info")).toObject();
    for (auto it = ch.constBegin(); it != ch.constEnd(); ++it)
        channels.insert(it.key(), fromDevice(it.value().toObject(), channelFields()));
    const QJsonObject gr = data.value(QStringLiteral("group_info")).toObject();
    for (auto it = gr.constBegin(); it != gr.constEnd(); ++it)
        groups.insert(it.key(), fromDevice(it.value().toObject(), groupFields()));
    m_valueData.insert(QStringLiteral("channel"), channels);
    m_valueData.insert(QStringLiteral("group"), groups);
}

void ztSceneSetup::updateInterface()
{
    m_channelModel->m_rangeMap = m_rangeData.value(QStringLiteral("channel"));
    m_channelModel->m_valueMap = m_valueData.value(QStringLiteral("channel"));
    m_groupModel->m_rangeMap = m_rangeData.value(QStringLiteral("group"));
    m_groupModel->m_valueMap = m_valueData.value(QStringLiteral("group"));
    // The reset must come before paintEditor: a view closes its open editors when its model
    // resets, so editors opened earlier would be lost.
    m_channelModel->resetModel();
    m_groupModel->resetModel();
    paintEditor();
    setBtnState(true);
    // Copies are needed because the first setChecked that changes a box runs configChangeSlot,
    // which overwrites all three members from widgets not yet updated. Reading the members further
    // down would show the old settings instead of the device's.
    const bool on = m_adSwitch, stretched = m_adDisplayMode;
    const int seconds = m_adSeqTime;
    m_chkADvertiseMode->setChecked(on);
    // The box asks to keep the aspect ratio while the device's flag means stretched, so each is
    // the inverse of the other; configChangeSlot turns it back.
    m_chkKeepAspectRatic->setChecked(!stretched);
    m_sboxTime->setValue(seconds);
    // The box cannot show a device's 0 (or anything outside its range): the
    // device's value goes back unless the operator changes the box.
    m_deviceSeqTime = seconds;
    // Taken after setValue, so it holds the clamped number: a device value of 0 leaves 0 in
    // m_deviceSeqTime and 1 here.
    m_shownSeqTime = m_sboxTime->value();
    // The widgets show what came; the stored values are what the device sent,
    // and the board learns them too.
    configChangeSlot();
    // Null stands for a request without an open image manager; imageBtnClicked passes its manager
    // instead.
    emit getImageSig(nullptr);
}

// Keeps these cells permanently in edit state, so their controls show without a click. The column
// numbers must stay in step with the models and delegates; the alarm cells, channel column 4 and
// group column 7, are left out because they are edited in a dialog.
void ztSceneSetup::paintEditor()
{
    for (int r = 0; r < m_channelModel->rowCount(); ++r)
        for (int c : {1, 2})
            m_tableViewChannel->openPersistentEditor(m_channelModel->index(r, c));
    for (int r = 0; r < m_groupModel->rowCount(); ++r)
        for (int c = 2; c <= 6; ++c)
            m_tableViewGroup->openPersistentEditor(m_groupModel->index(r, c));
}

void ztSceneSetup::configChangeSlot()
{
    if (!m_curDevice)
        return;
    m_adDisplayMode = !m_chkKeepAspectRatic->isChecked();
    m_adSwitch = m_chkADvertiseMode->isChecked();
    // With a device value of 0 and the box showing 1, an untouched box stores 0, and entering 5
    // stores 5. Returning to 1 stores 0 again, since only the number is compared.
    m_adSeqTime = m_sboxTime->value() == m_shownSeqTime ? m_deviceSeqTime : m_sboxTime->value();
    // The board turns pictures at the interval the box shows.
    emit imageConfigChange(m_adSwitch, m_adDisplayMode, m_sboxTime->value());
}

// Builds the request from the models and the picture members, not from the widgets, so open
// editors must be committed beforehand. The first group whose start is later than its end stops
// the work: timesValid becomes false and the body is empty. 08:00 to 17:00 and equal times pass,
// while 22:00 to 06:00 is refused. The pointer may be null if the caller does not need the reason.
QJsonObject ztSceneSetup::setBody(bool* timesValid) const
{
    if (timesValid)
        *timesValid = true;
    QJsonObject channels, groups;
    for (auto it = m_channelModel->m_valueMap.constBegin(); it != m_channelModel->m_valueMap.constEnd(); ++it)
        channels.insert(it.key(), forDevice(it.value(), channelFields()));
    for (auto it = m_groupModel->m_valueMap.constBegin(); it != m_groupModel->m_valueMap.constEnd(); ++it) {
        if (later(timeOfDay(it->value(QStringLiteral("start_time")).toString()),
                  timeOfDay(it->value(QStringLiteral("end_time")).toString()))) {
            if (timesValid)
                *timesValid = false;
            return QJsonObject();
        }
        groups.insert(it.key(), forDevice(it.value(), groupFields()));
    }
    const QJsonObject data{{"adSwitch", m_adSwitch},
                           {"ad_displayMode", m_adDisplayMode},
                           {"ad_seqTime", m_adSeqTime},
                           {"channel_info", channels},
                           {"group_info", groups}};
    return QJsonObject{{"data", data}};
}

// commitData is a protected slot of the view, so it is invoked by name. The direct connection
// makes it finish before setBody reads the models; a queued one would let the last edit miss the
// request.
void ztSceneSetup::saveCCSetup()
{
    if (!m_curDevice)
        return;
    // Editors still open hand their values over first.
    for (QTableView* table : {m_tableViewChannel, m_tableViewGroup})
        if (QWidget* focused = table->focusWidget())
            QMetaObject::invokeMethod(table, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, focused));
    bool valid = true;
    const QJsonObject body = setBody(&valid);
    if (!valid) {
        Msg().error(LoadStringFromID(484));
        return;
    }
    // Tested after the times, so the operator hears of a wrong period even when there is no
    // connection to send over.
    if (!m_curDevice->m_pHttp)
        return;
    m_curDevice->m_pHttp->postAPI(QLatin1String(ZtAiRequests::SceneSetupSet.path), body, ZtAiRequests::SceneSetupSet.index,
                                  20, -1);
}

// Offers the channels that may belong to the group in this row. For row 2, a channel with
// channel_group -1 is offered unticked, one with 2 is offered ticked, and one with 0 is left out
// because another group holds it. Channels whose channel_switch is on are skipped whatever their
// group. The order is that of the map's text keys, so CH10 comes before CH2.
void ztSceneSetup::setPopupWidgetData(int row)
{
    QStringList offered, ticked;
    const QString ch = LoadStringFromID(1573);
    for (auto it = m_channelModel->m_valueMap.constBegin(); it != m_channelModel->m_valueMap.constEnd(); ++it) {
        if (it->value(QStringLiteral("channel_switch")).toBool())
            continue;
        // A record without channel_group reads as 0 and so counts as a member of the first group,
        // not as free.
        const int group = it->value(QStringLiteral("channel_group")).toInt();
        // Works on a copy of the key: the popup shows the translated prefix while the map keeps
        // "CH".
        const QString shown = QString(it.key()).replace(QLatin1String("CH"), ch);
        if (group == -1) {
            offered << shown;
        } else if (group == row) {
            offered << shown;
            ticked << shown;
        }
    }
    m_popupWidget->setItems(QString::number(row), offered, ticked);
    // The popup is a window of its own, so the table's corner is converted to screen coordinates;
    // it opens one column right and one row down from there, whichever group was clicked.
    m_popupWidget->move(m_tableViewGroup->mapToGlobal(QPoint(0, 0)) +
                        QPoint(m_tableViewGroup->columnWidth(0), m_tableViewGroup->rowHeight(0)));
    m_popupWidget->show();
}

// Shared by channels and groups: both models serve buzzer, latch time, linked outputs and the
// outputs on offer through the same roles of one cell. The starting values are kept for comparison
// after the dialog. Changes go to the model alone and reach the device with the next saveCCSetup.
void ztSceneSetup::alarmDialog(QAbstractItemModel* model, const QModelIndex& cell, const QString& title)
{
    const QString buzzer = cell.data(RoleValue).toString();
    const QString latch = cell.data(RoleLatch).toString();
    const QStringList linked = cell.data(RoleLinked).toStringList();
    auto* content = new ztSceneAlarmWidget(nullptr);
    content->setBuzzer(buzzer);
    content->setLatchTime(latch);
    content->setAlarmOut(QString(), cell.data(RoleOffered).toStringList(), linked);
    {
        Dialog_Base frame(content, title, nullptr, true, 0);
        frame.exec();
        // However it closed, what it shows is taken; a value nobody changed
        // (also one that was missing) is left as the device sent it.
        if (content->getBuzzer() != buzzer)
            model->setData(cell, content->getBuzzer(), RoleValue);
        if (content->getLatchTime() != latch)
            model->setData(cell, content->getLatchTime(), RoleLatch);
        if (content->getAlarmOut() != linked)
            model->setData(cell, content->getAlarmOut(), RoleLinked);
    }
}

void ztSceneSetup::channelCCAlarmSlot(int row)
{
    // Rows count from 0 and titles from 1, so row 0 is shown as channel 1.
    alarmDialog(m_channelModel, m_channelModel->index(row, 4), LoadStringFromID(1573) + QString::number(row + 1));
}

void ztSceneSetup::groupAlarmSetupSlot(int row)
{
    alarmDialog(m_groupModel, m_groupModel->index(row, 7), LoadStringFromID(1648) + QString::number(row + 1));
}

void ztSceneSetup::channelCCSetupSlot(int row)
{
    // The editor reads and writes the rule itself; it reports nothing back.
    auto* editor = new ztSceneCCountWidget(m_curDevice, row);
    Dialog_Base frame(editor, LoadStringFromID(1573) + QString::number(row + 1), this, true, 0);
    frame.exec();
}

// Opens the picture manager and relays its add and delete requests through this page's own
// signals. Both are connected before the window shows, so no early click is lost.
void ztSceneSetup::imageBtnClicked()
{
    auto* manager = new ztSceneImageWidget(nullptr);
    manager->setObjectName(QStringLiteral("ztSceneImageWidget"));
    m_imageWidget = manager;
    Dialog_Base frame(manager, LoadStringFromID(1686), nullptr, true, 0);
    connect(manager, &ztSceneImageWidget::addImage, this, &ztSceneSetup::addImageSig);
    connect(manager, &ztSceneImageWidget::deleteImage, this, &ztSceneSetup::deleteImageSig);
    // Modal before it shows, so the busy indicator over it is the only way out.
    frame.setWindowModality(Qt::ApplicationModal);
    frame.show();
    // Sent before exec, which blocks until the window closes; the pictures can then arrive while
    // its event loop runs.
    emit getImageSig(manager);
    frame.exec();
}
