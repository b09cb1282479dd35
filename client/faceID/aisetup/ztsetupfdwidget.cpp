/*
 * Shows one channel's face detection settings as a form and lets the user edit an area or a line
 * over its snapshot. The device's reply is read into a range map and a value map; updateInterface
 * fills the controls from both, and formValue turns the controls back into device words and
 * numbers for saving. Mouse edits take another path: they go straight into the channel's rule_info
 * in the value map, and the next paint draws from there. Painting also records whether a line is
 * present and where its selection box lies, which the next mouse press relies on. Rows are
 * addressed by number, so the order in which buildForm adds them is shared by the rest of the
 * code.
 */
#include "ztsetupfdwidget.h"
#include "ztdebuglog.h"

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
    // The spelling has to agree with the table in modeWord, double i of MultiiView included, or a
    // word would not come back from the form as it arrived.
    const char* word;
    int text;
} kFdWords[] = {{"RealTimeMode", 1614}, {"OptimalMode", 1615}, {"IntervalMode", 1616}, {"Unlimited", 1617},
                {"FrontalView", 1618},  {"MultiiView", 1619},  {"Customize", 1061},    {"StaticMode", 1620},
                {"MotionMode", 1621},   {"Rect", 1622},        {"Line", 1623},         {"FullScreen", 1624}};

// The groups follow the kind of value: toggles, spin box numbers, and words chosen in combo boxes.
// The rule_info object is not among them.
const ztRulePageBase::Members& fdMembers()
{
    static const ztRulePageBase::Members m{
        {"switch", "iva_lines", "face_enhance", "face_attribute"},
        {"snap_frequency", "min_pixel", "max_pixel", "roll_range", "pitch_range", "yaw_range", "picture_quality"},
        {"snap_mode", "snap_num", "apply_mode", "detection_mode"}};
    return m;
}

// A missing or non-numeric member reads as 0, so an empty line object yields four zeros, which
// paintLine takes as no line.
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

ztSetupFDWidget::ztSetupFDWidget(QWidget* parent) : ztRulePageBase(parent)
{
    buildForm();
    init();
    createConnect();
}

ztSetupFDWidget::~ztSetupFDWidget() = default;

// A word outside the table is shown as it stands, so a choice unknown here stays visible and can
// be saved unchanged.
QString ztSetupFDWidget::shownText(const QString& word)
{
    for (const auto& w : kFdWords)
        if (word == QLatin1String(w.word))
            return LoadStringFromID(w.text);
    return word;
}

// Reverses shownText for the mode combo boxes: "OptimalMode" is shown as text 1615, and that text
// gives "OptimalMode" again. Rect, Line and FullScreen are left out, because formValue converts
// the rule's members separately. Should two ids load the same text, the earlier one wins.
QString ztSetupFDWidget::modeWord(const QString& shown)
{
    static const int chain[] = {1614, 1615, 1616, 1617, 1618, 1619, 1061, 1620, 1621};
    static const char* const words[] = {"RealTimeMode", "OptimalMode", "IntervalMode", "Unlimited", "FrontalView",
                                        "MultiiView",   "Customize",   "StaticMode",   "MotionMode"};
    // The bound is the length of both arrays, which are matched by position; a new mode needs an
    // entry in each and a higher bound.
    for (int i = 0; i < 9; ++i)
        if (shown == LoadStringFromID(chain[i]))
            return QLatin1String(words[i]);
    return shown;
}

void ztSetupFDWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ztSetupFDWidget"));
    resize(964, 870);
    setWindowTitle(QStringLiteral("Form"));
    QHBoxLayout* outer = nullptr;
    QVBoxLayout* column = nullptr;
    QGridLayout* grid = beginForm(outer, column);

    auto label = [this](QLabel*& slot, const char* name) { return ZtRuleForm::label(this, slot, name); };
    auto combo = [this](QComboBox*& slot, const char* name) { return ZtRuleForm::combo(this, slot, name, 290); };
    auto spin = [this](QSpinBox*& slot, const char* name) { return ZtRuleForm::spin(this, slot, name); };
    auto toggle = [this](ZTAlarmConfigBtn*& slot, const char* name) { return ZtRuleForm::toggle(this, slot, name); };
    // The order of these calls fixes the row numbers: channel is 0, the switch 1, snap mode 5,
    // apply mode 6, snap number 7, frequency 8, roll to picture quality 9 to 12, the pixel sizes
    // 13 and 14, detection mode 15, rule kind 16, detection range 17 and rule type 18. Inserting a
    // row shifts the later ones, so the numbers in the functions below and the texts in init have
    // to move with it.
    auto addRow = [&](QLabel* l, QList<QWidget*> controls, bool direct) { this->addRow(grid, l, controls, direct); };
    addRow(label(m_LabFDchannel, "m_LabFDchannel"), {combo(m_CombFDchannel, "m_CombFDchannel")}, false);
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
    // The maximum is raised before the value is set, because a spin box clamps to its current
    // range; with Qt's default maximum of 99, the value 999999 would be cut to 99.
    m_SpinbFDminPixel->setMaximum(999999);
    m_SpinbFDminPixel->setValue(0);
    m_SpinbFDmaxPixel->setMaximum(999999);
    m_SpinbFDmaxPixel->setValue(999999);
    column->addLayout(grid);

    addHint(column, label(m_LabFDResHint, "m_LabFDResHint"), 198)->setSpacing(6);

    // Passes the addresses of the button members so that they can be filled in; the loop below
    // needs the finished buttons.
    addButtons(column, {{&m_BtnFDsave, "m_BtnFDsave"},
                        {&m_BtnFDrefresh, "m_BtnFDrefresh"},
                        {&m_BtnFDfrontalDefault, "m_BtnFDfrontalDefault"},
                        {&m_BtnFDmultiDefault, "m_BtnFDmultiDefault"}});
    for (QPushButton* b : {m_BtnFDsave, m_BtnFDrefresh, m_BtnFDfrontalDefault, m_BtnFDmultiDefault})
        b->setMaximumSize(60, 25);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addLayout(column);
    outer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->setStretch(1, 1);
}

void ztSetupFDWidget::init()
{
    fillBackground();
    // One text id per row, in the order of buildForm; the jump from 1609 to 1601 follows the rows,
    // where the pixel sizes come after picture quality.
    static const int texts[] = {1573, 75, 1594, 1595, 1596, 1597, 1598, 1599, 1600, 1606,
                                1607, 1608, 1609, 1601, 1602, 1603, 1604, 1605, 1610};
    // The cast relies on the first widget of a row being its label.
    for (int i = 0; i < m_rows.size(); ++i)
        static_cast<QLabel*>(m_rows[i].widgets.first())->setText(LoadStringFromID(texts[i]));
    m_BtnFDsave->setText(LoadStringFromID(224));
    m_BtnFDrefresh->setText(LoadStringFromID(1342));
    m_BtnFDfrontalDefault->setText(LoadStringFromID(1611));
    m_BtnFDmultiDefault->setText(LoadStringFromID(1612));
    m_LabFDResHint->hide();
    // With no device the page shows nothing to refresh either.
    setFormButtons(m_BtnFDrefresh, {m_BtnFDsave}, false);
    // Moves now arrive with no button held as well, so mouseMoveEvent has to cope with no drag
    // under way.
    setMouseTracking(true);
    m_snapshot = placeholder();
}

