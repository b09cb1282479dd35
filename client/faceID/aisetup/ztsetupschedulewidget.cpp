#include "ztsetupschedulewidget.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "ztrulepagebase.h"
#include "ztsetupcopywidget.h"
#include "ztsetupscheduleframe.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const char* const kScheKinds[] = {"fd", "pvd", "pld_lcd", "cc", "cd", "qd"};
const char* const kScheButtons[] = {"m_RbtnScheFD", "m_RbtnSchePVD", "m_RbtnSchePIDLCD",
                                "m_RbtnScheCC", "m_RbtnScheCD",  "m_RbtnScheQD"};
const char* const kScheImages[] = {"FD", "PVD", "PIDLCD", "CC", "CD", "QD"};
const int kScheTexts[] = {1158, 1563, 1642, 1583, 1865, 1866};

size_t scheWeekSize(int rows)
{
    return size_t(7) * size_t(rows > 0 ? rows : 0) * 48;
}
} // namespace

bool caseInsensitiveLessThan(const QString& a, const QString& b)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch ma = digits.match(a);
    const QRegularExpressionMatch mb = digits.match(b);
    if (!ma.hasMatch() || !mb.hasMatch())
        return false;
    return ma.captured(0).toLongLong() < mb.captured(0).toLongLong();
}

ztSetupScheduleWidget::ztSetupScheduleWidget(QWidget* parent) : ztRulePageBase(parent)
{
    setObjectName(QStringLiteral("scheduleWidget"));
    for (int d = 0; d < 7; ++d)
        m_dayNames << LoadStringFromID(1325 + d);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 15, 20, 20);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    m_LabSchechannel = new QLabel(LoadStringFromID(1572), this);
    m_LabSchechannel->setObjectName(QStringLiteral("m_LabSchechannel"));
    m_CombSchechannel = new QComboBox(this);
    m_CombSchechannel->setObjectName(QStringLiteral("m_CombSchechannel"));
    m_CombSchechannel->setMinimumWidth(180);
    top->addWidget(m_LabSchechannel);
    top->addWidget(m_CombSchechannel);
    top->addStretch(1);
    column->addLayout(top);
    auto* middle = new QHBoxLayout;
    m_ScheduleFram = new ztSetupScheduleFrame(this);
    middle->addWidget(m_ScheduleFram, 1);
    auto* kinds = new QVBoxLayout;
    for (int k = 0; k < 6; ++k) {
        auto* b = new QRadioButton(LoadStringFromID(kScheTexts[k]), this);
        b->setObjectName(QLatin1String(kScheButtons[k]));
        b->setStyleSheet(QStringLiteral("QRadioButton#%1::indicator{image: url(:/png/res/darkgreen/png/faceID/%2btn.png);}"
                                        "QRadioButton#%1::indicator:checked{image: url(:/png/res/darkgreen/png/faceID/%2clicked.png);}")
                             .arg(QLatin1String(kScheButtons[k]), QLatin1String(kScheImages[k])));
        kinds->addWidget(b);
        m_kindButtons[k] = b;
        connect(b, &QRadioButton::toggled, this, [this, k](bool on) {
            if (!on)
                return;
            m_kindName = QLatin1String(kScheKinds[k]);
            m_kindIndex = k;
            m_ScheduleFram->SetType(m_kindName);
        });
    }
    kinds->addStretch(1);
    middle->addLayout(kinds);
    column->addLayout(middle, 1);
    m_LabScheResHint = new QLabel(this);
    m_LabScheResHint->setObjectName(QStringLiteral("m_LabScheResHint"));
    column->addWidget(m_LabScheResHint);
    auto* buttons = new QHBoxLayout;
    m_BtnSchesave = new QPushButton(LoadStringFromID(224), this);
    m_BtnSchesave->setObjectName(QStringLiteral("m_BtnSchesave"));
    m_BtnSchecopy = new QPushButton(LoadStringFromID(756), this);
    m_BtnSchecopy->setObjectName(QStringLiteral("m_BtnSchecopy"));
    m_BtnScherefresh = new QPushButton(LoadStringFromID(1342), this);
    m_BtnScherefresh->setObjectName(QStringLiteral("m_BtnScherefresh"));
    for (QPushButton* b : {m_BtnSchesave, m_BtnSchecopy, m_BtnScherefresh}) {
        b->setMinimumSize(60, 25);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    m_kindButtons[0]->setChecked(true);

    fillBackground();

    connect(m_CombSchechannel, &QComboBox::textActivated, this, &ztSetupScheduleWidget::currentChannelChange);
    connect(m_ScheduleFram, &ztSetupScheduleFrame::ChangeSchedule, this, &ztSetupScheduleWidget::saveScheChannelConfig);
    connect(m_BtnSchesave, &QPushButton::clicked, this, &ztRulePageBase::saveReq);
    connect(m_BtnScherefresh, &QPushButton::clicked, this, &ztRulePageBase::refreshReq);
    connect(m_BtnSchecopy, &QPushButton::clicked, this, &ztSetupScheduleWidget::openCopy);
}

