// The name tab: the channel name and the date and time the camera draws on
// its picture, over parameter page 573 or the HTTP API's on-screen text, and
// the local rename of the channel in the client's tree.
#include "previewvideosetting.h"
#include "ztdebuglog.h"
#include "ztutf8.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "previewpicstream.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "zttreemodel.h"
#include "ztxpcombobox.h"

#include <QCheckBox>
#include <QDebug>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolTip>

#include <cstring>

namespace {

// Value of newNameFlag that marks the name as stored in newChName. Any other value means chnName.
// Loading, ValuetoStruct and setLiveInfo all test it, so the name goes back to the field it came
// from.
constexpr quint8 kLongName = 0xA5;

// Keys of the page-573 record the tab does not show, sent back as loaded.
const char* const kCarried[] = {"Covert", "FlickerCtrl", "Transparent", "DisplayRule", "WaterMark", "WaterMaskPosX",
                                "WaterMaskPosY", "RUD_QESwitch", "ChnName2Enable", "NewOsdLenEnable", "NewChNameStrlen",
                                "ChnNamePosX2", "ChnNamePosY2", "ShowChnNameFlag2", "MulitRowOsdPosX", "MulitRowOsdPosY",
                                "ShowMulitRowOsdEnable", "ShowMulitRowOsdFlag", "TypeAlignment", "FontSize", "ChnName2",
                                "MulitRowOsdContent", "MulitRowOsdContent2", "ColorArr"};

// A missing or non-numeric coordinate reads as 0, so an entry without "pos" lands at the origin.
QPoint pointOf(const QJsonObject& pos)
{
    return QPoint(pos.value(QStringLiteral("x")).toInt(), pos.value(QStringLiteral("y")).toInt());
}

// The stored name up to its first zero byte.
QString storedName(const char* field, size_t size)
{
    // strnlen stops at the field size, so a field filled to its last byte without a terminator is
    // not read past its end.
    return QString::fromUtf8(field, int(strnlen(field, size)));
}

} // namespace

// Asks for page 573. Without a channel, a device or m_pDevBase nothing is asked, and the load
// flags stay as they are.
void PreviewVideoSetting::queryLiveInfo()
{
    if (!m_pChannel || !m_pChannel->getDevice() || !m_pDevBase)
        return;
    m_pDevBase->queryParam(QStringLiteral("{\"message\":573,\"type\":1000,\"data\":\"\"}"), 573, this);
}

