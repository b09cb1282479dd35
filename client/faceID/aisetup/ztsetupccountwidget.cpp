#include "ztsetupccountwidget.h"

#include "ztaiconfirm.h"
#include "ztaisetupcodec.h"

#include "cxmllanguage.h"
#include "ztalarmconfigbtn.h"
#include "ztruleform.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

ztSetupCCountWidget::ztSetupCCountWidget(QWidget* parent) : ztRulePageBase(parent)
{
    buildForm();
    init();
    createConnect();
}

void ztSetupCCountWidget::buildForm()
{
    setObjectName(QStringLiteral("ztSetupCCountWidget"));
    resize(688, 550);
    QHBoxLayout* outer = nullptr;
    QVBoxLayout* column = nullptr;
    QGridLayout* grid = beginForm(outer, column);
    auto label = [this](QLabel*& slot, const char* name) { return ZtRuleForm::label(this, slot, name); };
    auto combo = [this](QComboBox*& slot, const char* name) { return ZtRuleForm::combo(this, slot, name, 290); };
    auto toggle = [this](ZTAlarmConfigBtn*& slot, const char* name) { return ZtRuleForm::toggle(this, slot, name); };
    auto time = [this](QTimeEdit*& slot, const char* name) { return ZtRuleForm::time(this, slot, name); };
    auto addRow = [&](QLabel* l, QList<QWidget*> controls, bool direct) { this->addRow(grid, l, controls, direct); };
    addRow(label(m_LabCCchannel, "m_LabCCchannel"), {combo(m_CombCCchannel, "m_CombCCchannel")}, false);
    addRow(label(m_LabCCenable, "m_LabCCenable"), {toggle(m_BtnCCenable, "m_BtnCCenable")}, true);
    addRow(label(m_LabCCsensitivity, "m_LabCCsensitivity"), {combo(m_CombCCsensitivity, "m_CombCCsensitivity")},
           false);
    addRow(label(m_LabCCdynamic, "m_LabCCdynamic"), {toggle(m_BtnCCdynamic, "m_BtnCCdynamic")}, true);
    addRow(label(m_LabCCtype, "m_LabCCtype"), {combo(m_CombCCtype, "m_CombCCtype")}, false);
    m_SpinbCCalarmNumber = new QSpinBox(this);
    m_SpinbCCalarmNumber->setObjectName(QStringLiteral("m_SpinbCCalarmNumber"));
    m_SpinbCCalarmNumber->setMinimumWidth(180);
    addRow(label(m_LabCCalarmType, "m_LabCCalarmType"),
           {m_SpinbCCalarmNumber, label(m_LabCCalarmNumberRange, "m_LabCCalarmNumberRange")}, false);
    addRow(label(m_LabCCstartTime, "m_LabCCstartTime"), {time(m_TimeCCstartTime, "m_TimeCCstartTime")}, false);
    m_TimeCCstartTime->setMinimumTime(QTime(0, 0, 0));
    addRow(label(m_LabCCendTime, "m_LabCCendTime"), {time(m_TimeCCendTime, "m_TimeCCendTime")}, false);
    addRow(label(m_LabCCruleNumber, "m_LabCCruleNumber"), {combo(m_CombCCruleNumber, "m_CombCCruleNumber")}, false);
    addRow(label(m_LabCCruleSwitch, "m_LabCCruleSwitch"), {toggle(m_BtnCCruleSwitch, "m_BtnCCruleSwitch")}, true);
    addRow(label(m_LabCCruleType, "m_LabCCruleType"), {combo(m_CombCCruleType, "m_CombCCruleType")}, false);
    column->addLayout(grid);
    addHint(column, label(m_LabCCResHint, "m_LabCCResHint"));
    addButtons(column, {{&m_BtnCCsave, "m_BtnCCsave"},
                        {&m_BtnCCrefresh, "m_BtnCCrefresh"},
                        {&m_BtnCCresetCount, "m_BtnCCresetCount"}});
    column->addStretch(1);
    outer->addLayout(column);
    auto* deletes = new QVBoxLayout;
    layout_deleteButton = deleteRow(m_BtnDelete, m_BtnDeleteAll, "layout_deleteButton");
    m_BtnDelete->setText(QStringLiteral("Delete"));
    m_BtnDeleteAll->setText(QStringLiteral("Delete All"));
    deletes->addLayout(layout_deleteButton);
    deletes->addStretch(1);
    outer->addLayout(deletes);
    outer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->setStretch(2, 1);
}

