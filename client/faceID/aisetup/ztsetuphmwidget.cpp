#include "ztsetuphmwidget.h"

#include "cxmllanguage.h"
#include "ztaiconfirm.h"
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

namespace {

const ztRulePageBase::Members& hmMembers()
{
    static const ztRulePageBase::Members m{{"switch"}, {}, {}};
    return m;
}

} // namespace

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
    QHBoxLayout* outer = nullptr;
    QVBoxLayout* column = nullptr;
    QGridLayout* grid = beginForm(outer, column);
    auto label = [this](QLabel*& slot, const char* name) { return ZtRuleForm::label(this, slot, name); };
    auto combo = [this](QComboBox*& slot, const char* name) { return ZtRuleForm::combo(this, slot, name, 120); };
    auto toggle = [this](ZTAlarmConfigBtn*& slot, const char* name) { return ZtRuleForm::toggle(this, slot, name); };
    // Rows: 0 channel, 1 switch, 2 rule number, 3 rule switch.
    addRow(grid, label(m_LabHMchannel, "m_LabHMchannel"), {combo(m_CombHMchannel, "m_CombHMchannel")}, false);
    addRow(grid, label(m_LabHMenable, "m_LabHMenable"), {toggle(m_BtnHMenable, "m_BtnHMenable")}, true);
    addRow(grid, label(m_LabHMruleNumber, "m_LabHMruleNumber"), {combo(m_CombHMruleNumber, "m_CombHMruleNumber")},
           false);
    addRow(grid, label(m_LabHMruleSwitch, "m_LabHMruleSwitch"), {toggle(m_BtnHMruleSwitch, "m_BtnHMruleSwitch")},
           true);
    column->addLayout(grid);
    addHint(column, label(m_LabHMResHint, "m_LabHMResHint"));
    QHBoxLayout* buttons = buttonRow();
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
    connect(m_BtnDeleteAll, &QPushButton::clicked, this, [this] {
        if (!confirmIrreversible(LoadStringFromID(10308)))
            return;
        deleteRect();
    });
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
    setAllRowsShown(false);
    hideHint();
    for (QWidget* w : QList<QWidget*>{m_BtnHMsave, m_BtnDelete, m_BtnDeleteAll})
        w->hide();
    m_BtnHMrefresh->show();
    layout()->invalidate();
}

void ztSetupHMWidget::refreshTimeOut()
{
    hideWidget();
    showHint(378);
}

void ztSetupHMWidget::analysisHMData(const QJsonObject& reply)
{
    readValues(reply, hmMembers());
}

void ztSetupHMWidget::updateHMInterface(QString key)
{
    hideWidget();
    if (m_rangeMap.isEmpty()) {
        showHint(1147);
        return;
    }
    m_area.resetSelection();
    m_snapshot = placeholder();
    changeLayout();
    key = showChannels(m_CombHMchannel, key);
    m_BtnHMsave->show();
    m_BtnDelete->show();
    m_BtnDeleteAll->show();
    const QMap<QString, QJsonObject> range = m_rangeMap.value(key);
    const QMap<QString, QVariant> values = m_valueMap.value(key);
    for (auto it = range.begin(); it != range.end(); ++it) {
        if (it.key() == QLatin1String("rule_info")) {
            setRowShown(3, true);
            m_BtnHMruleSwitch->setBtnStatus(values.value("rule_info").toJsonObject().value("rule_switch").toBool());
            m_CombHMruleNumber->clear();
            m_CombHMruleNumber->addItem(QStringLiteral("1"));
            setRowShown(2, true);
        } else if (it.key() == QLatin1String("switch")) {
            setRowShown(1, true);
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
    dropHalfDrawnArea(m_area);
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
    return setBody(hmMembers());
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

void ztSetupHMWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_valueMap.contains(m_curChannel))
        return;
    QJsonObject rect = ruleObject().value("rule_rect").toObject();
    applyArea(m_area.press(ZtRulePaint::picturePoint(event->localPos(), m_picOffset), rect, areaFrame(), false), rect);
}

void ztSetupHMWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_valueMap.contains(m_curChannel))
        return;
    QJsonObject rect = ruleObject().value("rule_rect").toObject();
    applyArea(m_area.move(ZtRulePaint::picturePoint(event->localPos(), m_picOffset), rect, areaFrame()), rect);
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
    QPainter p(this);
    beginPicture(p, QPoint(m_BtnDelete->x() - (m_snapshot.width() - 180) / 2, 30));
    m_area.paint(p, ruleObject().value("rule_rect").toObject(), areaFrame(), LoadStringFromID(1061),
                 QRect(0, -30, 500, 30), QPoint(0, -5));
}
