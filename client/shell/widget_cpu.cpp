#include "widget_cpu.h"
#include "ztdebuglog.h"

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "myprogressbar1.h"
#include "ztcputooltip.h"
#include "ztuser.h"

#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QtDebug>
#include <QCoreApplication>

#include <cmath>

Widget_Cpu::Widget_Cpu(QWidget* parent) : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Widget_Cpu"));
    resize(220, 38);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setMinimumSize(220, 38);
    setWindowTitle(QCoreApplication::translate("Widget_Cpu", "Form"));

    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_pLayout->setSpacing(4);
    m_pLayout->setContentsMargins(0, 3, 3, 3);
    m_pTimeLayout = new QHBoxLayout();
    m_pTimeLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_pTimeLayout->setSpacing(5);

    QFont arial(QStringLiteral("Arial"), 10);
    arial.setBold(false);
    arial.setItalic(false);
    m_pLbTime = new QLabel(this);
    m_pLbTime->setObjectName(QStringLiteral("m_pLbTime"));
    m_pLbTime->setMinimumSize(50, 17);
    m_pLbTime->setFont(arial);
    m_pLbTime->setAlignment(Qt::AlignCenter);
    m_pLbTime->setText(QStringLiteral("09:31:25"));
    m_pLbDate = new QLabel(this);
    m_pLbDate->setObjectName(QStringLiteral("m_pLbDate"));
    m_pLbDate->setFixedSize(76, 17);
    m_pLbDate->setFont(arial);
    m_pLbDate->setAlignment(Qt::AlignCenter);
    m_pLbDate->setText(QStringLiteral("1999-01-01"));
    m_pTimeLayout->addWidget(m_pLbTime);
    m_pTimeLayout->addWidget(m_pLbDate);
    m_pLayout->addLayout(m_pTimeLayout);
    m_pCpuLabel = new QLabel(this);
    m_pCpuLabel->setObjectName(QStringLiteral("Cpu_label"));
    m_pCpuLabel->setFont(arial);
    m_pCpuLabel->setText(QStringLiteral(" CPU"));
    m_pLayout->addWidget(m_pCpuLabel);

    Init();
    m_pCpuLabel->setText(LoadStringFromID(670));
}

void Widget_Cpu::Init()
{
    xytimerUpDate();
    m_pBar = new myProgressBar1(this);
    m_pBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pLayout->addSpacing(3);
    m_pLayout->addWidget(m_pBar);
    m_pToolTip = new ZtCpuToolTip(this);
    m_pLbTime->setStyleSheet(QStringLiteral("QLabel{font:10px;}"));
    m_pLbDate->setStyleSheet(QStringLiteral("QLabel{font:11px;}"));
    m_pCpuLabel->setStyleSheet(QStringLiteral("QLabel{font:12px;}"));
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &Widget_Cpu::xytimerUpDate);
    connect(m_pTimer, &QTimer::timeout, this, &Widget_Cpu::cpuUpDate);
    m_pTimer->start(1000);
}

bool Widget_Cpu::isToolTipShow() const
{
    return m_pToolTip && !m_pToolTip->isHidden();
}

QString Widget_Cpu::getStringDevType(int type)
{
    switch (type) {
    case 0: return QStringLiteral("DVR");
    case 1: return QStringLiteral("MVR");
    case 2: return QStringLiteral("INTEL");
    case 3: return QStringLiteral("NVR");
    case 4: return QStringLiteral("IPC");
    case 6: return QStringLiteral("HDVR");
    default: return QStringLiteral("Unknow");
    }
}

void Widget_Cpu::xytimerUpDate()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_pLbTime->setText(now.toString(QStringLiteral("hh:mm:ss")));
    m_pLbDate->setText(now.toString(QStringLiteral("yyyy-MM-dd")));
}

QString& Widget_Cpu::statPath()
{
    static QString path = QStringLiteral("/proc/stat");
    return path;
}

