/*
 * Builds the form and the picture editor for one channel's face detection settings and keeps edits
 * of all channels in m_valueMap until a save. Range replies decide which rows appear, Get replies
 * fill them, and updateFDInterface draws the chosen channel from both maps. Leaving a channel or
 * pressing save copies the controls back into the map, from which getJsonObject builds the Set
 * body. Mouse handlers change the rule straight in the map, and paintEvent draws from it. Painting
 * also sets the picture offset, the line's click box and the flag that a line exists, which the
 * mouse handlers rely on.
 */
#include "ztsetupfdwidget.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "ztalarmconfigbtn.h"
#include "ztruleform.h"
#include "ztrulegeometry.h"

#include <QComboBox>
#include <QDebug>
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

#include <cmath>
#include <cstdlib>

using namespace ZtRuleGeometry;

namespace {

// Device words and the texts the combo boxes show for them; the save turns
// a text back by the first equal one of this chain.
const struct {
    // Compared exactly with what the device sends, so the spelling has to stay as it is. modeWord
    // holds its own list of pairs for the way back; a mode word added here has to be added there
    // as well.
    const char* word;
    int text;
} kFdWords[] = {{"RealTimeMode", 1614}, {"OptimalMode", 1615}, {"IntervalMode", 1616}, {"Unlimited", 1617},
                {"FrontalView", 1618},  {"MultiiView", 1619},  {"Customize", 1061},    {"StaticMode", 1620},
                {"MotionMode", 1621},   {"Rect", 1622},        {"Line", 1623},         {"FullScreen", 1624}};

// These three lists decide how a member is read from a reply and written to a Set. A key in none
// of them, other than rule_info, is dropped on reading and so is not sent back either.
const char* const kFdBoolKeys[] = {"switch", "iva_lines", "face_enhance", "face_attribute"};
const char* const kFdTextKeys[] = {"snap_mode", "snap_num", "apply_mode", "detection_mode"};
const char* const kFdIntKeys[] = {"snap_frequency", "min_pixel", "max_pixel", "roll_range",
                                  "pitch_range",    "yaw_range", "picture_quality"};

// A linear search over the first n entries; n has to match the length of the list, as the callers
// pass it by hand.
bool fdIn(const QString& key, const char* const* list, int n)
{
    for (int i = 0; i < n; ++i)
        if (key == QLatin1String(list[i]))
            return true;
    return false;
}
// The counts 4, 4 and 7 are the list lengths. A key appended without raising its count would not
// be found, and its member would be lost between Get and Set.
bool fdBoolKey(const QString& k) { return fdIn(k, kFdBoolKeys, 4); }
bool fdTextKey(const QString& k) { return fdIn(k, kFdTextKeys, 4); }
bool fdIntKey(const QString& k) { return fdIn(k, kFdIntKeys, 7); }

// A missing, non-numeric or fractional value reads as 0, so an absent shape looks like one whose
// corners all lie at the origin.
int fdInt(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toInt();
}

QPen fdPen(const QColor& c, int width)
{
    QPen p(c, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return p;
}

const QColor kFdRed(255, 0, 0, 255);
const QColor kFdYellow(255, 255, 0, 255);
const QColor kFdBlack(0, 0, 0, 255);

} // namespace

// The order matters: init labels the rows that buildForm appended, and createConnect needs the
// widgets to exist.
ztSetupFDWidget::ztSetupFDWidget(QWidget* parent) : ztRulePageBase(parent)
{
    buildForm();
    init();
    createConnect();
}

ztSetupFDWidget::~ztSetupFDWidget() = default;

// Turns a device word into the text for a combo box. A word outside the table is shown as it came,
// so a value the client does not know still appears and survives a save.
QString ztSetupFDWidget::shownText(const QString& word)
{
    for (const auto& w : kFdWords)
        if (word == QLatin1String(w.word))
            return LoadStringFromID(w.text);
    return word;
}

// The way back from shownText for the mode combos. It compares translated texts, so it works only
// while LoadStringFromID gives the same text at the save as it did when the combo was filled.
// Rect, Line and FullScreen are left out because saveFDChannelConfig turns those back itself. Text
// without a match is returned unchanged.
QString ztSetupFDWidget::modeWord(const QString& shown)
{
    static const int chain[] = {1614, 1615, 1616, 1617, 1618, 1619, 1061, 1620, 1621};
    static const char* const words[] = {"RealTimeMode", "OptimalMode", "IntervalMode", "Unlimited", "FrontalView",
                                        "MultiiView",   "Customize",   "StaticMode",   "MotionMode"};
    for (int i = 0; i < 9; ++i)
        if (shown == LoadStringFromID(chain[i]))
            return QLatin1String(words[i]);
    return shown;
}

// Creates all rows once, in a fixed order. The position of an addRow call is the row number that
// init, updateFDInterface and the mode slots use: channel is 0, minimum pixel 13, rule type 18.
// Inserting a row in the middle shifts all numbers after it.
void ztSetupFDWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ztSetupFDWidget"));
    resize(964, 870);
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
    auto combo = [this](QComboBox*& slot, const char* name) { return ZtRuleForm::combo(this, slot, name, 290); };
    auto spin = [this](QSpinBox*& slot, const char* name) { return ZtRuleForm::spin(this, slot, name); };
    auto toggle = [this](ZTAlarmConfigBtn*& slot, const char* name) { return ZtRuleForm::toggle(this, slot, name); };
    // A row: label in column 0, the controls (and a trailing spacer) in column 1.
    auto addRow = [&](QLabel* l, QList<QWidget*> controls, bool direct) {
        Row r;
        r.label = l;
        r.controls = controls;
        // Taken before the row is appended, so the grid row and the index in m_rows are the same
        // number.
        const int at = m_rows.size();
        grid->addWidget(l, at, 0);
        // A direct row puts its single control into the grid without a spacer, which is why
        // collapseSpacer has to accept null.
        if (direct) {
            grid->addWidget(controls.first(), at, 1);
        } else {
            auto* h = new QHBoxLayout;
            for (QWidget* w : controls)
                h->addWidget(w);
            r.spacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
            h->addItem(r.spacer);
            grid->addLayout(h, at, 1);
        }
        m_rows << r;
    };
    addRow(label(m_LabFDchannel, "m_LabFDchannel"), {combo(m_CombFDchannel, "m_CombFDchannel")}, false);
    // Has to follow the channel row's addRow at once, since it takes the spacer of whichever row
    // was added last.
    m_channelSpacer = m_rows.last().spacer;
    addRow(label(m_LabFDenable, "m_LabFDenable"), {toggle(m_BtnFDenable, "m_BtnFDenable")}, true);
    addRow(label(m_LabFDdynamic, "m_LabFDdynamic"), {toggle(m_BtnFDdynamic, "m_BtnFDdynamic")}, true);
    addRow(label(m_LabFDenhance, "m_LabFDenhance"), {toggle(m_BtnFDenhance, "m_BtnFDenhance")}, true);
    addRow(label(m_LabFDattribute, "m_LabFDattribute"), {toggle(m_BtnFDattribute, "m_BtnFDattribute")}, true);
    addRow(label(m_LabFDsnapMode, "m_LabFDsnapMode"), {combo(m_CombFDsnapMode, "m_CombFDsnapMode")}, false);
    addRow(label(m_LabFDapplyMode, "m_LabFDapplyMode"), {combo(m_CombFDapplyMode, "m_CombFDapplyMode")}, false);
    addRow(label(m_LabFDsnapNum, "m_LabFDsnapNum"), {combo(m_CombFDsnapNum, "m_CombFDsnapNum")}, false);
    addRow(label(m_LabFDsnapFrequency, "m_LabFDsnapFrequency"),
           {spin(m_SpinbFDsnapFrequency, "m_SpinbFDsnapFrequency"),
            label(m_LabFDsnapFrequencyRange, "m_LabFDsnapFrequencyRange")},
           false);
    addRow(label(m_LabFDrollRange, "m_LabFDrollRange"),
           {spin(m_SpinbFDrollRange, "m_SpinbFDrollRange"), label(m_LabFDrollRangerange, "m_LabFDrollRangerange")},
           false);
    addRow(label(m_LabFDpitchRange, "m_LabFDpitchRange"),
           {spin(m_SpinbFDpitchRange, "m_SpinbFDpitchRange"), label(m_LabFDpitchRangerange, "m_LabFDpitchRangerange")},
           false);
    addRow(label(m_LabFDyawRange, "m_LabFDyawRange"),
           {spin(m_SpinbFDyawRange, "m_SpinbFDyawRange"), label(m_LabFDyawRangerange, "m_LabFDyawRangerange")}, false);
    addRow(label(m_LabFDpictureQuality, "m_LabFDpictureQuality"),
           {spin(m_SpinbFDpictureQuality, "m_SpinbFDpictureQuality"),
            label(m_LabFDpictureQualityRange, "m_LabFDpictureQualityRange")},
           false);
    addRow(label(m_LabFDminPixel, "m_LabFDminPixel"),
           {spin(m_SpinbFDminPixel, "m_SpinbFDminPixel"), label(m_LabFDminPixelRange, "m_LabFDminPixelRange")}, false);
    addRow(label(m_LabFDmaxPixel, "m_LabFDmaxPixel"),
           {spin(m_SpinbFDmaxPixel, "m_SpinbFDmaxPixel"), label(m_LabFDmaxPixelRange, "m_LabFDmaxPixelRange")}, false);
    addRow(label(m_LabFDdetectionMode, "m_LabFDdetectionMode"), {combo(m_CombFDdetectionMode, "m_CombFDdetectionMode")},
           false);
    addRow(label(m_LabFDruleKind, "m_LabFDruleKind"), {combo(m_CombFDruleKind, "m_CombFDruleKind")}, false);
    addRow(label(m_LabFDdetectionRange, "m_LabFDdetectionRange"),
           {combo(m_CombFDdetectionRange, "m_CombFDdetectionRange")}, false);
    addRow(label(m_LabFDruleType, "m_LabFDruleType"), {combo(m_CombFDruleType, "m_CombFDruleType")}, false);
    // The maximum goes first because setValue clamps to it. Starting at 0 and 999999 lets the
    // minimum below maximum check in saveFDChannelConfig pass for a device whose range has no
    // pixel limits.
    m_SpinbFDminPixel->setMaximum(999999);
    m_SpinbFDminPixel->setValue(0);
    m_SpinbFDmaxPixel->setMaximum(999999);
    m_SpinbFDmaxPixel->setValue(999999);
    column->addLayout(grid);