void ztSetupCCountWidget::init()
{
    fillBackground();
    const struct {
        QLabel* l;
        int text;
    } captions[] = {{m_LabCCchannel, 1572},   {m_LabCCenable, 75},       {m_LabCCsensitivity, 1625},
                    {m_LabCCdynamic, 1594},   {m_LabCCtype, 1629},       {m_LabCCalarmType, 1630},
                    {m_LabCCstartTime, 267},  {m_LabCCendTime, 77},      {m_LabCCruleNumber, 1631},
                    {m_LabCCruleSwitch, 1632}, {m_LabCCruleType, 1610}};
    for (const auto& c : captions)
        c.l->setText(LoadStringFromID(c.text));
    m_BtnCCsave->setText(LoadStringFromID(224));
    m_BtnCCrefresh->setText(LoadStringFromID(1342));
    setFormButtons(m_BtnCCrefresh, {m_BtnCCsave, m_BtnCCresetCount, m_BtnDelete, m_BtnDeleteAll});
    m_BtnCCresetCount->setText(LoadStringFromID(1633));
    m_BtnDelete->setText(LoadStringFromID(54));
    m_BtnDeleteAll->setText(LoadStringFromID(1613));
    m_snapshot = placeholder();
    changeLayout();
}

void ztSetupCCountWidget::createConnect()
{
    connect(m_BtnCCenable, &ZTAlarmConfigBtn::statusChange, this, &ztSetupCCountWidget::setBtnstatus);
    connect(m_CombCCchannel, &QComboBox::textActivated, this, &ztSetupCCountWidget::currentChannelChange);
    connect(m_CombCCruleType, &QComboBox::textActivated, this, &ztSetupCCountWidget::ruleTypeChange);
    connectSave(m_BtnCCsave);
    connect(m_BtnCCrefresh, &QPushButton::clicked, this, &ztSetupCCountWidget::refreshReq);
    connect(m_BtnDelete, &QPushButton::clicked, this, [this] {
        if (m_rule.selected) {
            deleteRect();
            update();
        }
    });
    connect(m_BtnDeleteAll, &QPushButton::clicked, this, [this] {
        if (!confirmIrreversible(LoadStringFromID(10308)))
            return;
        deleteRect();
        update();
    });
    connect(m_BtnCCresetCount, &QPushButton::clicked, this, &ztSetupCCountWidget::resetCount);
}

void ztSetupCCountWidget::changeLayout()
{
    const int side = (m_snapshot.width() - 180) / 2;
    layout_deleteButton->setContentsMargins(side, m_snapshot.height() + 36, side, 0);
}

void ztSetupCCountWidget::setPixmap(const QPixmap& picture)
{
    m_snapshot = picture;
    changeLayout();
    update();
}

void ztSetupCCountWidget::analysisData(const QJsonObject& reply)
{
    readValues(reply, ZtAiSetupCodec::countingMembers());
    // A reset is a command the reset button gives for one Set; a device that
    // reports an earlier one as true must not have its counts zeroed by
    // every later Save.
    for (auto it = m_valueMap.begin(); it != m_valueMap.end(); ++it)
        if (it.value().contains(QStringLiteral("reset_count")))
            it.value().insert(QStringLiteral("reset_count"), false);
}