const unsigned char* ztSetupScheduleWidget::week(const QString& channel) const
{
    auto it = m_weeks.find(channel);
    return it == m_weeks.end() || it->empty() ? nullptr : it->data();
}

void ztSetupScheduleWidget::analysisRange(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    m_ranges.clear();
    m_kinds.clear();
    const QJsonObject items = reply.value("data").toObject().value("channel_info").toObject().value("items").toObject();
    if (!items.isEmpty()) {
        const QJsonArray kinds = items.begin()
                                     .value()
                                     .toObject()
                                     .value("items")
                                     .toObject()
                                     .value("category")
                                     .toObject()
                                     .value("items")
                                     .toArray()
                                     .at(0)
                                     .toObject()
                                     .value("schedule_type")
                                     .toObject()
                                     .value("items")
                                     .toArray();
        for (const QJsonValue& k : kinds)
            m_kinds << k.toString();
    }
    m_rows = m_kinds.size();
    for (auto it = items.begin(); it != items.end(); ++it) {
        QMap<QString, QJsonObject> members;
        const QJsonObject o = it.value().toObject().value("items").toObject();
        for (auto m = o.begin(); m != o.end(); ++m)
            members.insert(m.key(), m.value().toObject());
        m_ranges.insert(ztRulePageBase::displayKey(it.key()), members);
    }
}

void ztSetupScheduleWidget::analysisData(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    m_schedules.clear();
    const QJsonObject data = reply.value("data").toObject();
    qCDebug(ztDebugLog) << "AI schedules read," << data.size() << "keys";
    const QJsonObject channels = data.value("channel_info").toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        const QJsonObject ch = it.value().toObject();
        if (ch.contains(QLatin1String("reason")))
            continue;
        QMap<QString, QVariant> values;
        values.insert(QStringLiteral("category"), ch.value("category").toArray());
        m_schedules.insert(ztRulePageBase::displayKey(it.key()), values);
    }
    // A copy to other devices sends this without showing the page.
    buildWeeks();
}

void ztSetupScheduleWidget::buildWeeks()
{
    m_weeks.clear();
    if (m_rows <= 0)
        return;
    for (auto it = m_schedules.begin(); it != m_schedules.end(); ++it) {
        std::vector<unsigned char> w(scheWeekSize(m_rows), 0);
        const QJsonArray categories = it.value().value("category").toJsonArray();
        for (int j = 0; j < categories.size() && j < m_rows; ++j) {
            const QJsonArray days = categories.at(j).toObject().value("week").toArray();
            for (int k = 0; k < days.size() && k < 7; ++k) {
                const QJsonArray time = days.at(k).toObject().value("time").toArray();
                for (int l = 0; l < time.size() && l < 48; ++l)
                    w[(size_t(k) * m_rows + j) * 48 + l] = (time.at(l).toInt() & 1);
            }
        }
        m_weeks.insert(it.key(), w);
    }
}

void ztSetupScheduleWidget::hideWidget()
{
    m_LabSchechannel->hide();
    m_CombSchechannel->hide();
    for (QRadioButton* b : m_kindButtons)
        b->hide();
    m_BtnSchesave->hide();
    m_BtnSchecopy->hide();
    m_LabScheResHint->hide();
    m_ScheduleFram->hide();
}

void ztSetupScheduleWidget::updateInterface(QString)
{
    hideWidget();
    m_weeks.clear();
    // With channels but no kinds there is nothing to edit either.
    if (m_ranges.isEmpty() || m_rows <= 0) {
        m_ScheduleFram->setData(nullptr, nullptr, 0);
        m_LabScheResHint->setText(LoadStringFromID(1147));
        m_LabScheResHint->show();
        return;
    }
    m_CombSchechannel->show();
    m_ScheduleFram->show();
    m_BtnSchesave->show();
    m_BtnSchecopy->show();
    m_kindButtons[0]->show();
    m_kindButtons[1]->show();
    if (m_rows >= 3)
        m_kindButtons[2]->show();
    if (m_rows >= 4)
        for (int k = 3; k < 6; ++k)
            m_kindButtons[k]->show();
    QStringList names = m_schedules.keys();
    std::stable_sort(names.begin(), names.end(), caseInsensitiveLessThan);
    m_LabSchechannel->show();
    m_CombSchechannel->clear();
    m_CombSchechannel->addItems(names);
    m_CombSchechannel->setCurrentIndex(names.isEmpty() ? -1 : 0);
    m_curChannel = m_CombSchechannel->currentText();
    buildWeeks();
    auto cur = m_weeks.find(m_curChannel);
    if (cur != m_weeks.end())
        m_ScheduleFram->setData(cur->data(), &m_modified, m_rows);
    else
        m_ScheduleFram->setData(nullptr, nullptr, 0);
}