    auto* hint = new QHBoxLayout;
    hint->setSpacing(6);
    hint->setContentsMargins(0, 10, 0, 10);
    label(m_LabFDResHint, "m_LabFDResHint");
    hint->addWidget(m_LabFDResHint);
    m_hintSpacer = new QSpacerItem(198, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hint->addItem(m_hintSpacer);
    column->addLayout(hint);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 10, 0, 0);
    auto button = [&](QPushButton*& slot, const char* name) {
        slot = new QPushButton(this);
        slot->setObjectName(QLatin1String(name));
        slot->setMinimumSize(60, 25);
        slot->setMaximumSize(60, 25);
        buttons->addWidget(slot);
    };
    button(m_BtnFDsave, "m_BtnFDsave");
    button(m_BtnFDrefresh, "m_BtnFDrefresh");
    button(m_BtnFDfrontalDefault, "m_BtnFDfrontalDefault");
    button(m_BtnFDmultiDefault, "m_BtnFDmultiDefault");
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Takes the spare height, so the rows stay together at the top instead of spreading over the
    // page.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addLayout(column);
    outer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Gives the spare width to the spacer beside the form. paintEvent draws the snapshot over that
    // free space, right of the channel box.
    outer->setStretch(1, 1);
}

void ztSetupFDWidget::init()
{
    fillBackground();
    // One text per row, in the order of the addRow calls: row 9 (roll) takes 1606 and row 13
    // (minimum pixel) takes 1601. The loop runs over m_rows, so a new row without an entry here
    // would read past the end.
    static const int texts[] = {1573, 75, 1594, 1595, 1596, 1597, 1598, 1599, 1600, 1606,
                                1607, 1608, 1609, 1601, 1602, 1603, 1604, 1605, 1610};
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i].label->setText(LoadStringFromID(texts[i]));
    m_BtnFDsave->setText(LoadStringFromID(224));
    m_BtnFDrefresh->setText(LoadStringFromID(1342));
    m_BtnFDfrontalDefault->setText(LoadStringFromID(1611));
    m_BtnFDmultiDefault->setText(LoadStringFromID(1612));
    m_LabFDResHint->hide();
    // Moves then arrive with no button held too, which lets an area under construction follow the
    // mouse between its clicks.
    setMouseTracking(true);
    m_snapshot = placeholder();
}