void ztSetupFDWidget::createConnect()
{
    connect(m_BtnFDenable, &ZTAlarmConfigBtn::statusChange, this, &ztSetupFDWidget::setBtnstatus);
    // textActivated reports the user's choices but not changes made by code, so filling the combo
    // boxes does not run these slots; updateInterface calls the ones it needs itself.
    connect(m_CombFDsnapMode, &QComboBox::textActivated, this, &ztSetupFDWidget::ChangeFDmodel);
    connect(m_CombFDapplyMode, &QComboBox::textActivated, this, &ztSetupFDWidget::ChangeFDContorl);
    // The type decides the arrow on the line and the range decides whether the area is drawn, so
    // both need a repaint but no change of rows.
    connect(m_CombFDruleType, &QComboBox::textActivated, this, [this] { update(); });
    connect(m_CombFDdetectionRange, &QComboBox::textActivated, this, [this] { update(); });
    connect(m_CombFDchannel, &QComboBox::textActivated, this, &ztSetupFDWidget::currentFDChannelChange);
    connect(m_CombFDruleKind, &QComboBox::textActivated, this, &ztSetupFDWidget::rKindChange);
    // The arguments are quality, pitch, roll and yaw, in that order: here pitch and roll 30 and
    // yaw 45.
    connect(m_BtnFDfrontalDefault, &QPushButton::clicked, this, [this] { setDefaults(100, 30, 30, 45); });
    connect(m_BtnFDmultiDefault, &QPushButton::clicked, this, [this] { setDefaults(100, 180, 180, 180); });
    connect(m_BtnFDsave, &QPushButton::clicked, this, &ztSetupFDWidget::onSave);
    connect(m_BtnFDrefresh, &QPushButton::clicked, this, &ztSetupFDWidget::refreshReq);
}

// ---- form

void ztSetupFDWidget::setRowVisible(int row, bool visible)
{
    setRowShown(row, visible);
    // The cached size hints would still count a row that was just hidden or miss one just shown,
    // so the layout has to measure again.
    if (layout())
        layout()->invalidate();
}

// The two default buttons stand outside the rows, so hiding the rows does not reach them.
void ztSetupFDWidget::hideWidget()
{
    ztRulePageBase::hideWidget();
    m_BtnFDfrontalDefault->hide();
    m_BtnFDmultiDefault->hide();
}

void ztSetupFDWidget::analysisData(const QJsonObject& reply)
{
    readValues(reply, fdMembers());
}

// Shows a channel by walking its ranges: a setting the device gives no range for gets no row,
// whatever the value map holds. The mode slots are called directly after their combo boxes are
// filled, since the rows that depend on them follow the chosen text.
void ztSetupFDWidget::updateInterface(QString key)
{
    if (!beginShow(m_CombFDchannel, key))
        return;
    // Selection, line flag and box belong to the channel shown before; left in place, they would
    // let a press hit a line that is no longer drawn.
    m_area.resetSelection();
    m_bLineSelected = m_bLinePresent = false;
    m_lineBox = QRect();
    m_snapshot = placeholder();
    layout()->invalidate();
    const QMap<QString, QJsonObject> range = m_rangeMap.value(key);
    const QMap<QString, QVariant> values = m_valueMap.value(key);

    // The modes show the rows of the others.
    const QList<SpinMember> spins{{"snap_frequency", m_SpinbFDsnapFrequency, m_LabFDsnapFrequencyRange, -1},
                                  {"min_pixel", m_SpinbFDminPixel, m_LabFDminPixelRange, 13},
                                  {"max_pixel", m_SpinbFDmaxPixel, m_LabFDmaxPixelRange, 14},
                                  {"roll_range", m_SpinbFDrollRange, m_LabFDrollRangerange, -1},
                                  {"pitch_range", m_SpinbFDpitchRange, m_LabFDpitchRangerange, -1},
                                  {"yaw_range", m_SpinbFDyawRange, m_LabFDyawRangerange, -1},
                                  {"picture_quality", m_SpinbFDpictureQuality, m_LabFDpictureQualityRange, -1}};
    // Spin boxes listed with -1 are filled here without a row of their own to show, because
    // ChangeFDmodel and ChangeFDContorl decide on those rows.
    for (auto it = range.begin(); it != range.end(); ++it) {
        const QString& k = it.key();
        const QJsonObject& r = it.value();
        if (k == QLatin1String("switch")) {
            setRowVisible(1, true);
            const bool on = values.value(k).toBool();
            m_BtnFDenable->setBtnStatus(on);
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
            fillChoices(m_CombFDsnapMode, r, values.value(k).toString(), &shownText);
            setRowVisible(5, true);
            ChangeFDmodel(m_CombFDsnapMode->currentText());
        } else if (k == QLatin1String("snap_num")) {
            // Row 7 is not shown here; it appears when the snap mode is the interval mode.
            fillChoices(m_CombFDsnapNum, r, values.value(k).toString(), &shownText);
        } else if (k == QLatin1String("apply_mode")) {
            fillChoices(m_CombFDapplyMode, r, values.value(k).toString(), &shownText);
            ChangeFDContorl(m_CombFDapplyMode->currentText());
            setRowVisible(6, true);
        } else if (k == QLatin1String("detection_mode")) {
            fillChoices(m_CombFDdetectionMode, r, values.value(k).toString(), &shownText);
            setRowVisible(15, true);
        } else if (k == QLatin1String("rule_info")) {
            const QJsonObject rule = values.value(k).toJsonObject();
            fillChoices(m_CombFDruleKind, r.value("rule_kind").toObject(), rule.value("rule_kind").toString(),
                        &shownText);
            // Chooses between rows 17 and 18 before their combo boxes are filled; filling does not
            // affect which one is shown.
            rKindChange(m_CombFDruleKind->currentText());
            setRowVisible(16, true);
            fillChoices(m_CombFDdetectionRange, r.value("detection_range").toObject(),
                        rule.value("detection_range").toString(), &shownText);
            // No translation here: the direction is shown as the device words it, and paintLine
            // and formValue use that same text.
            fillChoices(m_CombFDruleType, r.value("rule_type").toObject(), rule.value("rule_type").toString());
        } else if (showSpin(spins, k, r, values.value(k))) {
            layout()->invalidate();
        }
    }
    endShow();
}

