/*
 * Keeps the device's detection rules for each channel in two maps, one with the permitted ranges
 * and one with the current values, and lets the user edit them through a form and with the mouse
 * on the channel's snapshot. analysisRange and analysisData fill the maps from replies,
 * updateInterface builds the form for one channel from them, and getJsonObject turns the value map
 * back into a request. Drawn geometry, rule type and deletions go into the value map at once,
 * while the other controls are copied there by saveChannelConfig, which has to run before the
 * channel changes or a request is built. Painting and mouse handling depend on each other:
 * paintEvent records where the picture and the rule boxes lie, and the mouse handlers test clicks
 * against those records. Geometry is stored in device units and scaled to the snapshot's size for
 * drawing and hit tests.
 */
#include "ztsetuprulepage.h"

#include "ztareacore.h"

#include "cxmllanguage.h"
#include "ztaiconfirm.h"
#include "ztalarmconfigbtn.h"
#include "ztrulegeometry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

using namespace ZtRuleGeometry;

namespace {

// Prefix of the rule entries in both maps, and also the name of the field that getJsonObject adds
// to each rule it sends.
const char* const kRulePageKey = "rule_number";
// An entry of the page's own, kept in the maps beside the device's keys to remember which rule
// number is picked. It does not contain the prefix above, so the code that looks for rule entries
// passes over it.
const char* const kRulePageCurrent = "current RNumber";

// ruleKey(2) gives "rule_number2", the key of rule 2 in both the range map and the value map.
QString ruleKey(int n)
{
    return QLatin1String(kRulePageKey) + QString::number(n);
}

// The words the device uses for a scene and a target kind, by text number.
// A word without a text is shown as the device wrote it and sent back so;
// an empty one is shown as not set and goes back empty.
constexpr int kTextNotSet = 10304;

QString sceneText(const QString& word)
{
    if (word == QLatin1String("Indoor"))
        return LoadStringFromID(1635);
    if (word == QLatin1String("Outdoor"))
        return LoadStringFromID(1634);
    return word.isEmpty() ? LoadStringFromID(kTextNotSet) : word;
}

// Compares with the texts as they load now, so the way back to the device's word works while the
// language is the one in which the box was filled.
QString sceneWord(const QString& text)
{
    if (text == LoadStringFromID(1635))
        return QStringLiteral("Indoor");
    if (text == LoadStringFromID(1634))
        return QStringLiteral("Outdoor");
    if (text == LoadStringFromID(kTextNotSet))
        return QString();
    return text;
}

// The two arrays run in parallel: the text at an index belongs to the word at the same index. A
// new kind needs an entry in both, a higher loop limit in kindText and kindWord, and its number in
// the list that updateInterface passes to fillWords.
const int kRulePageKindTexts[] = {42, 1626, 1627, 1628};
const char* const kRulePageKindWords[] = {"Off", "Pedestrian", "Vehicle", "Pedestrian & Vehicle"};

QString kindText(const QString& word)
{
    for (int i = 0; i < 4; ++i)
        if (word == QLatin1String(kRulePageKindWords[i]))
            return LoadStringFromID(kRulePageKindTexts[i]);
    return word.isEmpty() ? LoadStringFromID(kTextNotSet) : word;
}

QString kindWord(const QString& text)
{
    for (int i = 0; i < 4; ++i)
        if (text == LoadStringFromID(kRulePageKindTexts[i]))
            return QLatin1String(kRulePageKindWords[i]);
    if (text == LoadStringFromID(kTextNotSet))
        return QString();
    return text;
}

// Fixed entries, plus the device's own word when it has no text.
void fillWords(QComboBox* box, const QList<int>& texts, const QString& shown)
{
    for (int t : texts)
        box->addItem(LoadStringFromID(t));
    // With the device's own word added here, the lookup below finds an entry, and saving an
    // untouched form gives back the word that came in.
    if (box->findText(shown, Qt::MatchExactly) < 0)
        box->addItem(shown);
    box->setCurrentIndex(box->findText(shown, Qt::MatchExactly));
}

} // namespace

