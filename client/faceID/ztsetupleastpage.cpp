#include "ztsetupleastpage.h"

#include "cxmllanguage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char* const kLeastPageNames[] = {"", "pvdWidget", "pidWidget", "lcdWidget", "CCountingWidget", "heatMapWidget",
                                       "scheduleWidget"};
}

ztSetupLeastPage::ztSetupLeastPage(int function, QWidget* parent) : ztRulePageBase(parent), m_function(function)
{
    setObjectName(QLatin1String(kLeastPageNames[function >= 1 && function <= 6 ? function : 0]));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(20, 15, -1, 20);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    m_pLabChannel = new QLabel(LoadStringFromID(1573), this);
    m_pLabChannel->setObjectName(QStringLiteral("m_pLabChannel"));
    m_pCombChannel = new QComboBox(this);
    m_pCombChannel->setObjectName(QStringLiteral("m_pCombChannel"));
    m_pCombChannel->setMinimumWidth(290);
    row->addWidget(m_pLabChannel);
    row->addWidget(m_pCombChannel);
    column->addLayout(row);
    m_pLabHint = new QLabel(this);
    m_pLabHint->setObjectName(QStringLiteral("m_pLabHint"));
    m_pLabHint->setWordWrap(true);
    column->addWidget(m_pLabHint);
    m_pBtnRefresh = new QPushButton(LoadStringFromID(1342), this);
    m_pBtnRefresh->setObjectName(QStringLiteral("m_pBtnRefresh"));
    m_pBtnRefresh->setMinimumSize(60, 25);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pBtnRefresh);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(30);
    outer->addLayout(column);
    outer->addStretch(1);
    fillBackground();
    m_snapshot = placeholder();
    m_pLabChannel->hide();
    m_pCombChannel->hide();
    m_pLabHint->hide();
    m_pBtnRefresh->hide();
    connect(m_pBtnRefresh, &QPushButton::clicked, this, &ztSetupLeastPage::refreshReq);
    connect(m_pCombChannel, &QComboBox::textActivated, this, [this](const QString& key) { updateInterface(key); });
}

void ztSetupLeastPage::analysisRange(const QJsonObject& reply)
{
    if (!isSchedule())
        readRange(reply);
}

void ztSetupLeastPage::analysisData(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    const QJsonObject data = reply.value("data").toObject();
    if (isSchedule()) {
        m_scheduleData = data;
        return;
    }
    m_channels = QJsonObject();
    const QJsonObject channels = data.value("channel_info").toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it)
        if (!it.value().toObject().contains(QLatin1String("reason")))
            m_channels.insert(it.key(), it.value());
}

void ztSetupLeastPage::showHint(int text)
{
    m_pLabChannel->hide();
    m_pCombChannel->hide();
    m_pLabHint->setText(LoadStringFromID(text));
    m_pLabHint->show();
    m_pBtnRefresh->show();
    update();
}

void ztSetupLeastPage::updateInterface(QString key)
{
    QStringList keys;
    if (isSchedule()) {
        for (const QString& k : m_scheduleData.value("channel_info").toObject().keys())
            keys << displayKey(k);
    } else {
        keys = m_rangeMap.keys();
    }
    if (keys.isEmpty()) {
        showHint(1147);
        return;
    }
    if (key.isEmpty())
        key = keys.first();
    m_curChannel = key;
    m_snapshot = placeholder();
    m_pCombChannel->clear();
    m_pCombChannel->addItems(keys);
    m_pCombChannel->setCurrentText(key);
    m_pLabChannel->show();
    m_pCombChannel->show();
    m_pLabHint->setText(LoadStringFromID(10350));
    m_pLabHint->show();
    m_pBtnRefresh->show();
    update();
    if (!isSchedule())
        emit channelChange(m_curChannel);
}

void ztSetupLeastPage::refreshTimeOut()
{
    showHint(378);
}

QJsonObject ztSetupLeastPage::getJsonObject() const
{
    if (isSchedule())
        return envelope(m_scheduleData);
    return envelope(QJsonObject{{"channel_info", m_channels}, {"page_type", "ChannelConfig"}});
}

void ztSetupLeastPage::paintEvent(QPaintEvent* event)
{
    ztRulePageBase::paintEvent(event);
    if (isSchedule() || !m_pCombChannel->isVisible())
        return;
    QPainter p(this);
    p.drawPixmap(m_pCombChannel->x() + m_pCombChannel->width() + 30, 30, m_snapshot);
}
