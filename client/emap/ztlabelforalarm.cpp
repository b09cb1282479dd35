/*
 * Blinks an alarm icon by swapping the label's pixmap at each timer tick. The pixmap itself is the
 * state: while it is null, the icon is due next. The type is read when the icon is set, so a
 * changed m_alarmType shows at the next swap from blank.
 */
#include "ztlabelforalarm.h"

#include "resfun.h"

ZTLabelForAlarm::ZTLabelForAlarm(QWidget* parent) : QLabel(parent)
{
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &ZTLabelForAlarm::flash);
}

void ZTLabelForAlarm::timerStart(bool on)
{
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}

QString ZTLabelForAlarm::getPngPathByType() const
{
    // A type without a case returns before the lookup; flash then sets a null pixmap and the label
    // stays blank.
    const char* name = nullptr;
    switch (m_alarmType) {
    case 0: name = "emap/emap-alarm-motion"; break;
    case 1: name = "emap/emap-alarm-io"; break;
    case 5: name = "model/PID"; break;
    case 6: name = "model/LCD"; break;
    case 7: name = "model/SOD"; break;
    case 8: name = "emap/emap-alarm-PIR"; break;
    case 9: name = "emap/emap-alarm-covered"; break;
    case 10: name = "model/PD"; break;
    case 11: name = "model/FD"; break;
    case 12: name = "model/CC"; break;
    default: return QString();
    }
    return ResFun::GetPngResUrlByName(QLatin1String(name), true);
}

void ZTLabelForAlarm::flash()
{
    if (pixmap(Qt::ReturnByValue).isNull())
        setPixmap(QPixmap(getPngPathByType()));
    else
        setPixmap(QPixmap());
}