ztSetupRulePage::ztSetupRulePage(Shape shape, QWidget* parent) : ztRulePageBase(parent), m_shape(shape)
{
    if (shape == Shape::Line)
        resize(783, 519);
    else
        resize(836, 554);
    // An area is drawn with separate clicks, so moves must arrive while no button is held for the
    // next corner to follow the cursor. A line is drawn with the button down and gets its moves
    // without tracking.
    setMouseTracking(shape == Shape::Area);
    auto label = [this](const char* name, int text) {
        auto* l = new QLabel(LoadStringFromID(text), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(290);
        return c;
    };
    auto toggle = [this](const char* name) {
        auto* b = new ZTAlarmConfigBtn(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_LabChannel = label("m_LabChannel", 1572);
    m_ComboxChannel = combo("m_ComboxChannel");
    m_LabEnable = label("m_LabEnable", 75);
    m_BtnEnable = toggle("m_BtnEnable");
    m_LabSensitivity = label("m_LabSensitivity", 1625);
    m_ComboxSensitivity = combo("m_ComboxSensitivity");
    m_LabScene = label("m_LabScene", 1593);
    m_ComboxScene = combo("m_ComboxScene");
    m_LabDMarking = label("m_LabDMarking", 1594);
    m_BtnDMaking = toggle("m_BtnDMaking");
    m_LabDType = label("m_LabDType", 1554);
    m_ComboxDType = combo("m_ComboxDType");
    m_LabRNumber = label("m_LabRNumber", 1631);
    m_ComboxRNumber = combo("m_ComboxRNumber");
    m_LabRSwitch = label("m_LabRSwitch", 1632);
    m_BtnRSwitch = toggle("m_BtnRSwitch");
    m_LabRType = label("m_LabRType", 1610);
    m_ComboxRType = combo("m_ComboxRType");
    m_LabResHint = new QLabel(this);
    m_LabResHint->setObjectName(QStringLiteral("m_LabResHint"));
    m_LabResHint->setWordWrap(true);
    m_BtnSave = new QPushButton(LoadStringFromID(224), this);
    m_BtnSave->setObjectName(QStringLiteral("m_BtnSave"));
    m_BtnSave->setMinimumSize(60, 25);
    m_BtnRefresh = new QPushButton(LoadStringFromID(1342), this);
    m_BtnRefresh->setObjectName(QStringLiteral("m_BtnRefresh"));
    m_BtnRefresh->setMinimumSize(60, 25);
    m_BtnDelete = new QPushButton(LoadStringFromID(54), this);
    m_BtnDelete->setObjectName(QStringLiteral("m_BtnDelete"));
    m_BtnDelete->setFixedSize(80, 30);
    m_BtnDeleteAll = new QPushButton(LoadStringFromID(1613), this);
    m_BtnDeleteAll->setObjectName(QStringLiteral("m_BtnDeleteAll"));
    m_BtnDeleteAll->setFixedSize(80, 30);

    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(25);
    m_grid->setVerticalSpacing(20);
    // The row index is used as a fixed number elsewhere: updateInterface shows row 1 for the
    // switch, 2 for sensitivity, 3 for the scene, 4 for the marking, 5 for the detection type and
    // 6 to 8 for the rule. Moving a row here means changing those numbers too.
    QWidget* rows[9][2] = {{m_LabChannel, m_ComboxChannel},         {m_LabEnable, m_BtnEnable},
                           {m_LabSensitivity, m_ComboxSensitivity}, {m_LabScene, m_ComboxScene},
                           {m_LabDMarking, m_BtnDMaking},           {m_LabDType, m_ComboxDType},
                           {m_LabRNumber, m_ComboxRNumber},         {m_LabRSwitch, m_BtnRSwitch},
                           {m_LabRType, m_ComboxRType}};
    for (int r = 0; r < 9; ++r) {
        m_grid->addWidget(rows[r][0], r, 0);
        m_grid->addWidget(rows[r][1], r, 1, Qt::AlignLeft);
    }
    auto* left = new QVBoxLayout;
    left->setContentsMargins(20, 15, 0, 20);
    left->addLayout(m_grid);
    // Has no size until a hint is shown, when updateInterface or refreshTimeOut gives it a height
    // of 5.
    m_hintSpacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    left->addSpacerItem(m_hintSpacer);
    left->addWidget(m_LabResHint);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_BtnSave);
    buttons->addWidget(m_BtnRefresh);
    buttons->addStretch(1);
    left->addSpacing(10);
    left->addLayout(buttons);
    left->addStretch(1);

    hLayout_deleteButton = new QHBoxLayout;
    hLayout_deleteButton->setSpacing(20);
    hLayout_deleteButton->addWidget(m_BtnDelete);
    hLayout_deleteButton->addWidget(m_BtnDeleteAll);
    vLayout_deleteButton = new QVBoxLayout;
    vLayout_deleteButton->addLayout(hLayout_deleteButton);
    vLayout_deleteButton->addStretch(1);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(30);
    outer->addLayout(left);
    outer->addLayout(vLayout_deleteButton);
    outer->addStretch(1);

    fillBackground();
    // A picture has to be set before placeDeleteButtons, which works out the margins from its
    // size.
    snapshot = placeholder();
    m_snapshot = snapshot;
    placeDeleteButtons();

    connect(m_BtnEnable, &ZTAlarmConfigBtn::statusChange, this, &ztSetupRulePage::OnEnableBtnClicked);
    // textActivated fires when the user picks an entry and not on setCurrentIndex, so filling the
    // boxes in updateInterface does not run these handlers.
    connect(m_ComboxRNumber, &QComboBox::textActivated, this, &ztSetupRulePage::rNumberItemChange);
    connect(m_ComboxRType, &QComboBox::textActivated, this, &ztSetupRulePage::rTypeChange);
    connect(m_BtnDelete, &QPushButton::clicked, this, &ztSetupRulePage::OnDeleteBtnClicked);
    connect(m_BtnDeleteAll, &QPushButton::clicked, this, &ztSetupRulePage::OnDeleteAllBtnClicked);
    connect(m_ComboxChannel, &QComboBox::textActivated, this, &ztSetupRulePage::curChannelChange);
    connect(m_BtnRefresh, &QPushButton::clicked, this, &ztSetupRulePage::refreshReq);
    // getJsonObject reads the value map and not the controls, so the form has to be stored before
    // the signal goes out.
    connect(m_BtnSave, &QPushButton::clicked, this, [this] {
        saveChannelConfig(currentChannel);
        emit saveReq();
    });
}

// ---- replies

void ztSetupRulePage::clearData()
{
    rangeByChannel.clear();
    valuesByChannel.clear();
}

void ztSetupRulePage::analysisRange(const QJsonObject& reply)
{
    // An empty reply keeps the ranges already held. A reply that has content but no channels
    // clears them, and updateInterface then shows a hint in place of the form.
    if (reply.isEmpty())
        return;
    rangeByChannel.clear();
    // Ranges are nested one level deeper than values: each object here wraps its children in
    // "items", which the value reply read by analysisData does not.
    const QJsonObject channels = reply.value("data").toObject().value("channel_info").toObject().value("items").toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        QMap<QString, QVariant> range;
        const QJsonObject items = it.value().toObject().value("items").toObject();
        for (auto k = items.begin(); k != items.end(); ++k) {
            const QString key = k.key();
            const QJsonObject r = k.value().toObject();
            if (key == QLatin1String("switch") || key == QLatin1String("iva_lines")) {
                range.insert(key, r);
            } else if (key == QLatin1String("sensitivity") || key == QLatin1String("scene") ||
                       key == QLatin1String("detection_type")) {
                range.insert(key, r.value("items").toArray());
            } else if (key == QLatin1String("rule_info")) {
                // The rules are lifted out of "rule_info" and stored beside the plain settings, so
                // "rule_number1" becomes a key of the channel itself. analysisData does the same,
                // which lets one key find both the range and the value of a rule.
                const QJsonObject rules = r.value("items").toObject();
                for (auto n = rules.begin(); n != rules.end(); ++n)
                    range.insert(n.key(), n.value().toObject().value("items").toObject());
                // updateInterface walks the range map, so the picked number needs an entry here to
                // be visited at all. The number it shows is taken from the value map.
                range.insert(QLatin1String(kRulePageCurrent), QStringLiteral("1"));
            }
        }
        rangeByChannel.insert(displayKey(it.key()), range);
    }
}

void ztSetupRulePage::analysisData(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    valuesByChannel.clear();
    const QJsonObject channels = reply.value("data").toObject().value("channel_info").toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        const QJsonObject ch = it.value().toObject();
        // A channel that carries a "reason" gets no values. It can still be listed from its
        // ranges, but painting, mouse edits and saving all stop when they find no entry for it.
        if (ch.contains(QLatin1String("reason")))
            continue;
        QMap<QString, QVariant> values;
        for (auto k = ch.begin(); k != ch.end(); ++k) {
            const QString key = k.key();
            if (key == QLatin1String("switch") || key == QLatin1String("iva_lines")) {
                values.insert(key, k.value().toBool());
            } else if (key == QLatin1String("sensitivity")) {
                values.insert(key, k.value().toInt());
            } else if (key == QLatin1String("scene") || key == QLatin1String("detection_type")) {
                values.insert(key, k.value().toString());
            } else if (key == QLatin1String("rule_info")) {
                const QJsonObject rules = k.value().toObject();
                for (auto n = rules.begin(); n != rules.end(); ++n)
                    values.insert(n.key(), n.value().toObject());
                // After each reply the page starts again with rule 1, whichever rule was picked
                // before.
                values.insert(QLatin1String(kRulePageCurrent), QStringLiteral("1"));
            }
        }
        valuesByChannel.insert(displayKey(it.key()), values);
    }
}

