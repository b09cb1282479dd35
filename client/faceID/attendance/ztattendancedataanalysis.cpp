#include "ztattendancedataanalysis.h"
#include "facerequests.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "faceoperateobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztattendancedevices.h"
#include "ztattendancerecordorcalculation.h"
#include "ztfacedevbtn.h"
#include "ztpersonmanagementmodel.h"
#include "ztdebuglog.h"
#include "ztwaitbox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QStackedWidget>

namespace {
const char kReportTabIdsMsgId[] = "getCurModel_GetAddedFacesId_VMS";
const char kReportTabFacesMsgId[] = "getCurModel_GetAddedFaces_VMS";
constexpr int kReportTabRequestIndex = ZtFaceRequests::AttendancePages.index;
constexpr int kReportTabWatchdogMs = 60000;
const char* const kReportTabButtonNames[] = {"AttendanceRecord", "AttendanceCalculation", "StatisticsReport"};
const int kReportTabButtonTexts[] = {1753, 1754, 1755};
} // namespace

ztAttendanceDataAnalysis::ztAttendanceDataAnalysis(QWidget* parent) : QWidget(parent)
{
    CreateWidget();
    Init();
    CreateConnect();
}

ztAttendanceDataAnalysis::~ztAttendanceDataAnalysis() = default;

void ztAttendanceDataAnalysis::CreateWidget()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ztAttendanceDataAnalysis"));
    setWindowTitle(tr("Form"));
    resize(923, 493);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    for (int i = 0; i < 3; ++i) {
        m_pButtons[i] = new ZTFaceDevBtn(this);
        m_pButtons[i]->setObjectName(QLatin1String(kReportTabButtonNames[i]));
        m_pButtons[i]->setMinimumSize(75, 25);
        row->addWidget(m_pButtons[i]);
    }
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(row, 0, 0);
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    m_AttandanceRecordPage = new ZTAttendanceRecordOrCalculation(nullptr);
    m_AttandanceRecordPage->setObjectName(QStringLiteral("m_AttandanceRecordPage"));
    m_AttandanceCalculationPage = new ZTAttendanceRecordOrCalculation(nullptr);
    m_AttandanceCalculationPage->setObjectName(QStringLiteral("m_AttandanceCalculationPage"));
    auto* statistics = new QWidget;
    statistics->setObjectName(QStringLiteral("page_3"));
    m_pStack->addWidget(m_AttandanceRecordPage);
    m_pStack->addWidget(m_AttandanceCalculationPage);
    m_pStack->addWidget(statistics);
    grid->addWidget(m_pStack, 1, 0);
}

void ztAttendanceDataAnalysis::Init()
{
    for (int i = 0; i < 3; ++i) {
        m_pButtons[i]->hideClose();
        m_pButtons[i]->setName(LoadStringFromID(kReportTabButtonTexts[i]));
        m_pButtons[i]->setSelectedEx(i == 0, true);
    }
    m_pButtons[2]->hide();
    m_AttandanceRecordPage->SetAttendancePage(true);
    m_AttandanceCalculationPage->SetAttendancePage(false);
    m_pWaitBox = new ZtWaitBox(this, kReportTabWatchdogMs);
}

void ztAttendanceDataAnalysis::CreateConnect()
{
    connect(m_pButtons[0], &ZTFaceDevBtn::btnClicked, this, &ztAttendanceDataAnalysis::OnAttendanceDataRecordClick);
    connect(m_pButtons[1], &ZTFaceDevBtn::btnClicked, this,
            &ztAttendanceDataAnalysis::OnAttendanceDataCalculationClick);
    connect(m_pButtons[2], &ZTFaceDevBtn::btnClicked, this, &ztAttendanceDataAnalysis::OnStatisticalReportClick);
    // Direct: the page's emit returns once the load and its search ran.
    connect(m_AttandanceRecordPage, &ZTAttendanceRecordOrCalculation::updataCurModel, this,
            &ztAttendanceDataAnalysis::GetFacesId);
    connect(m_AttandanceCalculationPage, &ZTAttendanceRecordOrCalculation::updataCurModel, this,
            &ztAttendanceDataAnalysis::GetFacesId);
}

void ztAttendanceDataAnalysis::showPage(int index)
{
    m_pStack->setCurrentIndex(index);
    for (int i = 0; i < 3; ++i)
        m_pButtons[i]->setSelectedEx(i == index, true);
}

void ztAttendanceDataAnalysis::OnAttendanceDataRecordClick()
{
    showPage(0);
}

void ztAttendanceDataAnalysis::OnAttendanceDataCalculationClick()
{
    showPage(1);
}

void ztAttendanceDataAnalysis::OnStatisticalReportClick()
{
    showPage(2);
}

void ztAttendanceDataAnalysis::setCurDevice(DeviceIteminfo* device)
{
    showPage(0);
    m_AttandanceRecordPage->quickSetCurDevice(device);
}

void ztAttendanceDataAnalysis::GetFacesId(DeviceIteminfo* device)
{
    m_requestPage = qobject_cast<ZTAttendanceRecordOrCalculation*>(sender());
    if (m_connectedHub)
        disconnect(m_connectedHub.data(), nullptr, this, nullptr);
    m_connectedHub = nullptr;
    m_curDevice = device;
    if (!device)
        return;
    if (auto* hub = qobject_cast<FaceOperateObj*>(device->m_pFaceObj)) {
        m_connectedHub = hub;
        connect(hub, &FaceOperateObj::SendUpdataModel, this, &ztAttendanceDataAnalysis::getCurModelAnalysisRes);
    }
    ztattendance::send(device, QStringLiteral("/API/AI/AddedFaces/GetId"),
                       ztattendance::faceIdsRequest(device, QLatin1String(kReportTabIdsMsgId)), kReportTabRequestIndex);
    startWaitForDialg(nullptr);
}

void ztAttendanceDataAnalysis::getCurModelAnalysisRes(QJsonObject reply)
{
    qCDebug(ztDebugLog) << "attendance persons reply" << reply;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (msgId == QLatin1String(kReportTabIdsMsgId))
        getCurModel_GetAddedFacesId(data);
    else if (msgId == QLatin1String(kReportTabFacesMsgId))
        getCurModel_GetAddedFacesById(data);
}

void ztAttendanceDataAnalysis::getCurModel_GetAddedFacesId(QJsonObject data)
{
    m_faceIds = ztattendance::takeFaceIds(data);
    if (m_faceIds.isEmpty()) {
        stopWaitForDialg();
        return;
    }
    GetFaceInfos(m_faceIds);
}

void ztAttendanceDataAnalysis::GetFaceInfos(const QJsonArray& faceIds)
{
    if (!m_curDevice)
        return;
    ztattendance::send(m_curDevice.data(), QStringLiteral("/API/AI/AddedFaces/GetById"),
                       ztattendance::facesRequest(faceIds, QLatin1String(kReportTabFacesMsgId), false, false),
                       kReportTabRequestIndex);
}

void ztAttendanceDataAnalysis::getCurModel_GetAddedFacesById(QJsonObject data)
{
    if (!ztattendance::addPersons(Model_ServiceLocator::getPersonModel(), m_curDevice.data(), data)) {
        stopWaitForDialg();
        return;
    }
    stopWaitForDialg();
    if (m_requestPage)
        m_requestPage->OnSearchAttendanceRecord();
}

void ztAttendanceDataAnalysis::startWaitForDialg(QWidget* parent)
{
    m_pWaitBox->open(parent);
}

void ztAttendanceDataAnalysis::stopWaitForDialg()
{
    m_pWaitBox->close();
}
