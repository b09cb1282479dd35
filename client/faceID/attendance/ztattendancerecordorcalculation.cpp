/*
 * Searches one face device for sightings of its library persons, shows them as single records or
 * as daily calculated rows, and writes ticked rows to a workbook. SetAttendancePage picks which of
 * the two a widget is and must run before a search, since the search uses the header and model it
 * makes. A search is a chain of requests and replies: the device's hub signals a reply, analyse
 * matches it to the awaited tag, the first reply gives a count, later ones give pages, and
 * GetSnapFinished hands the collected list to the model. m_step and m_waitingFor hold the chain's
 * place; success, refusal, failure and time-out each set the step back to Idle and close the wait
 * box.
 */
#include "ztattendancerecordorcalculation.h"
#include "ztattendancereplies.h"
#include "facerequests.h"

#include "ztjsontext.h"
#include "ztreplyresult.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceoperateobj.h"
#include "facereplyroute.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_playback_fisheye.h"
#include "ztattendancecalculationmodel.h"
#include "ztattendanceconfigtable.h"
#include "ztattendancedatamodel.h"
#include "ztattendancedevices.h"
#include "ztcheckboxheaderview.h"
#include "ztclock.h"
#include "ztdatetimeedit.h"
#include "ztequipmentmodel.h"
#include "ztpersondata.h"
#include "ztpersonmanagementmodel.h"
#include "ztrecordcalculationdelegate.h"
#include "ztstatisticstab.h"
#include "zttreemodel.h"
#include "ztwaitbox.h"
#include "ztxlsxdocument.h"
#include "ztdebuglog.h"

#include <QComboBox>
#include <QSet>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Handed to the wait box as its time limit: after 60 seconds its timedOut signal ends the chain.
constexpr int kReportWatchdogMs = 60000;
// The largest number of records one page request asks for; a search that finds 450 is read as 200,
// 200 and 50.
constexpr int kReportPageSize = 200;
// Sightings a report reads at most: a year of a few hundred persons; a
// device that finds more has the rest left out, said.
constexpr int kReportMaxRecords = 1000000;
// Takes two arguments, the count the device found and the limit that was applied, in that order.
constexpr int kReportCutText = 10526;
constexpr int kReportNotWholeCountText = 10605;
// Under the attendance pages' number: each answer comes to the device's hub,
// which hands it to this request, known by its numbered tag.
constexpr int kReportIndex = ZtFaceRequests::AttendancePages.index;
constexpr int kReportSearchText = 9701;
constexpr int kReportExportText = 9702;
constexpr int kReportPlaybackTitle = 9703;
// Used for the end of the search span, whose time of day comes from the attendance rules and is
// not fixed.
const char kReportDateTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
const char kReportDateFormat[] = "yyyy-MM-dd";

// Gives a new item at each call because a layout owns the items added to it, so one spacer cannot
// be put in two places.
QSpacerItem* reportSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// Stacks two widgets. The search row puts a column of labels beside a column of inputs, so the top
// and bottom of both columns must be passed in the same order or a label stands beside the wrong
// field.
QVBoxLayout* reportColumn(const char* name, QWidget* top, QWidget* bottom)
{
    auto* v = new QVBoxLayout;
    v->setObjectName(QLatin1String(name));
    v->addWidget(top);
    v->addWidget(bottom);
    return v;
}

} // namespace

// The order matters: Setup fills widgets that CreateWidget made, and CreateConnect connects to the
// wait box that Setup made.
ZTAttendanceRecordOrCalculation::ZTAttendanceRecordOrCalculation(QWidget* parent) : QWidget(parent)
{
    CreateWidget();
    Setup();
    CreateConnect();
}

ZTAttendanceRecordOrCalculation::~ZTAttendanceRecordOrCalculation()
{
    m_persons.clear();
    m_snapRecords.clear();
}