void ztSetupFDWidget::createConnect()
{
    // The combo boxes are connected through textActivated, which Qt sends for a user's choice but
    // not for changes made in code. Filling the form therefore triggers none of these slots, and
    // updateFDInterface calls the ones it needs itself.
    connect(m_BtnFDenable, &ZTAlarmConfigBtn::statusChange, this, &ztSetupFDWidget::setBtnstatus);
    connect(m_CombFDsnapMode, &QComboBox::textActivated, this, &ztSetupFDWidget::ChangeFDmodel);
    connect(m_CombFDapplyMode, &QComboBox::textActivated, this, &ztSetupFDWidget::ChangeFDContorl);
    // A repaint is enough here, because painting reads the chosen text from the combo box; the
    // value reaches the map at the next save of the channel.
    connect(m_CombFDruleType, &QComboBox::textActivated, this, [this] { update(); });
    connect(m_CombFDdetectionRange, &QComboBox::textActivated, this, [this] { update(); });
    connect(m_CombFDchannel, &QComboBox::textActivated, this, &ztSetupFDWidget::currentFDChannelChange);
    connect(m_CombFDruleKind, &QComboBox::textActivated, this, &ztSetupFDWidget::rKindChange);
    // The numbers are quality, pitch, roll and yaw, in the order of setDefaults.
    connect(m_BtnFDfrontalDefault, &QPushButton::clicked, this, [this] { setDefaults(100, 30, 30, 45); });
    connect(m_BtnFDmultiDefault, &QPushButton::clicked, this, [this] { setDefaults(100, 180, 180, 180); });
    connect(m_BtnFDsave, &QPushButton::clicked, this, &ztSetupFDWidget::onSave);
    connect(m_BtnFDrefresh, &QPushButton::clicked, this, &ztSetupFDWidget::refreshFDReq);
}

// ---- form

void ztSetupFDWidget::collapseSpacer(QSpacerItem* s, bool expanding)
{
    if (!s)
        return;
    const QSizePolicy::Policy p = expanding ? QSizePolicy::Expanding : QSizePolicy::Fixed;
    s->changeSize(0, 0, p, p);
}

// Shows or hides a row with its label, controls and spacer together. The number is used as an
// index without a check, so it has to be one of the rows made in buildForm.
void ztSetupFDWidget::setRowVisible(int row, bool visible)
{
    Row& r = m_rows[row];
    r.label->setVisible(visible);
    for (QWidget* w : r.controls)
        w->setVisible(visible);
    collapseSpacer(r.spacer, visible);
    // Without this the layout would go on using the old spacer size.
    if (layout())
        layout()->invalidate();
}

// The starting point of each rebuild: everything is hidden, and the caller then shows what
// applies. A row whose key is missing from the channel's range thus stays hidden.
void ztSetupFDWidget::hideWidget()
{
    for (int i = 0; i < m_rows.size(); ++i)
        setRowVisible(i, false);
    m_LabFDResHint->hide();
    collapseSpacer(m_hintSpacer, false);
    m_BtnFDsave->hide();
    m_BtnFDrefresh->hide();
    m_BtnFDfrontalDefault->hide();
    m_BtnFDmultiDefault->hide();
}

// Replaces the whole form by one line of text and leaves the refresh button as the way out. The
// maps are not touched.
void ztSetupFDWidget::showHint(int text)
{
    hideWidget();
    m_LabFDResHint->setText(LoadStringFromID(text));
    m_hintSpacer->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_LabFDResHint->show();
    m_BtnFDrefresh->show();
    layout()->invalidate();
    update();
}

void ztSetupFDWidget::refreshTimeOut()
{
    showHint(378);
}

// Replaces the stored values of all channels by those of a Get reply; an empty reply keeps the old
// ones. It changes nothing on the form, so updateFDInterface has to run afterwards to show the
// result.
void ztSetupFDWidget::analysisFDData(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    m_valueMap.clear();
    const QJsonObject channels = reply.value("data").toObject().value("channel_info").toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        const QJsonObject ch = it.value().toObject();
        // An entry with a reason carries no settings. Its channel gets no values, so it can still
        // be listed from the range map but is neither saved nor painted.
        if (ch.contains(QLatin1String("reason")))
            continue;
        QMap<QString, QVariant> inner;
        for (auto m = ch.begin(); m != ch.end(); ++m) {
            const QString k = m.key();
            const QJsonValue v = m.value();
            // Each member is forced to the type of its list, with false, an empty string or 0 for
            // a value of the wrong type. The save and getJsonObject can then convert without
            // further checks.
            if (fdBoolKey(k))
                inner.insert(k, v.isBool() ? v.toBool() : false);
            else if (fdTextKey(k))
                inner.insert(k, v.isString() ? v.toString() : QString());
            else if (fdIntKey(k))
                inner.insert(k, v.isDouble() ? v.toInt() : 0);
            else if (k == QLatin1String("rule_info"))
                inner.insert(k, v.toObject().value("rule_number1").toObject());
        }
        m_valueMap.insert(displayKey(it.key()), inner);
    }
}

// Lists the range's items and selects the one equal to value, compared as device words before
// translation. A value not in the list selects the first item, of two equal items the later one is
// selected, and an empty list leaves no selection.
void ztSetupFDWidget::fillCombo(QComboBox* c, const QJsonObject& range, const QString& value, bool replaceWords)
{
    c->clear();
    int chosen = 0;
    const QJsonArray items = range.value("items").toArray();
    for (int i = 0; i < items.size(); ++i) {
        const QString word = items.at(i).toString();
        c->addItem(replaceWords ? shownText(word) : word);
        if (word == value)
            chosen = i;
    }
    c->setCurrentIndex(items.isEmpty() ? -1 : chosen);
}