void ztSetupScheduleWidget::refreshTimeOut()
{
    hideWidget();
    m_LabScheResHint->setText(LoadStringFromID(378));
    m_LabScheResHint->show();
}

void ztSetupScheduleWidget::currentChannelChange(QString name)
{
    auto it = m_weeks.find(name);
    if (it == m_weeks.end())
        return;
    m_ScheduleFram->setData(it->data(), &m_modified, m_rows);
    m_curChannel = name;
}

void ztSetupScheduleWidget::saveScheChannelConfig(quint8* data)
{
    if (m_curChannel.isEmpty() || !data)
        return;
    auto it = m_weeks.find(m_curChannel);
    if (it == m_weeks.end() || it->size() != scheWeekSize(m_rows))
        return;
    std::copy(data, data + scheWeekSize(m_rows), it->begin());
}

void ztSetupScheduleWidget::copyChannelConfig(QString source, QStringList channels, QStringList days)
{
    QList<int> dayIndexes;
    for (int d = 0; d < m_dayNames.size(); ++d)
        if (days.contains(m_dayNames.at(d)))
            dayIndexes << d;
    auto from = m_weeks.find(source);
    if (from != m_weeks.end()) {
        const size_t band = size_t(m_rows) * 48;
        for (const QString& c : channels) {
            if (c == source)
                continue;
            auto to = m_weeks.find(c);
            if (to == m_weeks.end())
                continue;
            for (int d : dayIndexes)
                std::copy(from->begin() + d * band, from->begin() + (d + 1) * band, to->begin() + d * band);
        }
    }
    auto cur = m_weeks.find(m_curChannel);
    if (cur != m_weeks.end())
        m_ScheduleFram->setData(cur->data(), &m_modified, m_rows);
}

void ztSetupScheduleWidget::openCopy()
{
    QStringList names = m_weeks.keys();
    std::stable_sort(names.begin(), names.end(), caseInsensitiveLessThan);
    auto* chooser = new ztSetupCopyWidget;
    chooser->setDayItems(m_dayNames);
    chooser->setChannelItems(names, m_CombSchechannel->currentText(), LoadStringFromID(808));
    Dialog_Base frame(chooser, LoadStringFromID(1576), this, true, 0);
    connect(chooser, &ztSetupCopyWidget::copyRequest, this, &ztSetupScheduleWidget::copyChannelConfig);
    frame.exec();
}

QJsonObject ztSetupScheduleWidget::getJsonObject() const
{
    QJsonObject channels;
    for (auto it = m_weeks.begin(); it != m_weeks.end(); ++it) {
        const std::vector<unsigned char>& w = it.value();
        const QJsonArray categories = m_schedules.value(it.key()).value("category").toJsonArray();
        QJsonArray outCategories;
        for (int j = 0; j < categories.size(); ++j) {
            const QJsonObject category = categories.at(j).toObject();
            QJsonArray outWeek;
            const QJsonArray days = category.value("week").toArray();
            for (int k = 0; k < days.size(); ++k) {
                const QJsonObject day = days.at(k).toObject();
                const QJsonArray time = day.value("time").toArray();
                QJsonArray outTime;
                for (int l = 0; l < time.size(); ++l) {
                    // A category, day or half hour the week has no cell for
                    // goes back as the device sent it.
                    if (j < m_rows && k < 7 && l < 48)
                        outTime.append(int(w[(size_t(k) * m_rows + j) * 48 + l] & 1));
                    else
                        outTime.append(time.at(l));
                }
                outWeek.append(QJsonObject{{"day", day.value("day")}, {"time", outTime}});
            }
            outCategories.append(QJsonObject{{"schedule_type", category.value("schedule_type")}, {"week", outWeek}});
        }
        channels.insert(ztRulePageBase::channelKey(it.key()), QJsonObject{{"category", outCategories}});
    }
    return QJsonObject{{"version", "1.0"}, {"data", QJsonObject{{"channel_info", channels}}}};
}