void ZTAttendanceRecordOrCalculation::CreateWidget()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZTAttendanceRecordOrCalculation"));
    setWindowTitle(tr("Form"));
    resize(934, 769);
    // Returns the plain QWidget pointer, hence the casts at the calls; each cast names the very
    // type just created.
    auto named = [this](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    LabStartTime = static_cast<QLabel*>(named(new QLabel(this), "LabStartTime"));
    labDataSource = static_cast<QLabel*>(named(new QLabel(this), "labDataSource"));
    labEndTime = static_cast<QLabel*>(named(new QLabel(this), "labEndTime"));
    labName = static_cast<QLabel*>(named(new QLabel(this), "labName"));
    StartDateTimeEdit = static_cast<ZtDateTimeEdit*>(named(new ZtDateTimeEdit(this), "StartDateTimeEdit"));
    EndDateTimeEdit = static_cast<ZtDateTimeEdit*>(named(new ZtDateTimeEdit(this), "EndDateTimeEdit"));
    // Both editors show a date without a time, and the format pads neither month nor day, so
    // January reads 1 and not 01.
    for (ZtDateTimeEdit* e : {StartDateTimeEdit, EndDateTimeEdit}) {
        e->setMinimumSize(240, 30);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    }
    comboBox = static_cast<QComboBox*>(named(new QComboBox(this), "comboBox"));
    comboBox->setMinimumHeight(30);
    comboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    EditName = static_cast<QLineEdit*>(named(new QLineEdit(this), "EditName"));
    EditName->setMinimumHeight(30);
    btnSearch = static_cast<QPushButton*>(named(new QPushButton(this), "btnSearch"));
    btnSearch->setMinimumSize(100, 30);
    btnReport = static_cast<QPushButton*>(named(new QPushButton(this), "btnReport"));
    btnReport->setMinimumHeight(30);
    btnExport = static_cast<QPushButton*>(named(new QPushButton(this), "btnExport"));
    btnExport->setMinimumHeight(30);
    AttendanceTable = static_cast<QTableView*>(named(new QTableView(this), "AttendanceTable"));

    // Made with this as parent, the grid becomes the widget's own layout, and the nested layouts
    // get their parent when they are added. Row 0 holds the search fields, row 1 the export
    // buttons, the table and the paging row.
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* h7 = new QHBoxLayout;
    h7->setObjectName(QStringLiteral("horizontalLayout_7"));
    auto* h6 = new QHBoxLayout;
    h6->setObjectName(QStringLiteral("horizontalLayout_6"));
    h6->setSpacing(110);
    auto* h2 = new QHBoxLayout;
    h2->setObjectName(QStringLiteral("horizontalLayout_2"));
    h2->setSpacing(20);
    h2->addItem(reportSpacer());
    // Start time above data source here, so the next column must hold the start editor above the
    // device box.
    h2->addLayout(reportColumn("verticalLayout_5", LabStartTime, labDataSource));
    h2->addLayout(reportColumn("verticalLayout_4", StartDateTimeEdit, comboBox));
    auto* h5 = new QHBoxLayout;
    h5->setObjectName(QStringLiteral("horizontalLayout_5"));
    h5->setSpacing(20);
    h5->addLayout(reportColumn("verticalLayout_3", labEndTime, labName));
    h5->addLayout(reportColumn("verticalLayout_2", EndDateTimeEdit, EditName));
    h6->addLayout(h2);
    h6->addLayout(h5);
    h7->addLayout(h6);
    h7->addItem(reportSpacer());
    h7->addWidget(btnSearch);
    h7->addItem(reportSpacer());
    grid->addLayout(h7, 0, 0);

    auto* v = new QVBoxLayout;
    v->setObjectName(QStringLiteral("verticalLayout"));
    auto* h3 = new QHBoxLayout;
    h3->setObjectName(QStringLiteral("horizontalLayout_3"));
    h3->addWidget(btnReport);
    h3->addWidget(btnExport);
    h3->addItem(reportSpacer());
    v->addLayout(h3);
    v->addWidget(AttendanceTable);
    // The paging row of the form; the table holds every row of a search, so
    // it never shows.
    auto* h4 = new QHBoxLayout;
    h4->setObjectName(QStringLiteral("horizontalLayout_4"));
    h4->addWidget(named(new QLabel(this), "label_5"));
    h4->addWidget(named(new QComboBox(this), "comboBox_2"));
    h4->addItem(reportSpacer());
    // The buttons join m_pagingButtons as first, previous, next, last; Setup gives them their
    // images by that position.
    for (const char* name : {"m_pBtnFirst", "m_pBtnPrev"}) {
        auto* b = new SSToolButton(this, false);
        b->setObjectName(QLatin1String(name));
        b->setMaximumSize(16, 16);
        m_pagingButtons << b;
        h4->addWidget(b);
    }
    auto* page = new QLineEdit(this);
    page->setObjectName(QStringLiteral("m_pLinePage"));
    page->setMaximumWidth(40);
    h4->addWidget(page);
    h4->addWidget(named(new QLabel(this), "m_pLabPage"));
    for (const char* name : {"m_pBtnNext", "m_pBtnLast"}) {
        auto* b = new SSToolButton(this, false);
        b->setObjectName(QLatin1String(name));
        b->setMaximumSize(16, 16);
        m_pagingButtons << b;
        h4->addWidget(b);
    }
    v->addLayout(h4);
    grid->addLayout(v, 1, 0);
    // Runs once the row is complete so that it reaches every widget in it. A spacer item has no
    // widget and gives null, hence the test.
    for (int i = 0; i < h4->count(); ++i)
        if (QWidget* w = h4->itemAt(i)->widget())
            w->hide();
}

void ZTAttendanceRecordOrCalculation::Setup()
{
    LabStartTime->setText(LoadStringFromID(798));
    labEndTime->setText(LoadStringFromID(812));
    labDataSource->setText(LoadStringFromID(1841));
    labName->setText(LoadStringFromID(794));
    btnSearch->setText(LoadStringFromID(kReportSearchText));
    btnExport->setText(LoadStringFromID(kReportExportText));
    btnReport->setText(LoadStringFromID(1842));
    // One image per paging button, in the order CreateWidget appended them. The loop below runs
    // over the buttons, so this array needs at least as many entries as there are buttons.
    const char* const images[] = {"faceID/first", "faceID/prev", "faceID/next", "faceID/last"};
    for (int i = 0; i < m_pagingButtons.size(); ++i)
        m_pagingButtons[i]->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(images[i]), true), 3, 16, 6, 0);
    // Both ends start as today, so a search with untouched fields covers the current day.
    for (ZtDateTimeEdit* e : {StartDateTimeEdit, EndDateTimeEdit}) {
        e->setonlydate(true);
        e->setDate(ZtClock::now().date());
    }
    // Must exist before CreateConnect, which connects to its timedOut signal.
    m_pWaitBox = new ZtWaitBox(this, kReportWatchdogMs);
    ztattendance::fillFaceDeviceBox(comboBox);
    // Filling the box sends no index signal, so the chosen id is read by hand here. An empty box
    // gives 0.
    m_selDeviceId = comboBox->currentData().toULongLong();
}