// Snap number and frequency, rows 7 and 8, apply to the interval mode (text 1616) alone. The
// comparison is with the shown text, as the combo box hands over no device word.
void ztSetupFDWidget::ChangeFDmodel(const QString& text)
{
    const bool interval = text == LoadStringFromID(1616);
    setRowVisible(7, interval);
    setRowVisible(8, interval);
}

// Rows 9 to 12, the three angles and the picture quality, can be edited only in the custom mode,
// and the two buttons that preset them come and go with the rows.
void ztSetupFDWidget::ChangeFDContorl(const QString& text)
{
    const bool custom = text == LoadStringFromID(1061);
    for (int row = 9; row <= 12; ++row)
        setRowVisible(row, custom);
    m_BtnFDfrontalDefault->setVisible(custom);
    m_BtnFDmultiDefault->setVisible(custom);
}

// A rectangle has a detection range and a line has a direction, so one row replaces the other. For
// another kind both rows stay as they were. The repaint switches the drawn shape.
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

// Enables or greys the settings along with the main switch. The channel box and the switch itself
// are left out, otherwise a channel that is off could not be turned on again or left.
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

// Fills the form and sends nothing. Values are clamped to the spin boxes' ranges: 180 becomes 90
// where the maximum is 90.
void ztSetupFDWidget::setDefaults(int quality, int pitch, int roll, int yaw)
{
    m_SpinbFDpictureQuality->setValue(quality);
    m_SpinbFDpitchRange->setValue(pitch);
    m_SpinbFDrollRange->setValue(roll);
    m_SpinbFDyawRange->setValue(yaw);
}

void ztSetupFDWidget::currentFDChannelChange(const QString& text)
{
    // The unfinished area is dropped first, so that it is gone before the page moves to the other
    // channel.
    dropHalfDrawnArea(m_area);
    switchChannel(text);
}

void ztSetupFDWidget::onSave()
{
    // An empty text means that no channel is listed, so there is nothing to store.
    const QString key = m_CombFDchannel->currentText();
    if (key.isEmpty())
        return;
    // A channel the device sent no settings for, or a refused form, sends nothing.
    if (storeForm(key))
        emit saveReq();
}

