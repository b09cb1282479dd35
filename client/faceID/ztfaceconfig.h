// The face configuration page: one tab widget whose four tabs hold the face
// recognition settings, the AI setup, the AI alarm linkage and the attendance
// rules. Each tab's page is built the first time the tab becomes current and
// kept for the life of the page.
#pragma once

#include <QFrame>

class DeviceIteminfo;
class QHBoxLayout;
class QTabWidget;
class ztAlarmWidget;
class ztAttendanceWidget;
class ztRecognition;
class ztSetupWidget;

class ZTFaceConfig : public QFrame
{
    Q_OBJECT
public:
    explicit ZTFaceConfig(QWidget* parent);

    // Passes the device to the attendance page's personnel sub-page, when
    // that page exists.
    void setBaseCurDev(DeviceIteminfo* device);
    // Writes the attendance rules, when the attendance page exists.
    void savedata();

    QTabWidget* tabWidget() const { return m_pTabWidget; }

    ztRecognition* m_pRecognitionPage = nullptr;
    ztSetupWidget* m_pSetupPage = nullptr;
    ztAlarmWidget* m_pAlarmPage = nullptr;
    ztAttendanceWidget* m_pAttendancePage = nullptr;

public slots:
    void onTabWidgetChange(int index);
    // Opens the attendance tab at its personnel sub-page.
    void quickOpenPage();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void putIntoTab(int index, QWidget* page);

    QHBoxLayout* m_pLayout = nullptr;
    QTabWidget* m_pTabWidget = nullptr;
};
