/*
 * Builds the widgets of a 240-pixel card once and fills them from an alarm's JSON as often as
 * needed. The constructors and setAlarm() all end in bind(), which first resets what the last
 * alarm left and then sets texts, pictures, size and group colours from m_alarm. The static
 * functions work from the JSON alone, so kind, size and look can be known while no card exists;
 * bind() uses them too, so a change there changes the card as well. The channel's alarm mark is
 * kept apart from bind(), so that showing an alarm again in a reused card does not raise it again.
 */
#include "previewfacelistitem.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "model_servicelocator.h"
#include "ztboundedpicture.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztfacepicwidget.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QStyle>

#include <initializer_list>

namespace {

// The one code every "FaceInfo" alarm raises its mark with, matched or not.
constexpr int kFaceCode = 249;
constexpr int kUnknownText = 10278;

// One sheet for every card: a card shows another alarm by a property change
// ("group": allow, block or none), not by a sheet of its own per alarm.
const char kCardSheet[] =
    "QFrame#faceListItem{border:2px solid #16191e;}"
    "QFrame#faceListItem[group=\"allow\"]{border:2px solid #33e433;}"
    "QFrame#faceListItem[group=\"block\"]{border:2px solid #e43333;}"
    "QFrame#m_pTitleFrame,QLabel#m_pLabFaceName,QLabel#m_pLabItemTitle{color:white;background:rgb(22,25,30);}"
    "QFrame#m_pTitleFrame[group=\"allow\"],QLabel#m_pLabFaceName[group=\"allow\"],"
    "QLabel#m_pLabItemTitle[group=\"allow\"]{color:white;background:rgb(51,228,51);}"
    "QFrame#m_pTitleFrame[group=\"block\"],QLabel#m_pLabFaceName[group=\"block\"],"
    "QLabel#m_pLabItemTitle[group=\"block\"]{color:white;background:rgb(228,51,51);}"
    "QLabel#m_pLabTime{color:rgb(121,131,144);}"
    "QLabel#m_pLabCh,QLabel#m_pLabSimilar,QLabel#m_pLabGroup{color:rgb(22,25,30);}"
    "QLabel#m_pLabSimilarValue,QLabel#m_pLabGroupValue{color:#000000;}"
    "QLabel#m_pLabSimilarValue[group=\"allow\"],QLabel#m_pLabGroupValue[group=\"allow\"]{color:#33e433;}"
    "QLabel#m_pLabSimilarValue[group=\"block\"],QLabel#m_pLabGroupValue[group=\"block\"]{color:#e43333;}";

// Must stay the same word as in the [group="..."] selectors of kCardSheet, or the colours stop
// following the group.
const char kGroupProperty[] = "group";

// Ties an object alarm's "Type" to the string id of its title and to the code its mark is raised
// with.
struct ObjectType {
    int type;
    int text;
    int code;
};
// Several types share a code but not a text: types 3 and 4 both raise 218, with texts 1414 and
// 1413. A type that is not listed gets no title and raises no mark.
const ObjectType kObjectTypes[] = {{1, 1006, 251}, {2, 1007, 251}, {3, 1414, 218}, {4, 1413, 218}, {5, 1415, 215}, {6, 1416, 215}};

// A height of 0 leaves that limit unset: the attribute labels pass 0 and 24, so they may grow,
// while the others are fixed. The object name is what the selectors of kCardSheet match, so a
// label renamed here loses its colours unless the sheet is changed too.
QLabel* label(QWidget* parent, const char* name, int fixedHeight, int minHeight = 0)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    if (fixedHeight > 0)
        l->setFixedHeight(fixedHeight);
    if (minHeight > 0)
        l->setMinimumHeight(minHeight);
    return l;
}

} // namespace

// Delegates first, so the card is complete before the mark goes out and other objects react to it.
PreViewFaceListItem::PreViewFaceListItem(const QJsonObject& alarm, QWidget* parent)
    : PreViewFaceListItem(alarm, parent, WithoutMark)
{
    raiseAlarmMark(m_alarm);
}