// ---- form

void ztSetupRulePage::setRowShown(int row, bool shown)
{
    // Both the label and the control are switched, so that a row appears or disappears as a whole.
    for (int c = 0; c < 2; ++c)
        if (QLayoutItem* item = m_grid->itemAtPosition(row, c))
            if (QWidget* w = item->widget())
                w->setVisible(shown);
}

// Brings the form back to blank before it is filled or replaced by a hint. Refresh is left visible
// so that the user can ask again. The boxes are emptied because updateInterface appends to them
// and would otherwise list entries twice.
void ztSetupRulePage::hideWidget()
{
    for (int r = 0; r < 9; ++r)
        setRowShown(r, false);
    m_LabResHint->hide();
    m_BtnSave->hide();
    m_BtnDelete->hide();
    m_BtnDeleteAll->hide();
    for (QComboBox* c : {m_ComboxChannel, m_ComboxSensitivity, m_ComboxScene, m_ComboxDType, m_ComboxRNumber,
                         m_ComboxRType})
        c->clear();
    m_hintSpacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout()->invalidate();
}

// Forgets selection, boxes and any half-finished drawing. Without this, a box painted for the
// former channel could still be hit by a click, or block a new drawing, before the next paint.
void ztSetupRulePage::resetDrawing()
{
    for (int i = 0; i < 4; ++i) {
        ruleSelected[i] = 0;
        ruleBoxShown[i] = 0;
        ruleBoxRect[i] = QRect();
    }
    drawingNew = false;
    editMode = -1;
    cornerCount = 0;
    pressPoint = cursorPoint = lastPoint = QPoint();
}

// Centres the two buttons under the picture. Each is 80 wide with a gap of 20, which makes 180: a
// picture 352 wide leaves 86 on each side. The top margin is the picture's height plus 36, that is
// the 30 above the picture and a gap of 6. paintEvent works back from the button to find the
// picture, so both must use the same numbers.
void ztSetupRulePage::placeDeleteButtons()
{
    vLayout_deleteButton->setContentsMargins(0, snapshot.height() + 36, 0, 0);
    const int side = (snapshot.width() - 180) / 2;
    hLayout_deleteButton->setContentsMargins(side, 0, side, 0);
}