bool Widget_Cpu::readTicks(Ticks* ticks)
{
    QFile f(statPath());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // "cpu  user nice system idle iowait ...", in clock ticks since boot.
    const QList<QByteArray> fields = f.readLine().simplified().split(' ');
    if (fields.size() < 5 || fields.at(0) != "cpu")
        return false;
    bool ok[4] = {};
    const quint64 user = fields.at(1).toULongLong(&ok[0]);
    const quint64 nice = fields.at(2).toULongLong(&ok[1]);
    const quint64 system = fields.at(3).toULongLong(&ok[2]);
    const quint64 idle = fields.at(4).toULongLong(&ok[3]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
        return false;
    // 32-bit counters, as the load arithmetic expects them.
    ticks->user = quint32(user);
    ticks->nice = quint32(nice);
    ticks->system = quint32(system);
    ticks->idle = quint32(idle);
    return true;
}

bool Widget_Cpu::loadBetween(const Ticks& previous, const Ticks& current, quint64* load)
{
    const quint32 busyNow = current.user + current.nice;
    const quint32 busyBefore = previous.user + previous.nice;
    const quint64 busy = quint64(busyNow) - quint64(busyBefore);
    const quint64 system = quint64(current.system) - quint64(previous.system);
    const quint64 idle = quint64(current.idle) - quint64(previous.idle);
    const quint64 total = busy + system + idle;
    if (total == 0)
        return false;
    const double value = double(busy * 100 / total) + double((busy * 100 % total) * 100 / total) / 100.0
                         + double(system * 100 / total) + double((system * 100 % total) * 100 / total) / 100.0
                         + 0.5;
    *load = quint64(std::floor(value));
    return true;
}

void Widget_Cpu::cpuUpDate()
{
    m_prev = m_cur;
    if (!readTicks(&m_cur)) {
        qCDebug(ztDebugLog) << "Error in host_statistics()";
        m_cur = m_prev;
        return;
    }
    quint64 load = 0;
    if (!loadBetween(m_prev, m_cur, &load))
        return;
    m_nLastLoad = load;
    // A wrapped counter can give more than 100: not shown.
    if (load <= 100)
        m_pBar->setValue(double(load));
}

void Widget_Cpu::fillToolTip()
{
    if (Model_ServiceLocator::zt_nLoginType == 0) {
        ZTUser* user = Model_ServiceLocator::getCurUser();
        m_pToolTip->m_pLab1Caption->setText(LoadStringFromID(303) + QLatin1Char(':'));
        m_pToolTip->m_pLab2Caption->setText(LoadStringFromID(671));
        if (user) {
            m_pToolTip->m_pLab1Value->setText(user->Name);
            m_pToolTip->m_pLab2Value->setText(
                LoadStringFromID(user->Type == 0 ? 672 : user->Type == 1 ? 718 : 673));
            m_pToolTip->m_pLabTime->setText(user->LastLoginTime);
        }
        return;
    }
    DeviceIteminfo* dev = Model_ServiceLocator::getDevForDevLogin();
    m_pToolTip->m_pLab1Caption->setText(LoadStringFromID(65) + QLatin1Char(':'));
    m_pToolTip->m_pLab2Caption->setText(LoadStringFromID(69));
    if (dev) {
        m_pToolTip->m_pLab1Value->setText(dev->m_LoginType == 0 ? dev->m_Address : dev->m_P2PID);
        m_pToolTip->m_pLab2Value->setText(getStringDevType(dev->m_DevType));
        m_pToolTip->m_pLabTime->setText(dev->m_LastLoginTime);
    }
}

void Widget_Cpu::enterEvent(QEvent* event)
{
    fillToolTip();
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    m_pToolTip->move(corner.x() - 5, corner.y() + height() - 5);
    m_pToolTip->resize(width() + 5, m_pToolTip->height());
    m_pToolTip->show();
    QFrame::enterEvent(event);
}

void Widget_Cpu::leaveEvent(QEvent* event)
{
    m_pToolTip->hide();
    QFrame::leaveEvent(event);
}