void ZTAttendanceRecordOrCalculation::CreateConnect()
{
    // Either model may be absent; the page then works without being told of device changes.
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel()) {
        connect(devices, &ZTEquipmentModel::devConnectStatusChange, this,
                &ZTAttendanceRecordOrCalculation::updataDevLogin);
        connect(devices, &ZTEquipmentModel::delDevForVMSOpReq, this, &ZTAttendanceRecordOrCalculation::forgetDevice);
    }
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &ztTreeModel::UpdataConfig, this, &ZTAttendanceRecordOrCalculation::updataDevLogin);
    // The handlers below read members that SetAttendancePage sets later, which is why they are
    // connected here by method and not to a model.
    connect(btnSearch, &QPushButton::clicked, this, &ZTAttendanceRecordOrCalculation::OnSearchAttendanceRecord);
    connect(m_pWaitBox, &ZtWaitBox::timedOut, this, [this] {
        // The chain ends here: late replies belong to no step.
        m_step = Step::Idle;
        // With no awaited tag, analyse drops whatever reply still comes, and so does the failure
        // handler of connectDevice.
        m_waitingFor.clear();
        stopWaitForDialg();
    });
    connect(btnExport, &QPushButton::clicked, this, &ZTAttendanceRecordOrCalculation::exportRecords);
    connect(btnReport, &QPushButton::clicked, this, &ZTAttendanceRecordOrCalculation::exportStatisticsReport);
    // The overload with the int is chosen because OnSwitchDevslot looks the device id up by index.
    connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZTAttendanceRecordOrCalculation::OnSwitchDevslot);
}

// Turns the common widget into a record page (true) or a calculation page (false). Each call makes
// a new header, model and delegate. It has to come before connectDevice too, because
// m_isRecordPage decides there which hub signal is listened to.
void ZTAttendanceRecordOrCalculation::SetAttendancePage(bool isRecordPage)
{
    m_headView = new ZtCheckBoxHeaderView(0, Qt::Horizontal, this);
    AttendanceTable->setHorizontalHeader(m_headView);
    m_isRecordPage = isRecordPage;
    if (isRecordPage) {
        m_dataModel = new ZTAttendanceDataModel(this);
        AttendanceTable->setModel(m_dataModel);
        // The two connections tie the ticks together both ways: the model tells the header when
        // the rows' state changes, and the header tells the model when it is clicked. The
        // calculation page does the same with its own model.
        connect(m_dataModel, &ZTAttendanceDataModel::checkstatetoheadview, m_headView,
                &ZtCheckBoxHeaderView::setCheckState);
        connect(m_headView, &ZtCheckBoxHeaderView::checkStateChange, m_dataModel,
                &ZTAttendanceDataModel::oncheckstatechange);
        // The statistics count calculated rows, which this page does not have;
        // exportStatisticsReport returns at once here.
        btnReport->hide();
        m_delegate = new ZTRecordCalculationDelegate(0, this);
        connect(m_delegate, &ZTRecordCalculationDelegate::playVideo, this,
                &ZTAttendanceRecordOrCalculation::PlayRecordVideo);
    } else {
        m_calcModel = new ZTAttendanceCalculationModel(this);
        AttendanceTable->setModel(m_calcModel);
        connect(m_calcModel, &ZTAttendanceCalculationModel::checkstatetoheadview, m_headView,
                &ZtCheckBoxHeaderView::setCheckState);
        connect(m_headView, &ZtCheckBoxHeaderView::checkStateChange, m_calcModel,
                &ZTAttendanceCalculationModel::oncheckstatechange);
        // The delegate's first argument differs by page, 0 for records and 1 here, and so does the
        // signal used: details are shown by the model itself, while playback is started by this
        // widget.
        m_delegate = new ZTRecordCalculationDelegate(1, this);
        connect(m_delegate, &ZTRecordCalculationDelegate::detailinfo, m_calcModel,
                &ZTAttendanceCalculationModel::ShowDetailinfo);
    }
    // A view does not take ownership of its delegate, so the delegate lives as a child of this
    // widget.
    AttendanceTable->setItemDelegate(m_delegate);
    // The last column takes up the width left over; resizeEvent counts on this when it shares out
    // the columns.
    m_headView->setStretchLastSection(true);
    AttendanceTable->verticalHeader()->hide();
    // Without tracking, Qt reports mouse moves only while a button is held, and header and table
    // would get no hover moves.
    m_headView->setMouseTracking(true);
    AttendanceTable->setMouseTracking(true);
    AttendanceTable->setFocusPolicy(Qt::NoFocus);
    AttendanceTable->setSelectionMode(QAbstractItemView::SingleSelection);
    AttendanceTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    AttendanceTable->setAlternatingRowColors(true);
    AttendanceTable->setShowGrid(false);
    AttendanceTable->resizeColumnsToContents();
}

// ------------------------------------------------------------ devices

