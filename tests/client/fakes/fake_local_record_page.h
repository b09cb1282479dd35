// The local record page (page kind 10) with the on/off switch of scheduled
// recording that the hot key flips, until that switch lands on the real
// page: a widget named "Local_Record" that counts the flips.
#pragma once

#include <QWidget>

namespace zt_fake {

class FakeLocalRecordPage : public QWidget
{
    Q_OBJECT
public:
    explicit FakeLocalRecordPage(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Local_Record"));
    }
    Q_INVOKABLE void OpenOrCloseRecordSchedule()
    {
        m_bRecording = !m_bRecording;
        ++m_nSwitches;
    }
    bool m_bRecording = false;
    int m_nSwitches = 0;
};

} // namespace zt_fake