bool ztSetupFDWidget::formAccepted()
{
    const int lo = m_SpinbFDminPixel->value();
    const int hi = m_SpinbFDmaxPixel->value();
    // The sizes must differ: 100 and 101 pass, 100 and 100 are refused with a message.
    if (lo < hi)
        return true;
    qCDebug(ztDebugLog) << "FD form refused, max:" << hi << "min:" << lo;
    Msg().error(LoadStringFromID(1853));
    return false;
}

// Gives the value to store for one member, read from its control. Combo texts are turned back into
// device words; a member with no control here returns kept, so its stored value survives a save.
QVariant ztSetupFDWidget::formValue(const QString& k, const QVariant& kept) const
{
    if (k == QLatin1String("snap_mode"))
        return modeWord(m_CombFDsnapMode->currentText());
    if (k == QLatin1String("snap_num"))
        return modeWord(m_CombFDsnapNum->currentText());
    if (k == QLatin1String("apply_mode"))
        return modeWord(m_CombFDapplyMode->currentText());
    if (k == QLatin1String("detection_mode"))
        return modeWord(m_CombFDdetectionMode->currentText());
    if (k == QLatin1String("switch"))
        return m_BtnFDenable->getBtnStatus();
    if (k == QLatin1String("iva_lines"))
        return m_BtnFDdynamic->getBtnStatus();
    if (k == QLatin1String("face_enhance"))
        return m_BtnFDenhance->getBtnStatus();
    if (k == QLatin1String("face_attribute"))
        return m_BtnFDattribute->getBtnStatus();
    const QList<std::pair<const char*, QSpinBox*>> spins{
        {"snap_frequency", m_SpinbFDsnapFrequency}, {"min_pixel", m_SpinbFDminPixel},
        {"max_pixel", m_SpinbFDmaxPixel},           {"roll_range", m_SpinbFDrollRange},
        {"pitch_range", m_SpinbFDpitchRange},       {"yaw_range", m_SpinbFDyawRange},
        {"picture_quality", m_SpinbFDpictureQuality}};
    for (const auto& s : spins)
        if (k == QLatin1String(s.first))
            return s.second->value();
    if (k == QLatin1String("rule_info")) {
        // Starting from the stored object keeps rule_rect and rule_line, which the mouse has
        // already written there, along with members the form does not show.
        QJsonObject rule = kept.toJsonObject();
        rule.insert("detection_range", detectionRangeWord(m_CombFDdetectionRange->currentText()));
        rule.insert("rule_type", m_CombFDruleType->currentText());
        const QString kind = m_CombFDruleKind->currentText();
        // modeWord does not know these two texts, so they are converted here; another kind is
        // stored as shown.
        rule.insert("rule_kind", kind == LoadStringFromID(1622)   ? QStringLiteral("Rect")
                                 : kind == LoadStringFromID(1623) ? QStringLiteral("Line")
                                                                  : kind);
        return rule;
    }
    return kept;
}

QJsonObject ztSetupFDWidget::getJsonObject() const
{
    return setBody(fdMembers());
}

// ---- editor

QPoint ztSetupFDWidget::picturePoint(const QPointF& pos) const
{
    // Halves round up.
    return QPoint(int(std::floor(pos.x() + 0.5)), int(std::floor(pos.y() + 0.5))) - m_picOffset;
}

bool ztSetupFDWidget::insidePicture(QPoint p) const
{
    // Both far edges count as inside: on a picture 500 wide, x = 500 is accepted, one past the
    // last pixel.
    return p.x() >= 0 && p.x() <= m_snapshot.width() && p.y() >= 0 && p.y() <= m_snapshot.height();
}

// The upper limits of the device's coordinates, for the rectangle and then for the line. The limit
// of the first point stands for both ends of a shape. Zero or less means that the shape cannot be
// mapped, which the callers test before scaling.
void ztSetupFDWidget::extents(int& xr, int& yr, int& xl, int& yl) const
{
    xr = ruleExtent("rule_rect", "x1");
    yr = ruleExtent("rule_rect", "y1");
    xl = ruleExtent("rule_line", "x1");
    yl = ruleExtent("rule_line", "y1");
}

