/*
 * Shows one channel's detection settings next to its snapshot and turns the form back into device
 * values. Replies are read into the range and value maps; updateInterface then walks the channel's
 * ranges, fills the matching controls and shows their rows. Combo boxes hold translated text, so
 * shownText and deviceWord convert on the way in and out. Form controls are read by formValue when
 * the Set body is built, but mouse edits of the area are passed on through applyArea as they
 * happen. Row numbers tie buildForm to the methods that show or hide rows.
 */
#include "ztsetuppvdwidget.h"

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
#include <QVBoxLayout>

namespace {

// Device words and their texts, in the order a shown text is turned back.
const struct {
    // deviceWord returns the first entry whose text matches, so if two ids had the same text in
    // some language, the earlier word would win. Keep that in mind when adding or reordering
    // entries.
    const char* word;
    int text;
} kPvdWords[] = {{"Default", 53},       {"RealTimeMode", 1614}, {"IntervalMode", 1616},
                 {"Unlimited", 1617},   {"Off", 70},          {"Pedestrian", 1626},
                 {"Vehicle", 1007},     {"Pedestrian & Vehicle", 1628}, {"StaticMode", 1620},
                 {"MotionMode", 1621}};

// The three lists hold the on/off members, the numbers and the device words, in that order,
// matching the toggles, spin boxes and combo boxes that formValue reads. A new member needs a
// place in the right list, a control, and a branch in both updateInterface and formValue.
const ztRulePageBase::Members& pvdMembers()
{
    static const ztRulePageBase::Members m{{"switch", "iva_lines"},
                                           {"sensitivity", "snap_frequency", "min_pixel", "max_pixel"},
                                           {"snap_mode", "snap_num", "detection_type", "detection_mode"}};
    return m;
}

} // namespace

ztSetupPVDWidget::ztSetupPVDWidget(QWidget* parent) : ztRulePageBase(parent)
{
    buildForm();
    init();
    createConnect();
}

QString ztSetupPVDWidget::shownText(const QString& word)
{
    for (const auto& w : kPvdWords)
        if (word == QLatin1String(w.word))
            return LoadStringFromID(w.text);
    // The two detection range words are kept out of the table, so deviceWord does not turn their
    // texts back; formValue uses detectionRangeWord for them.
    if (word == QLatin1String("FullScreen"))
        return LoadStringFromID(1624);
    if (word == QLatin1String("Customize"))
        return LoadStringFromID(1061);
    // A word without a translation is shown as it came. A plain count such as "3" is shown as "3",
    // and deviceWord hands "3" back as long as no table text equals it.
    return word;
}

// Compares against the texts as loaded now, so it works only on text produced in the same
// language.
QString ztSetupPVDWidget::deviceWord(const QString& shown)
{
    for (const auto& w : kPvdWords)
        if (shown == LoadStringFromID(w.text))
            return QLatin1String(w.word);
    return shown;
}