// Takes the page-573 reply, an array with one record per channel. The whole array is kept in
// m_osdArray because setLiveInfo sends it back with this channel's record replaced.
void PreviewVideoSetting::osdQueryReply(const QString& text)
{
    qCDebug(ztDebugLog) << "live:" << text.left(200);
    m_osdArray = QJsonDocument::fromJson(text.toUtf8()).array();
    const int n = channelNumber();
    // A channel number outside the array, or text that is no JSON array, gives an empty record,
    // which the next check treats as a failed load.
    m_jsonOsd = n >= 0 && n < m_osdArray.size() ? m_osdArray.at(n).toObject() : QJsonObject();
    // The part counts as loaded even here, since m_bOsdLoaded says that an answer came and
    // m_bLoadOk whether it was usable. The group box is not enabled on this path.
    if (m_jsonOsd.isEmpty()) {
        m_bOsdLoaded = true;
        m_bLoadOk = false;
        return;
    }
    // Starts from fresh values, because the memcpy below writes just the bytes of the new name and
    // would leave the tail of a longer earlier one.
    OsdValues = Osd();
    const QJsonObject& o = m_jsonOsd;
    auto i = [&o](const char* key) { return o.value(QLatin1String(key)).toInt(); };
    OsdValues.chnNameFlag = quint8(i("ChnNameFlag"));
    OsdValues.previewTimeFlag = quint8(i("PreviewTimeFlag"));
    // Packs both formats into one byte, the time in the low four bits and the date in the high
    // four: TimeMode 1 with DateMode 2 gives 0x21. initLiveValue and setLiveInfo unpack it with &
    // 0x0F and >> 4.
    OsdValues.mode = quint8((i("TimeMode") & 0x0F) | ((i("DateMode") & 0x0F) << 4));
    const QSize pic = PictureStream->size();
    // Converts device coordinates to the current size of the picture. Until ValuetoStruct
    // overwrites them with toDevice results, the positions in OsdValues are picture coordinates,
    // not values to send.
    const QPoint name = toPicture(QPoint(i("ChnNamePos_X"), i("ChnNamePos_Y")), pic);
    const QPoint time = toPicture(QPoint(i("DateTimePos_X"), i("DateTimePos_Y")), pic);
    OsdValues.nameX = quint16(name.x());
    OsdValues.nameY = quint16(name.y());
    OsdValues.timeX = quint16(time.x());
    OsdValues.timeY = quint16(time.y());
    OsdValues.newNameFlag = quint8(i("NewNameFlag"));
    OsdValues.recTimeFlag = quint8(i("RecTimeFlag"));
    const QString shortName = o.value(QStringLiteral("ChnName")).toString();
    const QString longName = o.value(QStringLiteral("NewChName")).toString();
    const bool isLong = OsdValues.newNameFlag == kLongName;
    // The limits count bytes, not characters. A name of 20 three-byte characters takes 60 bytes:
    // it fits the long field whole, but the short one keeps 13 characters (39 bytes). The line
    // edit still gets the uncut text.
    const QByteArray bytes = ztUtf8Prefix(isLong ? longName : shortName, isLong ? 127 : 39);
    std::memcpy(isLong ? OsdValues.newChName : OsdValues.chnName, bytes.constData(), size_t(bytes.size()));
    lineEdit_name->setText(isLong ? longName : shortName);
    PictureStream->InitPos(lineEdit_name->text(), name, time);
    PictureStream->InitFormat(OsdValues.mode >> 4, OsdValues.mode & 0x0F);
    initLiveValue();
    m_bOsdLoaded = true;
    groupBox_name->setEnabled(true);
}

namespace {

// Picks the devices whose time check box stands for RecTimeFlag instead of PreviewTimeFlag. A null
// device gives false, and without m_pParamWrap the UI type counts as 0, so m_DevType alone
// decides.
bool recTimeDevice(const DeviceIteminfo* d)
{
    const int ui = d && d->m_pParamWrap ? d->m_pParamWrap->getDevUIType() : 0;
    return d && (d->m_DevType == 6 || ui == 50 || ui == 52);
}

} // namespace

void PreviewVideoSetting::initLiveValue()
{
    m_pChkShowName->setChecked(OsdValues.chnNameFlag != 0);
    // One check box serves two flags. ValuetoStruct uses the same device test on the way back, so
    // the two places must change together.
    m_pChkShowTime->setChecked((recTimeDevice(m_pDevice) ? OsdValues.recTimeFlag : OsdValues.previewTimeFlag) != 0);
    combox_dateFormat->setCurrentIndex(OsdValues.mode >> 4);
    combox_timeFormat->setCurrentIndex(OsdValues.mode & 0x0F);
}

