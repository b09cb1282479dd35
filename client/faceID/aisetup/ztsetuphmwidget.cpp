/*
 * Shows one channel's heat-map settings as a form beside its snapshot and lets the mouse edit the
 * area on that picture. Replies are read into the range and value maps, and updateInterface fills
 * the form from both for one channel. Area edits go through m_area into the stored rule, while the
 * two switches stay in their buttons until formValue collects them for the Set body. The widgets
 * have to be built before they are captioned and connected.
 */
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
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const ztRulePageBase::Members m{{"switch"}, {}, {}};
    return m;
}

} // namespace

ztSetupHMWidget::ztSetupHMWidget(QWidget* parent) : ztRulePageBase(parent)
{
    // buildForm fills the widget pointers that init and createConnect dereference, so it has to
    // come first.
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
    addButtons(column, {{&m_BtnHMsave, "m_BtnHMsave"}, {&m_BtnHMrefresh, "m_BtnHMrefresh"}});
    column->addStretch(1);
    outer->addLayout(column);
    auto* picture = new QVBoxLayout;
    m_deleteRow = deleteRow(m_BtnDelete, m_BtnDeleteAll, "Layout_deleteButton");
    // Starting margins only: changeLayout replaces them as soon as init has a placeholder to
    // measure. They equal its result for a 240 by 240 picture: (240 - 180) / 2 = 30 and 240 + 36 =
    // 276.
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
    setFormButtons(m_BtnHMrefresh, {m_BtnHMsave, m_BtnDelete, m_BtnDeleteAll});
    // Between the clicks of a new area the next corner follows the pointer.
    setMouseTracking(true);
    // changeLayout measures m_snapshot, so the placeholder has to be in place before the call.
    m_snapshot = placeholder();
    changeLayout();
}

void ztSetupHMWidget::createConnect()
{
    connect(m_BtnHMenable, &ZTAlarmConfigBtn::statusChange, this, &ztSetupHMWidget::setBtnstatus);
    connect(m_CombHMchannel, &QComboBox::textActivated, this, &ztSetupHMWidget::currentChannelChange);
    // Needs a selected area, whereas the button below ignores the selection but asks for
    // confirmation first. Both end in deleteRect, as a channel has a single area here.
    connect(m_BtnDelete, &QPushButton::clicked, this, [this] {
        if (m_area.selected)
            deleteRect();
    });
    connect(m_BtnDeleteAll, &QPushButton::clicked, this, [this] {
        if (!confirmIrreversible(LoadStringFromID(10308)))
            return;
        deleteRect();
    });
    connectSave(m_BtnHMsave);
    connect(m_BtnHMrefresh, &QPushButton::clicked, this, &ztSetupHMWidget::refreshReq);
}

void ztSetupHMWidget::changeLayout()
{
    // Centres a 180 pixel wide button row under the picture and leaves room above it for the
    // picture's height. A 480 by 240 snapshot gives side margins of 150 and a top margin of 276.
    // paintEvent repeats this side formula to find the picture's left edge, so change both
    // together.
    const int side = (m_snapshot.width() - 180) / 2;
    m_deleteRow->setContentsMargins(side, m_snapshot.height() + 36, side, 0);
}

void ztSetupHMWidget::setPixmap(const QPixmap& picture)
{
    m_snapshot = picture;
    changeLayout();
    update();
}

void ztSetupHMWidget::analysisData(const QJsonObject& reply)
{
    readValues(reply, hmMembers());
}

void ztSetupHMWidget::updateInterface(QString key)
{
    if (!beginShow(m_CombHMchannel, key))
        return;
    // The selection and the picture belong to what was shown before; the placeholder stands in
    // until setPixmap brings a snapshot.
    m_area.resetSelection();
    m_snapshot = placeholder();
    changeLayout();
    const QMap<QString, QJsonObject> range = m_rangeMap.value(key);
    const QMap<QString, QVariant> values = m_valueMap.value(key);
    // The range map decides which rows appear. A member with a range but no stored value reads as
    // an invalid QVariant, which toBool turns into off.
    for (auto it = range.begin(); it != range.end(); ++it) {
        if (it.key() == QLatin1String("rule_info")) {
            setRowShown(3, true);
            m_BtnHMruleSwitch->setBtnStatus(values.value("rule_info").toJsonObject().value("rule_switch").toBool());
            // Cleared first, so that showing channels repeatedly leaves one entry and not a
            // growing list.
            m_CombHMruleNumber->clear();
            m_CombHMruleNumber->addItem(QStringLiteral("1"));
            setRowShown(2, true);
        } else if (it.key() == QLatin1String("switch")) {
            setRowShown(1, true);
            const bool on = values.value("switch").toBool();
            m_BtnHMenable->setBtnStatus(on);
            // Called directly, so the rule controls match the loaded value without relying on
            // setBtnStatus to emit statusChange.
            setBtnstatus(on);
        }
    }
    endShow();
}

void ztSetupHMWidget::setBtnstatus(bool on)
{
    m_CombHMruleNumber->setEnabled(on);
    m_BtnHMruleSwitch->setEnable(on);
}

void ztSetupHMWidget::currentChannelChange(const QString& key)
{
    // The unfinished area is dropped before the switch, while the page still stands on the channel
    // it was being drawn for.
    dropHalfDrawnArea(m_area);
    switchChannel(key);
}

QVariant ztSetupHMWidget::formValue(const QString& k, const QVariant& kept) const
{
    if (k == QLatin1String("switch"))
        return m_BtnHMenable->getBtnStatus();
    if (k == QLatin1String("rule_info")) {
        // Starts from the stored rule and replaces only its switch, so the area written by the
        // mouse edits reaches the Set body unchanged.
        QJsonObject rule = kept.toJsonObject();
        rule.insert("rule_switch", m_BtnHMruleSwitch->getBtnStatus());
        return rule;
    }
    return kept;
}

QJsonObject ztSetupHMWidget::getJsonObject() const
{
    return setBody(hmMembers());
}

void ztSetupHMWidget::deleteRect()
{
    // Ends any drawing in progress before the rule is read and rewritten. The cleared area goes
    // into the value map here; the device learns of it through a later Set body.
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
    // rect is a copy, so an edit lasts only once applyArea has been given it along with the
    // outcome of the press. The final false sits where the PVD page passes fullScreen(); this page
    // has no full-screen choice.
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
    // The delete button starts one side margin to the right of the picture, so taking that margin
    // off its x gives the picture's left edge. With a 480 wide snapshot and the button at x 500,
    // the picture starts at 500 - 150 = 350.
    beginPicture(p, QPoint(m_BtnDelete->x() - (m_snapshot.width() - 180) / 2, 30));
    m_area.paint(p, ruleObject().value("rule_rect").toObject(), areaFrame(), LoadStringFromID(1061),
                 QRect(0, -30, 500, 30), QPoint(0, -5));
}
