#include "widget_playback_option.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "widget_playback_checkbox.h"
#include "ztappsettings.h"
#include "ztdevparamwrap.h"
#include "ztswitchcontrol.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

const char* const Widget_Playback_Option::kSecondExemptModel = "ZT-IPC-S2";

namespace {
struct RowSpec {
    int text;            // 0: the literal below
    const char* literal;
    QRgb colour;
    quint64 oldBits;
    quint64 newBits;
};
constexpr RowSpec kRows[Widget_Playback_Option::RowCount] = {
    {14, nullptr, qRgb(16, 170, 16), 0xFFFFFFFF, 0xFFFFFFFF},
    {159, nullptr, qRgb(0, 255, 0), 0x1, 0x1},
    {114, nullptr, qRgb(0, 102, 178), 0x8, 0x4},
    {146, nullptr, qRgb(255, 255, 0), 0x4, 0x2},
    {1, nullptr, qRgb(255, 0, 0), 0x2, 0x1402},
    {110, nullptr, qRgb(50, 160, 225), 0x80, 0x3E8},
    {189, nullptr, qRgb(158, 51, 255), 0x10000, 0x400},
    {133, nullptr, qRgb(0, 255, 0), 0x40000, 0x40000},
    {233, nullptr, qRgb(177, 0, 0), 0x100, 0x100},
    {0, "In-PEA", qRgb(0, 102, 178), 0x10, 0x10},
    {0, "In-AVD", qRgb(0, 102, 178), 0x20, 0x20},
    {0, "In-OSC", qRgb(0, 102, 178), 0x40, 0x40},
    {0, "In-ALL", qRgb(0, 102, 178), 0x1927270, 0x1927270},
    {1301, nullptr, qRgb(158, 51, 255), 0x20000, 0x1000},
    {1434, nullptr, qRgb(71, 153, 218), 0x200000, 0x200000},
};
constexpr PlaybackOptionForm::Box kBoxes[Widget_Playback_Option::RowCount] = {
    {"m_pChkAllWidget", 0},     {"m_pChkNormalWidget", 1},  {"m_pChkIOWidget", 2},      {"m_pChkMotionWidget", 3},
    {"m_pChkAlarmWidget", 4},   {"m_pChkSmartWidget", 5},   {"m_pChkPIRWidget", 6},     {"m_pChkManualWidget", 7},
    {"m_pChkSensorWidget", 8},  {"m_pChkPeaWidget", 9},     {"m_pChkAvdWidget", 10},    {"m_pChkOscWidget", 11},
    {"m_pChkInAllWidget", 12},  {"m_pChkSDWidget", 13},     {"m_pChkPersonWidget", 14},
};

bool secondExemptModel(DeviceIteminfo* d)
{
    return d && d->m_pParamWrap &&
           d->m_pParamWrap->m_DeviceNameType == QLatin1String(Widget_Playback_Option::kSecondExemptModel);
}
} // namespace

Widget_Playback_Option::Widget_Playback_Option(QWidget* parent) : Widget_Playback_SearchConfig(parent)
{
    setObjectName(QStringLiteral("Widget_Playback_Option"));
    m_form.build(this, kBoxes, RowCount, m_rows, {40, false});
    InitWindows();
    CreateConnection();
}

void Widget_Playback_Option::InitWindows()
{
    m_form.init();
    m_form.subStream->hide();

    for (int r = 0; r < RowCount; ++r) {
        const RowSpec& s = kRows[r];
        m_rows[r]->OnInitDlg(s.text ? LoadStringFromID(s.text) : QString::fromLatin1(s.literal), QColor(s.colour),
                             r == All);
    }
    m_form.mainStream->setChecked(true);
    for (Widget_Playback_CheckBox* b : m_rows)
        b->setCheckedStatus(2);

    m_tracked = {m_rows[Normal], m_rows[IO], m_rows[Motion], m_rows[Alarm],
                 m_rows[Smart],  m_rows[Manual], m_rows[PIR], m_rows[Person]};
    DeviceIteminfo* device = Model_ServiceLocator::getDevForDevLogin();
    ZTAppSettings* settings = ZTAppSettings::instance();
    const bool variant = settings && settings->isVanticEdition();
    if (variant) {
        if (device && device->m_DevType != 0 && device->m_DevType != 6)
            m_tracked << m_rows[SD];
    } else {
        m_tracked << m_rows[SD];
    }
    if (device && secondExemptModel(device)) {
        for (int r : {IO, Alarm, Smart, PIR, SD})
            m_rows[r]->hide();
        const struct {
            int row, text;
            QRgb colour;
        } relabel[] = {{Normal, 49, qRgb(0, 255, 0)},
                       {Motion, 1433, qRgb(255, 255, 0)},
                       {Manual, 1432, qRgb(0, 255, 0)},
                       {Person, 1434, qRgb(71, 153, 218)}};
        for (const auto& x : relabel) {
            m_rows[x.row]->show();
            m_rows[x.row]->OnInitDlg(LoadStringFromID(x.text), QColor(x.colour), false);
        }
        m_tracked = {m_rows[Normal], m_rows[Motion], m_rows[Manual], m_rows[Person]};
    }
    for (int r : {Sensor, Pea, Avd, Osc, InAll})
        m_rows[r]->hide();
    m_form.syncLabel->hide();
    m_form.sync->hide();
}