void ZTAttendanceRecordOrCalculation::disconnectDevice()
{
    // Null for signal and slot drops every connection from this hub to this widget, the failure
    // lambda included because its context is this. Without it, connecting again to the same hub
    // would deliver each reply twice.
    if (m_connectedHub)
        disconnect(m_connectedHub.data(), nullptr, this, nullptr);
    m_connectedHub = nullptr;
}

// Makes device the current one and listens to its hub. The old connections go first, so replies
// come from one device at a time. A null device, or one whose object is no FaceOperateObj, leaves
// m_connectedHub null, and the next search then tries to connect again.
void ZTAttendanceRecordOrCalculation::connectDevice(DeviceIteminfo* device)
{
    disconnectDevice();
    m_curDevice = device;
    auto* hub = device ? qobject_cast<FaceOperateObj*>(device->m_pFaceObj) : nullptr;
    if (!hub)
        return;
    m_connectedHub = hub;
    // The page listens to one of the two reply signals, so a record page does not see the
    // calculation page's answers even when both use the same hub.
    if (m_isRecordPage)
        connect(hub, &FaceOperateObj::SendRecordObj, this, &ZTAttendanceRecordOrCalculation::RecordAnalysisRes);
    else
        connect(hub, &FaceOperateObj::SendCalculatObj, this, &ZTAttendanceRecordOrCalculation::CalculatAnalysisRes);
    // The hub said the failure; the step it names, if it is the one
    // awaited, ends the chain and its wait at once.
    connect(hub, &FaceOperateObj::Req_Failed, this, [this](const QString& msgId) {
        // The hub may report failures of requests other than this page's; an empty or different
        // tag leaves the running chain alone.
        if (msgId.isEmpty() || msgId != m_waitingFor)
            return;
        m_waitingFor.clear();
        m_step = Step::Idle;
        stopWaitForDialg();
    });
}

void ZTAttendanceRecordOrCalculation::forgetDevice(quint64 id)
{
    // Runs on the device model's delete request. Any other device's id changes nothing; for the
    // current one the hub is disconnected before the pointer is dropped.
    if (m_curDevice && quint64(m_curDevice->m_ID) == id) {
        disconnectDevice();
        m_curDevice = nullptr;
    }
}

void ZTAttendanceRecordOrCalculation::updataDevLogin()
{
    // Another device coming or going leaves a running search connected;
    // only a change of this page's own device cuts it.
    ztattendance::fillFaceDeviceBox(comboBox);
    // The refill loses the selection, so it is looked up again: first the id the user chose, then
    // the device last searched. If neither is in the box, m_selDeviceId keeps its value, and the
    // device is selected again once it returns.
    int entry = ztattendance::entryOf(comboBox, m_selDeviceId);
    if (entry < 0 && m_curDevice)
        entry = ztattendance::entryOf(comboBox, quint64(m_curDevice->m_ID));
    if (entry >= 0) {
        // The signal is held back while the old choice is restored, so OnSwitchDevslot does not
        // run and the id is stored by hand below.
        const bool blocked = comboBox->blockSignals(true);
        comboBox->setCurrentIndex(entry);
        comboBox->blockSignals(blocked);
        m_selDeviceId = comboBox->itemData(entry).toULongLong();
    }
}

void ZTAttendanceRecordOrCalculation::OnSwitchDevslot(int index)
{
    // Only remembers the choice. The connection stays with the former device until the next
    // search, so switching does not cut a search that is running.
    m_selDeviceId = comboBox->itemData(index).toULongLong();
}

// Lets other code open the page on a given device. It refreshes the box first, so that a device
// that has just come online can be found in it.
void ZTAttendanceRecordOrCalculation::quickSetCurDevice(DeviceIteminfo* device)
{
    updataDevLogin();
    if (!device)
        return;
    const int entry = comboBox->findText(device->m_Name);
    // Signals are not blocked here, so a changed index also updates m_selDeviceId. A device that
    // is not in the box is still connected below.
    if (entry >= 0)
        comboBox->setCurrentIndex(entry);
    connectDevice(device);
    // The flag belongs to Model_ServiceLocator and is shared by its users. While it is false, the
    // persons are asked for first and no search is sent by this call; once it is true, the search
    // starts directly.
    if (Model_ServiceLocator::s_IsGetPersonnelManagement) {
        OnSearchAttendanceRecord();
    } else {
        Model_ServiceLocator::s_IsGetPersonnelManagement = true;
        emit updataCurModel(m_curDevice.data());
    }
}

// ------------------------------------------------------------ search