void ztSetupRulePage::updateInterface(QString label)
{
    hideWidget();
    // Without ranges there is nothing to build a form from, so a hint is shown and the current
    // channel stays as it was.
    if (rangeByChannel.isEmpty()) {
        m_hintSpacer->changeSize(0, 5, QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_LabResHint->setText(LoadStringFromID(1147));
        m_LabResHint->show();
        update();
        return;
    }
    resetDrawing();
    // The old snapshot belongs to the former channel, so the placeholder stands in until setPixmap
    // brings a new one.
    snapshot = placeholder();
    m_snapshot = snapshot;
    placeDeleteButtons();
    if (label.isEmpty())
        label = rangeByChannel.firstKey();
    const QMap<QString, QVariant> range = rangeByChannel.value(label);
    const QMap<QString, QVariant> values = valuesByChannel.value(label);
    currentChannel = label;
    m_curChannel = label;
    m_ComboxChannel->addItems(rangeByChannel.keys());
    m_ComboxChannel->setCurrentIndex(m_ComboxChannel->findText(label, Qt::MatchExactly));
    setRowShown(0, true);
    m_BtnSave->show();
    m_BtnDelete->show();
    m_BtnDeleteAll->show();
    // The range map decides which rows appear: a setting with no range keeps its row hidden. The
    // map is sorted by key, so "current RNumber" comes before the "rule_number" entries, and the
    // picked rule stands first in the number box.
    for (auto it = range.begin(); it != range.end(); ++it) {
        const QString key = it.key();
        const QVariant value = values.value(key);
        if (key == QLatin1String("switch")) {
            m_BtnEnable->setBtnStatus(value.toBool());
            setRowShown(1, true);
        } else if (key == QLatin1String("iva_lines")) {
            m_BtnDMaking->setBtnStatus(value.toBool());
            setRowShown(4, true);
        } else if (key == QLatin1String("sensitivity")) {
            for (const QJsonValue& v : it.value().toJsonArray())
                m_ComboxSensitivity->addItem(QString::number(v.toInt()));
            // A value missing from the device's list leaves the box on its first entry.
            const int at = m_ComboxSensitivity->findText(QString::number(value.toInt()), Qt::MatchExactly);
            if (at >= 0)
                m_ComboxSensitivity->setCurrentIndex(at);
            setRowShown(2, true);
        } else if (key == QLatin1String("scene")) {
            fillWords(m_ComboxScene, {1635, 1634}, sceneText(value.toString()));
            setRowShown(3, true);
        } else if (key == QLatin1String("detection_type")) {
            fillWords(m_ComboxDType, {42, 1626, 1627, 1628}, kindText(value.toString()));
            setRowShown(5, true);
        } else if (key == QLatin1String(kRulePageCurrent)) {
            // rNumberItemChange stores the switch of the rule it leaves. On a fresh channel the
            // button still shows the state of the former channel's rule, so the number is cleared
            // first to keep that state out of the new channel.
            currentRuleNumber.clear();
            const QString n = value.toString();
            if (m_ComboxRNumber->findText(n, Qt::MatchExactly) < 0)
                m_ComboxRNumber->addItem(n);
            m_ComboxRNumber->setCurrentIndex(m_ComboxRNumber->findText(n, Qt::MatchExactly));
            rNumberItemChange(n);
            for (int r = 6; r <= 8; ++r)
                setRowShown(r, true);
        } else if (key.startsWith(QLatin1String(kRulePageKey))) {
            // Takes keys of the prefix plus one digit from 1 to 4: "rule_number3" adds "3", while
            // "rule_number12" is one character too long and is passed over. The findText test
            // stops the picked number, which is already in the box, from being added a second
            // time.
            const QString n = key.right(1);
            const int number = n.toInt();
            if (key.size() == int(qstrlen(kRulePageKey)) + 1 && number >= 1 && number <= 4 &&
                m_ComboxRNumber->findText(n, Qt::MatchExactly) < 0)
                m_ComboxRNumber->addItem(n);
        }
    }
    update();
    // Sent last, when the maps, the form and currentChannel already agree on the new channel.
    emit channelChange(currentChannel);
}

// Both maps are left as they were; the form alone gives way to the hint.
void ztSetupRulePage::refreshTimeOut()
{
    hideWidget();
    m_hintSpacer->changeSize(0, 5, QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_LabResHint->setText(LoadStringFromID(378));
    m_LabResHint->show();
    update();
}

// The picture's size sets the scale between screen and device units and the place of the buttons,
// so a new picture moves the buttons too. The stored rules stay correct because they are kept in
// device units.
void ztSetupRulePage::setPixmap(const QPixmap& picture)
{
    snapshot = picture;
    m_snapshot = picture;
    placeDeleteButtons();
    update();
}

void ztSetupRulePage::rNumberItemChange(QString number)
{
    const QMap<QString, QVariant> range = rangeByChannel.value(currentChannel);
    QMap<QString, QVariant> values = valuesByChannel.value(currentChannel);
    if (range.isEmpty() || values.isEmpty())
        return;
    // The switch button is shared by all the rules, so its state is written to the rule being left
    // before the button takes on the next rule's state. The rule type needs no such step, as
    // rTypeChange stores it when it is picked.
    if (!currentRuleNumber.isEmpty()) {
        const QString key = QLatin1String(kRulePageKey) + currentRuleNumber;
        QJsonObject rule = values.value(key).toJsonObject();
        rule.insert("rule_switch", m_BtnRSwitch->getBtnStatus());
        values.insert(key, rule);
        valuesByChannel.insert(currentChannel, values);
    }
    currentRuleNumber = number;
    const QString key = QLatin1String(kRulePageKey) + number;
    m_ComboxRType->clear();
    for (const QJsonValue& v : range.value(key).toJsonObject().value("rule_type").toObject().value("items").toArray())
        m_ComboxRType->addItem(v.toString());
    // Read from the same copy that was updated above, so picking the number that is already shown
    // keeps a switch the user has just changed.
    const QJsonObject rule = values.value(key).toJsonObject();
    const int at = m_ComboxRType->findText(rule.value("rule_type").toString(), Qt::MatchExactly);
    if (at >= 0)
        m_ComboxRType->setCurrentIndex(at);
    m_BtnRSwitch->setBtnStatus(rule.value("rule_switch").toBool());
    update();
}

// Stored at once and repainted, since the type decides which arrows are drawn on the rule.
void ztSetupRulePage::rTypeChange(QString type)
{
    QMap<QString, QVariant> values = valuesByChannel.value(currentChannel);
    if (values.isEmpty())
        return;
    const QString key = QLatin1String(kRulePageKey) + currentRuleNumber;
    QJsonObject rule = values.value(key).toJsonObject();
    rule.insert("rule_type", type);
    values.insert(key, rule);
    valuesByChannel.insert(currentChannel, values);
    update();
}

// Copies the controls into the channel's value map. It updates the entries that are there and adds
// none, so a setting the device did not report is not made up. The controls must still show the
// given channel when this runs.
void ztSetupRulePage::saveChannelConfig(const QString& label)
{
    if (!valuesByChannel.contains(label))
        return;
    QMap<QString, QVariant> values = valuesByChannel.value(label);
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("switch")) {
            it.value() = m_BtnEnable->getBtnStatus();
        } else if (key == QLatin1String("iva_lines")) {
            it.value() = m_BtnDMaking->getBtnStatus();
        } else if (key == QLatin1String("sensitivity")) {
            it.value() = m_ComboxSensitivity->currentText().toInt();
        } else if (key == QLatin1String(kRulePageCurrent)) {
            it.value() = m_ComboxRNumber->currentText();
        } else if (key == QLatin1String("scene")) {
            it.value() = sceneWord(m_ComboxScene->currentText());
        } else if (key == QLatin1String("detection_type")) {
            // The boxes hold translated texts, so the device's word is looked up again before it
            // is stored.
            it.value() = kindWord(m_ComboxDType->currentText());
        } else if (key.contains(QLatin1String(kRulePageKey)) && !currentRuleNumber.isEmpty() &&
                   key.endsWith(currentRuleNumber.right(1))) {
            // The switch is the one part of a rule still held in a control. Type and geometry are
            // already in the map and stay untouched, as do the other rules.
            QJsonObject rule = it.value().toJsonObject();
            rule.insert("rule_switch", m_BtnRSwitch->getBtnStatus());
            it.value() = rule;
        }
    }
    valuesByChannel.insert(label, values);
}

void ztSetupRulePage::curChannelChange(QString label)
{
    // Must come before updateInterface, which empties the boxes and moves currentChannel on; after
    // it, the edits to the old channel would be gone.
    saveChannelConfig(currentChannel);
    updateInterface(label);
}