// Takes the HTTP API's reply and fills the tab from data, channel_info and the entry named
// m_strBoardChName. A failed status, an empty reply and a missing channel all end in partFailed,
// with the controls untouched.
void PreviewVideoSetting::analyzeLiveChannelInfo(QJsonObject reply, int status)
{
    qCDebug(ztDebugLog) << "ChnNameInfo:" << reply;
    if (status != 0 || reply.isEmpty()) {
        partFailed(m_bOsdLoaded);
        return;
    }
    const QJsonObject ch = reply.value(QStringLiteral("data"))
                               .toObject()
                               .value(QStringLiteral("channel_info"))
                               .toObject()
                               .value(m_strBoardChName)
                               .toObject();
    // A missing key on any level of the path above yields an empty object, so this one test covers
    // them all.
    if (ch.isEmpty()) {
        partFailed(m_bOsdLoaded);
        return;
    }
    // The channel's whole object is kept, so that setLiveInfo can change a few fields in it and
    // return the rest as the device sent them.
    m_jsonOsdHttp = ch;
    const QSize pic = PictureStream->size();
    QString nameText;
    QPoint namePos;
    // The name counts as shown unless the device says otherwise. This also holds for a channel
    // without a "name" object, whose text and position stay empty.
    bool showName = true;
    if (ch.value(QStringLiteral("name")).isObject()) {
        const QJsonObject name = ch.value(QStringLiteral("name")).toObject();
        nameText = name.value(QStringLiteral("text")).toString();
        m_strDevChName = nameText;
        lineEdit_name->setText(nameText);
        namePos = toPicture(pointOf(name.value(QStringLiteral("pos")).toObject()), pic);
        showName = name.value(QStringLiteral("show")).toBool(true);
    }
    QString dateFormat;
    QPoint timePos;
    bool twelve = false, showTime = true;
    if (ch.value(QStringLiteral("datetime")).isObject()) {
        const QJsonObject dt = ch.value(QStringLiteral("datetime")).toObject();
        dateFormat = dt.value(QStringLiteral("date_format")).toString();
        timePos = toPicture(pointOf(dt.value(QStringLiteral("pos")).toObject()), pic);
        // Anything but 12, a missing value included, is taken as the 24-hour clock. Entry 1 of the
        // time list stands for 12 hours, here and when saving.
        twelve = dt.value(QStringLiteral("time_format")).toInt() == 12;
        showTime = dt.value(QStringLiteral("show")).toBool(true);
    }
    PictureStream->InitPos(nameText, namePos, timePos);
    PictureStream->SetApiTimeFormat(twelve ? 1 : 0, dateFormat);
    m_pChkShowName->setChecked(showName);
    m_pChkShowTime->setChecked(showTime);
    {
        // The lists follow the device; the picture was told above.
        QSignalBlocker b0(combox_dateFormat), b1(combox_timeFormat);
        // findText returns -1 for a format the list does not hold. The first entry is shown then.
        const int at = combox_dateFormat->findText(dateFormat);
        combox_dateFormat->setCurrentIndex(at < 0 ? 0 : at);
        combox_timeFormat->setCurrentIndex(twelve ? 1 : 0);
    }
    m_bOsdLoaded = true;
    groupBox_name->setEnabled(true);
    loadingCompleteCheck();
}

