// The local record page (page kind 10): the record manager tab (save
// folders and the recording channels).
#pragma once

#include <QWidget>

class QTabWidget;
class ztLocalRecManger;

class ztLocalRecordSchedule : public QWidget
{
    Q_OBJECT
public:
    explicit ztLocalRecordSchedule(QWidget* parent);

    ztLocalRecManger* manager() const { return m_pManager; }
    // Checks every channel and starts (true) or stops their recording.
    void OpenOrCloseRecordSchedule(bool open);

private:
    QTabWidget* m_pTabs = nullptr;
    ztLocalRecManger* m_pManager = nullptr;
};
