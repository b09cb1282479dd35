#include "ztsetuphmwidget.h"

#include "cxmllanguage.h"
#include "ztalarmconfigbtn.h"
#include "ztruleform.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

ztSetupHMWidget::ztSetupHMWidget(QWidget* parent) : ztRulePageBase(parent)
{
    buildForm();
    init();
    createConnect();
}

void ztSetupHMWidget::buildForm()
{
    setObjectName(QStringLiteral("ztSetupHMWidget"));
    resize(508, 501);
    setWindowTitle(QStringLiteral("Form"));
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(30);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(20, 15, -1, 20);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(25);
    grid->setVerticalSpacing(20);
    auto label = [this](QLabel*& slot, const char* name) { return ZtRuleForm::label(this, slot, name); };
    auto combo = [this](QComboBox*& slot, const char* name) { return ZtRuleForm::combo(this, slot, name, 120); };
    auto toggle = [this](ZTAlarmConfigBtn*& slot, const char* name) { return ZtRuleForm::toggle(this, slot, name); };
    auto comboRow = [&](int row, QLabel* l, QComboBox* c, QSpacerItem*& spacer) {
        grid->addWidget(l, row, 0);
        auto* h = new QHBoxLayout;
        h->addWidget(c);
        spacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        h->addItem(spacer);
        grid->addLayout(h, row, 1);
    };
    comboRow(0, label(m_LabHMchannel, "m_LabHMchannel"), combo(m_CombHMchannel, "m_CombHMchannel"), m_channelSpacer);
    grid->addWidget(label(m_LabHMenable, "m_LabHMenable"), 1, 0);
    grid->addWidget(toggle(m_BtnHMenable, "m_BtnHMenable"), 1, 1);
    comboRow(2, label(m_LabHMruleNumber, "m_LabHMruleNumber"), combo(m_CombHMruleNumber, "m_CombHMruleNumber"),
             m_ruleSpacer);
    grid->addWidget(label(m_LabHMruleSwitch, "m_LabHMruleSwitch"), 3, 0);
    grid->addWidget(toggle(m_BtnHMruleSwitch, "m_BtnHMruleSwitch"), 3, 1);
    column->addLayout(grid);
    auto* hint = new QHBoxLayout;
    hint->setContentsMargins(0, 10, 0, 10);
    hint->addWidget(label(m_LabHMResHint, "m_LabHMResHint"));
    m_hintSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hint->addItem(m_hintSpacer);
    column->addLayout(hint);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 10, 0, 0);
    auto button = [this](QPushButton*& slot, const char* name) {
        slot = new QPushButton(this);
        slot->setObjectName(QLatin1String(name));
        return slot;
    };
    buttons->addWidget(button(m_BtnHMsave, "m_BtnHMsave"));
    buttons->addWidget(button(m_BtnHMrefresh, "m_BtnHMrefresh"));
    m_BtnHMsave->setMinimumSize(60, 25);
    m_BtnHMrefresh->setMinimumSize(60, 25);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    outer->addLayout(column);
    auto* picture = new QVBoxLayout;
    m_deleteRow = new QHBoxLayout;
    m_deleteRow->setObjectName(QStringLiteral("Layout_deleteButton"));
    m_deleteRow->setSpacing(20);
    m_deleteRow->addWidget(button(m_BtnDelete, "m_BtnDelete"));
    m_deleteRow->addWidget(button(m_BtnDeleteAll, "m_BtnDeleteAll"));
    for (QPushButton* b : {m_BtnDelete, m_BtnDeleteAll}) {
        b->setFixedSize(80, 30);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    m_deleteRow->setContentsMargins(30, 276, 30, 0);
    picture->addLayout(m_deleteRow);
    picture->addStretch(1);
    outer->addLayout(picture);
    outer->addItem(new QSpacerItem(311, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->setStretch(2, 1);
}

void ztSetupHMWidget::init()
{
    fillBackground();
    m_LabHMchannel->setText(LoadStringFromID(1573));
    m_LabHMenable->setText(LoadStringFromID(75));
    m_LabHMruleNumber->setText(LoadStringFromID(1631));
    m_LabHMruleSwitch->setText(LoadStringFromID(1632));
    m_BtnHMsave->setText(LoadStringFromID(224));
    m_BtnHMrefresh->setText(LoadStringFromID(1342));
    m_BtnDelete->setText(LoadStringFromID(54));
    m_BtnDeleteAll->setText(LoadStringFromID(1613));
    // Between the clicks of a new area the next corner follows the pointer.
    setMouseTracking(true);
    m_snapshot = placeholder();
    changeLayout();
}

void ztSetupHMWidget::createConnect()
{
    connect(m_BtnHMenable, &ZTAlarmConfigBtn::statusChange, this, &ztSetupHMWidget::setBtnstatus);
    connect(m_CombHMchannel, &QComboBox::textActivated, this, &ztSetupHMWidget::currentChannelChange);
    connect(m_BtnDelete, &QPushButton::clicked, this, [this] {
        if (m_area.selected)
            deleteRect();
    });
    connect(m_BtnDeleteAll, &QPushButton::clicked, this, &ztSetupHMWidget::deleteRect);
    connect(m_BtnHMsave, &QPushButton::clicked, this, [this] {
        saveHMChannelConfig(m_curChannel);
        emit saveHMapReq();
    });
    connect(m_BtnHMrefresh, &QPushButton::clicked, this, &ztSetupHMWidget::refreshHMReq);
}

void ztSetupHMWidget::changeLayout()
{
    const int side = (m_snapshot.width() - 180) / 2;
    m_deleteRow->setContentsMargins(side, m_snapshot.height() + 36, side, 0);
}

void ztSetupHMWidget::setPixmap(const QPixmap& picture)
{
    m_snapshot = picture;
    changeLayout();
    update();
}

void ztSetupHMWidget::hideWidget()
{
    for (QWidget* w : QList<QWidget*>{m_LabHMchannel, m_LabHMenable, m_LabHMResHint, m_LabHMruleNumber,
                                      m_LabHMruleSwitch, m_CombHMchannel, m_CombHMruleNumber, m_BtnHMenable,
                                      m_BtnHMruleSwitch, m_BtnHMsave, m_BtnDelete, m_BtnDeleteAll})
        w->hide();
    for (QSpacerItem* s : {m_channelSpacer, m_hintSpacer, m_ruleSpacer})
        s->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_BtnHMrefresh->show();
    layout()->invalidate();
}

void ztSetupHMWidget::refreshTimeOut()
{
    hideWidget();
    m_hintSpacer->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_LabHMResHint->setText(LoadStringFromID(378));
    m_LabHMResHint->show();
    update();
}

void ztSetupHMWidget::analysisHMData(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    m_valueMap.clear();
    const QJsonObject channels = reply.value("data").toObject().value("channel_info").toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        const QJsonObject ch = it.value().toObject();
        if (ch.contains(QLatin1String("reason")))
            continue;
        QMap<QString, QVariant> inner;
        for (auto m = ch.begin(); m != ch.end(); ++m) {
            if (m.key() == QLatin1String("switch"))
                inner.insert(m.key(), m.value().isBool() && m.value().toBool());
            else if (m.key() == QLatin1String("rule_info"))
                inner.insert(m.key(), m.value().toObject().value("rule_number1").toObject());
        }
        m_valueMap.insert(displayKey(it.key()), inner);
    }
}

void ztSetupHMWidget::updateHMInterface(QString key)
{
    hideWidget();
    if (m_rangeMap.isEmpty()) {
        m_hintSpacer->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_LabHMResHint->setText(LoadStringFromID(1147));
        m_LabHMResHint->show();
        update();
        return;
    }
    m_area.resetSelection();
    m_snapshot = placeholder();
    changeLayout();
    if (key.isEmpty())
        key = m_rangeMap.firstKey();
    m_curChannel = key;
    m_LabHMchannel->show();
    m_channelSpacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_CombHMchannel->clear();
    m_CombHMchannel->addItems(m_rangeMap.keys());
    m_CombHMchannel->setCurrentText(key);
    m_CombHMchannel->show();
    m_BtnHMsave->show();
    m_BtnDelete->show();
    m_BtnDeleteAll->show();
    const QMap<QString, QJsonObject> range = m_rangeMap.value(key);
    const QMap<QString, QVariant> values = m_valueMap.value(key);
    for (auto it = range.begin(); it != range.end(); ++it) {
        if (it.key() == QLatin1String("rule_info")) {
            m_LabHMruleSwitch->show();
            m_BtnHMruleSwitch->show();
            m_BtnHMruleSwitch->setBtnStatus(values.value("rule_info").toJsonObject().value("rule_switch").toBool());
            m_CombHMruleNumber->clear();
            m_CombHMruleNumber->addItem(QStringLiteral("1"));
            m_LabHMruleNumber->show();
            m_CombHMruleNumber->show();
            m_ruleSpacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding);
        } else if (it.key() == QLatin1String("switch")) {
            m_LabHMenable->show();
            m_BtnHMenable->show();
            const bool on = values.value("switch").toBool();
            m_BtnHMenable->setBtnStatus(on);
            setBtnstatus(on);
        }
    }
    layout()->invalidate();
    update();
    emit channelChange(m_curChannel);
}