void ztSetupPVDWidget::buildForm()
{
    setObjectName(QStringLiteral("ztSetupPVDWidget"));
    resize(828, 642);
    QHBoxLayout* outer = nullptr;
    QVBoxLayout* column = nullptr;
    QGridLayout* grid = beginForm(outer, column);
    auto label = [this](QLabel*& slot, const char* name) { return ZtRuleForm::label(this, slot, name); };
    auto combo = [this](QComboBox*& slot, const char* name) { return ZtRuleForm::combo(this, slot, name, 290); };
    auto spin = [this](QSpinBox*& slot, const char* name) { return ZtRuleForm::spin(this, slot, name); };
    auto toggle = [this](ZTAlarmConfigBtn*& slot, const char* name) { return ZtRuleForm::toggle(this, slot, name); };
    // Wraps the base class method of the same name, hence the explicit this->. The optional last
    // argument hands out the row's layout for a caller that has to reach it later.
    auto addRow = [&](QLabel* l, QList<QWidget*> controls, bool direct, QHBoxLayout** rowLayout = nullptr) {
        QHBoxLayout* h = this->addRow(grid, l, controls, direct);
        if (rowLayout)
            *rowLayout = h;
    };
    // The order of these calls fixes the row numbers used elsewhere, counted from 0 for the
    // channel: 1 switch, 2 sensitivity, 3 dynamic, 4 snap mode, 5 snap number, 6 snap frequency, 7
    // and 8 pixel limits, 9 type, 10 mode, 11 range. Inserting a row shifts all later ones, so
    // updateInterface and ChangePVDmodel must follow.
    addRow(label(m_LabPVDchannel, "m_LabPVDchannel"), {combo(m_CombPVDchannel, "m_CombPVDchannel")}, false);
    addRow(label(m_LabPVDenable, "m_LabPVDenable"), {toggle(m_BtnPVDenable, "m_BtnPVDenable")}, true);
    addRow(label(m_LabPVDsensitivity, "m_LabPVDsensitivity"),
           {spin(m_SpinbPVDsensitivity, "m_SpinbPVDsensitivity"),
            label(m_LabPVDsensitivityRange, "m_LabPVDsensitivityRange")},
           false);
    addRow(label(m_LabPVDdynamic, "m_LabPVDdynamic"), {toggle(m_BtnPVDdynamic, "m_BtnPVDdynamic")}, true);
    addRow(label(m_LabPVDsnapMode, "m_LabPVDsnapMode"), {combo(m_CombPVDsnapMode, "m_CombPVDsnapMode")}, false);
    // The layout is kept because ChangePVDmodel invalidates it when this row comes back.
    addRow(label(m_LabPVDsnapNum, "m_LabPVDsnapNum"), {combo(m_CombPVDsnapNum, "m_CombPVDsnapNum")}, false,
           &m_LayoutPVDsnapNum);
    addRow(label(m_LabPVDsnapFrequency, "m_LabPVDsnapFrequency"),
           {spin(m_SpinbPVDsnapFrequency, "m_SpinbPVDsnapFrequency"),
            label(m_LabPVDsnapFrequencyRange, "m_LabPVDsnapFrequencyRange")},
           false);
    addRow(label(m_LabPVDminPixel, "m_LabPVDminPixel"),
           {spin(m_SpinbPVDminPixel, "m_SpinbPVDminPixel"), label(m_LabPVDminPixelRange, "m_LabPVDminPixelRange")},
           false);
    addRow(label(m_LabPVDmaxPixel, "m_LabPVDmaxPixel"),
           {spin(m_SpinbPVDmaxPixel, "m_SpinbPVDmaxPixel"), label(m_LabPVDmaxPixelRange, "m_LabPVDmaxPixelRange")},
           false);
    addRow(label(m_LabPVDdetectionType, "m_LabPVDdetectionType"),
           {combo(m_CombPVDdetectionType, "m_CombPVDdetectionType")}, false);
    addRow(label(m_LabPVDdetectionMode, "m_LabPVDdetectionMode"),
           {combo(m_CombPVDdetectionMode, "m_CombPVDdetectionMode")}, false);
    addRow(label(m_LabPVDdetectionRange, "m_LabPVDdetectionRange"),
           {combo(m_CombPVDdetectionRange, "m_CombPVDdetectionRange")}, false);
    column->addLayout(grid);
    addHint(column, label(m_LabPVDResHint, "m_LabPVDResHint"));
    addButtons(column, {{&m_BtnPVDsave, "m_BtnPVDsave"}, {&m_BtnPVDrefresh, "m_BtnPVDrefresh"}});
    column->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addLayout(column);
    outer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Gives the spare width to the spacer, the second item, so the form keeps to the left and the
    // picture has room beside it.
    outer->setStretch(1, 1);
}

void ztSetupPVDWidget::init()
{
    fillBackground();
    const struct {
        QLabel* l;
        int text;
    } captions[] = {{m_LabPVDchannel, 1572},      {m_LabPVDenable, 75},          {m_LabPVDsensitivity, 1625},
                    {m_LabPVDdynamic, 1594},      {m_LabPVDsnapMode, 1597},      {m_LabPVDsnapNum, 1599},
                    {m_LabPVDsnapFrequency, 1600}, {m_LabPVDminPixel, 1601},     {m_LabPVDmaxPixel, 1602},
                    {m_LabPVDdetectionType, 1554}, {m_LabPVDdetectionMode, 1603}, {m_LabPVDdetectionRange, 1605}};
    for (const auto& c : captions)
        c.l->setText(LoadStringFromID(c.text));
    m_BtnPVDsave->setText(LoadStringFromID(224));
    m_BtnPVDrefresh->setText(LoadStringFromID(1342));
    m_LabPVDResHint->hide();
    setFormButtons(m_BtnPVDrefresh, {m_BtnPVDsave});
    // Without tracking, Qt delivers move events only while a button is held, and the next corner
    // could not follow the pointer between clicks.
    setMouseTracking(true);
    m_snapshot = placeholder();
}

void ztSetupPVDWidget::createConnect()
{
    connect(m_BtnPVDenable, &ZTAlarmConfigBtn::statusChange, this, &ztSetupPVDWidget::setBtnstatus);
    // textActivated fires when the user picks an entry, not when code changes the selection. That
    // is why updateInterface calls ChangePVDmodel itself after filling the box.
    connect(m_CombPVDsnapMode, &QComboBox::textActivated, this, &ztSetupPVDWidget::ChangePVDmodel);
    connect(m_CombPVDchannel, &QComboBox::textActivated, this, &ztSetupPVDWidget::currentChannelChange);
    // A repaint is enough: paintEvent asks fullScreen() for the current choice, and formValue
    // reads the combo box when the body is built.
    connect(m_CombPVDdetectionRange, &QComboBox::textActivated, this, [this] { update(); });
    connectSave(m_BtnPVDsave);
    connect(m_BtnPVDrefresh, &QPushButton::clicked, this, &ztSetupPVDWidget::refreshReq);
}