// Builds the request from the value map for each channel held there, not just the one on show.
// Controls are not read, so unsaved form edits of the current channel are left out.
QJsonObject ztSetupRulePage::getJsonObject() const
{
    QJsonObject channels;
    for (auto ch = valuesByChannel.begin(); ch != valuesByChannel.end(); ++ch) {
        const QString chKey = channelKey(ch.key());
        const QMap<QString, QVariant>& values = ch.value();
        QJsonObject o;
        QJsonObject rules;
        for (auto it = values.begin(); it != values.end(); ++it) {
            const QString key = it.key();
            if (key == QLatin1String("switch") || key == QLatin1String("iva_lines")) {
                o.insert(key, it.value().toBool());
            } else if (key == QLatin1String("sensitivity")) {
                o.insert(key, it.value().toInt());
            } else if (key == QLatin1String("scene") || key == QLatin1String("detection_type")) {
                o.insert(key, it.value().toString());
            } else if (key.contains(QLatin1String(kRulePageKey))) {
                QJsonObject rule = it.value().toJsonObject();
                if (m_shape == Shape::Area) {
                    QJsonObject rect = rule.value("rule_rect").toObject();
                    QPoint c[4];
                    for (int k = 0; k < 4; ++k)
                        c[k] = QPoint(rect.value(QStringLiteral("x%1").arg(k + 1)).toInt(),
                                      rect.value(QStringLiteral("y%1").arg(k + 1)).toInt());
                    // A quadrangle that judgeRuleRect rejects goes into "rule_info" with all its
                    // corners at 0, the same form deleteRule gives a removed rule. The change is
                    // made on a copy, so the drawing stays on screen, where paintArea marks it
                    // with a warning.
                    if (!judgeRuleRect(c[0], c[1], c[2], c[3])) {
                        for (int k = 1; k <= 4; ++k) {
                            rect.insert(QStringLiteral("x%1").arg(k), 0);
                            rect.insert(QStringLiteral("y%1").arg(k), 0);
                        }
                        rule.insert("rule_rect", rect);
                    }
                }
                // The rule carries its own key as a field, for example "rule_number":
                // "rule_number2".
                rule.insert(kRulePageKey, key);
                rules.insert(key, rule);
            }
        }
        // The picked rule is sent a second time under "rule". With "2" picked, this reads the
        // entry "rule_number2".
        const QString current = QLatin1String(kRulePageKey) + values.value(QLatin1String(kRulePageCurrent)).toString();
        QJsonObject rule = values.value(current).toJsonObject();
        rule.insert(kRulePageKey, current);
        o.insert("rule", rule);
        o.insert("page", m_shape == Shape::Line ? "chn_lcd" : "chn_pid");
        o.insert("chn_index", chKey);
        o.insert("rule_info", rules);
        channels.insert(chKey, o);
    }
    return envelope(QJsonObject{{"channel_info", channels}, {"page_type", "ChannelConfig"}});
}

// Greys out the settings while detection is off. The channel box, Save, the delete buttons and
// drawing on the picture stay usable.
void ztSetupRulePage::OnEnableBtnClicked(bool on)
{
    for (QComboBox* c : {m_ComboxSensitivity, m_ComboxScene, m_ComboxDType, m_ComboxRNumber, m_ComboxRType})
        c->setEnabled(on);
    m_BtnDMaking->setEnable(on);
    m_BtnRSwitch->setEnable(on);
}

void ztSetupRulePage::OnDeleteBtnClicked()
{
    for (int n = 1; n <= 4; ++n)
        if (ruleBoxShown[n - 1] && ruleSelected[n - 1])
            deleteRule(n);
    update();
}

void ztSetupRulePage::OnDeleteAllBtnClicked()
{
    if (!confirmIrreversible(LoadStringFromID(10308)))
        return;
    // Clears all four rules of the current channel, selected or not.
    for (int n = 1; n <= 4; ++n)
        deleteRule(n);
    update();
}

// Sets the points to 0 but keeps the rule's type and switch, so the number can be drawn again.
// Points at 0 are how painting recognises a rule with no drawing. Clearing the shown flag matters
// as well, because pressLine and pressArea start a new drawing when that flag is off.
void ztSetupRulePage::deleteRule(int n)
{
    if (n < 1 || n > 4)
        return;
    QMap<QString, QVariant> values = valuesByChannel.value(currentChannel);
    if (values.contains(ruleKey(n))) {
        QJsonObject rule = values.value(ruleKey(n)).toJsonObject();
        QJsonObject g = rule.value(geometryKey()).toObject();
        for (int k = 1; k <= pointCount(); ++k) {
            g.insert(QStringLiteral("x%1").arg(k), 0);
            g.insert(QStringLiteral("y%1").arg(k), 0);
        }
        rule.insert(geometryKey(), g);
        values.insert(ruleKey(n), rule);
        valuesByChannel.insert(currentChannel, values);
    }
    ruleBoxShown[n - 1] = 0;
    ruleSelected[n - 1] = 0;
    ruleBoxRect[n - 1] = QRect();
}

// ---- geometry of one rule

bool ztSetupRulePage::extents(int n, int& xmax, int& ymax) const
{
    const QJsonObject items = rangeByChannel.value(currentChannel)
                                  .value(ruleKey(n))
                                  .toJsonObject()
                                  .value(geometryKey())
                                  .toObject()
                                  .value("items")
                                  .toObject();
    // The limits of the first point serve for all the points of the rule. A missing entry reads as
    // 0 and makes the result false, so callers that stop on false do not divide by a zero range or
    // picture size.
    xmax = items.value("x1").toObject().value("max").toInt();
    ymax = items.value("y1").toObject().value("max").toInt();
    return xmax > 0 && ymax > 0 && snapshot.width() > 0 && snapshot.height() > 0;
}

QJsonObject ztSetupRulePage::ruleObject(int n) const
{
    return valuesByChannel.value(currentChannel).value(ruleKey(n)).toJsonObject();
}

// The map hands out copies, so a changed rule has to be put back into the channel, and the channel
// back into the map, for the change to last.
void ztSetupRulePage::storeRule(int n, const QJsonObject& rule)
{
    QMap<QString, QVariant> values = valuesByChannel.value(currentChannel);
    values.insert(ruleKey(n), rule);
    valuesByChannel.insert(currentChannel, values);
}

QPoint ztSetupRulePage::devicePoint(const QJsonObject& rule, int k) const
{
    const QJsonObject g = rule.value(geometryKey()).toObject();
    return QPoint(g.value(QStringLiteral("x%1").arg(k)).toInt(), g.value(QStringLiteral("y%1").arg(k)).toInt());
}

QPoint ztSetupRulePage::picturePoint(const QJsonObject& rule, int k, int xmax, int ymax) const
{
    const QPoint d = devicePoint(rule, k);
    return QPoint(toPicture(d.x(), xmax, snapshot.width()), toPicture(d.y(), ymax, snapshot.height()));
}

void ztSetupRulePage::setDevicePoint(QJsonObject& rule, int k, QPoint device) const
{
    // The geometry is a copy as well and is put back into the rule. The caller still has to pass
    // the rule to storeRule.
    QJsonObject g = rule.value(geometryKey()).toObject();
    g.insert(QStringLiteral("x%1").arg(k), device.x());
    g.insert(QStringLiteral("y%1").arg(k), device.y());
    rule.insert(geometryKey(), g);
}

QPoint ztSetupRulePage::toPictureCoords(const QPoint& widgetPos) const
{
    // pictureOrigin is set by paintEvent, so clicks are measured from where the picture was last
    // painted.
    return widgetPos - pictureOrigin;
}

bool ztSetupRulePage::insidePicture(const QPoint& p) const
{
    // Both far edges count as inside: on a picture 352 wide, x from 0 to 352 is accepted.
    return p.x() >= 0 && p.y() >= 0 && p.x() <= snapshot.width() && p.y() <= snapshot.height();
}

