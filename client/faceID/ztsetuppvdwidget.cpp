/*
 * Shows and edits the settings of one channel at a time and lets the user draw a detection area on
 * that channel's picture. analysisPVDData fills m_valueMap from a reply, updatePVDInterface shows
 * the rows for which m_rangeMap has a range, and savePVDChannelConfig copies the controls back
 * into the map. The mouse handlers write the area into the stored rule directly, without waiting
 * for a save. getJsonObject then builds the request from the whole map, so edits made on several
 * channels travel together. m_curChannel names the channel whose values the controls hold and has
 * to stay in step with them.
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
    // The spelling used in the JSON, compared exactly, including case and the spaces around the
    // ampersand.
    const char* word;
    int text;
} kPvdWords[] = {{"Default", 53},       {"RealTimeMode", 1614}, {"IntervalMode", 1616},
                 {"Unlimited", 1617},   {"Off", 70},          {"Pedestrian", 1626},
                 {"Vehicle", 1007},     {"Pedestrian & Vehicle", 1628}, {"StaticMode", 1620},
                 {"MotionMode", 1621}};

// These three lists sort the JSON keys by value type. They serve both reading and writing, so a
// key that is in none of them, and is not rule_info, is dropped in both directions.
const char* const kPvdBool[] = {"switch", "iva_lines"};
const char* const kPvdInt[] = {"sensitivity", "snap_frequency", "min_pixel", "max_pixel"};
const char* const kPvdText[] = {"snap_mode", "snap_num", "detection_type", "detection_mode"};

// The array length is deduced, so a list can grow without a count to keep in step. The comparison
// is case-sensitive.
template <size_t N>
bool pvdIn(const QString& k, const char* const (&list)[N])
{
    for (const char* s : list)
        if (k == QLatin1String(s))
            return true;
    return false;
}

} // namespace

ztSetupPVDWidget::ztSetupPVDWidget(QWidget* parent) : ztRulePageBase(parent)
{
    buildForm();
    init();
    createConnect();
}

// A word without a text, such as a plain number, is returned unchanged and shown as it came. The
// two range words stand outside the table, so deviceWord does not turn them back;
// savePVDChannelConfig does that for the range combo.
QString ztSetupPVDWidget::shownText(const QString& word)
{
    for (const auto& w : kPvdWords)
        if (word == QLatin1String(w.word))
            return LoadStringFromID(w.text);
    if (word == QLatin1String("FullScreen"))
        return LoadStringFromID(1624);
    if (word == QLatin1String("Customize"))
        return LoadStringFromID(1061);
    return word;
}

// Works by comparing loaded texts, so the combo must have been filled in the language that is
// loaded now. If two entries load the same text, the earlier one wins. An unknown text passes
// through, which lets "12" survive the way out and back.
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
    auto combo = [this](QComboBox*& slot, const char* name) { return ZtRuleForm::combo(this, slot, name, 290); };
    auto spin = [this](QSpinBox*& slot, const char* name) { return ZtRuleForm::spin(this, slot, name); };
    auto toggle = [this](ZTAlarmConfigBtn*& slot, const char* name) { return ZtRuleForm::toggle(this, slot, name); };
    // A direct control goes straight into the grid cell and gets no spacer. Other rows get a
    // horizontal layout with a spacer at its end, and that layout is handed out through rowLayout
    // when the caller needs it later.
    auto addRow = [&](QLabel* l, QList<QWidget*> controls, bool direct, QHBoxLayout** rowLayout = nullptr) {
        Row r;
        r.widgets << l << controls;
        // Taken before the row is appended, so the grid row and the index in m_rows are the same
        // number.
        const int at = m_rows.size();
        grid->addWidget(l, at, 0);
        if (direct) {
            grid->addWidget(controls.first(), at, 1);
        } else {
            auto* h = new QHBoxLayout;
            for (QWidget* w : controls)
                h->addWidget(w);
            // Takes up the free width so the controls stay on the left. It is kept in the row
            // because setRowShown has to collapse it together with the widgets.
            r.spacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
            h->addItem(r.spacer);
            grid->addLayout(h, at, 1);
            if (rowLayout)
                *rowLayout = h;
        }
        m_rows << r;
    };
    // The order of these calls fixes the row numbers that setRowShown is given elsewhere: 0
    // channel, 1 enable, 2 sensitivity, 3 dynamic, 4 snap mode, 5 snap number, 6 snap frequency, 7
    // and 8 pixel limits, 9 to 11 detection type, mode and range. A row inserted in between shifts
    // all later numbers.
    addRow(label(m_LabPVDchannel, "m_LabPVDchannel"), {combo(m_CombPVDchannel, "m_CombPVDchannel")}, false);
    addRow(label(m_LabPVDenable, "m_LabPVDenable"), {toggle(m_BtnPVDenable, "m_BtnPVDenable")}, true);
    addRow(label(m_LabPVDsensitivity, "m_LabPVDsensitivity"),
           {spin(m_SpinbPVDsensitivity, "m_SpinbPVDsensitivity"),
            label(m_LabPVDsensitivityRange, "m_LabPVDsensitivityRange")},
           false);
    addRow(label(m_LabPVDdynamic, "m_LabPVDdynamic"), {toggle(m_BtnPVDdynamic, "m_BtnPVDdynamic")}, true);
    addRow(label(m_LabPVDsnapMode, "m_LabPVDsnapMode"), {combo(m_CombPVDsnapMode, "m_CombPVDsnapMode")}, false);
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
    auto* hint = new QHBoxLayout;
    hint->setContentsMargins(0, 10, 0, 10);
    hint->addWidget(label(m_LabPVDResHint, "m_LabPVDResHint"));
    m_hintSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hint->addItem(m_hintSpacer);
    column->addLayout(hint);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 10, 0, 0);
    // Each pair holds the address of a member pointer, so the loop both creates the button and
    // sets the member.
    for (auto pair : {std::make_pair(&m_BtnPVDsave, "m_BtnPVDsave"), std::make_pair(&m_BtnPVDrefresh, "m_BtnPVDrefresh")}) {
        *pair.first = new QPushButton(this);
        (*pair.first)->setObjectName(QLatin1String(pair.second));
        (*pair.first)->setMinimumSize(60, 25);
        buttons->addWidget(*pair.first);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Absorbs spare height, so the rows stay together at the top when many of them are hidden.
    column->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addLayout(column);
    outer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Item 0 is the column and item 1 the spacer after it, so spare width goes to the right, where
    // the picture is painted.
    outer->setStretch(1, 1);
}

// Has to run after buildForm, because the caption table copies the label pointers as they are at
// this moment.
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
    // Without tracking, Qt sends move events only while a button is held; with it, m_area also
    // sees the pointer between clicks.
    setMouseTracking(true);
    m_snapshot = placeholder();
}

// textActivated is emitted only for a choice made by the user, not when code fills a combo or sets
// its index. updatePVDInterface can therefore refill the combos without starting a channel change,
// but must call ChangePVDmodel itself.
void ztSetupPVDWidget::createConnect()
{
    connect(m_BtnPVDenable, &ZTAlarmConfigBtn::statusChange, this, &ztSetupPVDWidget::setBtnstatus);
    connect(m_CombPVDsnapMode, &QComboBox::textActivated, this, &ztSetupPVDWidget::ChangePVDmodel);
    connect(m_CombPVDchannel, &QComboBox::textActivated, this, &ztSetupPVDWidget::currentChannelChange);
    // Only a repaint is needed: paintEvent asks fullScreen(), which reads this combo. The choice
    // reaches m_valueMap with the next save or channel change.
    connect(m_CombPVDdetectionRange, &QComboBox::textActivated, this, [this] { update(); });
    connect(m_BtnPVDsave, &QPushButton::clicked, this, [this] {
        if (m_CombPVDchannel->currentText().isEmpty())
            return;
        // The controls are copied into m_valueMap before the signal goes out, so a directly
        // connected slot that calls getJsonObject gets the values on screen.
        savePVDChannelConfig(m_CombPVDchannel->currentText());
        emit savePVDReq();
    });
    connect(m_BtnPVDrefresh, &QPushButton::clicked, this, &ztSetupPVDWidget::refreshPVDReq);
}

// Expects a valid index into m_rows. Changing a spacer's size takes effect only once its layout is
// invalidated, which is left to the callers so that many rows can be switched first.
void ztSetupPVDWidget::setRowShown(int row, bool shown)
{
    const Row& r = m_rows.at(row);
    for (QWidget* w : r.widgets)
        w->setVisible(shown);
    if (r.spacer) {
        // A shown spacer comes back with a zero size hint and grows by its policy alone; the 40 by
        // 20 it was created with is not restored.
        if (shown)
            r.spacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding);
        else
            r.spacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
}

// Brings the page to the bare state from which updatePVDInterface and refreshTimeOut build up. The
// refresh button stays visible, so the user can ask again even when there is nothing to show.
void ztSetupPVDWidget::hideWidget()
{
    for (int row = 0; row < m_rows.size(); ++row)
        setRowShown(row, false);
    m_LabPVDResHint->hide();
    m_hintSpacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_BtnPVDsave->hide();
    m_BtnPVDrefresh->show();
    layout()->invalidate();
}

void ztSetupPVDWidget::refreshTimeOut()
{
    hideWidget();
    // hideWidget has just collapsed this spacer, so it is widened again for the row that carries
    // the message.
    m_hintSpacer->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_LabPVDResHint->setText(LoadStringFromID(378));
    m_LabPVDResHint->show();
    update();
}

// An empty reply leaves the old values in place. Any other reply replaces them all, so one without
// channel_info empties the map.
void ztSetupPVDWidget::analysisPVDData(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    m_valueMap.clear();
    const QJsonObject channels = reply.value("data").toObject().value("channel_info").toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        const QJsonObject ch = it.value().toObject();
        // A channel that carries a reason gets no entry. The mouse handlers, painting and saving
        // all test for an entry and so pass it by.
        if (ch.contains(QLatin1String("reason")))
            continue;
        QMap<QString, QVariant> inner;
        for (auto m = ch.begin(); m != ch.end(); ++m) {
            const QString& k = m.key();
            // A value of the wrong type becomes false, 0 or an empty text instead of being left
            // out: a sensitivity sent as the text "5" is stored as 0. rule_info is stored without
            // its rule_number1 level, which getJsonObject puts back.
            const QJsonValue v = m.value();
            if (pvdIn(k, kPvdBool))
                inner.insert(k, v.isBool() && v.toBool());
            else if (pvdIn(k, kPvdInt))
                inner.insert(k, v.isDouble() ? v.toInt() : 0);
            else if (pvdIn(k, kPvdText))
                inner.insert(k, v.isString() ? v.toString() : QString());
            else if (k == QLatin1String("rule_info"))
                inner.insert(k, v.toObject().value("rule_number1").toObject());
        }
        // Stored under the displayed name, the same kind of key the channel combo offers;
        // getJsonObject goes back through channelKey.
        m_valueMap.insert(displayKey(it.key()), inner);
    }
}

// Compares the raw device words, not the shown texts, so the choice does not depend on the
// language. With the items "Off" and "Pedestrian" and the value "Pedestrian", chosen becomes 1. A
// value that is not among the items selects the first one.
void ztSetupPVDWidget::fillCombo(QComboBox* c, const QJsonObject& range, const QString& value)
{
    c->clear();
    int chosen = 0;
    const QJsonArray items = range.value("items").toArray();
    for (int i = 0; i < items.size(); ++i) {
        const QString word = items.at(i).toString();
        c->addItem(shownText(word));
        if (word == value)
            chosen = i;
    }
    // With no items the index is -1 and the current text is empty.
    c->setCurrentIndex(items.isEmpty() ? -1 : chosen);
}

// key is a copy, so it can be replaced by a default and is not affected when the channel combo is
// cleared below. An empty key means the first channel in the map's sort order.
void ztSetupPVDWidget::updatePVDInterface(QString key)
{
    hideWidget();
    if (m_rangeMap.isEmpty()) {
        m_hintSpacer->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_LabPVDResHint->setText(LoadStringFromID(1147));
        m_LabPVDResHint->show();
        update();
        return;
    }
    // The selection and the picture belong to the channel shown before, so both are dropped before
    // m_curChannel moves on.
    m_area.resetSelection();
    m_snapshot = placeholder();
    if (key.isEmpty())
        key = m_rangeMap.firstKey();
    m_curChannel = key;
    // An unknown key yields an empty map here and in the next line. Without ranges only the
    // channel row appears; without values the controls fall back to off, zero or the first item.
    const QMap<QString, QJsonObject> range = m_rangeMap.value(key);
    const QMap<QString, QVariant> values = m_valueMap.value(key);
    setRowShown(0, true);
    m_CombPVDchannel->clear();
    m_CombPVDchannel->addItems(m_rangeMap.keys());
    m_CombPVDchannel->setCurrentText(key);
    m_BtnPVDsave->show();
    // The row numbers repeat the order of the addRow calls in buildForm and must change with it.
    const struct {
        const char* key;
        QSpinBox* spin;
        QLabel* hint;
        int row; // -1: only interval snapping shows it
    } spins[] = {{"sensitivity", m_SpinbPVDsensitivity, m_LabPVDsensitivityRange, 2},
                 {"snap_frequency", m_SpinbPVDsnapFrequency, m_LabPVDsnapFrequencyRange, -1},
                 {"min_pixel", m_SpinbPVDminPixel, m_LabPVDminPixelRange, 7},
                 {"max_pixel", m_SpinbPVDmaxPixel, m_LabPVDmaxPixelRange, 8}};
    // The ranges drive the form, not the values: a key that has a value but no range keeps its row
    // hidden.
    for (auto it = range.begin(); it != range.end(); ++it) {
        const QString& k = it.key();
        const QJsonObject& r = it.value();
        const QVariant v = values.value(k);
        if (k == QLatin1String("switch")) {
            setRowShown(1, true);
            m_BtnPVDenable->setBtnStatus(v.toBool());
            // Called directly so the other controls are enabled or disabled to match even if
            // setting the button does not report a change.
            setBtnstatus(v.toBool());
        } else if (k == QLatin1String("iva_lines")) {
            setRowShown(3, true);
            m_BtnPVDdynamic->setBtnStatus(v.toBool());
        } else if (k == QLatin1String("snap_mode")) {
            fillCombo(m_CombPVDsnapMode, r, v.toString());
            // Filling the combo from code emits no textActivated, so the rows that depend on the
            // mode are switched here.
            ChangePVDmodel(m_CombPVDsnapMode->currentText());
            setRowShown(4, true);
        } else if (k == QLatin1String("snap_num")) {
            // No row is shown here, since ChangePVDmodel alone decides whether the snap number is
            // visible.
            fillCombo(m_CombPVDsnapNum, r, v.toString());
        } else if (k == QLatin1String("detection_type")) {
            fillCombo(m_CombPVDdetectionType, r, v.toString());
            setRowShown(9, true);
        } else if (k == QLatin1String("detection_mode")) {
            fillCombo(m_CombPVDdetectionMode, r, v.toString());
            setRowShown(10, true);
        } else if (k == QLatin1String("rule_info")) {
            // The items lie one level deeper than for the other combos, under detection_range
            // inside rule_info.
            fillCombo(m_CombPVDdetectionRange, r.value("detection_range").toObject(),
                      v.toJsonObject().value("detection_range").toString());
            setRowShown(11, true);
        } else {
            for (const auto& s : spins) {
                if (k != QLatin1String(s.key))
                    continue;
                const int lo = r.value("min").toInt(), hi = r.value("max").toInt();
                // The limits go in before the value because QSpinBox clamps to the limits in
                // force. For a range of 1 to 100 a missing value reads as 0, is raised to 1, and
                // the hint shows (1~100).
                s.spin->setMinimum(lo);
                s.spin->setMaximum(hi);
                s.spin->setValue(v.toInt());
                s.hint->setText(QStringLiteral("(%1~%2)").arg(lo).arg(hi));
                if (s.row >= 0)
                    setRowShown(s.row, true);
            }
        }
    }
    layout()->invalidate();
    update();
    // Sent last, when m_curChannel and the controls already belong to the new channel.
    emit channelChange(m_curChannel);
}

// Snap number and snap frequency (rows 5 and 6) appear only for interval snapping. The test is
// made on the shown text, so the argument has to be the combo's text and not a device word.
void ztSetupPVDWidget::ChangePVDmodel(const QString& text)
{
    const bool interval = text == LoadStringFromID(1616);
    setRowShown(5, interval);
    setRowShown(6, interval);
    if (interval)
        m_LayoutPVDsnapNum->invalidate();
}

// Only the ability to edit changes; the values stay and are still saved. The channel combo, the
// enable button and the save button are left out, so a channel that was switched off can still be
// saved or switched on again.
void ztSetupPVDWidget::setBtnstatus(bool on)
{
    for (QWidget* w : QList<QWidget*>{m_CombPVDdetectionMode, m_CombPVDdetectionRange, m_CombPVDsnapMode,
                                      m_CombPVDsnapNum, m_CombPVDdetectionType, m_SpinbPVDmaxPixel,
                                      m_SpinbPVDminPixel, m_SpinbPVDsnapFrequency, m_SpinbPVDsensitivity})
        w->setEnabled(on);
    m_BtnPVDdynamic->setEnable(on);
}

void ztSetupPVDWidget::currentChannelChange(const QString& key)
{
    // A half-drawn area is not kept on the channel being left.
    if (m_area.abandonDrawing() && m_valueMap.contains(m_curChannel)) {
        // abandonDrawing comes first in the condition, so it runs even for a channel without
        // stored values.
        QJsonObject rule = ruleObject();
        rule.insert("rule_rect", ZtAreaCore::zeroRect(rule.value("rule_rect").toObject()));
        storeRule(rule);
    }
    // The combo already shows the new channel, while the controls still hold the old one's values,
    // so they must be saved under m_curChannel. This has to come before updatePVDInterface, which
    // overwrites both.
    savePVDChannelConfig(m_curChannel);
    updatePVDInterface(key);
}

// Reads the controls, so key has to be the channel they currently show; another key would receive
// this channel's settings. Only keys already stored are updated and none is added, so the request
// carries no setting the device did not report.
void ztSetupPVDWidget::savePVDChannelConfig(const QString& key)
{
    if (!m_valueMap.contains(key) || m_valueMap.value(key).isEmpty())
        return;
    QMap<QString, QVariant> v = m_valueMap.value(key);
    for (auto it = v.begin(); it != v.end(); ++it) {
        const QString& k = it.key();
        if (k == QLatin1String("snap_mode"))
            it.value() = deviceWord(m_CombPVDsnapMode->currentText());
        else if (k == QLatin1String("snap_num"))
            it.value() = deviceWord(m_CombPVDsnapNum->currentText());
        else if (k == QLatin1String("detection_type"))
            it.value() = deviceWord(m_CombPVDdetectionType->currentText());
        else if (k == QLatin1String("detection_mode"))
            it.value() = deviceWord(m_CombPVDdetectionMode->currentText());
        else if (k == QLatin1String("switch"))
            it.value() = m_BtnPVDenable->getBtnStatus();
        else if (k == QLatin1String("iva_lines"))
            it.value() = m_BtnPVDdynamic->getBtnStatus();
        else if (k == QLatin1String("sensitivity"))
            it.value() = m_SpinbPVDsensitivity->value();
        else if (k == QLatin1String("snap_frequency"))
            it.value() = m_SpinbPVDsnapFrequency->value();
        else if (k == QLatin1String("min_pixel"))
            it.value() = m_SpinbPVDminPixel->value();
        else if (k == QLatin1String("max_pixel"))
            it.value() = m_SpinbPVDmaxPixel->value();
        else if (k == QLatin1String("rule_info")) {
            // Starts from the stored rule and replaces only its range, so the rectangle drawn with
            // the mouse is kept.
            QJsonObject rule = it.value().toJsonObject();
            const QString range = m_CombPVDdetectionRange->currentText();
            // These two texts are turned back here because deviceWord does not know them; anything
            // else is stored as it is shown.
            rule.insert("detection_range", range == LoadStringFromID(1624)   ? QStringLiteral("FullScreen")
                                           : range == LoadStringFromID(1061) ? QStringLiteral("Customize")
                                                                             : range);
            it.value() = rule;
        }
    }
    m_valueMap.insert(key, v);
}

// The reverse of analysisPVDData. It reads m_valueMap and not the controls, so edits on the
// visible channel are included only after savePVDChannelConfig.
QJsonObject ztSetupPVDWidget::getJsonObject() const
{
    QJsonObject channels;
    for (auto it = m_valueMap.begin(); it != m_valueMap.end(); ++it) {
        QJsonObject ch;
        for (auto m = it.value().begin(); m != it.value().end(); ++m) {
            const QString& k = m.key();
            if (pvdIn(k, kPvdBool))
                ch.insert(k, m.value().toBool());
            else if (pvdIn(k, kPvdText))
                ch.insert(k, m.value().toString());
            else if (pvdIn(k, kPvdInt))
                ch.insert(k, m.value().toInt());
            else if (k == QLatin1String("rule_info"))
                ch.insert(k, QJsonObject{{"rule_number1", ruleForSet(m.value().toJsonObject())}});
        }
        channels.insert(channelKey(it.key()), ch);
    }
    return envelope(QJsonObject{{"channel_info", channels}, {"page_type", "ChannelConfig"}});
}

// Reads the combo and not the stored rule, so a new choice affects drawing before it is saved.
bool ztSetupPVDWidget::fullScreen() const
{
    return m_CombPVDdetectionRange->currentText() == LoadStringFromID(1624);
}

// Brings together the extent of the rule's own coordinates and the pixel size of the picture. It
// is rebuilt for each call, so a changed snapshot is taken into account at once.
ZtAreaCore::Frame ztSetupPVDWidget::frame() const
{
    ZtAreaCore::Frame f;
    f.xmax = ruleExtent("rule_rect", "x1");
    f.ymax = ruleExtent("rule_rect", "y1");
    f.W = m_snapshot.width();
    f.H = m_snapshot.height();
    return f;
}

// Write stores the rectangle and repaints, Nothing does neither, and any other result only
// repaints. rect is taken by reference, so a change made to it while the first argument is
// evaluated is seen here regardless of argument order.
void ztSetupPVDWidget::apply(ZtAreaCore::Result r, const QJsonObject& rect)
{
    if (r == ZtAreaCore::Write) {
        QJsonObject rule = ruleObject();
        rule.insert("rule_rect", rect);
        storeRule(rule);
    }
    if (r != ZtAreaCore::Nothing)
        update();
}

void ztSetupPVDWidget::mousePressEvent(QMouseEvent* event)
{
    // Without an entry for the channel there is no rule to read or store into.
    if (!m_valueMap.contains(m_curChannel))
        return;
    // A local copy of the stored rectangle; it reaches m_valueMap only when apply gets Write.
    QJsonObject rect = ruleObject().value("rule_rect").toObject();
    apply(m_area.press(ZtRulePaint::picturePoint(event->localPos(), m_picOffset), rect, frame(), fullScreen()), rect);
}

// Also runs while no button is held, since mouse tracking is on. The position is taken relative to
// m_picOffset, which the last paintEvent set.
void ztSetupPVDWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_valueMap.contains(m_curChannel))
        return;
    QJsonObject rect = ruleObject().value("rule_rect").toObject();
    apply(m_area.move(ZtRulePaint::picturePoint(event->localPos(), m_picOffset), rect, frame()), rect);
}

void ztSetupPVDWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_area.release();
    update();
}

void ztSetupPVDWidget::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the picture lies on top of its background.
    ztRulePageBase::paintEvent(event);
    if (!m_valueMap.contains(m_curChannel) || !m_rangeMap.contains(m_curChannel))
        return;
    // Recomputed on each paint because the layout may move the combo. With the combo at x 150 and
    // 290 wide, the picture starts at x 470 and y 30.
    m_picOffset = QPoint(m_CombPVDchannel->x() + m_CombPVDchannel->width() + 30, 30);
    QPainter p(this);
    p.setFont(QFont(QStringLiteral("Arial"), 12));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(m_picOffset);
    // Set after the translation, so the rectangle is in picture coordinates and starts at 0, 0.
    p.setClipRect(QRect(0, 0, m_snapshot.width(), m_snapshot.height()), Qt::ReplaceClip);
    p.drawPixmap(0, 0, m_snapshot);
    // The full screen range has no rectangle to draw, so only the picture is shown.
    if (fullScreen())
        return;
    m_area.paint(p, ruleObject().value("rule_rect").toObject(), frame(), LoadStringFromID(1061),
                 QRect(0, -30, 500, 30), QPoint(0, -5));
}