void ztSetupPVDWidget::analysisData(const QJsonObject& reply)
{
    readValues(reply, pvdMembers());
}

void ztSetupPVDWidget::updateInterface(QString key)
{
    if (!beginShow(m_CombPVDchannel, key))
        return;
    // Drops the selection made on the previous picture and shows the placeholder until a snapshot
    // is set.
    m_area.resetSelection();
    m_snapshot = placeholder();
    const QMap<QString, QJsonObject> range = m_rangeMap.value(key);
    const QMap<QString, QVariant> values = m_valueMap.value(key);
    // Only interval snapping shows the snapping frequency.
    const QList<SpinMember> spins{{"sensitivity", m_SpinbPVDsensitivity, m_LabPVDsensitivityRange, 2},
                                  {"snap_frequency", m_SpinbPVDsnapFrequency, m_LabPVDsnapFrequencyRange, -1},
                                  {"min_pixel", m_SpinbPVDminPixel, m_LabPVDminPixelRange, 7},
                                  {"max_pixel", m_SpinbPVDmaxPixel, m_LabPVDmaxPixelRange, 8}};
    // QMap iterates in key order, not in row order, so no branch may count on the row above it
    // having been handled. For instance, detection_mode (row 10) comes before snap_mode (row 4).
    for (auto it = range.begin(); it != range.end(); ++it) {
        const QString& k = it.key();
        const QJsonObject& r = it.value();
        // A member with a range but no stored value gives an invalid QVariant, which reads as off
        // or as an empty word below.
        const QVariant v = values.value(k);
        if (k == QLatin1String("switch")) {
            setRowShown(1, true);
            m_BtnPVDenable->setBtnStatus(v.toBool());
            setBtnstatus(v.toBool());
        } else if (k == QLatin1String("iva_lines")) {
            setRowShown(3, true);
            m_BtnPVDdynamic->setBtnStatus(v.toBool());
        } else if (k == QLatin1String("snap_mode")) {
            // The box has to be filled first, since the next call decides from its current text
            // whether rows 5 and 6 are shown.
            fillChoices(m_CombPVDsnapMode, r, v.toString(), &shownText);
            ChangePVDmodel(m_CombPVDsnapMode->currentText());
            setRowShown(4, true);
        } else if (k == QLatin1String("snap_num")) {
            // Only fills the box. Whether row 5 is visible depends on the snap mode, so no
            // setRowShown here.
            fillChoices(m_CombPVDsnapNum, r, v.toString(), &shownText);
        } else if (k == QLatin1String("detection_type")) {
            fillChoices(m_CombPVDdetectionType, r, v.toString(), &shownText);
            setRowShown(9, true);
        } else if (k == QLatin1String("detection_mode")) {
            fillChoices(m_CombPVDdetectionMode, r, v.toString(), &shownText);
            setRowShown(10, true);
        } else if (k == QLatin1String("rule_info")) {
            // The choices sit one level deeper than for the other combo boxes: both the range and
            // the value are objects with a detection_range member.
            fillChoices(m_CombPVDdetectionRange, r.value("detection_range").toObject(),
                        v.toJsonObject().value("detection_range").toString(), &shownText);
            setRowShown(11, true);
        } else {
            // The numeric members share one path: spins pairs each key with its spin box, range
            // label and row number.
            showSpin(spins, k, r, v);
        }
    }
    endShow();
}

void ztSetupPVDWidget::ChangePVDmodel(const QString& text)
{
    // Works on the shown text, which must come from the same string as the entry for IntervalMode.
    // Every other mode hides both the snap number and the snap frequency.
    const bool interval = text == LoadStringFromID(1616);
    setRowShown(5, interval);
    setRowShown(6, interval);
    // Invalidating drops the size the layout had cached, so the row is measured afresh when it is
    // shown again.
    if (interval)
        m_LayoutPVDsnapNum->invalidate();
}

void ztSetupPVDWidget::setBtnstatus(bool on)
{
    // The channel box and the save and refresh buttons are left out, so a channel that is switched
    // off can still be left, saved or reloaded. The toggle is handled apart from the loop because
    // it is set through its own setEnable, not QWidget's setEnabled.
    for (QWidget* w : QList<QWidget*>{m_CombPVDdetectionMode, m_CombPVDdetectionRange, m_CombPVDsnapMode,
                                      m_CombPVDsnapNum, m_CombPVDdetectionType, m_SpinbPVDmaxPixel,
                                      m_SpinbPVDminPixel, m_SpinbPVDsnapFrequency, m_SpinbPVDsensitivity})
        w->setEnabled(on);
    m_BtnPVDdynamic->setEnable(on);
}