// ---- painting

void ztSetupRulePage::paintBox(QPainter& p, int n, QPoint p1)
{
    const int W = snapshot.width();
    const int H = snapshot.height();
    const int sx = p1.x() < W / 2 ? 1 : -1;
    const int sy = p1.y() < H / 2 ? 1 : -1;
    const int ox = 17 * sx;
    const int oy = 17 * sy;
    const int tx = sx == 1 ? 21 : -30;
    const int ty = sy == 1 ? 14 : -3;
    const QPen red(QColor(255, 0, 0), 1);
    p.setPen(red);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(p1.x(), p1.y()), QPoint(p1.x() + ox - 1, p1.y() + oy - 1)).normalized());
    const QRect box(sx == 1 ? p1.x() : p1.x() - 17, sy == 1 ? p1.y() : p1.y() - 17, 17, 17);
    // Remembered for pressBox, which tests clicks against this rectangle.
    ruleBoxRect[n - 1] = box;
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRect(QPoint(p1.x() + ox, p1.y()),
                        QPoint(sx == 1 ? p1.x() + 32 : p1.x() - 34, sy == 1 ? p1.y() + 15 : p1.y() - 17))
                      .normalized());
    p.setBrush(Qt::NoBrush);
    p.drawText(QPoint(p1.x() + tx, p1.y() + ty), QString::number(n));
    if (ruleSelected[n - 1]) {
        p.setPen(QPen(QColor(255, 255, 0), 2));
        const int x0 = box.left(), y0 = box.top(), x1 = box.right(), y1 = box.bottom();
        // For a box from (100, 50) to (116, 66) the tick runs from (102, 58) down to (108, 64) and
        // up to (114, 52).
        const QPoint mid(x0 + (x1 - x0) / 2, y1 - 2);
        p.drawLine(QPoint(x0 + 2, y0 + (y1 - y0) / 2), mid);
        p.drawLine(mid, QPoint(x1 - 2, y0 + 2));
    }
}

void ztSetupRulePage::paintMarks(QPainter& p, QPoint, QPoint, QPoint markA, QPoint markB, QPoint mid,
                                 const QString& type)
{
    p.setPen(QPen(QColor(255, 255, 0), 1));
    p.drawText(markA + QPoint(1, 1), QStringLiteral("A"));
    p.drawText(markB + QPoint(1, 1), QStringLiteral("B"));
    p.setPen(QPen(QColor(80, 241, 241), 1));
    auto arrow = [&](QPoint tip) {
        p.drawLine(mid, tip);
        // Starts the arrow head seven eighths of the way to the tip and turns that point around it
        // to both sides. With mid at (100, 100) and the tip at (100, 140), q is (100, 135), so the
        // strokes grow with the arrow's length.
        const QPoint q(int(mid.x() + (tip.x() - mid.x()) * 7 * 0.125), int(mid.y() + (tip.y() - mid.y()) * 7 * 0.125));
        QPoint h1, h2;
        PointRotate(q, tip, 45, h1);
        PointRotate(q, tip, 315, h2);
        p.drawLine(tip, h1);
        p.drawLine(tip, h2);
    };
    // A two-way rule takes both branches below and gets an arrow to each mark; a type that matches
    // none of the three words gets no arrow.
    const bool both = type == QLatin1String("A<-->B");
    if (type == QLatin1String("A->B") || both)
        arrow(markB);
    if (type == QLatin1String("B->A") || both)
        arrow(markA);
}

// The disc fills the same 12 by 12 square that pressBox tests, so the two sizes must change
// together. The caller's pen is put back because more of the rule is drawn after the handle.
static void paintHandle(QPainter& p, QPoint c, const QPen& restore)
{
    p.setPen(QPen(QColor(0, 0, 0), 2));
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QRect(QPoint(c.x() - 6, c.y() - 6), QPoint(c.x() + 5, c.y() + 5)));
    p.setBrush(Qt::NoBrush);
    p.setPen(restore);
}

void ztSetupRulePage::paintLine(QPainter& p)
{
    for (int n = 1; n <= 4; ++n) {
        int xmax = 0, ymax = 0;
        if (!extents(n, xmax, ymax))
            continue;
        const QJsonObject rule = ruleObject(n);
        // Two equal points mean that no line is drawn for this rule, which covers a deleted one
        // with both at 0.
        if (rule.isEmpty() || devicePoint(rule, 1) == devicePoint(rule, 2))
            continue;
        const QPoint p1 = picturePoint(rule, 1, xmax, ymax);
        const QPoint p2 = picturePoint(rule, 2, xmax, ymax);
        const bool selected = ruleSelected[n - 1];
        const QPen pen(selected ? QColor(255, 0, 0) : QColor(255, 255, 0), 1);
        p.setPen(pen);
        p.drawLine(p1, p2);
        if (selected) {
            paintHandle(p, p1, pen);
            paintHandle(p, p2, pen);
        }
        QPoint o1, o2;
        getVerline(p1, p2, o1, o2);
        const QPoint mid((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2);
        // The end further left decides which of the two offset points is marked A. With equal x
        // the second case applies.
        const bool aFirst = p1.x() < p2.x();
        paintMarks(p, p1, p2, aFirst ? o1 : o2, aFirst ? o2 : o1, mid, rule.value("rule_type").toString());
        // While a line is being dragged out its box is left off and its shown flag stays 0; the
        // box appears with the first paint after the drawing ends.
        if (QString::number(n) == currentRuleNumber && drawingNew)
            continue;
        ruleBoxShown[n - 1] = 1;
        paintBox(p, n, p1);
    }
}

void ztSetupRulePage::paintArea(QPainter& p)
{
    for (int n = 1; n <= 4; ++n) {
        int xmax = 0, ymax = 0;
        if (!extents(n, xmax, ymax))
            continue;
        const QJsonObject rule = ruleObject(n);
        if (rule.isEmpty())
            continue;
        QPoint d[4];
        QPoint c[4];
        for (int k = 0; k < 4; ++k) {
            d[k] = devicePoint(rule, k + 1);
            c[k] = picturePoint(rule, k + 1, xmax, ymax);
        }
        // The first two corners at 0 stand for an area that has not been drawn or was deleted.
        if (d[0].isNull() && d[1].isNull())
            continue;
        const bool selected = ruleSelected[n - 1];
        ZtAreaCore::Frame f;
        f.xmax = xmax;
        f.ymax = ymax;
        f.W = snapshot.width();
        f.H = snapshot.height();
        const int drawn =
            ZtAreaCore::paintOutline(p, rule.value(geometryKey()).toObject(), f, selected, drawingNew);
        // An outline with fewer than four corners gets no box, arrows or warning, and so cannot be
        // selected yet.
        if (drawn < 4)
            continue;
        if (QString::number(n) == currentRuleNumber && drawingNew)
            continue;
        ruleBoxShown[n - 1] = 1;
        paintBox(p, n, c[0]);
        const QString type = rule.value("rule_type").toString();
        // Each side gets its own marks and arrows. The index wraps, so the last side runs from
        // corner 4 back to corner 1.
        for (int k = 0; k < 4; ++k) {
            const QPoint a = c[k];
            const QPoint b = c[(k + 1) % 4];
            QPoint o1, o2;
            getVerline(a, b, o1, o2);
            paintMarks(p, a, b, o2, o1, QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2), type);
        }
        // Tested on the device's numbers, as in getJsonObject, so the warning appears for the same
        // areas that are sent with zeros in "rule_info". It goes into the strip of 30 above the
        // picture.
        if (!judgeRuleRect(d[0], d[1], d[2], d[3]))
            ZtRulePaint::warning(p, QRect(QPoint(0, -30), QPoint(499, -1)), QPoint(0, -5));
    }
}

