// The clock and CPU meter under the title bar's buttons: time, date and the
// machine's processor load, refreshed every second; while the mouse is over
// it, a small window tells who is logged in and since when.
#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QTimer;
class ZtCpuToolTip;
class myProgressBar1;

class Widget_Cpu : public QFrame
{
    Q_OBJECT
public:
    explicit Widget_Cpu(QWidget* parent = nullptr);

    bool isToolTipShow() const;
    static QString getStringDevType(int type);

    // Processor ticks in the order user, system, idle, nice.
    struct Ticks {
        quint32 user = 0, system = 0, idle = 0, nice = 0;
    };
    // The load in percent between two readings; false when no tick passed.
    static bool loadBetween(const Ticks& previous, const Ticks& current, quint64* load);
    // The first line of the kernel's statistics file ("/proc/stat" unless
    // replaced, for tests).
    static QString& statPath();
    static bool readTicks(Ticks* ticks);

    quint64 lastLoad() const { return m_nLastLoad; }
    myProgressBar1* bar() const { return m_pBar; }
    ZtCpuToolTip* toolTipWindow() const { return m_pToolTip; }
    QLabel* timeLabel() const { return m_pLbTime; }
    QLabel* dateLabel() const { return m_pLbDate; }

public slots:
    void xytimerUpDate();
    void cpuUpDate();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Init();
    void fillToolTip();

    QHBoxLayout* m_pLayout = nullptr;
    QHBoxLayout* m_pTimeLayout = nullptr;
    QLabel* m_pLbTime = nullptr;
    QLabel* m_pLbDate = nullptr;
    QLabel* m_pCpuLabel = nullptr;
    myProgressBar1* m_pBar = nullptr;
    ZtCpuToolTip* m_pToolTip = nullptr;
    QTimer* m_pTimer = nullptr;
    quint64 m_nLastLoad = 0;
    Ticks m_cur;
    Ticks m_prev;
};