void ztSetupPVDWidget::currentChannelChange(const QString& key)
{
    // Must precede the channel switch, so that a partly drawn area is given up on the channel it
    // belongs to.
    dropHalfDrawnArea(m_area);
    switchChannel(key);
}

// Gives the value to send for member k: the control's state where the form has one, otherwise the
// stored value in kept. Combo texts are turned back into device words on the way.
QVariant ztSetupPVDWidget::formValue(const QString& k, const QVariant& kept) const
{
    if (k == QLatin1String("snap_mode"))
        return deviceWord(m_CombPVDsnapMode->currentText());
    if (k == QLatin1String("snap_num"))
        return deviceWord(m_CombPVDsnapNum->currentText());
    if (k == QLatin1String("detection_type"))
        return deviceWord(m_CombPVDdetectionType->currentText());
    if (k == QLatin1String("detection_mode"))
        return deviceWord(m_CombPVDdetectionMode->currentText());
    if (k == QLatin1String("switch"))
        return m_BtnPVDenable->getBtnStatus();
    if (k == QLatin1String("iva_lines"))
        return m_BtnPVDdynamic->getBtnStatus();
    if (k == QLatin1String("sensitivity"))
        return m_SpinbPVDsensitivity->value();
    if (k == QLatin1String("snap_frequency"))
        return m_SpinbPVDsnapFrequency->value();
    if (k == QLatin1String("min_pixel"))
        return m_SpinbPVDminPixel->value();
    if (k == QLatin1String("max_pixel"))
        return m_SpinbPVDmaxPixel->value();
    if (k == QLatin1String("rule_info")) {
        // Copies the stored rule and replaces one member, so the drawn area and anything else in
        // the rule are sent on as they are.
        QJsonObject rule = kept.toJsonObject();
        rule.insert("detection_range", detectionRangeWord(m_CombPVDdetectionRange->currentText()));
        return rule;
    }
    return kept;
}

QJsonObject ztSetupPVDWidget::getJsonObject() const
{
    return setBody(pvdMembers());
}

bool ztSetupPVDWidget::fullScreen() const
{
    // Reads the combo box and not the value map, so a new choice affects drawing and mouse presses
    // at once, before anything is saved.
    return m_CombPVDdetectionRange->currentText() == LoadStringFromID(1624);
}

void ztSetupPVDWidget::mousePressEvent(QMouseEvent* event)
{
    // Without stored values there is no rule to edit, so the press is ignored.
    if (!m_valueMap.contains(m_curChannel))
        return;
    // The press works on a copy of the stored area, and applyArea receives the outcome together
    // with that copy. localPos is relative to the widget, so m_picOffset is needed to get a point
    // on the picture.
    QJsonObject rect = ruleObject().value("rule_rect").toObject();
    applyArea(m_area.press(ZtRulePaint::picturePoint(event->localPos(), m_picOffset), rect, areaFrame(), fullScreen()),
              rect);
}

void ztSetupPVDWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_valueMap.contains(m_curChannel))
        return;
    QJsonObject rect = ruleObject().value("rule_rect").toObject();
    applyArea(m_area.move(ZtRulePaint::picturePoint(event->localPos(), m_picOffset), rect, areaFrame()), rect);
}

void ztSetupPVDWidget::mouseReleaseEvent(QMouseEvent*)
{
    // Runs without the channel check of the other two handlers, so a drag is ended even if the
    // channel's values have gone in the meantime.
    m_area.release();
    update();
}

void ztSetupPVDWidget::paintEvent(QPaintEvent* event)
{
    ztRulePageBase::paintEvent(event);
    if (!m_valueMap.contains(m_curChannel) || !m_rangeMap.contains(m_curChannel))
        return;
    QPainter p(this);
    // Puts the picture 30 pixels to the right of the channel box, so it moves with the form's
    // width. A box at x 130 that is 290 wide puts it at x 450.
    beginPicture(p, QPoint(m_CombPVDchannel->x() + m_CombPVDchannel->width() + 30, 30));
    // Full screen still shows the snapshot but leaves out the area. The stored corners are not
    // touched here, so they are drawn again once the other range is chosen.
    if (fullScreen())
        return;
    m_area.paint(p, ruleObject().value("rule_rect").toObject(), areaFrame(), LoadStringFromID(1061),
                 QRect(0, -30, 500, 30), QPoint(0, -5));
}