void ztSetupRulePage::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!valuesByChannel.contains(currentChannel) || !rangeByChannel.contains(currentChannel))
        return;
    const int W = snapshot.width();
    const int H = snapshot.height();
    // Worked out at each paint because the layout can move the button. It undoes the side margin
    // from placeDeleteButtons: with a width of 352, the picture starts 86 left of the Delete
    // button.
    pictureOrigin = QPoint(m_BtnDelete->x() - (W - 180) / 2, 30);
    QPainter p(this);
    p.setFont(QFont(QStringLiteral("Arial"), 12));
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.translate(pictureOrigin);
    // The warning band above the picture is outside this clip; the area
    // painting sets its own clip for it.
    p.setClipRect(QRect(QPoint(0, 0), QPoint(W - 1, H - 1)));
    p.drawPixmap(0, 0, snapshot);
    if (m_shape == Shape::Line)
        paintLine(p);
    else
        paintArea(p);
}

// ---- mouse

bool ztSetupRulePage::pressBox(const QPoint& p)
{
    for (int n = 1; n <= 4; ++n) {
        if (!ruleBoxShown[n - 1])
            continue;
        const QRect& box = ruleBoxRect[n - 1];
        if (box.isValid() && box.contains(p)) {
            ruleSelected[n - 1] = !ruleSelected[n - 1];
            // Selecting one rule clears the other three, so at most one is selected;
            // mouseMoveEvent relies on this to find the rule being dragged.
            if (ruleSelected[n - 1])
                for (int i = 0; i < 4; ++i)
                    if (i != n - 1)
                        ruleSelected[i] = 0;
            update();
            return true;
        }
        // Handles, lines and areas react for the selected rule alone; the others can just have
        // their box clicked.
        if (!ruleSelected[n - 1])
            continue;
        int xmax = 0, ymax = 0;
        if (!extents(n, xmax, ymax))
            continue;
        const QJsonObject rule = ruleObject(n);
        auto handle = [](QPoint c) { return QRect(QPoint(c.x() - 6, c.y() - 6), QPoint(c.x() + 5, c.y() + 5)); };
        if (m_shape == Shape::Line) {
            const QPoint p1 = picturePoint(rule, 1, xmax, ymax);
            const QPoint p2 = picturePoint(rule, 2, xmax, ymax);
            if (handle(p1).contains(p)) {
                editMode = 1;
            } else if (handle(p2).contains(p)) {
                editMode = 2;
            } else {
                // A band of 7 to each side makes a thin line easy to grab. It is widened sideways
                // for a steep line and up and down for a flat one: from (10, 50) to (200, 52) the
                // band runs through (10, 43), (200, 45), (200, 59) and (10, 57). Widened sideways,
                // that line would leave hardly any height to hit.
                const bool steep = qAbs(p1.y() - p2.y()) > 5;
                const bool in = steep ? judgeIfMove(p, QPoint(p1.x() - 7, p1.y()), QPoint(p2.x() - 7, p2.y()),
                                                    QPoint(p2.x() + 7, p2.y()), QPoint(p1.x() + 7, p1.y()))
                                      : judgeIfMove(p, QPoint(p1.x(), p1.y() - 7), QPoint(p2.x(), p2.y() - 7),
                                                    QPoint(p2.x(), p2.y() + 7), QPoint(p1.x(), p1.y() + 7));
                if (in)
                    editMode = 3;
            }
        } else {
            QPoint c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = picturePoint(rule, k + 1, xmax, ymax);
            // Corners are tried before the inside because the handles overlap the area; the other
            // way round, a press on a corner's inner part would move the whole shape.
            for (int k = 0; k < 4 && editMode == -1; ++k)
                if (handle(c[k]).contains(p))
                    editMode = k + 1;
            if (editMode == -1 && judgeIfMove(p, c[0], c[1], c[2], c[3]))
                editMode = 5;
        }
    }
    return false;
}

static bool noneSelected(const int* selected)
{
    for (int i = 0; i < 4; ++i)
        if (selected[i])
            return false;
    return true;
}

void ztSetupRulePage::pressLine(const QPoint& p)
{
    if (pressBox(p))
        return;
    // For a line, editMode is 1 or 2 for an end, 3 for the whole line, 0 for a new drawing and -1
    // for none.
    if (editMode != -1) {
        pressPoint = lastPoint = p;
        return;
    }
    const int current = currentRuleNumber.toInt();
    int xmax = 0, ymax = 0;
    if (current < 1 || current > 4 || !extents(current, xmax, ymax) || ruleObject(current).isEmpty())
        return;
    // A new line starts when the picked rule has none on show and no other rule is selected.
    // Nothing is stored yet; the points come with the first real move.
    if (!ruleBoxShown[current - 1] && noneSelected(ruleSelected)) {
        drawingNew = true;
        editMode = 0;
        pressPoint = lastPoint = p;
    }
}