// Replaces both shapes and keeps the other members of the rule. Callers first check that the
// channel is in the map, since the index operator would otherwise create an entry for it.
void ztSetupFDWidget::writeRule(const QJsonObject& rect, const QJsonObject& line)
{
    QJsonObject rule = ruleObject();
    rule.insert("rule_rect", rect);
    rule.insert("rule_line", line);
    m_valueMap[m_curChannel].insert("rule_info", rule);
}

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

// Decides what a press starts. The area has its own drag state in m_area; the line uses
// m_nDragMode: -1 for none, 6 for drawing a new line, 7 and 8 for dragging its first or second
// end, and 9 for moving it whole. The move and release handlers act on what is chosen here.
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
    // Covers the same square as the circle in drawHandle: for an end at x = 100, it takes x from
    // 94 to 105.
    auto inHandle = [&p](QPoint h) { return QRect(h.x() - 6, h.y() - 6, 12, 12).contains(p); };
    // The area: a drawing under way takes its clicks whatever the kind shows.
    if (m_area.dragMode != -1 || (m_nDragMode == -1 && isRectKind())) {
        const ZtAreaCore::Result r = m_area.press(p, rect, areaFrame(), fullScreen());
        // Only a Write result changed the rectangle and needs storing; other results apart from
        // Nothing just call for a repaint.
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
            // The flag comes from the last paint. With no line shown, the press becomes the first
            // end of a new one.
            if (!m_bLinePresent) {
                m_nDragMode = 6;
            } else if (m_lineBox.isValid() && m_lineBox.contains(p)) {
                // A click on the box toggles the selection and starts no drag. It is tested before
                // the handles because the box begins at the first end and overlaps its handle.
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
                    // The line gets a band 7 pixels to either side as its hit area. The shift goes
                    // across the line: a line from (10,100) to (200,103) differs by 3 in height,
                    // so it is widened up and down, giving corners (10,93), (200,96), (200,110)
                    // and (10,107). Shifted sideways, such a flat line would have almost no band
                    // to hit.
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
    // m_pressPoint anchors a new line, while m_lastPoint is the base from which the next move is
    // measured.
    if (m_nDragMode != -1)
        m_pressPoint = m_lastPoint = p;
    writeRule(rect, line);
    update();
}

void ztSetupFDWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = picturePoint(event->localPos());
    // An area drag is handled before the test for the picture's bounds, so m_area also receives
    // points outside it.
    if (m_area.dragMode != -1) {
        if (!m_valueMap.contains(m_curChannel))
            return;
        const QJsonObject rule = ruleObject();
        QJsonObject rect = rule.value("rule_rect").toObject();
        ZtAreaCore::Frame frame = areaFrame();
        frame.wholeToZeroEdge = true;
        if (m_area.move(p, rect, frame) == ZtAreaCore::Write) {
            writeRule(rect, rule.value("rule_line").toObject());
            update();
        }
        return;
    }
    if (!insidePicture(p))
        return;
    m_curPoint = p;
    const QPoint d = p - m_lastPoint;
    // Small moves are ignored without advancing m_lastPoint, so slow dragging adds up: of two
    // steps of 2 pixels the first is skipped and the second counts as 4.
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
    const bool lineOk = xl > 0 && yl > 0;
    auto inside = [W, H](QPoint q) { return q.x() >= 0 && q.x() <= W && q.y() >= 0 && q.y() <= H; };
    switch (m_nDragMode) {
    case 6:
        if (lineOk) {
            // Both ends are rewritten on each move, the first from the press point, so nothing of
            // an earlier line remains.
            line.insert("x1", toDevice(m_pressPoint.x(), xl, W));
            line.insert("y1", toDevice(m_pressPoint.y(), yl, H));
            line.insert("x2", toDevice(m_curPoint.x(), xl, W));
            line.insert("y2", toDevice(m_curPoint.y(), yl, H));
        }
        break;
    case 7:
    case 8:
        if (lineOk) {
            // mx and my name the dragged end, ox and oy the end that stays put.
            const char* mx = m_nDragMode == 7 ? "x1" : "x2";
            const char* my = m_nDragMode == 7 ? "y1" : "y2";
            const char* ox = m_nDragMode == 7 ? "x2" : "x1";
            const char* oy = m_nDragMode == 7 ? "y2" : "y1";
            int x = toDevice(m_curPoint.x(), xl, W), y = toDevice(m_curPoint.y(), yl, H);
            // Two equal ends would read as no line, so an end dropped on the other is pushed off
            // by one device unit: onto (50,60) it becomes (51,61).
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
            // The step is taken only if both ends stay in the picture; otherwise it is left out
            // entirely, so the line is not squeezed at the edge.
            if (inside(e1 + d) && inside(e2 + d)) {
                // The offset is converted once and added to both ends, so length and slope in
                // device units do not drift.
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
    m_lastPoint = m_curPoint;
    update();
}

// Ends the line drag. A newly drawn line whose ends fall on the same device point is stored as
// four zeros, so that no stray point stays in the rule.
void ztSetupFDWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (m_nDragMode == 6 && m_valueMap.contains(m_curChannel)) {
        const QJsonObject rule = ruleObject();
        QJsonObject line = rule.value("rule_line").toObject();
        if (fdInt(line, "x1") == fdInt(line, "x2") && fdInt(line, "y1") == fdInt(line, "y2")) {
            for (const char* k : {"x1", "y1", "x2", "y2"})
                line.insert(QLatin1String(k), 0);
            QJsonObject r = rule;
            r.insert("rule_line", line);
            m_valueMap[m_curChannel].insert("rule_info", r);
        }
    }
    m_area.release();
    m_nDragMode = -1;
    update();
}

// Leaves the brush empty and puts back the caller's pen, so that drawing can go on in the line's
// colour.
void ztSetupFDWidget::drawHandle(QPainter& p, QPoint c, const QPen& restore)
{
    p.setPen(fdPen(kFdBlack, 2));
    p.setBrush(kFdRed);
    p.drawEllipse(QRect(c.x() - 6, c.y() - 6, 12, 12));
    p.setBrush(Qt::NoBrush);
    p.setPen(restore);
}

// Draws a 17 pixel box at a shape's point and returns its rectangle for hit testing. It opens
// toward the middle of the picture so that a point near an edge still gets a visible box: in a
// picture 700 wide, x = 100 gives a box from 100, x = 500 one from 483.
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

void ztSetupFDWidget::drawCheck(QPainter& p, const QRect& b)
{
    // right() and bottom() are the last pixels inside, so a 17 pixel box at (100,50) ends at
    // (116,66) and the tick runs (102,58), (108,64), (114,52).
    const int l = b.left(), t = b.top(), r = b.right(), bo = b.bottom();
    p.setPen(fdPen(kFdYellow, 2));
    p.drawLine(QPoint(l + 2, t + (bo - t) / 2), QPoint(l + (r - l) / 2, bo - 2));
    p.drawLine(QPoint(l + (r - l) / 2, bo - 2), QPoint(r - 2, t + 2));
}

void ztSetupFDWidget::paintEvent(QPaintEvent* event)
{
    ztRulePageBase::paintEvent(event);
    // Values and ranges are both needed, since a shape's coordinates mean nothing without the
    // extents they are scaled by.
    if (!m_valueMap.contains(m_curChannel) || !m_rangeMap.contains(m_curChannel))
        return;
    const QJsonObject rule = ruleObject();
    QPainter p(this);
    // The picture sits 30 pixels to the right of the channel box. The shapes are drawn in the
    // picture's own coordinates, the ones picturePoint gives for the mouse.
    beginPicture(p, QPoint(m_CombFDchannel->x() + m_CombFDchannel->width() + 30, 30));
    int xr, yr, xl, yl;
    extents(xr, yr, xl, yl);
    // A shape whose range gives no positive extent cannot be placed: only the picture.
    if (isRectKind()) {
        if (xr > 0 && yr > 0)
            paintRect(p, rule.value("rule_rect").toObject(), xr, yr);
    } else if (xl > 0 && yl > 0) {
        paintLine(p, rule.value("rule_line").toObject(), xl, yl);
    }
}

void ztSetupFDWidget::paintRect(QPainter& p, const QJsonObject& rect, int, int)
{
    // With the full screen range no area is drawn, but the stored rectangle is left untouched and
    // reappears when the range changes back.
    if (fullScreen())
        return;
    m_area.paint(p, rect, areaFrame(), LoadStringFromID(1061), QRect(0, -30, 500, 30), QPoint(0, -5));
}

void ztSetupFDWidget::paintLine(QPainter& p, const QJsonObject& line, int xl, int yl)
{
    const int x1 = fdInt(line, "x1"), y1 = fdInt(line, "y1"), x2 = fdInt(line, "x2"), y2 = fdInt(line, "y2");
    // Equal ends stand for no line, which covers both the four zeros from a release and members
    // that are missing.
    if (x1 == x2 && y1 == y2)
        return;
    // Set while painting so that a press goes by what the user sees; mousePressEvent then selects
    // or drags this line instead of starting a new one.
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
    // Kept for the next press, which tests it to toggle the selection.
    m_lineBox = selectionBox(p, P1);
    // Number badge beside the box, toward the middle of the picture.
    const int hw = W / 2, hh = H / 2;
    // The badge touches the box on its inner side: for x = 500 in the right half the box starts at
    // 483 and the 16 pixel badge covers 467 to 483.
    const int bx = P1.x() < hw ? P1.x() + 17 : P1.x() - 33;
    const int by = P1.y() < hh ? P1.y() : P1.y() - 16;
    p.setBrush(QColor(255, 255, 255, 255));
    p.drawEllipse(QRect(bx, by, 16, 16));
    p.setBrush(Qt::NoBrush);
    p.drawText(QPoint(P1.x() < hw ? P1.x() + 21 : P1.x() - 30, P1.y() < hh ? P1.y() + 14 : P1.y() - 3),
               QStringLiteral("1"));
    QPoint B, A;
    // B is filled before A. The letters and the arrow share these two points, so swapping them
    // would reverse the direction shown.
    getVerline(P1, P2, B, A);
    p.setPen(fdPen(kFdYellow, 1));
    p.drawText(A + QPoint(1, 1), QStringLiteral("A"));
    p.drawText(B + QPoint(1, 1), QStringLiteral("B"));
    const QString type = m_CombFDruleType->currentText();
    // Another type, such as one for both directions, gets the letters but no arrow.
    if (type == QLatin1String("A->B") || type == QLatin1String("B->A")) {
        const QPoint M((P1.x() + P2.x()) / 2, (P1.y() + P2.y()) / 2);
        const QPoint T = type == QLatin1String("A->B") ? B : A;
        p.setPen(fdPen(QColor(80, 241, 241, 255), 1));
        p.drawLine(M, T);
        // Q lies an eighth of the shaft back from the tip and sets the size of the arrow head:
        // from M (100,100) to T (100,140) it is (100,135). Turning by 45 and 315 degrees gives the
        // two strokes of the head.
        const QPoint Q(int(M.x() + (T.x() - M.x()) * 7.0 / 8.0), int(M.y() + (T.y() - M.y()) * 7.0 / 8.0));
        QPoint h1, h2;
        PointRotate(Q, T, 45, h1);
        PointRotate(Q, T, 315, h2);
        p.drawLine(T, h1);
        p.drawLine(T, h2);
    }
    // Drawn last so that the badge, letters and arrow do not cover the tick.
    if (m_bLineSelected)
        drawCheck(p, m_lineBox);
}