// The order matters: bind() writes to the labels and picture widgets without null checks, so
// buildForm() has to have made them.
PreViewFaceListItem::PreViewFaceListItem(const QJsonObject& alarm, QWidget* parent, NoMark)
    : QFrame(parent), m_alarm(alarm)
{
    buildForm();
    // Replaces the name buildForm() gave; the border rules of kCardSheet match only
    // "faceListItem".
    setObjectName(QStringLiteral("faceListItem"));
    setStyleSheet(QLatin1String(kCardSheet));
    bind();
    // The translated captions are set once and replace the English ones of buildForm(). bind()
    // only shows or hides them, so a card keeps the language it was built in.
    m_labGender->setText(LoadStringFromID(1463));
    m_labAge->setText(LoadStringFromID(1464));
    m_labMask->setText(LoadStringFromID(1465));
    m_labGlasses->setText(LoadStringFromID(1466));
}

PreViewFaceListItem::~PreViewFaceListItem() = default;

// Reads nothing from the alarm. The outer grid has four rows: title bar, the two pictures, the
// facts (channel, time, similarity, group) and the attributes. Every widget has a parent, so Qt
// deletes it with the card and the destructor has nothing to do.
void PreViewFaceListItem::buildForm()
{
    setObjectName(QStringLiteral("PreViewFaceListItem"));
    setWindowTitle(QStringLiteral("Form"));
    // Equal minimum and maximum fix the width at the 240 that sizeFor() returns; only the height
    // varies by alarm.
    setMinimumWidth(240);
    setMaximumWidth(240);
    resize(240, 354);
    setFocusPolicy(Qt::NoFocus);
    auto* grid3 = new QGridLayout(this);
    grid3->setObjectName(QStringLiteral("gridLayout_3"));

    m_pTitleFrame = new QFrame(this);
    m_pTitleFrame->setObjectName(QStringLiteral("m_pTitleFrame"));
    m_pTitleFrame->setFrameShape(QFrame::StyledPanel);
    m_pTitleFrame->setFrameShadow(QFrame::Raised);
    auto* title = new QHBoxLayout(m_pTitleFrame);
    title->setObjectName(QStringLiteral("horizontalLayout_2"));
    title->setSpacing(0);
    title->setContentsMargins(8, 0, 8, 0);
    m_pLabFaceName = label(m_pTitleFrame, "m_pLabFaceName", 28);
    m_pLabItemTitle = label(m_pTitleFrame, "m_pLabItemTitle", 28);
    m_pLabItemTitle->setMinimumWidth(90);
    for (QLabel* l : {m_pLabFaceName, m_pLabItemTitle})
        l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    title->addWidget(m_pLabFaceName);
    title->addItem(new QSpacerItem(167, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    title->addWidget(m_pLabItemTitle);
    grid3->addWidget(m_pTitleFrame, 0, 0);

    auto* pictures = new QHBoxLayout;
    pictures->setObjectName(QStringLiteral("horizontalLayout"));
    pictures->setSpacing(6);
    m_pFaceCapture = new ZTFacePicWidget(this);
    m_pFaceCapture->setObjectName(QStringLiteral("m_pFaceCapture"));
    m_pFaceCapture->setMinimumSize(96, 96);
    m_pFaceCapture->setMaximumWidth(200);
    m_pFaceCapture->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pFaceMatch = new ZTFacePicWidget(this);
    m_pFaceMatch->setObjectName(QStringLiteral("m_pFaceMatch"));
    m_pFaceMatch->setMinimumSize(96, 96);
    m_pFaceMatch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Up to 200 cards: a picture is kept at about the size it is shown.
    for (ZTFacePicWidget* w : {m_pFaceCapture, m_pFaceMatch})
        w->setKeptSize(QSize(400, 400));
    pictures->addWidget(m_pFaceCapture);
    pictures->addWidget(m_pFaceMatch);
    grid3->addLayout(pictures, 1, 0);

    auto* facts = new QGridLayout;
    facts->setObjectName(QStringLiteral("gridLayout"));
    facts->setSpacing(0);
    // Reads the default margins so that only left and right become 4 while top and bottom stay as
    // they were.
    int l = 0, t = 0, r = 0, b = 0;
    facts->getContentsMargins(&l, &t, &r, &b);
    facts->setContentsMargins(4, t, 4, b);
    m_pLabCh = label(this, "m_pLabCh", 24);
    m_pLabTime = label(this, "m_pLabTime", 24);
    m_pLabTime->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pLabSimilar = label(this, "m_pLabSimilar", 24);
    m_pLabSimilarValue = label(this, "m_pLabSimilarValue", 24);
    m_pLabSimilarValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pLabSimilarValue->setLayoutDirection(Qt::LeftToRight);
    m_pLabGroup = label(this, "m_pLabGroup", 24);
    m_pLabGroupValue = label(this, "m_pLabGroupValue", 24);
    m_pLabGroupValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pLabSimilar->setText(QStringLiteral("Similarity:"));
    m_pLabGroup->setText(QStringLiteral("Group:"));
    facts->addWidget(m_pLabCh, 0, 0);
    facts->addWidget(m_pLabTime, 0, 1);
    facts->addWidget(m_pLabSimilar, 1, 0);
    facts->addWidget(m_pLabSimilarValue, 1, 1);
    facts->addWidget(m_pLabGroup, 2, 0);
    facts->addWidget(m_pLabGroupValue, 2, 1);
    grid3->addLayout(facts, 2, 0);

    m_pAttributes = new QWidget(this);
    m_pAttributes->setObjectName(QStringLiteral("AttributesWidget"));
    auto* outer = new QGridLayout(m_pAttributes);
    outer->setObjectName(QStringLiteral("gridLayout_4"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* attrs = new QGridLayout;
    attrs->setObjectName(QStringLiteral("gridLayout_2"));
    outer->addLayout(attrs, 0, 0);
    // Holds the addresses of the member pointers, as the labels do not exist yet: the loop creates
    // each label and stores it in its member through them.
    struct Row {
        QLabel** caption;
        const char* captionName;
        const char* captionText;
        QLabel** value;
        const char* valueName;
    } rows[] = {{&m_labGender, "labGender", "Gender:", &m_genderattr, "genderattr"},
                {&m_labAge, "labAge", "Age:", &m_ageattr, "ageattr"},
                {&m_labMask, "labMask", "Mask:", &m_maskattr, "maskattr"},
                {&m_labGlasses, "labGlasses", "Glasses:", &m_glassattr, "glassattr"}};
    int row = 0;
    for (const Row& rw : rows) {
        *rw.caption = label(m_pAttributes, rw.captionName, 0, 24);
        (*rw.caption)->setText(QLatin1String(rw.captionText));
        *rw.value = label(m_pAttributes, rw.valueName, 0, 24);
        (*rw.value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        attrs->addWidget(*rw.caption, row, 0);
        attrs->addWidget(*rw.value, row, 1);
        ++row;
    }
    grid3->addWidget(m_pAttributes, 3, 0);
}

// For example, 86399 gives "1970-01-01 23:59:59". A time that does not yield both a date and a
// clock part is returned as it was formatted.
QString PreViewFaceListItem::timeText(qint64 seconds)
{
    // The device's wall-clock seconds: shown as their UTC rendering in every zone.
    const QString text = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return parts.size() >= 2 ? parts.at(0) + QLatin1Char(' ') + parts.at(1) : text;
}

// Hides both labels when the alarm lacks the key or holds null for it, so a device that sends no
// attributes leaves no empty rows. The kind here is that of the value, not of the card: 0 is
// gender, 1 a plain number, and anything else a two-way text where each non-zero value reads the
// same.
void PreViewFaceListItem::showAttribute(QLabel* caption, QLabel* value, const QString& key, int kind)
{
    const QJsonValue v = m_alarm.value(key);
    const bool present = !v.isUndefined() && !v.isNull();
    caption->setVisible(present);
    value->setVisible(present);
    if (!present) {
        value->clear();
        return;
    }
    const int n = v.toInt();
    QString text;
    // -1: the device could not tell, for gender too (not "Female").
    if (n == -1)
        text = LoadStringFromID(kUnknownText);
    else if (kind == 0)
        text = LoadStringFromID(n == 0 ? 1469 : 1470);
    else if (kind == 1)
        text = QString::number(n);
    else
        text = LoadStringFromID(n == 0 ? 158 : 1478);
    value->setText(text);
}

// Lasts only until the next bind(), which sets the visibility of these five widgets again; m_nKind
// and the card's size are left alone.
void PreViewFaceListItem::noMatchSet()
{
    m_pFaceMatch->hide();
    m_pLabSimilar->hide();
    m_pLabSimilarValue->hide();
    m_pLabGroup->hide();
    m_pLabGroupValue->hide();
}

// Takes the digits before the first "-": "12-3" gives 12, and so does "12". A missing or
// non-numeric id gives 0.
quint64 PreViewFaceListItem::deviceIdOf(const QJsonObject& alarm)
{
    return alarm.value(QStringLiteral("UniquelyId")).toString().section(QLatin1Char('-'), 0, 0).toULongLong();
}

// Only an "Id" of -1 marks a face as unmatched; a face alarm without the key reads as 0 and counts
// as matched. Going through QVariant keeps 64-bit ids whole and also takes an id sent as a string.
int PreViewFaceListItem::kindOf(const QJsonObject& alarm)
{
    const QString type = alarm.value(QStringLiteral("alarmType")).toString();
    if (type == QLatin1String("SnapedObjInfo"))
        return 2;
    if (type == QLatin1String("FaceInfo") && alarm.value(QStringLiteral("Id")).toVariant().toLongLong() != -1)
        return 1;
    return 0;
}

// An object card is 190 high, a matched face 350 and anything else 280. bind() resizes the card to
// this same value, so a row sized from it fits its card.
QSize PreViewFaceListItem::sizeFor(const QJsonObject& alarm)
{
    const QString type = alarm.value(QStringLiteral("alarmType")).toString();
    if (type == QLatin1String("SnapedObjInfo"))
        return QSize(240, 190);
    return QSize(240, kindOf(alarm) == 1 ? 350 : 280);
}

// Multiplying the kind by 4 leaves room for the group part without overlap. An unmatched face
// gives 0, an object 8, and a matched face 5 for group 2, 6 for group 3 and 7 for any other group.
int PreViewFaceListItem::lookOf(const QJsonObject& alarm)
{
    const int kind = kindOf(alarm);
    const qint64 group = alarm.value(QStringLiteral("GrpId")).toVariant().toLongLong();
    return kind * 4 + (kind != 1 ? 0 : group == 2 ? 1 : group == 3 ? 2 : 3);
}

// Finds the code for the alarm and tells the distributor and the device's own listeners. An object
// of type 5 raises 215; type 9 leaves the code at 0 and nothing is sent, just as for a device that
// is not configured.
void PreViewFaceListItem::raiseAlarmMark(const QJsonObject& alarm)
{
    const QString type = alarm.value(QStringLiteral("alarmType")).toString();
    int code = 0;
    if (type == QLatin1String("FaceInfo")) {
        code = kFaceCode;
    } else if (type == QLatin1String("SnapedObjInfo")) {
        const int objectType = alarm.value(QStringLiteral("Type")).toInt();
        for (const ObjectType& t : kObjectTypes)
            if (t.type == objectType)
                code = t.code;
    }
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo* device = devices ? devices->getDevItemByID(deviceIdOf(alarm)) : nullptr;
    if (!code || !device)
        return;
    // Sent on counted from 0, unlike the card's label, which adds 1.
    const int channel = alarm.value(QStringLiteral("Chn")).toInt();
    const qint64 end = qint64(alarm.value(QStringLiteral("EndTime")).toVariant().toULongLong());
    // Packed from UTC, as in timeText(), so the mark carries the same clock time that the card
    // shows.
    const DateTime time = ZTDevParamWrap::packDateTime(QDateTime::fromSecsSinceEpoch(end, Qt::UTC));
    if (DevMsgDistributor* alarms = DevMsgDistributor::getmsgDistributor())
        alarms->updatePreviewDrawPic(device, code, quint64(channel), 1, time);
    // Emits the parameter object's signal on its behalf, for whoever is connected to that one
    // device.
    if (device->m_pParamWrap)
        emit device->m_pParamWrap->updateChAlaram(quint64(channel), code, 1, time);
}

// Unlike setAlarm(), this raises the mark as well, so calling it on a card built with the marking
// constructor raises it a second time.
void PreViewFaceListItem::Init()
{
    bind();
    raiseAlarmMark(m_alarm);
}

// The alarm is stored first because bind() reads only m_alarm.
void PreViewFaceListItem::setAlarm(const QJsonObject& alarm)
{
    m_alarm = alarm;
    bind();
}

// Can run any number of times on one card. Whatever a branch below sets must be reset before the
// branches, or a reused card would show a part of its previous alarm.
void PreViewFaceListItem::bind()
{
    const QString type = m_alarm.value(QStringLiteral("alarmType")).toString();
    const int channel = m_alarm.value(QStringLiteral("Chn")).toInt();
    // The alarm counts channels from 0, so "Chn" 0 shows as "CH1".
    m_pLabCh->setText(QStringLiteral("CH%1").arg(channel + 1));
    const qint64 end = qint64(m_alarm.value(QStringLiteral("EndTime")).toVariant().toULongLong());
    m_pLabTime->setText(timeText(end));

    // Looked up afresh for each alarm, as a reused card may go from one device to another, or to
    // one that is no longer configured.
    m_pDevice = nullptr;
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        m_pDevice = devices->getDevItemByID(deviceIdOf(m_alarm));

    // What an earlier alarm of a reused card set.
    m_nKind = 0;
    m_pLabFaceName->clear();
    m_pLabItemTitle->clear();
    m_pLabSimilarValue->clear();
    m_pLabGroupValue->clear();
    // Each widget's visibility is set once (a hide and show again would lay out twice).
    const bool matched = type == QLatin1String("FaceInfo") ? kindOf(m_alarm) == 1 : type != QLatin1String("SnapedObjInfo");
    for (QWidget* w : std::initializer_list<QWidget*>{m_pFaceMatch, m_pLabSimilar, m_pLabSimilarValue, m_pLabGroup,
                                                      m_pLabGroupValue})
        w->setVisible(matched);
    // Narrowed again each time, because an object alarm shown earlier in this card has added BMP.
    m_pFaceCapture->setPictureFormats(zt::PictureJpeg | zt::PicturePng);
    // Only a matched face fills this again, so the library face of the last person cannot stay
    // behind.
    m_pFaceMatch->setPicData(QByteArray());
    QByteArray group; // the sheet's "group": allow, block or none

    // Asked for every alarm type: whether a row shows depends on the key being present, not on the
    // kind of card.
    showAttribute(m_labGender, m_genderattr, QStringLiteral("Gender"), 0);
    showAttribute(m_labAge, m_ageattr, QStringLiteral("fAttrAge"), 1);
    showAttribute(m_labMask, m_maskattr, QStringLiteral("MouthMask"), 2);
    showAttribute(m_labGlasses, m_glassattr, QStringLiteral("GlassesType"), 2);

    if (type == QLatin1String("FaceInfo")) {
        m_pLabSimilar->setText(LoadStringFromID(1015));
        m_pLabGroup->setText(LoadStringFromID(1016));
        // Group ids are 64-bit: toInt() would read 2^31 and more as 0.
        const qint64 groupId = m_alarm.value(QStringLiteral("GrpId")).toVariant().toLongLong();
        // "Image2" is the snapped face; the library face it was matched with comes in "Image1".
        // Both are base64 text, and a missing key gives empty picture data.
        m_pFaceCapture->setPicData(QByteArray::fromBase64(m_alarm.value(QStringLiteral("Image2")).toString().toLatin1()));
        QString groupName;
        // The alarm carries only the group's id; its name comes from the device's own group table.
        // It stays empty for group -1 or when the device is not configured.
        if (groupId != -1 && m_pDevice)
            groupName = m_pDevice->m_FaceGroups.value(groupId).value(QStringLiteral("Name")).toString();
        if (!matched) {
            m_pLabItemTitle->setText(LoadStringFromID(1135));
        } else {
            m_nKind = 1;
            m_pFaceMatch->setPicData(QByteArray::fromBase64(m_alarm.value(QStringLiteral("Image1")).toString().toLatin1()));
            // The similarity is taken as a percentage already and only rounded: 87.5 shows as
            // "87.50%".
            m_pLabSimilarValue->setText(
                QStringLiteral("%1%").arg(m_alarm.value(QStringLiteral("Similarity")).toDouble(), 0, 'f', 2));
            m_pLabGroupValue->setText(groupName);
            m_pLabItemTitle->setText(LoadStringFromID(1136));
            m_pLabFaceName->setText(m_alarm.value(QStringLiteral("Name")).toString());
            // Only groups 2 and 3 have colours. An unmatched face never gets here and so keeps the
            // neutral look.
            group = groupId == 2 ? "allow" : groupId == 3 ? "block" : "";
        }
    } else if (type == QLatin1String("SnapedObjInfo")) {
        m_nKind = 2;
        const int objectType = m_alarm.value(QStringLiteral("Type")).toInt();
        for (const ObjectType& t : kObjectTypes)
            if (t.type == objectType)
                m_pLabFaceName->setText(LoadStringFromID(t.text));
        // Scene pictures may come as BMP.
        m_pFaceCapture->setPictureFormats(zt::PictureJpeg | zt::PicturePng | zt::PictureBmp);
        // The object's own picture comes first; the whole scene is shown only when setPicData()
        // does not accept that one.
        if (!m_pFaceCapture->setPicData(QByteArray::fromBase64(m_alarm.value(QStringLiteral("ObjectImage")).toString().toLatin1())))
            m_pFaceCapture->setPicData(QByteArray::fromBase64(m_alarm.value(QStringLiteral("Background")).toString().toLatin1()));
    } else {
        // An alarm of another type has no picture to show, so the one of the card's last alarm is
        // removed.
        m_pFaceCapture->setPicData(QByteArray());
    }
    // An object card has no item title: its room goes to the object's kind
    // ("Vehicle line crossing"), which was cut at the right.
    m_pLabItemTitle->setMinimumWidth(m_pLabItemTitle->text().isEmpty() ? 0 : 90);
    m_pFaceCapture->update();
    m_pFaceMatch->update();
    // A card of its own window keeps the least height its layout gave the last
    // alarm's widgets until the layout runs again.
    setMinimumHeight(0);
    // A card going from a matched face to an object shrinks from 350 to 190 here. resize() never
    // goes below the minimum height, so this has to follow its reset.
    resize(sizeFor(m_alarm));

    // Only the widgets whose colours follow the group are styled again, and
    // only when it changed.
    if (property(kGroupProperty).toByteArray() != group || !property(kGroupProperty).isValid()) {
        // The card's own property stands for all six widgets, so they must change together; they
        // are the ones kCardSheet gives a [group] rule. On a new card the unset property reads as
        // empty, equal to the neutral group, and the isValid() test is what still lets the first
        // pass through.
        for (QWidget* w : std::initializer_list<QWidget*>{this, m_pTitleFrame, m_pLabFaceName, m_pLabItemTitle,
                                                          m_pLabSimilarValue, m_pLabGroupValue}) {
            w->setProperty(kGroupProperty, group);
            // Qt does not match property selectors again when a property changes, so the style has
            // to be taken off and applied anew. A widget not polished yet needs none of this: it
            // picks up the property when it is first polished.
            if (w->testAttribute(Qt::WA_WState_Polished)) {
                w->style()->unpolish(w);
                w->style()->polish(w);
                w->update();
            }
        }
    }
}