void Widget_Playback_Option::CreateConnection()
{
    connect(m_rows[All], &Widget_Playback_CheckBox::checkAll, this, &Widget_Playback_Option::CheckAll);
    for (int r = Normal; r < RowCount; ++r)
        connect(m_rows[r], &Widget_Playback_CheckBox::checked, this, &Widget_Playback_Option::UpdateCheckBox);
    for (QRadioButton* b : {m_form.mainStream, m_form.subStream})
        connect(b, &QRadioButton::clicked, this, [this](bool on) {
            if (on)
                emit SwitchstreamType();
        });
    connect(m_form.sync, &ZTSwitchControl::checkedChanged, this, &Widget_Playback_SearchConfig::changeRemotePlayBackWay);
}

void Widget_Playback_Option::CheckAll(bool state)
{
    for (int r = Normal; r < RowCount; ++r)
        m_rows[r]->setChecked(state);
}

void Widget_Playback_Option::UpdateCheckBox(bool)
{
    int n = 0, k = 0;
    for (Widget_Playback_CheckBox* b : m_tracked) {
        if (b->isHidden())
            continue;
        ++n;
        if (b->isChecked())
            ++k;
    }
    m_rows[All]->setCheckedStatus(k == n ? 2 : k > 0 ? 1 : 0);
}

quint64 Widget_Playback_Option::getRecordType(bool newEncoding)
{
    quint64 mask = m_rows[All]->isChecked() ? 0xFFFFFFFFull : 0;
    // Only the types the user sees: a hidden box cannot be unticked, so its
    // bits would bring back types the user left out.
    for (int r = Normal; r < RowCount; ++r)
        if (!m_rows[r]->isHidden() && m_rows[r]->isChecked())
            mask |= newEncoding ? kRows[r].newBits : kRows[r].oldBits;
    return mask;
}

QString Widget_Playback_Option::getStartTime()
{
    return m_form.startTime();
}

QString Widget_Playback_Option::getEndTime()
{
    return m_form.endTime();
}

QString Widget_Playback_Option::getStreamType(bool supportsSubStream)
{
    return supportsSubStream && m_form.subStream->isChecked() ? QStringLiteral("sub stream")
                                                                : QStringLiteral("main stream");
}

void Widget_Playback_Option::updateStreamRadio()
{
    if (m_form.subStream->isHidden() && ZTDevParamWrap::s_playbackStreamChoice)
        m_form.subStream->show();
    if (Model_ServiceLocator::zt_nLoginType == 1 && secondExemptModel(Model_ServiceLocator::getDevForDevLogin())) {
        m_form.subStream->hide();
        m_form.mainStream->setChecked(true);
    }
}

void Widget_Playback_Option::setRemotePlayWay(bool synchronous)
{
    m_form.sync->setChecked(synchronous, false);
}

bool Widget_Playback_Option::remotePlayWay() const
{
    return m_form.sync->isChecked();
}

void Widget_Playback_Option::setRemoteEnable(bool enable)
{
    m_form.sync->setEnabled(enable);
}

// --- the compact panel

const char* const Widget_Playback_Optionl::kFirstExemptModel = "ZT-IPC-S1";

