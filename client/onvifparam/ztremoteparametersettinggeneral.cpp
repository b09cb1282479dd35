#include "ztremoteparametersettinggeneral.h"

#include "ztdatetimeedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>

const QStringList& ztRemoteParameterSettingGeneral::timeZones()
{
    static const QStringList zones{
        "CST-12:00", "CST-11:00", "CST-10:00", "CST-9:00", "CST-8:00", "CST-7:00", "CST-6:00",
        "CST-5:00",  "CST-4:30",  "CST-4:00",  "CST-3:30", "CST-3:00", "CST-2:00", "CST-1:00",
        "CST+0:00",  "CST+1:00",  "CST+2:00",  "CST+3:00", "CST+3:30", "CST+4:00", "CST+4:30",
        "CST+5:00",  "CST+5:30",  "CST+5:45",  "CST+6:00", "CST+6:30", "CST+7:00", "CST+8:00",
        "CST+9:00",  "CST+9:30",  "CST+10:00", "CST+11:00", "CST+12:00", "CST+13:00"};
    return zones;
}

ztRemoteParameterSettingGeneral::ztRemoteParameterSettingGeneral(QWidget* parent) : QWidget(parent)
{
    CreateWidget();
    CreateConnection();
    CreateLayout();
}

ztRemoteParameterSettingGeneral::~ztRemoteParameterSettingGeneral()
{
    delete m_pInfo;
}

void ztRemoteParameterSettingGeneral::CreateWidget()
{
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumSize(180, 24);
        return l;
    };
    m_pLabTimeZone = label("m_pLabTimeZone", "Time Zone");
    m_pComTimeZone = new QComboBox(this);
    m_pComTimeZone->setObjectName(QStringLiteral("m_pComTimeZone"));
    m_pComTimeZone->setMinimumSize(250, 24);
    m_pComTimeZone->addItems(timeZones());
    m_pChkDayLight = new QCheckBox(QStringLiteral("Daylight Saveing Time"), this);
    m_pChkDayLight->setObjectName(QStringLiteral("m_pChkDayLight"));
    m_pChkDayLight->setMinimumSize(180, 24);
    m_pRdBtnNTP = new QRadioButton(QStringLiteral("NTP"), this);
    m_pRdBtnNTP->setObjectName(QStringLiteral("m_pRdBtnNTP"));
    m_pRdBtnNTP->setMinimumSize(180, 24);
    m_pLabServerAddress = label("m_pLabServerAddress", "Server Address");
    m_pLineServer = new QLineEdit(this);
    m_pLineServer->setObjectName(QStringLiteral("m_pLineServer"));
    m_pLineServer->setMinimumHeight(24);
    m_pRdBtnManual = new QRadioButton(QStringLiteral("Manual"), this);
    m_pRdBtnManual->setObjectName(QStringLiteral("m_pRdBtnManual"));
    m_pRdBtnManual->setMinimumSize(180, 24);
    m_pLabDeviceDate = label("m_pLabDeviceDate", "Device Date");
    m_pDTedDate = new ZtDateTimeEdit(this);
    m_pDTedDate->setObjectName(QStringLiteral("m_pDTedDate"));
    m_pDTedDate->setonlydate(true);
    m_pDTedDate->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    m_pDTedDate->setMinimumHeight(24);
    m_pLabDeviceTime = label("m_pLabDeviceTime", "Device Time");
    m_pTedTime = new QTimeEdit(this);
    m_pTedTime->setObjectName(QStringLiteral("m_pTedTime"));
    m_pTedTime->setMinimumHeight(24);
    m_pChkUsePCTime = new QCheckBox(QStringLiteral("Use PC time"), this);
    m_pChkUsePCTime->setObjectName(QStringLiteral("m_pChkUsePCTime"));
    m_pLabInformation = new QLabel(QStringLiteral("General:Configuring general system settings(e.g.time and date)"), this);
    m_pLabInformation->setObjectName(QStringLiteral("m_pLabInformation"));
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(1000);
}

void ztRemoteParameterSettingGeneral::CreateConnection()
{
    connect(m_pRdBtnNTP, &QRadioButton::clicked, this, [this](bool checked) { applyNtp(checked); });
    connect(m_pRdBtnManual, &QRadioButton::clicked, this, [this](bool checked) { applyNtp(!checked); });
    connect(m_pTimer, &QTimer::timeout, this, &ztRemoteParameterSettingGeneral::onClockTick);
}

void ztRemoteParameterSettingGeneral::CreateLayout()
{
    auto* grid = new QGridLayout;
    grid->addWidget(m_pLabTimeZone, 0, 0);
    grid->addWidget(m_pComTimeZone, 0, 2, 1, 2);
    grid->addWidget(m_pChkDayLight, 1, 0, 1, 2);
    grid->addWidget(m_pRdBtnNTP, 2, 0, 1, 2);
    grid->addWidget(m_pLabServerAddress, 3, 0);
    grid->addWidget(m_pLineServer, 3, 2, 1, 2);
    grid->addWidget(m_pRdBtnManual, 4, 0, 1, 2);
    grid->addWidget(m_pLabDeviceDate, 5, 0);
    grid->addWidget(m_pDTedDate, 5, 2);
    grid->addWidget(m_pLabDeviceTime, 6, 0);
    grid->addWidget(m_pTedTime, 6, 2);
    grid->addWidget(m_pChkUsePCTime, 6, 3);
    grid->setColumnStretch(4, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addWidget(m_pLabInformation);
    outer->addStretch(1);
}

void ztRemoteParameterSettingGeneral::applyNtp(bool ntp)
{
    m_pTedTime->setEnabled(!ntp);
    m_pDTedDate->setEnabled(!ntp);
    m_pChkUsePCTime->setEnabled(!ntp);
    m_pLineServer->setEnabled(ntp);
}

void ztRemoteParameterSettingGeneral::disableType(bool ntp)
{
    applyNtp(ntp);
}

void ztRemoteParameterSettingGeneral::setCurSystemInfo(SysTemDateAndTime* info)
{
    if (!info)
        return;
    delete m_pInfo;
    m_pInfo = info;
    const int zone = m_pComTimeZone->findText(info->TimeZone, Qt::MatchExactly);
    if (zone >= 0)
        m_pComTimeZone->setCurrentIndex(zone);
    m_pLineServer->setText(info->NTPServer);
    const bool ntp = info->DateTimeType != 0;
    m_pRdBtnNTP->setChecked(ntp);
    m_pRdBtnManual->setChecked(!ntp);
    applyNtp(ntp);
    m_pChkDayLight->setChecked(info->DaylightSavings != 0);
    m_pChkUsePCTime->setChecked(info->SyncTime != 0);
    buildTime();
}

void ztRemoteParameterSettingGeneral::buildTime()
{
    if (!m_pInfo)
        return;
    // Built from the numbers themselves: read as text without leading zeros
    // every single-digit month, day, hour, minute or second would fail.
    const QDate date(m_pInfo->Year, m_pInfo->Month, m_pInfo->Day);
    const QTime time(m_pInfo->Hour, m_pInfo->Minute, m_pInfo->Second);
    m_clock = date.isValid() && time.isValid() ? QDateTime(date, time, Qt::LocalTime) : QDateTime();
    m_pTimer->start();
}

void ztRemoteParameterSettingGeneral::onClockTick()
{
    if (m_clock.isNull() || !m_clock.isValid())
        return;
    m_clock = m_clock.addSecs(1);
    m_pDTedDate->setDate(m_clock.date());
    m_pTedTime->setTime(m_clock.time());
}