void ztSetupCCountWidget::updateInterface(QString key)
{
    if (!beginShow(m_CombCCchannel, key))
        return;
    m_rule.resetSelection();
    m_snapshot = placeholder();
    changeLayout();
    const QMap<QString, QJsonObject> range = m_rangeMap.value(key);
    const QMap<QString, QVariant> values = m_valueMap.value(key);
    for (auto it = range.begin(); it != range.end(); ++it) {
        const QString& k = it.key();
        const QJsonObject& r = it.value();
        const QVariant v = values.value(k);
        if (k == QLatin1String("switch")) {
            setRowShown(1, true);
            m_BtnCCenable->setBtnStatus(v.toBool());
            setBtnstatus(v.toBool());
        } else if (k == QLatin1String("iva_lines")) {
            setRowShown(3, true);
            m_BtnCCdynamic->setBtnStatus(v.toBool());
        } else if (k == QLatin1String("type")) {
            fillChoices(m_CombCCtype, r, v.toString(), &ZtAiSetupCodec::kindText);
            setRowShown(4, true);
        } else if (k == QLatin1String("sensitivity")) {
            fillNumbers(m_CombCCsensitivity, r, v.toString());
            setRowShown(2, true);
        } else if (k == QLatin1String("alarm_num")) {
            setSpinRange(m_SpinbCCalarmNumber, m_LabCCalarmNumberRange, r, v.toInt());
            setRowShown(5, true);
        } else if (k == QLatin1String("start_time") || k == QLatin1String("end_time")) {
            const QTime t = QTime::fromString(v.toString(), QStringLiteral("HH:mm:ss"));
            QTimeEdit* edit = k == QLatin1String("start_time") ? m_TimeCCstartTime : m_TimeCCendTime;
            if (t.isValid())
                edit->setTime(t);
            setRowShown(k == QLatin1String("start_time") ? 6 : 7, true);
        } else if (k == QLatin1String("rule_info")) {
            const QJsonObject rule = v.toJsonObject();
            m_rule.takeOffsets(rule.value("rule_rect").toObject(), rule.value("rule_line").toObject(), frame());
            m_CombCCruleType->clear();
            for (const QJsonValue& item : r.value("rule_type").toObject().value("items").toArray())
                m_CombCCruleType->addItem(item.toString());
            m_CombCCruleType->setCurrentText(rule.value("rule_type").toString());
            m_BtnCCruleSwitch->setBtnStatus(rule.value("rule_switch").toBool());
            m_CombCCruleNumber->clear();
            m_CombCCruleNumber->addItem(QStringLiteral("1"));
            for (int row = 8; row <= 10; ++row)
                setRowShown(row, true);
        }
    }
    endShow();
}

void ztSetupCCountWidget::setBtnstatus(bool on)
{
    for (QWidget* w : QList<QWidget*>{m_CombCCruleNumber, m_CombCCruleType, m_CombCCsensitivity, m_CombCCtype,
                                      m_SpinbCCalarmNumber})
        w->setEnabled(on);
    m_BtnCCdynamic->setEnable(on);
    m_BtnCCruleSwitch->setEnable(on);
}

void ztSetupCCountWidget::ruleTypeChange(const QString& text)
{
    QJsonObject rule = ruleObject();
    rule.insert("rule_type", text);
    storeRule(rule);
    update();
}

void ztSetupCCountWidget::currentChannelChange(const QString& key)
{
    switchChannel(key);
}

QVariant ztSetupCCountWidget::formValue(const QString& k, const QVariant& kept) const
{
    if (k == QLatin1String("type"))
        return ZtAiSetupCodec::kindWord(m_CombCCtype->currentText());
    if (k == QLatin1String("sensitivity"))
        return ZtAiSetupCodec::kindWord(m_CombCCsensitivity->currentText());
    if (k == QLatin1String("switch"))
        return m_BtnCCenable->getBtnStatus();
    if (k == QLatin1String("iva_lines"))
        return m_BtnCCdynamic->getBtnStatus();
    if (k == QLatin1String("alarm_num"))
        return m_SpinbCCalarmNumber->value();
    if (k == QLatin1String("start_time"))
        return m_TimeCCstartTime->text();
    if (k == QLatin1String("end_time"))
        return m_TimeCCendTime->text();
    if (k == QLatin1String("rule_info")) {
        QJsonObject rule = kept.toJsonObject();
        rule.insert("rule_switch", m_BtnCCruleSwitch->getBtnStatus());
        return rule;
    }
    return kept;
}