void ztSetupHMWidget::setBtnstatus(bool on)
{
    m_CombHMruleNumber->setEnabled(on);
    m_BtnHMruleSwitch->setEnable(on);
}

void ztSetupHMWidget::currentChannelChange(const QString& key)
{
    // A half-drawn area is not kept on the channel being left.
    if (m_area.abandonDrawing() && m_valueMap.contains(m_curChannel)) {
        QJsonObject rule = ruleObject();
        rule.insert("rule_rect", ZtAreaCore::zeroRect(rule.value("rule_rect").toObject()));
        storeRule(rule);
    }
    saveHMChannelConfig(m_curChannel);
    updateHMInterface(key);
}

void ztSetupHMWidget::saveHMChannelConfig(const QString& key)
{
    if (!m_valueMap.contains(key) || m_valueMap.value(key).isEmpty())
        return;
    QMap<QString, QVariant> v = m_valueMap.value(key);
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() == QLatin1String("switch")) {
            it.value() = m_BtnHMenable->getBtnStatus();
        } else if (it.key() == QLatin1String("rule_info")) {
            QJsonObject rule = it.value().toJsonObject();
            rule.insert("rule_switch", m_BtnHMruleSwitch->getBtnStatus());
            it.value() = rule;
        }
    }
    m_valueMap.insert(key, v);
}