// Gathers the controls and the label positions into OsdValues, the reverse of osdQueryReply. It
// has to run before the page-573 record is built, because that record is read from OsdValues and
// not from the controls.
void PreviewVideoSetting::ValuetoStruct()
{
    OsdValues.chnNameFlag = m_pChkShowName->isChecked() ? 1 : 0;
    OsdValues.previewTimeFlag = m_pChkShowTime->isChecked() ? 1 : 0;
    if (recTimeDevice(m_pDevice))
        OsdValues.recTimeFlag = OsdValues.previewTimeFlag;
    OsdValues.mode = quint8((combox_timeFormat->currentIndex() & 0x0F) | ((combox_dateFormat->currentIndex() & 0x0F) << 4));
    const QSize pic = PictureStream->size();
    const QPoint name = toDevice(PictureStream->m_namePos, pic);
    const QPoint time = toDevice(PictureStream->m_timePos, pic);
    OsdValues.nameX = quint16(name.x());
    OsdValues.nameY = quint16(name.y());
    OsdValues.timeX = quint16(time.x());
    OsdValues.timeY = quint16(time.y());
    // newNameFlag is left as loaded. The size is taken from the arrays themselves, since
    // sizeof(field) would give the size of a pointer.
    const bool isLong = OsdValues.newNameFlag == kLongName;
    char* field = isLong ? OsdValues.newChName : OsdValues.chnName;
    const size_t size = isLong ? sizeof(OsdValues.newChName) : sizeof(OsdValues.chnName);
    // Clears the whole field first. Together with the limit of size - 1 bytes below, this leaves
    // at least one zero byte at the end, and nothing of a longer earlier name.
    std::memset(field, 0, size);
    // Cut at a whole character: half a character would reach the device as
    // invalid UTF-8.
    const QByteArray bytes = ztUtf8Prefix(lineEdit_name->text(), int(size) - 1);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// Saves the tab: connection type 2 goes through page 573, the others through the HTTP API. Apply
// stays disabled and m_bOsdSaved false until osdSetReply or analyzeLiveRes takes the answer.
void PreviewVideoSetting::setLiveInfo()
{
    if (!m_pDevice)
        return;
    emit doneClose(false);
    m_bOsdSaved = false;
    m_pBtnApply->setEnabled(false);
    const QSize pic = PictureStream->size();
    if (connectionType() == 2) {
        ValuetoStruct();
        QJsonObject o;
        o.insert(QStringLiteral("ChnNameFlag"), OsdValues.chnNameFlag);
        o.insert(QStringLiteral("PreviewTimeFlag"), OsdValues.previewTimeFlag);
        o.insert(QStringLiteral("RecTimeFlag"), OsdValues.recTimeFlag);
        o.insert(QStringLiteral("TimeMode"), OsdValues.mode & 0x0F);
        o.insert(QStringLiteral("DateMode"), OsdValues.mode >> 4);
        o.insert(QStringLiteral("ChnNamePos_X"), OsdValues.nameX);
        o.insert(QStringLiteral("ChnNamePos_Y"), OsdValues.nameY);
        o.insert(QStringLiteral("DateTimePos_X"), OsdValues.timeX);
        o.insert(QStringLiteral("DateTimePos_Y"), OsdValues.timeY);
        // Copies back just those keys that the loaded record contained, so the device gets none of
        // them that it did not send itself.
        for (const char* key : kCarried)
            if (m_jsonOsd.contains(QLatin1String(key)))
                o.insert(QLatin1String(key), m_jsonOsd.value(QLatin1String(key)));
        const bool isLong = OsdValues.newNameFlag == kLongName;
        // Read back from the struct, not from the line edit, so that m_strDevChName holds the name
        // as cut to the field. osdSetReply puts this text on the picture.
        const QString name = isLong ? storedName(OsdValues.newChName, sizeof(OsdValues.newChName))
                                    : storedName(OsdValues.chnName, sizeof(OsdValues.chnName));
        o.insert(isLong ? QStringLiteral("NewChName") : QStringLiteral("ChnName"), name);
        m_strDevChName = name;
        const int n = channelNumber();
        // The other channels' records stay in the array as they were loaded, since the page is
        // written as a whole.
        if (n >= 0 && n < m_osdArray.size())
            m_osdArray.replace(n, o);
        const QString data = QString::fromUtf8(QJsonDocument(m_osdArray).toJson(QJsonDocument::Compact));
        m_pDevBase->setParam(QStringLiteral("{\"message\":573,\"type\":2000,\"data\":\"\"}"), data, 573, this);
    } else {
        // The HTTP objects are edited in place, which keeps fields this tab does not know. An
        // entry the device did not send is empty here and is not filled in.
        QJsonObject name = m_jsonOsdHttp.value(QStringLiteral("name")).toObject();
        if (!name.isEmpty()) {
            m_strDevChName = lineEdit_name->text();
            name.insert(QStringLiteral("text"), m_strDevChName);
            QJsonObject pos = name.value(QStringLiteral("pos")).toObject();
            const QPoint p = toDevice(PictureStream->m_namePos, pic);
            pos.insert(QStringLiteral("x"), p.x());
            pos.insert(QStringLiteral("y"), p.y());
            name.insert(QStringLiteral("pos"), pos);
            name.insert(QStringLiteral("show"), m_pChkShowName->isChecked());
        }
        m_jsonOsdHttp.insert(QStringLiteral("name"), name);
        QJsonObject dt = m_jsonOsdHttp.value(QStringLiteral("datetime")).toObject();
        if (!dt.isEmpty()) {
            dt.insert(QStringLiteral("date_format"), combox_dateFormat->currentText());
            QJsonObject pos = dt.value(QStringLiteral("pos")).toObject();
            const QPoint p = toDevice(PictureStream->m_timePos, pic);
            pos.insert(QStringLiteral("x"), p.x());
            pos.insert(QStringLiteral("y"), p.y());
            dt.insert(QStringLiteral("pos"), pos);
            dt.insert(QStringLiteral("show"), m_pChkShowTime->isChecked());
            dt.insert(QStringLiteral("time_format"), combox_timeFormat->currentIndex() == 1 ? 12 : 24);
        }
        // An empty entry may be put into the kept object. The next save reads it as empty again
        // and takes the same path, while the copy below is what goes out.
        m_jsonOsdHttp.insert(QStringLiteral("datetime"), dt);
        // Only the entries the device sent go back: an empty "datetime" of
        // a camera without time on screen would be refused.
        QJsonObject out = m_jsonOsdHttp;
        if (name.isEmpty())
            out.remove(QStringLiteral("name"));
        if (dt.isEmpty())
            out.remove(QStringLiteral("datetime"));
        // Wraps the channel in the same nesting that analyzeLiveChannelInfo reads.
        m_pDevice->SetDevChInfo(QJsonObject{
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("channel_info"), QJsonObject{{m_strBoardChName, out}}}}}});
    }
    setMessage(LoadStringFromID(19));
}

