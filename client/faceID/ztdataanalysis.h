// The AI statistics page: a column of five tab buttons beside a stack of the
// face, human and vehicle, heat-map, cross-counting and attendance tabs. It
// gives the statistics tabs one modal waiting dialog with a watchdog.
#pragma once

#include "ztwaitbox.h"

#include <QWidget>

class DeviceIteminfo;
class QPushButton;
class QStackedWidget;
class QTimer;
class ztAttendanceDataAnalysis;
class ztDataAnalysisCross;
class ztDataAnalysisFace;
class ztDataAnalysisHeatMap;
class ztDataAnalysisHumanVehicle;

class ztDataAnalysis : public QWidget
{
    Q_OBJECT
public:
    explicit ztDataAnalysis(QWidget* parent);
    ~ztDataAnalysis() override;

    // Hands the device to the attendance tab; callers switch to it first.
    void quickSetCurDevice(DeviceIteminfo* device);
    void setbuttonUpdata(QWidget* button, bool selected);

    QStackedWidget* stackedWidget() const { return m_pStack; }
    WaitingDialog* waitingDialog() const { return m_pWaitBox->dialog(); }
    QTimer* watchdog() const { return m_pWaitBox->watchdog(); }
    ztDataAnalysisFace* faceTab() const { return m_pWidgetFace; }
    ztDataAnalysisHumanVehicle* humanVehicleTab() const { return m_pWidgetHumanVehicle; }
    ztDataAnalysisHeatMap* heatMapTab() const { return m_pWidgetHeatMap; }
    ztDataAnalysisCross* crossTab() const { return m_pWidgetCross; }
    ztAttendanceDataAnalysis* attendanceTab() const { return m_pWidgetAttendance; }

public slots:
    void onAttendanceBtnClicked();
    void startWaitForDialg(QWidget* parent = nullptr);
    void stopWaitForDialg();

private:
    struct Tab
    {
        QPushButton* button;
        const char* icon;
        QWidget* page;
    };

    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void selectTab(int tab);

    QStackedWidget* m_pStack = nullptr;
    ztDataAnalysisFace* m_pWidgetFace = nullptr;
    ztDataAnalysisHumanVehicle* m_pWidgetHumanVehicle = nullptr;
    ztDataAnalysisHeatMap* m_pWidgetHeatMap = nullptr;
    ztDataAnalysisCross* m_pWidgetCross = nullptr;
    ztAttendanceDataAnalysis* m_pWidgetAttendance = nullptr;
    QList<Tab> m_tabs;
    ZtWaitBox* m_pWaitBox = nullptr;
};