QJsonObject ztSetupHMWidget::getJsonObject() const
{
    QJsonObject channels;
    for (auto it = m_valueMap.begin(); it != m_valueMap.end(); ++it) {
        QJsonObject ch;
        if (it.value().contains("switch"))
            ch.insert("switch", it.value().value("switch").toBool());
        if (it.value().contains("rule_info"))
            ch.insert("rule_info",
                      QJsonObject{{"rule_number1", ruleForSet(it.value().value("rule_info").toJsonObject())}});
        channels.insert(channelKey(it.key()), ch);
    }
    return envelope(QJsonObject{{"channel_info", channels}, {"page_type", "ChannelConfig"}});
}

void ztSetupHMWidget::deleteRect()
{
    m_area.abandonDrawing();
    QJsonObject rule = ruleObject();
    rule.insert("rule_rect", ZtAreaCore::zeroRect(rule.value("rule_rect").toObject()));
    storeRule(rule);
    m_area.resetSelection();
    update();
}

ZtAreaCore::Frame ztSetupHMWidget::frame() const
{
    ZtAreaCore::Frame f;
    f.xmax = ruleExtent("rule_rect", "x1");
    f.ymax = ruleExtent("rule_rect", "y1");
    f.W = m_snapshot.width();
    f.H = m_snapshot.height();
    return f;
}

void ztSetupHMWidget::apply(ZtAreaCore::Result r, const QJsonObject& rect)
{
    if (r == ZtAreaCore::Write) {
        QJsonObject rule = ruleObject();
        rule.insert("rule_rect", rect);
        storeRule(rule);
    }
    if (r != ZtAreaCore::Nothing)
        update();
}

void ztSetupHMWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_valueMap.contains(m_curChannel))
        return;
    QJsonObject rect = ruleObject().value("rule_rect").toObject();
    apply(m_area.press(ZtRulePaint::picturePoint(event->localPos(), m_picOffset), rect, frame(), false), rect);
}

void ztSetupHMWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_valueMap.contains(m_curChannel))
        return;
    QJsonObject rect = ruleObject().value("rule_rect").toObject();
    apply(m_area.move(ZtRulePaint::picturePoint(event->localPos(), m_picOffset), rect, frame()), rect);
}

void ztSetupHMWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_area.release();
    update();
}

void ztSetupHMWidget::paintEvent(QPaintEvent* event)
{
    ztRulePageBase::paintEvent(event);
    if (!m_valueMap.contains(m_curChannel) || !m_rangeMap.contains(m_curChannel))
        return;
    m_picOffset = QPoint(m_BtnDelete->x() - (m_snapshot.width() - 180) / 2, 30);
    QPainter p(this);
    p.setFont(QFont(QStringLiteral("Arial"), 12));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(m_picOffset);
    p.setClipRect(QRect(0, 0, m_snapshot.width(), m_snapshot.height()), Qt::ReplaceClip);
    p.drawPixmap(0, 0, m_snapshot);
    m_area.paint(p, ruleObject().value("rule_rect").toObject(), frame(), LoadStringFromID(1061),
                 QRect(0, -30, 500, 30), QPoint(0, -5));
}