void ZTAttendanceRecordOrCalculation::OnSearchAttendanceRecord()
{
    const QDate from = StartDateTimeEdit->date();
    const QDate to = EndDateTimeEdit->date();
    // Equal dates pass: they mean a search of one day.
    if (to < from) {
        Msg().error(LoadStringFromID(1349));
        return;
    }
    // The box may hold no entry, and its id may have no device any more; both give null and end
    // the call without a message.
    DeviceIteminfo* d = comboBox->currentIndex() >= 0
                            ? ztattendance::deviceById(comboBox->currentData().toULongLong())
                            : nullptr;
    if (!d)
        return;
    if (!d->isOnlineDev()) {
        Msg().warning(LoadStringFromID(984));
        return;
    }
    // Also reconnects when the device is the same but its hub connection is gone, since no reply
    // could arrive without it.
    if (d != m_curDevice.data() || !m_connectedHub)
        connectDevice(d);
    ZTPersonManagementModel* people = Model_ServiceLocator::getPersonModel();
    // Names and face ids come from the personnel model, so it must hold this very device's
    // persons. If it does not, the load is requested and this call sends no search; the table
    // keeps its old rows.
    if (!people || people->curDevice() != d) {
        emit updataCurModel(d);
        return;
    }
    m_snapRecords.clear();
    // Asks for all channels by number from 0, so a device with 4 channels gives 0, 1, 2, 3.
    QJsonArray channels;
    for (int c = 0; c < d->m_ChannelNum; ++c)
        channels.append(c);
    // The span ends on the day after the last date, at the rules' In_effective_start, so sightings
    // past midnight can still belong to the last day. With 05:00 and a single day it runs from
    // 00:00 to 05:00 of the next day, 29 hours. Without rules or a valid time it ends at midnight.
    QTime windowStart(0, 0);
    if (ztAttendanceConfigTable* rules = Model_ServiceLocator::getAttentanceConfigData())
        if (rules->getbasic().In_effective_start.isValid())
            windowStart = rules->getbasic().In_effective_start;
    QJsonObject body{
        {QStringLiteral("StartTime"), from.toString(QLatin1String(kReportDateFormat)) + QStringLiteral(" 00:00:00")},
        {QStringLiteral("EndTime"), QDateTime(to.addDays(1), windowStart).toString(QLatin1String(kReportDateTimeFormat))},
        {QStringLiteral("Chn"), channels},
        {QStringLiteral("Engine"), 0}};
    // Everything of the former search goes before the new persons are known, so if the typed name
    // matches nobody the table is left empty and does not show stale rows.
    m_persons.clear();
    if (m_isRecordPage)
        m_dataModel->ClearCurRecord();
    else
        m_calcModel->ClearAllRecord();
    m_headView->setCheckState(0);
    // Persons matching the typed name. They do not narrow the request; GetSnapFinished passes
    // their names to the model together with all the records that came.
    m_persons = people->getPersonMap(EditName->text());
    if (m_persons.isEmpty()) {
        Msg().error(LoadStringFromID(1312));
        return;
    }
    // Looked up with an empty name and not with the typed one, so neither the request nor the
    // calculation's face list depends on the name field.
    const QList<qint64> faceIds = people->getPersonMap(QString()).keys();
    // Two forms of the same question: these devices get each face id as an object and the number
    // of them, the others get the keys of their face groups and a count of 0.
    if (d->m_IsHttps == 2) {
        const QJsonArray faces = ztJsonIdObjects(faceIds, QStringLiteral("Id"));
        body.insert(QStringLiteral("FaceInfo"), faces);
        body.insert(QStringLiteral("count"), faces.size());
    } else {
        body.insert(QStringLiteral("AlarmGroup"), ztattendance::faceGroupIds(d));
        body.insert(QStringLiteral("count"), 0);
    }
    // The calculation model gets its persons and days before any sighting arrives; SetCalculatData
    // adds the sightings at the end of the chain.
    if (!m_isRecordPage)
        m_calcModel->SetFaceRecord(faceIds, from, to);
    // Set before sending, as the reply is accepted only in this step; nextMsgId sets the awaited
    // tag in the same statement.
    m_step = Step::Search;
    ztattendance::send(d, QStringLiteral("/API/AI/SnapedFaces/Search"),
                       ztattendance::request(QStringLiteral("AI_searchSnapedFaces"), nextMsgId("SearchSnapedFaces"), body),
                       kReportIndex);
    startWaitForDialg(nullptr);
}

void ZTAttendanceRecordOrCalculation::GetRecordSnapsBypage()
{
    // Asks for the rest or for one full page, whichever is smaller, starting after what has
    // arrived. For 450 records the start and count pairs are 0 and 200, 200 and 200, 400 and 50.
    // The image, background and feature fields are 0, as only the sighting data is used.
    const int n = std::min(m_remaining, kReportPageSize);
    m_step = Step::Page;
    ztattendance::send(m_curDevice.data(), QStringLiteral("/API/AI/SnapedFaces/GetByIndex"),
                       ztattendance::request(QStringLiteral("AI_getSnapedFaces"), nextMsgId("GetSnapedFaces"),
                                             QJsonObject{{QStringLiteral("Engine"), 0},
                                                         {QStringLiteral("MatchedFaces"), 1},
                                                         {QStringLiteral("StartIndex"), m_received},
                                                         {QStringLiteral("Count"), n},
                                                         {QStringLiteral("SimpleInfo"), 0},
                                                         {QStringLiteral("WithFaceImage"), 0},
                                                         {QStringLiteral("WithBodyImage"), 0},
                                                         {QStringLiteral("WithBackgroud"), 0},
                                                         {QStringLiteral("WithFeature"), 0}}),
                       kReportIndex);
}

