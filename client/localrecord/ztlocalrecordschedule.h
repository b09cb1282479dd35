// The local record page (page kind 10): the record manager tab (save
// folders and the recording channels) and the strategy editor tab.
#pragma once

#include <QWidget>

class QTabWidget;
class localrecordscheduleWidget;
class ztLocalRecManger;

class ztLocalRecordSchedule : public QWidget
{
    Q_OBJECT
public:
    explicit ztLocalRecordSchedule(QWidget* parent);

    ztLocalRecManger* manager() const { return m_pManager; }
    localrecordscheduleWidget* scheduleEditor() const { return m_pSchedule; }
    bool isSwitchedOn() const { return m_bOpen; }
    // Switches scheduled recording of every configured channel on, then off
    // on the next call; with no channel configured it only says so.
    Q_INVOKABLE void OpenOrCloseRecordSchedule();

private:
    QTabWidget* m_pTabs = nullptr;
    ztLocalRecManger* m_pManager = nullptr;
    localrecordscheduleWidget* m_pSchedule = nullptr;
    bool m_bOpen = false;
};