void ztSetupCCountWidget::resetCount()
{
    const QString shown = m_CombCCchannel->currentText();
    m_valueMap[shown].insert("reset_count", true);
    storeForm(m_curChannel);
    emit saveReq();
    // The reset goes out with this one Set only; a later Save must not
    // zero the counts again.
    if (m_valueMap.contains(shown))
        m_valueMap[shown].insert("reset_count", false);
}

QJsonObject ztSetupCCountWidget::getJsonObject() const
{
    QJsonObject channels;
    for (auto it = m_valueMap.begin(); it != m_valueMap.end(); ++it)
        channels.insert(channelKey(it.key()), ZtAiSetupCodec::channelBody(it.value()));
    return envelope(QJsonObject{{"channel_info", channels}, {"page_type", "ChannelConfig"}});
}

ZtLineAreaCore::Frame ztSetupCCountWidget::frame() const
{
    ZtLineAreaCore::Frame f;
    f.lxmax = ruleExtent("rule_line", "x1");
    f.lymax = ruleExtent("rule_line", "y1");
    f.axmax = ruleExtent("rule_rect", "x1");
    f.aymax = ruleExtent("rule_rect", "y1");
    f.W = m_snapshot.width();
    f.H = m_snapshot.height();
    return f;
}

void ztSetupCCountWidget::storeGeometry(const QJsonObject& rect, const QJsonObject& line)
{
    QJsonObject rule = ruleObject();
    rule.insert("rule_rect", rect);
    rule.insert("rule_line", line);
    storeRule(rule);
}

void ztSetupCCountWidget::deleteRect()
{
    QJsonObject rule = ruleObject();
    QJsonObject rect = rule.value("rule_rect").toObject(), line = rule.value("rule_line").toObject();
    m_rule.clear(rect, line);
    storeGeometry(rect, line);
}

void ztSetupCCountWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_valueMap.contains(m_curChannel))
        return;
    const QJsonObject rule = ruleObject();
    const QJsonObject rect = rule.value("rule_rect").toObject(), line = rule.value("rule_line").toObject();
    const auto r = m_rule.press(ZtRulePaint::picturePoint(event->localPos(), m_picOffset), rect, line, frame());
    if (r == ZtAreaCore::Write)
        storeGeometry(rect, line);
    if (r != ZtAreaCore::Nothing)
        update();
}

void ztSetupCCountWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_valueMap.contains(m_curChannel))
        return;
    const QJsonObject rule = ruleObject();
    QJsonObject rect = rule.value("rule_rect").toObject(), line = rule.value("rule_line").toObject();
    if (m_rule.move(ZtRulePaint::picturePoint(event->localPos(), m_picOffset), rect, line, frame()) ==
        ZtAreaCore::Write) {
        storeGeometry(rect, line);
        update();
    }
}

void ztSetupCCountWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (m_valueMap.contains(m_curChannel)) {
        const QJsonObject rule = ruleObject();
        QJsonObject rect = rule.value("rule_rect").toObject(), line = rule.value("rule_line").toObject();
        if (m_rule.release(rect, line, frame()))
            storeGeometry(rect, line);
    } else {
        m_rule.drawing = false;
        m_rule.dragMode = -1;
    }
    update();
}

void ztSetupCCountWidget::paintEvent(QPaintEvent* event)
{
    ztRulePageBase::paintEvent(event);
    if (!m_valueMap.contains(m_curChannel) || !m_rangeMap.contains(m_curChannel))
        return;
    QPainter p(this);
    beginPicture(p, QPoint(m_BtnDelete->x() - (m_snapshot.width() - 180) / 2, 30));
    const QJsonObject rule = ruleObject();
    m_rule.paint(p, rule.value("rule_rect").toObject(), rule.value("rule_line").toObject(),
                 rule.value("rule_type").toString(), frame(), QRect(0, -30, 500, 30), QPoint(0, -5));
}