void ztSetupRulePage::pressArea(const QPoint& p)
{
    // For an area, editMode is 1 to 4 for a corner, 5 for the whole, 0 while the corners are being
    // placed and -1 for none. During placing the box test is skipped, so a click on another rule's
    // box sets a corner.
    const int current = currentRuleNumber.toInt();
    if (editMode == -1) {
        if (pressBox(p))
            return;
        if (editMode == -1) {
            int xmax = 0, ymax = 0;
            if (current >= 1 && current <= 4 && extents(current, xmax, ymax) && !ruleObject(current).isEmpty() &&
                !ruleBoxShown[current - 1] &&
                noneSelected(ruleSelected)) {
                // The click that starts a drawing also places the first corner, as the code runs
                // on to the step below.
                drawingNew = true;
                cornerCount = 0;
                editMode = 0;
            } else {
                update();
                return;
            }
        }
    }
    pressPoint = lastPoint = p;
    if (editMode == 0 && cornerCount < 4) {
        int xmax = 0, ymax = 0;
        if (extents(current, xmax, ymax)) {
            // Counted up first, so that the count is also the number of the corner being stored:
            // the first click writes x1 and y1. This fixes the corner that mouseMoveEvent has been
            // letting follow the cursor.
            ++cornerCount;
            QJsonObject rule = ruleObject(current);
            setDevicePoint(rule, cornerCount,
                           QPoint(toDevice(p.x(), xmax, snapshot.width()), toDevice(p.y(), ymax, snapshot.height())));
            storeRule(current, rule);
        }
    }
    update();
}

void ztSetupRulePage::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = toPictureCoords(event->pos());
    if (!insidePicture(p) || !valuesByChannel.contains(currentChannel))
        return;
    if (m_shape == Shape::Line)
        pressLine(p);
    else
        pressArea(p);
}

void ztSetupRulePage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = toPictureCoords(event->pos());
    // A drag that leaves the picture stops at the last point taken inside and goes on when the
    // cursor returns.
    if (!insidePicture(p))
        return;
    cursorPoint = p;
    const QPoint d = p - lastPoint;
    // Small moves are skipped, but lastPoint stays where it is, so slow movement adds up. From
    // (100, 100), a cursor at (103, 97) does nothing and one at (104, 97) counts as a step of (4,
    // -3).
    if (qAbs(d.x()) <= 3 && qAbs(d.y()) <= 3)
        return;
    if (!valuesByChannel.contains(currentChannel))
        return;
    const int W = snapshot.width();
    const int H = snapshot.height();
    int target = 0;
    if (editMode == 0) {
        // A drawing belongs to the rule picked in the number box, while an edit belongs to the
        // rule ticked on the picture; the two numbers can differ.
        target = currentRuleNumber.toInt();
    } else if (editMode > 0) {
        for (int i = 0; i < 4; ++i)
            if (ruleSelected[i])
                target = i + 1;
    }
    int xmax = 0, ymax = 0;
    if (target < 1 || target > 4 || !extents(target, xmax, ymax)) {
        // Plain hovering ends here with target 0. The point is kept up to date all the same, so
        // the next step is measured from the latest position.
        lastPoint = cursorPoint;
        return;
    }
    QJsonObject rule = ruleObject(target);
    auto dev = [&](QPoint q) { return QPoint(toDevice(q.x(), xmax, W), toDevice(q.y(), ymax, H)); };
    const int whole = m_shape == Shape::Line ? 3 : 5;
    if (editMode == whole && m_shape == Shape::Area) {
        ZtAreaCore::Frame f;
        f.xmax = xmax;
        f.ymax = ymax;
        f.W = W;
        f.H = H;
        QJsonObject rect = rule.value(geometryKey()).toObject();
        // The new corners are put back just when moveWhole reports success; otherwise the area
        // stays where it was.
        if (ZtAreaCore::moveWhole(rect, d, f))
            rule.insert(geometryKey(), rect);
    } else if (editMode == whole) {
        // The move is made in full or not at all. Were each point held at the edge by itself, the
        // line would change its length and slope.
        bool fits = true;
        for (int k = 1; k <= pointCount(); ++k) {
            const QPoint moved = picturePoint(rule, k, xmax, ymax) + d;
            if (moved.x() < 1 || moved.y() < 1 || moved.x() > W || moved.y() > H)
                fits = false;
        }
        if (fits) {
            // The step is scaled once and added to both points, so they stay the same distance
            // apart. With xmax 704 on a picture 352 wide, 5 pixels become 10 device units.
            const QPoint delta(xmax * d.x() / W, ymax * d.y() / H);
            for (int k = 1; k <= pointCount(); ++k)
                setDevicePoint(rule, k, devicePoint(rule, k) + delta);
        }
    } else if (m_shape == Shape::Line && (editMode == 1 || editMode == 2)) {
        QPoint end = dev(p);
        // An end dragged onto the other one is shifted by one unit, since two equal points count
        // as no line and the rule would vanish from the picture. 3 - editMode gives the other end:
        // 2 for 1, and 1 for 2.
        if (end == devicePoint(rule, 3 - editMode))
            end += QPoint(1, 1);
        setDevicePoint(rule, editMode, end);
    } else if (m_shape == Shape::Area && editMode >= 1 && editMode <= 4) {
        setDevicePoint(rule, editMode, dev(cursorPoint));
    } else if (editMode == 0) {
        if (m_shape == Shape::Line) {
            // Both ends are written at each step, the first from the place of the press and the
            // second from the cursor.
            setDevicePoint(rule, 1, dev(pressPoint));
            setDevicePoint(rule, 2, dev(cursorPoint));
        } else if (cornerCount <= 3) {
            // The corner after the last one clicked follows the cursor: after two clicks, x3 and
            // y3 are rewritten at each move until the third click settles them.
            setDevicePoint(rule, cornerCount + 1, dev(cursorPoint));
        }
    }
    if (editMode != -1)
        storeRule(target, rule);
    lastPoint = cursorPoint;
    update();
}

void ztSetupRulePage::mouseReleaseEvent(QMouseEvent*)
{
    if (m_shape == Shape::Line) {
        const int current = currentRuleNumber.toInt();
        if (editMode == 0 && current >= 1 && current <= 4) {
            QJsonObject rule = ruleObject(current);
            // A press without a real drag leaves equal points; they are set to 0, so the rule
            // counts as not drawn and its number can be used again.
            if (devicePoint(rule, 1) == devicePoint(rule, 2)) {
                setDevicePoint(rule, 1, QPoint());
                setDevicePoint(rule, 2, QPoint());
                storeRule(current, rule);
            }
        }
        drawingNew = false;
        editMode = -1;
        return;
    }
    // Letting go between the corners of a new area changes nothing, so the drawing stays open for
    // the next click. It ends with the fourth corner, and any other edit ends with its release.
    if (editMode != 0 || cornerCount == 4) {
        cornerCount = 0;
        editMode = -1;
        drawingNew = false;
    }
    update();
}