// Rebuilds the form for one channel from the two maps. The key is taken by value because it may be
// replaced below and because the channel box that supplied it is cleared on the way.
void ztSetupFDWidget::updateFDInterface(QString key)
{
    hideWidget();
    if (m_rangeMap.isEmpty()) {
        showHint(1147);
        return;
    }
    // Selections and the line's click box belong to the channel being left. paintLine sets
    // m_bLinePresent again if the new channel has a line; if the flag stayed true, a press on a
    // channel without one could not start drawing.
    m_area.resetSelection();
    m_bLineSelected = m_bLinePresent = false;
    m_lineBox = QRect();
    m_snapshot = placeholder();
    // QMap sorts its keys as text, so with CH1, CH2 and CH10 the first is CH1 and CH10 comes
    // before CH2, here and in the channel box.
    if (key.isEmpty())
        key = m_rangeMap.firstKey();
    m_curChannel = key;
    // A channel missing from either map yields an empty one: without a range just the channel row
    // and the buttons appear, without values the controls show their fallbacks.
    const QMap<QString, QJsonObject> range = m_rangeMap.value(key);
    const QMap<QString, QVariant> values = m_valueMap.value(key);

    setRowVisible(0, true);
    m_channelSpacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_CombFDchannel->clear();
    m_CombFDchannel->addItems(m_rangeMap.keys());
    m_CombFDchannel->setCurrentText(key);
    m_BtnFDsave->show();
    m_BtnFDrefresh->show();

    struct SpinRow {
        const char* key;
        QSpinBox* spin;
        QLabel* hint;
        int row; // shown here, or -1 when a mode rule shows it
    };
    // Rows marked -1 are filled here but shown elsewhere: the snap frequency by ChangeFDmodel, the
    // angles and the picture quality by ChangeFDContorl.
    const SpinRow spins[] = {{"snap_frequency", m_SpinbFDsnapFrequency, m_LabFDsnapFrequencyRange, -1},
                             {"min_pixel", m_SpinbFDminPixel, m_LabFDminPixelRange, 13},
                             {"max_pixel", m_SpinbFDmaxPixel, m_LabFDmaxPixelRange, 14},
                             {"roll_range", m_SpinbFDrollRange, m_LabFDrollRangerange, -1},
                             {"pitch_range", m_SpinbFDpitchRange, m_LabFDpitchRangerange, -1},
                             {"yaw_range", m_SpinbFDyawRange, m_LabFDyawRangerange, -1},
                             {"picture_quality", m_SpinbFDpictureQuality, m_LabFDpictureQualityRange, -1}};
    // Keys come in alphabetical order, not in the order of the rows, so no branch may count on
    // another having run.
    for (auto it = range.begin(); it != range.end(); ++it) {
        const QString& k = it.key();
        const QJsonObject& r = it.value();
        if (k == QLatin1String("switch")) {
            setRowVisible(1, true);
            const bool on = values.value(k).toBool();
            m_BtnFDenable->setBtnStatus(on);
            // Called directly so that the other controls follow the loaded state and not just a
            // click on the switch.
            setBtnstatus(on);
        } else if (k == QLatin1String("iva_lines")) {
            setRowVisible(2, true);
            m_BtnFDdynamic->setBtnStatus(values.value(k).toBool());
        } else if (k == QLatin1String("face_enhance")) {
            setRowVisible(3, true);
            m_BtnFDenhance->setBtnStatus(values.value(k).toBool());
        } else if (k == QLatin1String("face_attribute")) {
            setRowVisible(4, true);
            m_BtnFDattribute->setBtnStatus(values.value(k).toBool());
        } else if (k == QLatin1String("snap_mode")) {
            fillCombo(m_CombFDsnapMode, r, values.value(k).toString(), true);
            setRowVisible(5, true);
            // Decides from the text just selected whether the snap number and frequency rows are
            // shown, so the combo box has to be filled first.
            ChangeFDmodel(m_CombFDsnapMode->currentText());
        } else if (k == QLatin1String("snap_num")) {
            // Filled only; ChangeFDmodel decides whether its row is visible.
            fillCombo(m_CombFDsnapNum, r, values.value(k).toString(), true);
        } else if (k == QLatin1String("apply_mode")) {
            fillCombo(m_CombFDapplyMode, r, values.value(k).toString(), true);
            ChangeFDContorl(m_CombFDapplyMode->currentText());
            setRowVisible(6, true);
        } else if (k == QLatin1String("detection_mode")) {
            fillCombo(m_CombFDdetectionMode, r, values.value(k).toString(), true);
            setRowVisible(15, true);
        } else if (k == QLatin1String("rule_info")) {
            const QJsonObject rule = values.value(k).toJsonObject();
            // The rule kind has to be filled before rKindChange reads it. The range and type boxes
            // are filled for both kinds, hidden or not, because the save reads both.
            fillCombo(m_CombFDruleKind, r.value("rule_kind").toObject(), rule.value("rule_kind").toString(), true);
            rKindChange(m_CombFDruleKind->currentText());
            setRowVisible(16, true);
            fillCombo(m_CombFDdetectionRange, r.value("detection_range").toObject(),
                      rule.value("detection_range").toString(), true);
            // The rule type stays untranslated: the save stores the shown text as it is, and
            // paintLine compares it with A->B and B->A.
            fillCombo(m_CombFDruleType, r.value("rule_type").toObject(), rule.value("rule_type").toString(), false);
        } else {
            for (const SpinRow& s : spins) {
                if (k != QLatin1String(s.key))
                    continue;
                const int lo = r.value("min").toInt();
                const int hi = r.value("max").toInt();
                // The limits go in before the value, because setValue clamps to them. With a range
                // of 30 to 300, a missing value reads as 0 and shows as 30, and the next save
                // stores that 30.
                s.spin->setMinimum(lo);
                s.spin->setMaximum(hi);
                s.spin->setValue(values.value(k).toInt());
                s.hint->setText(QStringLiteral("(%1~%2)").arg(lo).arg(hi));
                if (s.row >= 0)
                    setRowVisible(s.row, true);
            }
        }
    }
    update();
    // Sent last, when the current channel and the form are already the new ones, so a receiver
    // that asks for the channel gets the right answer.
    emit channelChange(m_curChannel);
}

// The number of snaps and their frequency apply to interval mode, so rows 7 and 8 show for that
// text alone.
void ztSetupFDWidget::ChangeFDmodel(const QString& text)
{
    const bool interval = text == LoadStringFromID(1616);
    setRowVisible(7, interval);
    setRowVisible(8, interval);
}

// Rows 9 to 12 (roll, pitch, yaw, picture quality) and the two default buttons, which fill just
// these four boxes, show for the customized mode.
void ztSetupFDWidget::ChangeFDContorl(const QString& text)
{
    const bool custom = text == LoadStringFromID(1061);
    for (int row = 9; row <= 12; ++row)
        setRowVisible(row, custom);
    m_BtnFDfrontalDefault->setVisible(custom);
    m_BtnFDmultiDefault->setVisible(custom);
}

// A rectangle has a detection range (row 17) and a line has a rule type (row 18), so one row
// replaces the other. Any other text leaves both as they are, which after hideWidget means hidden.
void ztSetupFDWidget::rKindChange(const QString& text)
{
    if (text == LoadStringFromID(1622)) {
        setRowVisible(17, true);
        setRowVisible(18, false);
    } else if (text == LoadStringFromID(1623)) {
        setRowVisible(18, true);
        setRowVisible(17, false);
    }
    update();
}

// Greys the settings out while detection is off. The switch itself is left out, as it could not be
// turned on again otherwise, and so are the channel box, save and refresh, so that the off state
// can be saved.
void ztSetupFDWidget::setBtnstatus(bool on)
{
    for (QWidget* w : QList<QWidget*>{m_CombFDapplyMode, m_CombFDdetectionMode, m_CombFDdetectionRange, m_CombFDruleKind,
                                      m_CombFDsnapMode, m_CombFDsnapNum, m_CombFDruleType, m_SpinbFDsnapFrequency,
                                      m_SpinbFDrollRange, m_SpinbFDpitchRange, m_SpinbFDyawRange,
                                      m_SpinbFDpictureQuality, m_SpinbFDminPixel, m_SpinbFDmaxPixel})
        w->setEnabled(on);
    m_BtnFDattribute->setEnable(on);
    m_BtnFDdynamic->setEnable(on);
    m_BtnFDenhance->setEnable(on);
}