// The common entry for both pages' replies. It passes on a reply only if its MsgId is the awaited
// one, so late, repeated and foreign answers are dropped here and the parsers need not check for
// them.
void ZTAttendanceRecordOrCalculation::analyse(const QJsonObject& reply, const char* tagText)
{
    // Never the reply itself: it may carry pictures of people.
    qCDebug(ztDebugLog) << "attendance report reply" << reply.size();
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (msgId.isEmpty() || msgId != m_waitingFor)
        return;
    // Cleared before the parser runs, because the parser may send the next request and set a new
    // tag that must not be wiped. It also makes a second copy of this reply count as foreign.
    m_waitingFor.clear();
    const QString t = QLatin1String(tagText);
    if (!ReplyResult::read(data).ok()) {
        // A refused step ends the chain with what had come, and says so.
        m_step = Step::Idle;
        stopWaitForDialg();
        Msg().error(LoadStringFromID(1312));
        return;
    }
    // The tag's start tells which step is answered, as in Clock_SearchSnapedFaces_7_VMS. The text
    // given by the caller must equal what tag() puts into nextMsgId, or an awaited reply would
    // reach neither parser.
    if (msgId.startsWith(t + QStringLiteral("_SearchSnapedFaces_")))
        ParseRecord_SearchSnapedFaces(reply);
    else if (msgId.startsWith(t + QStringLiteral("_GetSnapedFaces_")))
        ParseRecord_GetSnapedFaces(reply);
}

// Builds a tag and also makes it the awaited one, so call it only for a request that is sent at
// once. The rising number keeps two requests of the same step apart: after a new search, the
// answer to the former one no longer matches.
QString ZTAttendanceRecordOrCalculation::nextMsgId(const char* step)
{
    m_waitingFor = QStringLiteral("%1_%2_%3_VMS").arg(tag(), QLatin1String(step)).arg(++m_requestNo);
    return m_waitingFor;
}

void ZTAttendanceRecordOrCalculation::RecordAnalysisRes(QJsonObject reply)
{
    analyse(reply, "Clock");
}

void ZTAttendanceRecordOrCalculation::CalculatAnalysisRes(QJsonObject reply)
{
    analyse(reply, "Calculat");
}

void ZTAttendanceRecordOrCalculation::parseCalculat_SearchSnapedFaces(QJsonObject reply)
{
    qCDebug(ztDebugLog) << "attendance calculation search" << reply;
}

void ZTAttendanceRecordOrCalculation::ParseRecord_SearchSnapedFaces(QJsonObject reply)
{
    // Only the answer to the search waited for counts.
    if (m_step != Step::Search)
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // 1e300 or 7.5 is no count: said, not read as "nobody was seen".
    qint64 count = 0;
    if (!ZtAttendanceReplies::searchCount(data, &count)) {
        m_step = Step::Idle;
        stopWaitForDialg();
        Msg().error(LoadStringFromID(kReportNotWholeCountText));
        return;
    }
    // Held between 0 and the limit before it is narrowed to int, so the cast cannot overflow: -3
    // becomes 0 and 1500000 becomes 1000000.
    m_remaining = int(qBound<qint64>(0, count, kReportMaxRecords));
    // A warning and not an end: the pages up to the limit are still read.
    if (count > kReportMaxRecords)
        Msg().warning(LoadStringFromID(kReportCutText).arg(count).arg(kReportMaxRecords));
    // Nobody seen is a valid result. It goes through the normal finish, so the model still gets
    // its empty list and the wait box closes.
    if (m_remaining < 1) {
        GetSnapFinished();
        return;
    }
    // The start index of the first page. It is reset here and not in the paging method, which runs
    // again for each page.
    m_received = 0;
    GetRecordSnapsBypage();
}

void ZTAttendanceRecordOrCalculation::ParseRecord_GetSnapedFaces(QJsonObject reply)
{
    if (m_step != Step::Page)
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // The second argument is the room left under the limit, so the list cannot grow beyond it even
    // if a device sends more records than were asked for.
    const ZtAttendanceReplies::SnapPage page =
        ZtAttendanceReplies::snapPage(data, qMax(0, kReportMaxRecords - m_snapRecords.size()), false);
    for (const QJsonValue& v : page.kept)
        m_snapRecords.append(v.toObject());
    // What is still to come falls by what arrived; a page without records
    // ends the search with what came.
    const int arrived = page.arrived;
    // Moves by the records that arrived, not by those kept, so the next request does not ask again
    // for a record that was left out. If 150 of 200 arrive out of 450, the next page starts at 150
    // with 300 to go.
    m_received += arrived;
    m_remaining -= arrived;
    // Another request needs at least one arrival, so the remainder falls with each round and the
    // chain must end.
    if (arrived > 0 && m_remaining > 0)
        GetRecordSnapsBypage();
    else
        GetSnapFinished();
}

// Ends the chain for a search without hits as well as after the last page.
void ZTAttendanceRecordOrCalculation::GetSnapFinished()
{
    m_step = Step::Idle;
    // Names by face id, for the persons that matched the typed name; an entry without a person is
    // passed over.
    QMap<qint64, QString> names;
    for (auto it = m_persons.constBegin(); it != m_persons.constEnd(); ++it)
        if (it.value())
            names.insert(it.key(), it.value()->name);
    if (m_isRecordPage)
        m_dataModel->SetAttendanceRecord(m_snapRecords, names);
    else
        m_calcModel->SetCalculatData(m_snapRecords, names, m_persons);
    // Comes after the model has its data, so the wait covers the calculation too.
    stopWaitForDialg();
}

// ------------------------------------------------------------ waiting

void ZTAttendanceRecordOrCalculation::startWaitForDialg(QWidget* parent)
{
    m_pWaitBox->open(parent);
}

void ZTAttendanceRecordOrCalculation::stopWaitForDialg()
{
    m_pWaitBox->close();
}

// ------------------------------------------------------------ playback