Widget_Playback_Optionl::Widget_Playback_Optionl(bool embedded, QWidget* parent)
    : Widget_Playback_SearchConfig(parent), m_bEmbedded(embedded)
{
    setObjectName(QStringLiteral("Widget_Playback_Optionl"));
    resize(240, 236);
    auto* v = new QVBoxLayout(this);
    v->setSpacing(2);
    v->setContentsMargins(3, 3, 3, 3);
    auto* grid = new QGridLayout;
    auto* labStream = new QLabel(LoadStringFromID(843), this);
    labStream->setObjectName(QStringLiteral("m_pLabStream"));
    m_pComStreamType = new QComboBox(this);
    m_pComStreamType->setObjectName(QStringLiteral("m_pComStreamType"));
    auto* labRecord = new QLabel(LoadStringFromID(844), this);
    labRecord->setObjectName(QStringLiteral("m_pLabRecord"));
    m_pComRecordType = new QComboBox(this);
    m_pComRecordType->setObjectName(QStringLiteral("m_pComRecordType"));
    for (QWidget* w : {static_cast<QWidget*>(labStream), static_cast<QWidget*>(m_pComStreamType),
                       static_cast<QWidget*>(labRecord), static_cast<QWidget*>(m_pComRecordType)})
        w->setMinimumSize(125, 23);
    grid->addWidget(labStream, 0, 0);
    grid->addWidget(m_pComStreamType, 1, 0);
    grid->addWidget(labRecord, 2, 0);
    grid->addWidget(m_pComRecordType, 3, 0);
    auto* times = new QGridLayout;
    m_pEditBeginTime = new QTimeEdit(this);
    m_pEditEndTime = new QTimeEdit(this);
    for (QTimeEdit* e : {m_pEditBeginTime, m_pEditEndTime})
        e->setMinimumSize(80, 22);
    times->addWidget(new QLabel(LoadStringFromID(798), this), 0, 0);
    times->addWidget(m_pEditBeginTime, 0, 1);
    times->addWidget(new QLabel(LoadStringFromID(799), this), 1, 0);
    times->addWidget(m_pEditEndTime, 1, 1);
    grid->addLayout(times, 4, 0);
    auto* sync = new QHBoxLayout;
    m_SynchronousLab = new QLabel(LoadStringFromID(842), this);
    m_pSynchronous = new ZTSwitchControl(this);
    m_pSynchronous->setMinimumSize(40, 20);
    m_pSynchronous->setMaximumHeight(25);
    sync->addWidget(m_SynchronousLab);
    sync->addWidget(m_pSynchronous);
    grid->addLayout(sync, 5, 0);
    v->addLayout(grid);
    v->addStretch(1);
    setWindowFlags(Qt::Popup);
    InitWindows();
    CreateConnection();
}

void Widget_Playback_Optionl::InitWindows()
{
    m_pSynchronous->setImage(ResFun::GetPngResUrlByName(QStringLiteral("common/switch_on"), true),
                             ResFun::GetPngResUrlByName(QStringLiteral("common/switch_off"), true));
    m_pComStreamType->addItem(LoadStringFromID(845));
    m_pComStreamType->setCurrentIndex(0);
    for (QTimeEdit* e : {m_pEditBeginTime, m_pEditEndTime})
        e->setDisplayFormat(QStringLiteral("hh:mm"));
    m_pEditBeginTime->setTime(QTime(0, 0, 0));
    m_pEditEndTime->setTime(QTime(23, 59, 59));
    m_pSynchronous->setChecked(false, false);
    m_SynchronousLab->hide();
    m_pSynchronous->hide();

    QComboBox* list = m_pComRecordType;
    auto insert = [list](int at, int text, int code) { list->insertItem(at, LoadStringFromID(text), code); };
    auto append = [list](int text, int code) { list->addItem(LoadStringFromID(text), code); };
    auto has = [list](int code) { return list->findData(code) >= 0; };
    auto drop = [list](int code) {
        const int i = list->findData(code);
        if (i >= 0)
            list->removeItem(i);
    };
    insert(0, 14, 0);
    insert(1, 49, 1);
    insert(2, 1, 2);
    insert(3, 146, 3);
    insert(4, 847, 4);
    insert(5, 189, 18);
    insert(6, 846, 9);

    DeviceIteminfo* device = Model_ServiceLocator::getDevForDevLogin();
    ZTDevParamWrap* param = device ? device->m_pParamWrap : nullptr;
    ZTAppSettings* settings = ZTAppSettings::instance();
    const bool variant = settings && settings->isVanticEdition();
    const int kind = param ? param->m_nDevType : (device ? device->m_DevType : -1);
    if (!(variant && (!device || kind == 0 || kind == 6)))
        insert(7, 1301, 20);
    if (!param) {
        list->setCurrentIndex(0);
        return;
    }
    if (variant && kind == 3) {
        list->clear();
        if (param->isWirelessBattery()) {
            insert(0, 14, 0);
            insert(1, 146, 3);
        } else {
            insert(0, 14, 0);
            insert(1, 49, 1);
            insert(2, 1, 4);
            insert(3, 146, 3);
            insert(4, 847, 2);
            if (param->isSupportPir())
                insert(5, 189, 18);
        }
    }
    if (has(9) && !param->isSupportIntelAnalysis())
        drop(9);
    else if (!has(9) && param->isSupportIntelAnalysis())
        append(846, 9);
    if (has(18) && !param->isSupportPir())
        drop(18);
    else if (!has(18) && param->isSupportPir())
        append(189, 18);
    if (kind == 0 || kind == 6) {
        if (!param->m_bAlarmIn) {
            drop(2);
            drop(4);
        } else {
            if (!has(2))
                append(1, 2);
            if (!has(4))
                append(847, 4);
        }
    }
    if (param->isNormalWireless()) {
        list->clear();
        insert(0, 14, 0);
        insert(1, 49, 1);
        insert(2, 146, 3);
    }
    if (param->isWirelessDev()) {
        list->clear();
        insert(0, 133, 1);
        insert(1, 146, 3);
    }
    const QString model = param->m_DeviceNameType;
    if (model == QLatin1String(kFirstExemptModel) || model == QLatin1String(Widget_Playback_Option::kSecondExemptModel)) {
        list->clear();
        insert(0, 1432, 1);
        insert(1, 1433, 3);
        insert(2, 1434, 21);
        if (model == QLatin1String(Widget_Playback_Option::kSecondExemptModel))
            insert(1, 49, 1);
    }
    if (!has(21) && param->isSupportPerson())
        append(1434, 21);
    m_pParam = param;
    list->setCurrentIndex(0);
}