// Changes the spin boxes only; the map follows at the next save. Each box clamps to the device's
// range: a yaw of 180 becomes 90 where the range is 0 to 90.
void ztSetupFDWidget::setDefaults(int quality, int pitch, int roll, int yaw)
{
    m_SpinbFDpictureQuality->setValue(quality);
    m_SpinbFDpitchRange->setValue(pitch);
    m_SpinbFDrollRange->setValue(roll);
    m_SpinbFDyawRange->setValue(yaw);
}

void ztSetupFDWidget::currentFDChannelChange(const QString& text)
{
    // A half-drawn area is not kept on the channel being left.
    if (m_area.abandonDrawing() && m_valueMap.contains(m_curChannel)) {
        // The area is cleared in the map before the form is saved. abandonDrawing is asked first
        // in the condition, so the drawing ends even for a channel without stored values.
        const QJsonObject rule = ruleObject();
        writeRule(ZtAreaCore::zeroRect(rule.value("rule_rect").toObject()), rule.value("rule_line").toObject());
    }
    // The order matters: the channel box already shows the new name, but the other controls still
    // hold the old channel's values, which belong to m_curChannel. updateFDInterface overwrites
    // both.
    saveFDChannelConfig(m_curChannel);
    updateFDInterface(text);
}

// Stores the shown channel and then asks for a Set. The signal carries no data: the edits of the
// other channels are in the map already, put there when each was left, and getJsonObject sends
// them all.
void ztSetupFDWidget::onSave()
{
    const QString key = m_CombFDchannel->currentText();
    if (key.isEmpty())
        return;
    if (saveFDChannelConfig(key))
        emit savaFDRrq();
}

// Copies the controls into the channel's entry and returns false, with the entry unchanged, if the
// channel has no values or the pixel limits are refused. Nothing is sent from here.
bool ztSetupFDWidget::saveFDChannelConfig(const QString& key)
{
    if (!m_valueMap.contains(key) || m_valueMap.value(key).isEmpty())
        return false;
    const int lo = m_SpinbFDminPixel->value();
    const int hi = m_SpinbFDmaxPixel->value();
    // The minimum has to be strictly smaller: 100 and 200 pass, 100 and 100 are refused. The check
    // comes before any value is written.
    if (!(lo < hi)) {
        qDebug() << "saveFDChannelConfig" << "max: " << hi << " min: " << lo;
        Msg().error(LoadStringFromID(1853));
        return false;
    }
    // Works on a copy that replaces the entry at the end. Only members the device reported are
    // updated; a control whose key is missing from the entry adds nothing.
    QMap<QString, QVariant> v = m_valueMap.value(key);
    for (auto it = v.begin(); it != v.end(); ++it) {
        const QString& k = it.key();
        if (k == QLatin1String("snap_mode"))
            it.value() = modeWord(m_CombFDsnapMode->currentText());
        else if (k == QLatin1String("snap_num"))
            it.value() = modeWord(m_CombFDsnapNum->currentText());
        else if (k == QLatin1String("apply_mode"))
            it.value() = modeWord(m_CombFDapplyMode->currentText());
        else if (k == QLatin1String("detection_mode"))
            it.value() = modeWord(m_CombFDdetectionMode->currentText());
        else if (k == QLatin1String("switch"))
            it.value() = m_BtnFDenable->getBtnStatus();
        else if (k == QLatin1String("iva_lines"))
            it.value() = m_BtnFDdynamic->getBtnStatus();
        else if (k == QLatin1String("face_enhance"))
            it.value() = m_BtnFDenhance->getBtnStatus();
        else if (k == QLatin1String("face_attribute"))
            it.value() = m_BtnFDattribute->getBtnStatus();
        else if (k == QLatin1String("snap_frequency"))
            it.value() = m_SpinbFDsnapFrequency->value();
        else if (k == QLatin1String("min_pixel"))
            it.value() = lo;
        else if (k == QLatin1String("max_pixel"))
            it.value() = hi;
        else if (k == QLatin1String("roll_range"))
            it.value() = m_SpinbFDrollRange->value();
        else if (k == QLatin1String("pitch_range"))
            it.value() = m_SpinbFDpitchRange->value();
        else if (k == QLatin1String("yaw_range"))
            it.value() = m_SpinbFDyawRange->value();
        else if (k == QLatin1String("picture_quality"))
            it.value() = m_SpinbFDpictureQuality->value();
        else if (k == QLatin1String("rule_info")) {
            // Starts from the stored rule so that rule_rect and rule_line, which the mouse
            // handlers wrote, are kept; only the three combo values are replaced.
            QJsonObject rule = it.value().toJsonObject();
            const QString range = m_CombFDdetectionRange->currentText();
            // The shown text goes back to the device word here; a text matching neither stays as
            // it is, which suits words that shownText passed through.
            rule.insert("detection_range", range == LoadStringFromID(1624)   ? QStringLiteral("FullScreen")
                                           : range == LoadStringFromID(1061) ? QStringLiteral("Customize")
                                                                             : range);
            rule.insert("rule_type", m_CombFDruleType->currentText());
            const QString kind = m_CombFDruleKind->currentText();
            rule.insert("rule_kind", kind == LoadStringFromID(1622)   ? QStringLiteral("Rect")
                                     : kind == LoadStringFromID(1623) ? QStringLiteral("Line")
                                                                      : kind);
            it.value() = rule;
        }
    }
    m_valueMap.insert(key, v);
    return true;
}

