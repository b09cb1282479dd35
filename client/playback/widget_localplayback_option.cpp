#include "widget_localplayback_option.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "widget_playback_checkbox.h"
#include "ztappsettings.h"
#include "ztswitchcontrol.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
struct RowSpec {
    const char* name;
    int text; // 0: none
    QRgb colour;
    int gridRow;
};
constexpr RowSpec kRows[Widget_LocalPlayback_Option::RowCount] = {
    {"m_pChkAllWidget", 14, qRgb(16, 170, 16), 0},     {"m_pChkNormalWidget", 159, qRgb(0, 255, 0), 1},
    {"m_pChkManualWidget", 133, qRgb(0, 255, 0), 2},   {"m_pChkAlarmWidget", 0, 0, 3},
    {"m_pChkIOWidget", 114, qRgb(0, 102, 178), 4},     {"m_pChkMotionWidget", 146, qRgb(255, 255, 0), 5},
    {"m_pChkPIRWidget", 189, qRgb(158, 51, 255), 7},   {"m_pChkPIDWidget", 186, qRgb(50, 160, 225), 8},
    {"m_pChkLCDWidget", 120, qRgb(50, 160, 225), 9},   {"m_pChkPDWidget", 179, qRgb(50, 160, 225), 10},
    {"m_pChkSODWidget", 250, qRgb(50, 160, 225), 11},  {"m_pChkFDWidget", 83, qRgb(50, 160, 225), 12},
    {"m_pChkCCWidget", 33, qRgb(50, 160, 225), 13},
};
} // namespace

Widget_LocalPlayback_Option::Widget_LocalPlayback_Option(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Widget_LocalPlayback_Option"));
    resize(260, 456);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    auto* v = new QVBoxLayout(this);
    auto* streams = new QHBoxLayout;
    m_pCbMainStreamType = new QRadioButton(this);
    m_pCbMainStreamType->setObjectName(QStringLiteral("m_pCbMainStreamType"));
    m_pCbSubStreamType = new QRadioButton(this);
    m_pCbSubStreamType->setObjectName(QStringLiteral("m_pCbSubStreamType"));
    streams->addWidget(m_pCbMainStreamType);
    streams->addWidget(m_pCbSubStreamType);
    v->addLayout(streams);
    m_pSearchConfigGroupBox = new QGroupBox(this);
    auto* grid = new QGridLayout(m_pSearchConfigGroupBox);
    grid->setSpacing(2);
    grid->setContentsMargins(3, 5, 3, 3);
    for (int r = 0; r < RowCount; ++r) {
        auto* box = new Widget_Playback_CheckBox(m_pSearchConfigGroupBox);
        box->setObjectName(QLatin1String(kRows[r].name));
        box->setMinimumHeight(22);
        grid->addWidget(box, kRows[r].gridRow, 0);
        m_rows[r] = box;
    }
    v->addWidget(m_pSearchConfigGroupBox);
    auto* times = new QGridLayout;
    m_pEditBeginTime = new QTimeEdit(this);
    m_pEditBeginTime->setObjectName(QStringLiteral("m_pEditBeginTime"));
    m_pEditEndTime = new QTimeEdit(this);
    m_pEditEndTime->setObjectName(QStringLiteral("m_pEditEndTime"));
    for (QTimeEdit* e : {m_pEditBeginTime, m_pEditEndTime})
        e->setMinimumSize(80, 22);
    times->addWidget(new QLabel(LoadStringFromID(798), this), 0, 0);
    times->addWidget(m_pEditBeginTime, 0, 1);
    times->addWidget(new QLabel(LoadStringFromID(799), this), 1, 0);
    times->addWidget(m_pEditEndTime, 1, 1);
    v->addLayout(times);
    auto* sync = new QHBoxLayout;
    m_SynchronousLab = new QLabel(LoadStringFromID(842), this);
    m_SynchronousLab->setObjectName(QStringLiteral("m_SynchronousLab"));
    m_pSynchronous = new ZTSwitchControl(this);
    m_pSynchronous->setObjectName(QStringLiteral("m_pSynchronous"));
    m_pSynchronous->setMinimumSize(0, 20);
    m_pSynchronous->setMaximumHeight(25);
    sync->addWidget(m_SynchronousLab);
    sync->addWidget(m_pSynchronous);
    v->addLayout(sync);
    v->addStretch(1);
    setWindowFlags(Qt::Popup);
    InitWindows();
    CreateConnection();
}

