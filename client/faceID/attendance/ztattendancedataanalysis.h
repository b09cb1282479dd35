// The attendance tab of the statistics page: the record and calculation
// reports under two tab buttons (a third, statistics, page stays hidden and
// empty). It loads a device's library persons into the shared personnel
// model when a report page asks, then calls that page back to search.
#pragma once

#include "ztwaitbox.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class DeviceIteminfo;
class QStackedWidget;
class QTimer;
class ZTAttendanceRecordOrCalculation;
class ZTFaceDevBtn;

class ztAttendanceDataAnalysis : public QWidget
{
    Q_OBJECT
public:
    explicit ztAttendanceDataAnalysis(QWidget* parent = nullptr);
    ~ztAttendanceDataAnalysis() override;

    void setCurDevice(DeviceIteminfo* device);
    void GetFaceInfos(const QJsonArray& faceIds);

    ZTAttendanceRecordOrCalculation* recordPage() const { return m_AttandanceRecordPage; }
    ZTAttendanceRecordOrCalculation* calculationPage() const { return m_AttandanceCalculationPage; }
    QStackedWidget* stackedWidget() const { return m_pStack; }
    bool isWaiting() const { return m_pWaitBox->isOpen(); }
    QTimer* watchdog() const { return m_pWaitBox->watchdog(); }

public slots:
    void OnAttendanceDataRecordClick();
    void OnAttendanceDataCalculationClick();
    void OnStatisticalReportClick();
    void GetFacesId(DeviceIteminfo* device);
    void getCurModelAnalysisRes(QJsonObject reply);
    void getCurModel_GetAddedFacesId(QJsonObject data);
    void getCurModel_GetAddedFacesById(QJsonObject data);
    void startWaitForDialg(QWidget* parent = nullptr);
    void stopWaitForDialg();

private:
    void CreateWidget();
    void Init();
    void CreateConnect();
    void showPage(int index);

    ZTFaceDevBtn* m_pButtons[3] = {};
    QStackedWidget* m_pStack = nullptr;
    ZTAttendanceRecordOrCalculation* m_AttandanceRecordPage = nullptr;
    ZTAttendanceRecordOrCalculation* m_AttandanceCalculationPage = nullptr;
    QPointer<ZTAttendanceRecordOrCalculation> m_requestPage;
    QPointer<DeviceIteminfo> m_curDevice;
    QPointer<QObject> m_connectedHub;
    QJsonArray m_faceIds;
    ZtWaitBox* m_pWaitBox = nullptr;
};