// Builds the Set body for all channels in the map, not just the shown one. It undoes what
// analysisFDData did: the rule goes back under rule_number1 and the shown name becomes the
// device's key.
QJsonObject ztSetupFDWidget::getJsonObject() const
{
    QJsonObject channels;
    for (auto it = m_valueMap.begin(); it != m_valueMap.end(); ++it) {
        QJsonObject ch;
        for (auto m = it.value().begin(); m != it.value().end(); ++m) {
            const QString& k = m.key();
            if (fdBoolKey(k))
                ch.insert(k, m.value().toBool());
            else if (fdTextKey(k))
                ch.insert(k, m.value().toString());
            else if (fdIntKey(k))
                ch.insert(k, m.value().toInt());
            else if (k == QLatin1String("rule_info")) {
                QJsonObject rule = m.value().toJsonObject();
                QJsonObject rect = rule.value("rule_rect").toObject();
                const QPoint p1(fdInt(rect, "x1"), fdInt(rect, "y1")), p2(fdInt(rect, "x2"), fdInt(rect, "y2"));
                const QPoint p3(fdInt(rect, "x3"), fdInt(rect, "y3")), p4(fdInt(rect, "x4"), fdInt(rect, "y4"));
                // An area that judgeRuleRect rejects goes out as eight zeros. This changes the
                // outgoing copy alone, so the area stays on the page as drawn.
                if (!judgeRuleRect(p1, p2, p3, p4)) {
                    for (const char* c : {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"})
                        rect.insert(QLatin1String(c), 0);
                    rule.insert("rule_rect", rect);
                }
                ch.insert(k, QJsonObject{{"rule_number1", rule}});
            }
        }
        channels.insert(channelKey(it.key()), ch);
    }
    return envelope(QJsonObject{{"channel_info", channels}, {"page_type", "ChannelConfig"}});
}

// ---- editor

QPoint ztSetupFDWidget::picturePoint(const QPointF& pos) const
{
    // Halves round up.
    return QPoint(int(std::floor(pos.x() + 0.5)), int(std::floor(pos.y() + 0.5))) - m_picOffset;
}

// The far edges count as inside: on a picture 320 wide, x = 320 is accepted, so a shape can be
// pulled right up to the border.
bool ztSetupFDWidget::insidePicture(QPoint p) const
{
    return p.x() >= 0 && p.x() <= m_snapshot.width() && p.y() >= 0 && p.y() <= m_snapshot.height();
}

// Reads the largest device coordinates for the rectangle and for the line from the current
// channel's range. The limits of x1 and y1 stand for all corners. A missing step on the way gives
// 0, which callers have to treat as not mappable before scaling.
void ztSetupFDWidget::extents(int& xr, int& yr, int& xl, int& yl) const
{
    const QJsonObject rule = m_rangeMap.value(m_curChannel).value("rule_info");
    auto max = [&rule](const char* shape, const char* axis) {
        return rule.value(QLatin1String(shape))
            .toObject()
            .value("items")
            .toObject()
            .value(QLatin1String(axis))
            .toObject()
            .value("max")
            .toInt();
    };
    xr = max("rule_rect", "x1");
    yr = max("rule_rect", "y1");
    xl = max("rule_line", "x1");
    yl = max("rule_line", "y1");
}

// Bundles the rectangle's device extent with the size of the current snapshot. It is made anew for
// each call, so a snapshot of another size is taken into account at once.
ZtAreaCore::Frame ztSetupFDWidget::areaFrame() const
{
    ZtAreaCore::Frame f;
    int xl, yl;
    extents(f.xmax, f.ymax, xl, yl);
    f.W = m_snapshot.width();
    f.H = m_snapshot.height();
    return f;
}

// Returns a copy, empty when the channel has no rule; a change to it counts only after writeRule.
QJsonObject ztSetupFDWidget::ruleObject() const
{
    return m_valueMap.value(m_curChannel).value("rule_info").toJsonObject();
}

// Replaces both shapes and keeps the other members of the rule. The index operator would create an
// entry for an unknown channel, which a later Set would then send, so callers check first that the
// channel exists.
void ztSetupFDWidget::writeRule(const QJsonObject& rect, const QJsonObject& line)
{
    QJsonObject rule = ruleObject();
    rule.insert("rule_rect", rect);
    rule.insert("rule_line", line);
    m_valueMap[m_curChannel].insert("rule_info", rule);
}

// Like the two tests after it, this asks the combo box and not the stored rule, so a new choice
// takes effect before it is saved.
bool ztSetupFDWidget::isRectKind() const
{
    return m_CombFDruleKind->currentText() == LoadStringFromID(1622);
}

bool ztSetupFDWidget::isLineKind() const
{
    return m_CombFDruleKind->currentText() == LoadStringFromID(1623);
}

bool ztSetupFDWidget::fullScreen() const
{
    return m_CombFDdetectionRange->currentText() == LoadStringFromID(1624);
}

// Decides what a press starts. m_nDragMode is -1 for nothing, 6 for drawing a new line, 7 and 8
// for moving its first or second end and 9 for moving it whole; the area keeps its own mode in
// m_area. Presses outside the picture or on a channel without values do nothing.
void ztSetupFDWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = picturePoint(event->localPos());
    if (!insidePicture(p) || !m_valueMap.contains(m_curChannel))
        return;
    const QJsonObject rule = ruleObject();
    QJsonObject rect = rule.value("rule_rect").toObject();
    QJsonObject line = rule.value("rule_line").toObject();
    int xr, yr, xl, yl;
    extents(xr, yr, xl, yl);
    Q_UNUSED(xr);
    Q_UNUSED(yr);
    const int W = m_snapshot.width(), H = m_snapshot.height();
    // The same 12 by 12 box that drawHandle fills. Around (100, 50) it takes x from 94 to 105 and
    // y from 44 to 55.
    auto inHandle = [&p](QPoint h) { return QRect(h.x() - 6, h.y() - 6, 12, 12).contains(p); };
    // The area: a drawing under way takes its clicks whatever the kind shows.
    if (m_area.dragMode != -1 || (m_nDragMode == -1 && isRectKind())) {
        // Works on the local copy of the rectangle, so a change is stored only when the result
        // asks for it.
        const ZtAreaCore::Result r = m_area.press(p, rect, areaFrame(), fullScreen());
        if (r == ZtAreaCore::Write)
            writeRule(rect, line);
        if (r != ZtAreaCore::Nothing)
            update();
        return;
    }
    if (m_nDragMode == -1) {
        if (isLineKind()) {
            // A line without a positive extent cannot be mapped: left alone.
            if (xl <= 0 || yl <= 0)
                return;
            if (!m_bLinePresent) {
                m_nDragMode = 6;
            } else if (m_lineBox.isValid() && m_lineBox.contains(p)) {
                // A press in the small box at the line's first end switches the selection. The
                // ends and the line itself can be grabbed only while it is selected.
                m_bLineSelected = !m_bLineSelected;
                update();
                return;
            } else if (m_bLineSelected) {
                const QPoint e1(toPicture(fdInt(line, "x1"), xl, W), toPicture(fdInt(line, "y1"), yl, H));
                const QPoint e2(toPicture(fdInt(line, "x2"), xl, W), toPicture(fdInt(line, "y2"), yl, H));
                if (inHandle(e1)) {
                    m_nDragMode = 7;
                } else if (inHandle(e2)) {
                    m_nDragMode = 8;
                } else {
                    // Builds a strip around the line to grab it by, 7 pixels to either side. A
                    // nearly level line is widened up and down, because widening it sideways would
                    // leave no area. For ends (50, 100) and (200, 103) the corners are (50, 93),
                    // (200, 96), (200, 110) and (50, 107).
                    const bool steep = std::abs(e1.y() - e2.y()) > 5;
                    const QPoint q1 = steep ? e1 - QPoint(7, 0) : e1 - QPoint(0, 7);
                    const QPoint q2 = steep ? e2 - QPoint(7, 0) : e2 - QPoint(0, 7);
                    const QPoint q3 = steep ? e2 + QPoint(7, 0) : e2 + QPoint(0, 7);
                    const QPoint q4 = steep ? e1 + QPoint(7, 0) : e1 + QPoint(0, 7);
                    if (judgeIfMove(p, q1, q2, q3, q4))
                        m_nDragMode = 9;
                }
            }
        }
    }
    // m_pressPoint stays put as the first end of a new line, while m_lastPoint advances with each
    // move that is handled.
    if (m_nDragMode != -1)
        m_pressPoint = m_lastPoint = p;
    writeRule(rect, line);
    update();
}

void ztSetupFDWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = picturePoint(event->localPos());
    // The area comes first and also receives points outside the picture; the line's drags below
    // ignore those.
    if (m_area.dragMode != -1) {
        if (!m_valueMap.contains(m_curChannel))
            return;
        const QJsonObject rule = ruleObject();
        QJsonObject rect = rule.value("rule_rect").toObject();
        if (m_area.move(p, rect, areaFrame()) == ZtAreaCore::Write) {
            writeRule(rect, rule.value("rule_line").toObject());
            update();
        }
        return;
    }
    if (!insidePicture(p))
        return;
    m_curPoint = p;
    // Measured from the last handled point, which stays where it is when a step is too small.
    // Small steps therefore add up: two moves of 2 pixels make 4 and are handled.
    const QPoint d = p - m_lastPoint;
    if (std::abs(d.x()) <= 3 && std::abs(d.y()) <= 3)
        return;
    if (!m_valueMap.contains(m_curChannel))
        return;
    const QJsonObject rule = ruleObject();
    QJsonObject rect = rule.value("rule_rect").toObject();
    QJsonObject line = rule.value("rule_line").toObject();
    int xr, yr, xl, yl;
    extents(xr, yr, xl, yl);
    Q_UNUSED(xr);
    Q_UNUSED(yr);
    const int W = m_snapshot.width(), H = m_snapshot.height();
    // Without a positive extent there is no scale between picture and device, so the cases below
    // leave the line alone.
    const bool lineOk = xl > 0 && yl > 0;
    auto inside = [W, H](QPoint q) { return q.x() >= 0 && q.x() <= W && q.y() >= 0 && q.y() <= H; };
    switch (m_nDragMode) {
    case 6:
        if (lineOk) {
            // Both ends are written on each move, so the line is stretched from the press point
            // and replaces whatever was stored.
            line.insert("x1", toDevice(m_pressPoint.x(), xl, W));
            line.insert("y1", toDevice(m_pressPoint.y(), yl, H));
            line.insert("x2", toDevice(m_curPoint.x(), xl, W));
            line.insert("y2", toDevice(m_curPoint.y(), yl, H));
        }
        break;
    case 7:
    case 8:
        if (lineOk) {
            const char* mx = m_nDragMode == 7 ? "x1" : "x2";
            const char* my = m_nDragMode == 7 ? "y1" : "y2";
            const char* ox = m_nDragMode == 7 ? "x2" : "x1";
            const char* oy = m_nDragMode == 7 ? "y2" : "y1";
            int x = toDevice(m_curPoint.x(), xl, W), y = toDevice(m_curPoint.y(), yl, H);
            // Keeps the moved end off the other one, since equal ends mean that there is no line.
            // If both would lie at (500, 500), the moved one goes to (501, 501).
            if (x == fdInt(line, ox) && y == fdInt(line, oy)) {
                ++x;
                ++y;
            }
            line.insert(QLatin1String(mx), x);
            line.insert(QLatin1String(my), y);
        }
        break;
    case 9:
        if (lineOk) {
            const QPoint e1(toPicture(fdInt(line, "x1"), xl, W), toPicture(fdInt(line, "y1"), yl, H));
            const QPoint e2(toPicture(fdInt(line, "x2"), xl, W), toPicture(fdInt(line, "y2"), yl, H));
            // The step is taken only if both ends stay in the picture. Adding the same shift to
            // both keeps the line's length and slope.
            if (inside(e1 + d) && inside(e2 + d)) {
                const int sx = toDevice(d.x(), xl, W), sy = toDevice(d.y(), yl, H);
                line.insert("x1", fdInt(line, "x1") + sx);
                line.insert("x2", fdInt(line, "x2") + sx);
                line.insert("y1", fdInt(line, "y1") + sy);
                line.insert("y2", fdInt(line, "y2") + sy);
            }
        }
        break;
    default:
        break;
    }
    writeRule(rect, line);
    // Advances even when a step of the whole line was refused, so the next distance counts from
    // the mouse and not from the line.
    m_lastPoint = m_curPoint;
    update();
}

void ztSetupFDWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (m_nDragMode == 6 && m_valueMap.contains(m_curChannel)) {
        const QJsonObject rule = ruleObject();
        QJsonObject line = rule.value("rule_line").toObject();
        // A new line whose ends fall on the same device point is no line. It is stored as four
        // zeros, which paintLine skips, so the next press can start again.
        if (fdInt(line, "x1") == fdInt(line, "x2") && fdInt(line, "y1") == fdInt(line, "y2")) {
            for (const char* k : {"x1", "y1", "x2", "y2"})
                line.insert(QLatin1String(k), 0);
            QJsonObject r = rule;
            r.insert("rule_line", line);
            m_valueMap[m_curChannel].insert("rule_info", r);
        }
    }
    // Both editors are released, whichever had the drag.
    m_area.release();
    m_nDragMode = -1;
    update();
}

// Draws a round grip over the box that mousePressEvent tests, then sets the caller's pen again and
// no brush.
void ztSetupFDWidget::drawHandle(QPainter& p, QPoint c, const QPen& restore)
{
    p.setPen(fdPen(kFdBlack, 2));
    p.setBrush(kFdRed);
    p.drawEllipse(QRect(c.x() - 6, c.y() - 6, 12, 12));
    p.setBrush(Qt::NoBrush);
    p.setPen(restore);
}