void Widget_LocalPlayback_Option::InitWindows()
{
    m_pCbMainStreamType->setText(LoadStringFromID(839));
    m_pCbSubStreamType->setText(LoadStringFromID(840));
    m_pSynchronous->setImage(ResFun::GetPngResUrlByName(QStringLiteral("common/switch_on"), true),
                             ResFun::GetPngResUrlByName(QStringLiteral("common/switch_off"), true));
    m_pSearchConfigGroupBox->setObjectName(QStringLiteral("Widget_Playback_SearchConfig_"));
    m_pSearchConfigGroupBox->setTitle(LoadStringFromID(841));
    for (int r = 0; r < RowCount; ++r)
        if (r != Alarm)
            m_rows[r]->OnInitDlg(LoadStringFromID(kRows[r].text), QColor(kRows[r].colour), r == All);
    for (QTimeEdit* e : {m_pEditBeginTime, m_pEditEndTime})
        e->setDisplayFormat(QStringLiteral("hh:mm"));
    m_pEditBeginTime->setTime(QTime(0, 0, 0));
    m_pEditEndTime->setTime(QTime(23, 59, 59));
    m_pSynchronous->setChecked(false, false);
    ZTAppSettings* settings = ZTAppSettings::instance();
    (settings && settings->isVanticEdition() ? m_pCbSubStreamType : m_pCbMainStreamType)->setChecked(true);
    m_rows[Alarm]->hide();
    for (int r = 0; r < RowCount; ++r)
        if (r != Alarm)
            m_rows[r]->setCheckedStatus(2);
    m_tracked = {m_rows[Normal], m_rows[IO], m_rows[Motion], m_rows[Manual], m_rows[PIR], m_rows[SOD]};
    m_pCbMainStreamType->hide();
    m_pCbSubStreamType->hide();
    m_SynchronousLab->hide();
    m_pSynchronous->hide();
}

void Widget_LocalPlayback_Option::CreateConnection()
{
    connect(m_rows[All], &Widget_Playback_CheckBox::checkAll, this, &Widget_LocalPlayback_Option::CheckAll);
    for (int r : {Normal, IO, Motion, Manual, PID, LCD, SOD, PD, FD, PIR, CC})
        connect(m_rows[r], &Widget_Playback_CheckBox::checked, this, &Widget_LocalPlayback_Option::UpdateCheckBox);
}

void Widget_LocalPlayback_Option::CheckAll(bool state)
{
    for (int r = Normal; r < RowCount; ++r)
        if (r != Alarm)
            m_rows[r]->setChecked(state);
}

void Widget_LocalPlayback_Option::UpdateCheckBox(bool)
{
    int k = 0;
    for (Widget_Playback_CheckBox* b : m_tracked)
        if (b->isChecked())
            ++k;
    m_rows[All]->setCheckedStatus(k == m_tracked.size() ? 2 : k > 0 ? 1 : 0);
}

QList<quint64> Widget_LocalPlayback_Option::getRecordType() const
{
    const struct {
        int row;
        QList<quint64> codes;
    } order[] = {{All, {400}}, {Normal, {100}}, {Manual, {200}}, {IO, {1}},  {Motion, {0}}, {PIR, {2, 8}},
                 {PID, {5}},   {LCD, {6}},      {SOD, {7}},      {PD, {10}}, {FD, {11}},    {CC, {12}}};
    QList<quint64> out;
    for (const auto& o : order)
        if (m_rows[o.row]->isChecked())
            out += o.codes;
    return out;
}

QString Widget_LocalPlayback_Option::getStartTime() const
{
    return m_pEditBeginTime->time().toString(QStringLiteral("hh:mm:ss"));
}

QString Widget_LocalPlayback_Option::getEndTime() const
{
    return m_pEditEndTime->time().toString(QStringLiteral("hh:mm:ss"));
}

QString Widget_LocalPlayback_Option::getStreamType(bool supportsSubStream) const
{
    return supportsSubStream && !m_pCbSubStreamType->isHidden() && m_pCbSubStreamType->isChecked()
               ? QStringLiteral("sub stream")
               : QStringLiteral("main stream");
}

void Widget_LocalPlayback_Option::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}