void ZTAttendanceRecordOrCalculation::PlayRecordVideo(int row)
{
    // One playback at a time. The count is raised while a player searches or is shown, so a second
    // click in that time gets the message.
    if (m_openPlayers > 0) {
        Msg().warning(LoadStringFromID(1377));
        return;
    }
    // The record model exists on a record page alone. The row comes from the delegate and is
    // checked against the present list before it is used as an index.
    if (!m_dataModel || !m_curDevice || row < 0 || row >= m_dataModel->rows().size())
        return;
    const ZTAttendanceRecordObj* r = m_dataModel->rows().at(row);
    QList<ztChannelData*> channels;
    // The login type decides who knows the channels: the group tree for type 0, otherwise the
    // device itself. Both fill the list passed in, and its first entry is played.
    if (Model_ServiceLocator::zt_nLoginType == 0) {
        if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
            tree->getChsForDev(quint64(m_curDevice->m_ID), channels, r->channel);
    } else {
        m_curDevice->getChsForDev(channels, r->channel);
    }
    if (channels.isEmpty() || !channels.first())
        return;
    // Created without a parent, so nothing deletes it by itself: each path below must either
    // delete it later or pass it to the dialog frame.
    auto* player = new Widget_Playback_Fisheye(nullptr, 1);
    player->setFixedSize(1027, 768);
    // Tells whether this player is included in m_openPlayers. It is shared because the lambdas
    // outlive this method, and it keeps an answer that comes before the count was raised from
    // lowering it.
    auto counted = std::make_shared<bool>(false);
    connect(player, &Widget_Playback_Fisheye::getRecSuccess, this, [this, player, counted](bool found) {
        if (!found) {
            if (*counted)
                --m_openPlayers;
            *counted = false;
            // deleteLater and not delete, since this code runs inside a signal of the player
            // itself.
            player->deleteLater();
            return;
        }
        // The player may be gone by the time the timer fires; the guarded pointer is then null,
        // and only the count has to be put right.
        QPointer<Widget_Playback_Fisheye> p(player);
        // Shown after the player's own signal has returned.
        QTimer::singleShot(0, this, [this, p, counted] {
            if (!p) {
                if (*counted)
                    --m_openPlayers;
                return;
            }
            p->SetDisableLayout();
            auto* frame = new Dialog_Base(p.data(), LoadStringFromID(kReportPlaybackTitle), nullptr, true, 0);
            frame->show();
            frame->activateWindow();
            frame->raise();
            // Blocks in its own event loop until the dialog is closed. Clicks in the table are
            // still handled meanwhile, so the count is lowered only afterwards.
            frame->exec();
            if (*counted)
                --m_openPlayers;
            *counted = false;
            delete frame;
        });
    });
    // Searches the first channel for the time between the record's start and end. The connection
    // above is made before this call so that an early answer is not missed.
    player->searchRecFile(channels.first(), 0, r->start, r->end);
    // A player whose search did not start never answers: it goes at once.
    if (player->pendingSearches() > 0) {
        *counted = true;
        ++m_openPlayers;
    } else {
        player->deleteLater();
    }
}

void ZTAttendanceRecordOrCalculation::DetailRecord(int) {}

// ------------------------------------------------------------ layout

void ZTAttendanceRecordOrCalculation::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizing can happen before SetAttendancePage has made the header.
    if (!m_headView)
        return;
    const int n = m_headView->count();
    if (n < 3)
        return;
    // Three fixed columns take 20 + 30 + 150 = 200 pixels. The others get an equal part of the
    // rest, divided by one more than their number; the last column stretches over what is left. At
    // width 1000 with 5 columns, columns 3 and 4 are set to 800 / 3 = 266.
    AttendanceTable->setColumnWidth(0, 20);
    AttendanceTable->setColumnWidth(1, 30);
    AttendanceTable->setColumnWidth(2, 150);
    for (int c = 3; c < n; ++c)
        AttendanceTable->setColumnWidth(c, (AttendanceTable->width() - 200) / (n - 2));
}

// ------------------------------------------------------------ export