// Draws a 17 by 17 square that opens from the point toward the middle of the picture, so it stays
// visible near an edge, and returns it in picture coordinates for the click test. On a 320 by 240
// picture, the point (300, 50) gives x from 283 and y from 50.
QRect ztSetupFDWidget::selectionBox(QPainter& p, QPoint at)
{
    const int hw = m_snapshot.width() / 2, hh = m_snapshot.height() / 2;
    const int sx = at.x() < hw ? 17 : -17;
    const int sy = at.y() < hh ? 17 : -17;
    p.setPen(fdPen(kFdRed, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(std::min(at.x(), at.x() + sx), std::min(at.y(), at.y() + sy)), QSize(17, 17)));
    const int left = at.x() < hw ? at.x() : at.x() - 17;
    const int top = at.y() < hh ? at.y() : at.y() - 17;
    return QRect(left, top, 17, 17);
}

// Two strokes scaled to the box: for a left of 283, top of 50, right of 299 and bottom of 66 they
// run from (285, 58) to (291, 64) and up to (297, 52).
void ztSetupFDWidget::drawCheck(QPainter& p, const QRect& b)
{
    const int l = b.left(), t = b.top(), r = b.right(), bo = b.bottom();
    p.setPen(fdPen(kFdYellow, 2));
    p.drawLine(QPoint(l + 2, t + (bo - t) / 2), QPoint(l + (r - l) / 2, bo - 2));
    p.drawLine(QPoint(l + (r - l) / 2, bo - 2), QPoint(r - 2, t + 2));
}

// Draws the snapshot and over it the shape of the chosen kind. Nothing is drawn unless the channel
// is in both maps, since the range supplies the scale and the values the shape.
void ztSetupFDWidget::paintEvent(QPaintEvent* event)
{
    ztRulePageBase::paintEvent(event);
    if (!m_valueMap.contains(m_curChannel) || !m_rangeMap.contains(m_curChannel))
        return;
    const QJsonObject rule = ruleObject();
    // Worked out on each paint from where the channel box stands now, and kept so that
    // picturePoint converts mouse positions with the offset the user sees.
    m_picOffset = QPoint(m_CombFDchannel->x() + m_CombFDchannel->width() + 30, 30);
    QPainter p(this);
    QFont f(QStringLiteral("Arial"), 12);
    p.setFont(f);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on all drawing uses picture coordinates, the same ones the mouse handlers work in.
    p.translate(m_picOffset);
    p.setClipRect(QRect(0, 0, m_snapshot.width(), m_snapshot.height()), Qt::ReplaceClip);
    p.drawPixmap(0, 0, m_snapshot);
    int xr, yr, xl, yl;
    extents(xr, yr, xl, yl);
    // A shape whose range gives no positive extent cannot be placed: only the picture.
    if (isRectKind()) {
        if (xr > 0 && yr > 0)
            paintRect(p, rule.value("rule_rect").toObject(), xr, yr);
    } else if (xl > 0 && yl > 0) {
        // Any kind other than the rectangle ends up here, while mousePressEvent edits a line only
        // for the line kind.
        paintLine(p, rule.value("rule_line").toObject(), xl, yl);
    }
}

// The stored area is kept but not drawn while full screen is chosen. The two extents go unused
// because areaFrame reads them again.
void ztSetupFDWidget::paintRect(QPainter& p, const QJsonObject& rect, int, int)
{
    if (fullScreen())
        return;
    m_area.paint(p, rect, areaFrame(), LoadStringFromID(1061), QRect(0, -30, 500, 30), QPoint(0, -5));
}

void ztSetupFDWidget::paintLine(QPainter& p, const QJsonObject& line, int xl, int yl)
{
    const int x1 = fdInt(line, "x1"), y1 = fdInt(line, "y1"), x2 = fdInt(line, "x2"), y2 = fdInt(line, "y2");
    if (x1 == x2 && y1 == y2)
        return;
    // Tells mousePressEvent that a line exists, so a press selects or moves it instead of starting
    // a new one.
    m_bLinePresent = true;
    const int W = m_snapshot.width(), H = m_snapshot.height();
    const QPoint P1(toPicture(x1, xl, W), toPicture(y1, yl, H));
    const QPoint P2(toPicture(x2, xl, W), toPicture(y2, yl, H));
    const QPen pen = fdPen(m_bLineSelected ? kFdRed : kFdYellow, 1);
    p.setPen(pen);
    p.drawLine(P1, P2);
    if (m_bLineSelected) {
        drawHandle(p, P1, pen);
        drawHandle(p, P2, pen);
    }
    // Kept for mousePressEvent, where a click in this box switches the selection.
    m_lineBox = selectionBox(p, P1);
    // Number badge beside the box, toward the middle of the picture.
    const int hw = W / 2, hh = H / 2;
    // The badge is 16 wide and touches the box: with the first end at x = 300 in a picture 320
    // wide, the box starts at 283 and the badge at 267; with the end at 40 the badge starts at 57.
    const int bx = P1.x() < hw ? P1.x() + 17 : P1.x() - 33;
    const int by = P1.y() < hh ? P1.y() : P1.y() - 16;
    p.setBrush(QColor(255, 255, 255, 255));
    p.drawEllipse(QRect(bx, by, 16, 16));
    p.setBrush(Qt::NoBrush);
    p.drawText(QPoint(P1.x() < hw ? P1.x() + 21 : P1.x() - 30, P1.y() < hh ? P1.y() + 14 : P1.y() - 3),
               QStringLiteral("1"));
    QPoint B, A;
    // B is filled before A. Swapping them would exchange the two side letters and turn the arrow
    // round.
    getVerline(P1, P2, B, A);
    p.setPen(fdPen(kFdYellow, 1));
    p.drawText(A + QPoint(1, 1), QStringLiteral("A"));
    p.drawText(B + QPoint(1, 1), QStringLiteral("B"));
    const QString type = m_CombFDruleType->currentText();
    // The direction comes from the combo box, so the arrow follows a new choice at once. Other
    // types get the letters without an arrow.
    if (type == QLatin1String("A->B") || type == QLatin1String("B->A")) {
        const QPoint M((P1.x() + P2.x()) / 2, (P1.y() + P2.y()) / 2);
        const QPoint T = type == QLatin1String("A->B") ? B : A;
        p.setPen(fdPen(QColor(80, 241, 241, 255), 1));
        p.drawLine(M, T);
        // Seven eighths of the way from the middle of the line to the tip; turned by 45 and 315
        // degrees it gives the two strokes of the arrow head. From (100, 100) to (100, 140) it is
        // (100, 135).
        const QPoint Q(int(M.x() + (T.x() - M.x()) * 7.0 / 8.0), int(M.y() + (T.y() - M.y()) * 7.0 / 8.0));
        QPoint h1, h2;
        PointRotate(Q, T, 45, h1);
        PointRotate(Q, T, 315, h2);
        p.drawLine(T, h1);
        p.drawLine(T, h2);
    }
    if (m_bLineSelected)
        drawCheck(p, m_lineBox);
}