// Ends a page-573 save. The name on the picture changes after the device has accepted it, not when
// Apply is pressed. A failure just clears m_bSetOk, which SetParamRes is left to deal with.
void PreviewVideoSetting::osdSetReply(int result)
{
    m_bOsdSaved = true;
    m_pBtnApply->setEnabled(true);
    if (result != 0)
        m_bSetOk = false;
    else
        PictureStream->SetChnName(m_strDevChName);
    SetParamRes();
}

void PreviewVideoSetting::analyzeLiveRes(QJsonObject reply, int status)
{
    m_bOsdSaved = true;
    m_pBtnApply->setEnabled(true);
    // A good status is not enough: the body must also carry the result "success", so a request
    // that arrived but was refused counts as failed.
    if (status != 0 || reply.isEmpty() || reply.value(QStringLiteral("result")).toString() != QLatin1String("success"))
        m_bSetOk = false;
    else
        PictureStream->SetChnName(m_strDevChName);
    qCDebug(ztDebugLog) << "LiveRes obj:" << reply;
    SetParamRes();
}

// Previews a newly chosen date format. HTTP devices name it by its text, page-573 devices by its
// place in the list. m_nClock is passed on unchanged, so the hour format stays.
void PreviewVideoSetting::modifyDataFormat(int index)
{
    if (m_pDevice && connectionType() != 2)
        PictureStream->SetApiTimeFormat(PictureStream->m_nClock, combox_dateFormat->currentText());
    else
        PictureStream->m_nDateIndex = index;
}

// Stores the clock for both kinds of device. modifyDataFormat hands this value on with the next
// date change.
void PreviewVideoSetting::modifyTimeFormat(int index)
{
    PictureStream->m_nClock = index;
}

// Gives the channel in the client's tree the name typed for the camera. It is a local rename:
// nothing is sent to the device, and an empty name gets a tool tip instead.
void PreviewVideoSetting::onSync()
{
    const QString text = lineEdit_name->text();
    if (text.isEmpty()) {
        QToolTip::showText(lineEdit_name->mapToGlobal(QPoint(0, 0)), LoadStringFromID(36), lineEdit_name);
        return;
    }
    modifyChannelName(text);
}

void PreviewVideoSetting::onModifyLocalName()
{
    const QString text = lineEdit_LocalName->text();
    if (text.isEmpty()) {
        QToolTip::showText(lineEdit_LocalName->mapToGlobal(QPoint(0, 0)), LoadStringFromID(36), lineEdit_LocalName);
        return;
    }
    modifyChannelName(text);
}

// The channel takes the new name before modChannel is called, because the model is handed the
// channel and not the text. The local name field follows on success, which matters when the text
// came from onSync.
void PreviewVideoSetting::modifyChannelName(QString name)
{
    if (!m_pChannel)
        return;
    m_pChannel->setTreeItemName(name);
    ztTreeModel* model = Model_ServiceLocator::getGroupModel();
    if (model && model->modChannel(m_pChannel)) {
        lineEdit_LocalName->setText(name);
        setMessage(LoadStringFromID(145));
    } else {
        setMessage(LoadStringFromID(141));
    }
}

// The name and time labels on the picture belong to the first tab, so they are hidden while
// another one is open.
void PreviewVideoSetting::onTabChanged(int index)
{
    PictureStream->HideOrShowLab(index == 0);
}