void ZTAttendanceRecordOrCalculation::exportRecords()
{
    // Both branches are cast to the common base because the two model types differ. It is null
    // until SetAttendancePage has run.
    QAbstractItemModel* model = m_isRecordPage ? static_cast<QAbstractItemModel*>(m_dataModel)
                                               : static_cast<QAbstractItemModel*>(m_calcModel);
    if (!model)
        return;
    // The checked rows in the order they were checked, as table rows.
    QList<int> rows;
    if (m_isRecordPage) {
        for (ZTAttendanceRecordObj* r : m_dataModel->checkedRecords())
            rows << m_dataModel->rows().indexOf(r);
    } else {
        for (ZTAttendanceCalculationObj* r : m_calcModel->checkedRows())
            rows << m_calcModel->rows().indexOf(r);
    }
    // indexOf gives -1 for a ticked entry that is no longer in the table; such entries are
    // dropped, as -1 would be used as a row below.
    rows.removeAll(-1);
    if (rows.isEmpty()) {
        Msg().warning(LoadStringFromID(1864));
        return;
    }
    // Asked for only when there is something to write. An empty answer ends the export without a
    // message.
    const QString chosen = ztStatisticsTab::chooseExportFile();
    if (chosen.isEmpty())
        return;
    // The cells are the table's own texts, header and rows alike; the
    // numbers, dates and times go in as the spreadsheet's own, to add and sort.
    const int lastColumn = m_isRecordPage ? 4 : 10;
    ZtXlsxDocument doc;
    for (int c = 1; c <= lastColumn; ++c)
        doc.write(1, c, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    int n = 0;
    // Rows are numbered afresh in the order of the list. If table rows 7 and 2 were ticked, they
    // go to sheet rows 2 and 3 and are numbered 1 and 2; sheet row 1 is the header.
    for (int row : rows) {
        ++n;
        doc.writeNumber(n + 1, 1, n);
        for (int c = 2; c <= lastColumn; ++c) {
            // These columns are read from the record and not from the table's text, so that they
            // become real date and time cells. The numbers follow the models' column order and
            // must change with it.
            if (m_isRecordPage && (c == 3 || c == 4)) {
                const ZTAttendanceRecordObj* r = m_dataModel->rows().at(row);
                doc.writeDateTime(n + 1, c, c == 3 ? r->start : r->end);
            } else if (!m_isRecordPage && c == 3) {
                doc.writeDate(n + 1, c, m_calcModel->rows().at(row)->date);
            } else if (!m_isRecordPage && (c == 6 || c == 7)) {
                const ZTAttendanceCalculationObj* r = m_calcModel->rows().at(row);
                doc.writeTime(n + 1, c, c == 6 ? r->firstTime : r->lastTime);
            } else {
                doc.write(n + 1, c, model->index(row, c).data(Qt::DisplayRole).toString());
            }
        }
    }
    ztStatisticsTab::saveWorkbook(doc, ZtXlsxDocument::exportPath(chosen));
}

// Sums the ticked calculation rows into one sheet row per day.
void ZTAttendanceRecordOrCalculation::exportStatisticsReport()
{
    if (m_isRecordPage || !m_calcModel)
        return;
    struct Counts {
        int scheduled = 0, attended = 0, late = 0, early = 0, absent = 0, notYet = 0, overtime = 0, leave = 0;
    };
    // One basis for every column: the ticked rows, a person and a day each.
    QMap<QDate, Counts> days;
    // A set per day, so a person with more than one ticked row on a date is counted once, while
    // the other columns count rows.
    QMap<QDate, QSet<qint64>> persons;
    for (const ZTAttendanceCalculationObj* r : m_calcModel->checkedRows()) {
        Counts& c = days[r->date];
        persons[r->date].insert(r->personId);
        if (r->arranged)
            ++c.scheduled;
        // Attended is whatever is neither absent, rest nor not yet due, so late and early-leaving
        // rows are included.
        if (r->status != AttendanceAbsent && r->status != AttendanceRest && r->status != AttendanceNotYet)
            ++c.attended;
        // A row that is both late and early is counted in both columns, so the two may add up to
        // more than the number attended.
        if (r->status == AttendanceLate || r->status == AttendanceLateAndLeaveEarly)
            ++c.late;
        if (r->status == AttendanceLeaveEarly || r->status == AttendanceLateAndLeaveEarly)
            ++c.early;
        if (r->status == AttendanceAbsent)
            ++c.absent;
        // Today's person still to come is neither attended nor absent.
        if (r->status == AttendanceNotYet)
            ++c.notYet;
        if (r->overtimeLevel != 0)
            ++c.overtime;
        if (r->leave)
            ++c.leave;
    }
    const QString chosen = ztStatisticsTab::chooseExportFile();
    if (chosen.isEmpty())
        return;
    ZtXlsxDocument doc;
    QString title;
    if (m_curDevice && !m_curDevice->m_Name.isEmpty())
        title = m_curDevice->m_Name + QLatin1Char(' ');
    doc.write(1, 5, title + tr("Attendance statistics report"));
    // QMap keeps its keys in ascending order, so the first and last key are the span of the ticked
    // days, which may be shorter than the span searched. With nothing ticked both are empty and
    // the sheet has headings but no day rows.
    const QString first = days.isEmpty() ? QString() : days.firstKey().toString(QLatin1String(kReportDateFormat));
    const QString last = days.isEmpty() ? QString() : days.lastKey().toString(QLatin1String(kReportDateFormat));
    doc.write(2, 5, QStringLiteral("%1 - %2").arg(first, last));
    // Ten headings: the date, then the nine values in the order of the array below. A new column
    // has to be added at the same place in both, and both loop bounds raised.
    const int headers[] = {1345, 1683, 1881, 1882, 1337, 1338, 1883, 10352, 1764, 1884};
    for (int c = 0; c < 10; ++c)
        doc.write(3, c + 1, LoadStringFromID(headers[c]));
    // Rows 1 to 3 hold the title, the span and the headings.
    int row = 4;
    for (auto it = days.constBegin(); it != days.constEnd(); ++it, ++row) {
        const Counts& c = it.value();
        // Must follow the order of the headings; value k goes to column k + 2, because the date
        // takes column 1.
        const int values[] = {int(persons.value(it.key()).size()), c.scheduled, c.attended, c.late, c.early,
                              c.absent, c.notYet, c.overtime, c.leave};
        doc.writeDate(row, 1, it.key());
        for (int k = 0; k < 9; ++k)
            doc.writeNumber(row, k + 2, values[k]);
    }
    ztStatisticsTab::saveWorkbook(doc, ZtXlsxDocument::exportPath(chosen));
}