void Widget_Playback_Optionl::CreateConnection()
{
    connect(m_pSynchronous, &ZTSwitchControl::checkedChanged, this, &Widget_Playback_SearchConfig::changeRemotePlayBackWay);
}

quint64 Widget_Playback_Optionl::GetRightRecordType(quint64 code)
{
    static const quint64 kMasks[22] = {0xFFFFFFFF, 0x1,    0x2,    0x4,    0x8,    0x10,   0x10,   0x20,
                                       0x40,       0x80,   0x100,  0x200,  0x400,  0x800,  0x1000, 0x2000,
                                       0x4000,     0x8000, 0x10000, 0x7FFFFFFF, 0x20000, 0x200000};
    return code < 22 ? kMasks[code] : 0;
}

quint64 Widget_Playback_Optionl::GetNewRightRecordType(quint64 code)
{
    // The alarm and person entries get the bits the check-box panel gives
    // Alarm and Person in this encoding.
    if (code == 2)
        return 0x1402;
    if (code == 21)
        return 0x200000;
    quint32 positions = 0;
    if (code == 0)
        positions = 0x1FFFFF;
    else if (code < 32)
        positions = 1u << code;
    static const quint64 kAdds[21] = {0xFFFFFFFF, 0x1,  0x2,   0x2,   0x4,   0x10,  0x8,   0x10, 0x20, 0x80, 0x100,
                                      0x40,       0x400, 0x800, 0x80, 0x100, 0x200, 0,     0x400, 0,    0x1000};
    quint64 mask = 0;
    for (int p = 0; p < 21; ++p)
        if (positions & (1u << p))
            mask |= kAdds[p];
    return mask;
}

quint64 Widget_Playback_Optionl::getRecordType(bool newEncoding)
{
    const quint64 code = m_pComRecordType->currentData().toULongLong();
    return newEncoding ? GetNewRightRecordType(code) : GetRightRecordType(code);
}

QString Widget_Playback_Optionl::getStartTime()
{
    return m_pEditBeginTime->time().toString(QStringLiteral("hh:mm:ss"));
}

QString Widget_Playback_Optionl::getEndTime()
{
    return m_pEditEndTime->time().toString(QStringLiteral("hh:mm:ss"));
}

QString Widget_Playback_Optionl::getStreamType(bool supportsSubStream)
{
    return supportsSubStream && m_pComStreamType->currentIndex() == 1 ? QStringLiteral("sub stream")
                                                                      : QStringLiteral("main stream");
}

void Widget_Playback_Optionl::updateStreamRadio()
{
    if (m_pComStreamType->count() != 1 || !ZTDevParamWrap::s_playbackStreamChoice)
        return;
    if (m_pParam && m_pParam->isUseHDAndSD()) {
        m_pComStreamType->clear();
        m_pComStreamType->addItem(QStringLiteral("HD"));
        m_pComStreamType->addItem(QStringLiteral("SD"));
        m_pComStreamType->setCurrentIndex(0);
    } else {
        m_pComStreamType->addItem(LoadStringFromID(275));
    }
}

void Widget_Playback_Optionl::setRemotePlayWay(bool synchronous)
{
    m_pSynchronous->setChecked(synchronous, false);
}

void Widget_Playback_Optionl::setRemoteEnable(bool enable)
{
    m_pSynchronous->setEnabled(enable);
}
