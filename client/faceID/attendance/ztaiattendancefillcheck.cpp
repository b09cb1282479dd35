#include "ztaiattendancefillcheck.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sspushbutton.h"
#include "ztappsettings.h"
#include "ztattendanceconfigtable.h"
#include "ztcheckboxheaderview.h"
#include "ztclock.h"
#include "ztcalendar.h"
#include "ztpersonelfillchecktable.h"
#include "ztpersonfillcheckdelegate.h"
#include "ztpersonfillcheckmodel.h"
#include "zttimescale.h"
#include "zttransformwidget.h"
#include "ztxpcombobox.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kFillCheckFlipShowMs = 3000;
constexpr int kFillCheckTitleNew = 767;
constexpr int kFillCheckTitleModify = 1010;
// A correction the store did not take.
constexpr int kFillCheckInsertRefusedText = 9700;
const char kFillCheckTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
constexpr int kFillCheckModifyRefusedText = 10353;
constexpr int kFillCheckDeleteRefusedText = 10354;

// A wall-clock reading as text, on no zone's clock.
QString wallClockText(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC).toString(QLatin1String(kFillCheckTimeFormat));
}

// Read back on no zone's clock, so an hour a local clock change skips stays.
QDateTime wallClockOf(const QString& text)
{
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime t = QTime::fromString(text.mid(11), QStringLiteral("hh:mm:ss"));
    return d.isValid() && t.isValid() ? QDateTime(d, t, Qt::UTC) : QDateTime();
}

QSpacerItem* fillCheckSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}
} // namespace

ztAIAttendanceFillCheck::ztAIAttendanceFillCheck(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("ztAIAttendanceFillCheck"));
    resize(825, 430);
    CreateWidget();
    CreateLayout();
    init();
    Createconnect();
}

ztAIAttendanceFillCheck::~ztAIAttendanceFillCheck()
{
    // The store's queued updates and deletions hold records of ours: a
    // blocking read behind them shows they ran.
    QList<FillCheckInfo*> probe;
    m_pStore->getFillCheckInfos(probe, -1);
    qDeleteAll(probe);
    m_pModel->getFillCheckInfo({});
    qDeleteAll(m_owned);
}

void ztAIAttendanceFillCheck::CreateWidget()
{
    m_pBtnDelete = new SSPushButton(this);
    m_pBtnDelete->setObjectName(QStringLiteral("m_pBtnDelete"));
    m_pBtnDelete->setFixedSize(25, 25);
    m_pTableView = new QTableView(this);
    m_pTableView->setObjectName(QStringLiteral("m_pTableView"));
    m_ptransWidget = new QWidget(this);
    m_ptransWidget->setObjectName(QStringLiteral("m_ptransWidget"));
    m_pLabTitle = new QLabel(m_ptransWidget);
    m_pLabTitle->setObjectName(QStringLiteral("m_pLabTitle"));
    m_pBtnBack = new SSPushButton(m_ptransWidget);
    m_pBtnBack->setObjectName(QStringLiteral("m_pBtnBack"));
    m_pBtnBack->setFixedSize(25, 25);
    m_pFrameDate = new ZtCalendar(m_ptransWidget);
    m_pFrameDate->setObjectName(QStringLiteral("m_pFrameDate"));
    m_pFrameDate->setSelectDates({ZtClock::now().date()});
    m_pLabMainType = new QLabel(m_ptransWidget);
    m_pLabMainType->setObjectName(QStringLiteral("m_pLabMainType"));
    m_pComMainType = new ZTXPComboBox(m_ptransWidget);
    m_pComMainType->setObjectName(QStringLiteral("m_pComMainType"));
    m_pLabSubType = new QLabel(m_ptransWidget);
    m_pLabSubType->setObjectName(QStringLiteral("m_pLabSubType"));
    m_pComSubType = new ZTXPComboBox(m_ptransWidget);
    m_pComSubType->setObjectName(QStringLiteral("m_pComSubType"));
    m_pLabStartTime = new QLabel(m_ptransWidget);
    m_pLabStartTime->setObjectName(QStringLiteral("m_pLabStartTime"));
    m_pTimeStart = new QTimeEdit(m_ptransWidget);
    m_pTimeStart->setObjectName(QStringLiteral("m_pTimeStart"));
    m_pLabEndTime = new QLabel(m_ptransWidget);
    m_pLabEndTime->setObjectName(QStringLiteral("m_pLabEndTime"));
    m_pTimeEnd = new QTimeEdit(m_ptransWidget);
    m_pTimeEnd->setObjectName(QStringLiteral("m_pTimeEnd"));
    m_pLabRemark = new QLabel(m_ptransWidget);
    m_pLabRemark->setObjectName(QStringLiteral("m_pLabRemark"));
    m_pTextRemark = new QTextEdit(m_ptransWidget);
    m_pTextRemark->setObjectName(QStringLiteral("m_pTextRemark"));
    m_pBtnSave = new QPushButton(this);
    m_pBtnSave->setMinimumWidth(75);
    m_pBtnCancel = new QPushButton(this);
    m_pBtnCancel->setMinimumWidth(75);
}

void ztAIAttendanceFillCheck::CreateLayout()
{
    auto* grid2 = new QGridLayout(this);
    grid2->setObjectName(QStringLiteral("gridLayout_2"));
    auto* v2 = new QVBoxLayout;
    v2->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* h4 = new QHBoxLayout;
    h4->setObjectName(QStringLiteral("horizontalLayout_4"));
    auto* list = new QVBoxLayout;
    list->setObjectName(QStringLiteral("verticalLayout"));
    auto* h2 = new QHBoxLayout;
    h2->setObjectName(QStringLiteral("horizontalLayout_2"));
    h2->addWidget(m_pBtnDelete);
    h2->addItem(fillCheckSpacer());
    list->addLayout(h2);
    list->addWidget(m_pTableView);
    h4->addLayout(list, 1);
    h4->addWidget(m_ptransWidget, 0);

    auto* form = new QGridLayout(m_ptransWidget);
    form->setObjectName(QStringLiteral("gridLayout"));
    auto* h5 = new QHBoxLayout;
    h5->setObjectName(QStringLiteral("horizontalLayout_5"));
    h5->addItem(fillCheckSpacer());
    h5->addWidget(m_pLabTitle);
    h5->addItem(fillCheckSpacer());
    h5->addWidget(m_pBtnBack);
    form->addLayout(h5, 0, 0, 1, 2);
    form->addWidget(m_pFrameDate, 1, 0, 1, 2);
    form->addWidget(m_pLabMainType, 3, 0);
    form->addWidget(m_pComMainType, 3, 1);
    form->addWidget(m_pLabSubType, 4, 0);
    form->addWidget(m_pComSubType, 4, 1);
    auto* times = new QHBoxLayout;
    times->setObjectName(QStringLiteral("horizontalLayout"));
    times->addWidget(m_pLabStartTime);
    times->addWidget(m_pTimeStart);
    times->addWidget(m_pLabEndTime);
    times->addWidget(m_pTimeEnd);
    form->addLayout(times, 5, 0, 1, 2);
    form->addWidget(m_pLabRemark, 6, 0);
    form->addWidget(m_pTextRemark, 6, 1);

    auto* h3 = new QHBoxLayout;
    h3->setObjectName(QStringLiteral("horizontalLayout_3"));
    h3->addItem(fillCheckSpacer());
    h3->addWidget(m_pBtnSave);
    h3->addWidget(m_pBtnCancel);
    v2->addLayout(h4, 1);
    v2->addLayout(h3);
    grid2->addLayout(v2, 0, 0);
}

void ztAIAttendanceFillCheck::init()
{
    setFixedSize(1000, 560);
    const ZTAppSettings* s = ZTAppSettings::instance();
    const QColor back = s && s->m_bLocalRecordBackground1   ? QColor(119, 119, 119)
                        : s && s->m_bLocalRecordBackground2 ? QColor(185, 185, 185)
                                                            : QColor(214, 226, 236);
    m_ptransWidget->setAutoFillBackground(true);
    m_ptransWidget->setFixedSize(350, 510);
    QPalette p = m_ptransWidget->palette();
    p.setColor(QPalette::All, QPalette::Window, back);
    m_ptransWidget->setPalette(p);

    m_pHeader = new ZtCheckBoxHeaderView(0, Qt::Horizontal, m_pTableView);
    m_pTableView->setHorizontalHeader(m_pHeader);
    m_pHeader->setStretchLastSection(true);
    m_pModel = new ZTPersonFillCheckModel(this);
    m_pDelegate = new ztPersonFillCheckDelegate(m_pTableView);
    m_pTableView->setModel(m_pModel);
    m_pTableView->setItemDelegate(m_pDelegate);
    m_pTableView->verticalHeader()->hide();
    m_pHeader->setMouseTracking(true);
    m_pTableView->setMouseTracking(true);
    m_pTableView->setFocusPolicy(Qt::NoFocus);
    m_pTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableView->setAlternatingRowColors(true);
    m_pTableView->setShowGrid(false);
    m_pTableView->resizeColumnsToContents();
    m_pTableView->setColumnWidth(0, 20);
    for (int c = 1; c < m_pModel->columnCount(); ++c)
        m_pTableView->setColumnWidth(c, 70);

    translateLanguage();
    m_pBtnSave->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnCancel->setObjectName(QStringLiteral("tablebtn"));

    m_pBtnBack->hide();
    m_pBtnBack->setIconSize(QSize(20, 20));
    m_pBtnBack->setBorderImage(ResFun::GetSvgResUrlByName(QStringLiteral("faceID/transBack"), true), 3, 20, 6, 0);
    m_pBtnDelete->setIconSize(QSize(20, 20));
    m_pBtnDelete->setBorderImage(
        ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/delete"), true, QStringLiteral("svg")), 3, 20,
        6, 0);

    m_pStore = new ztPersonelFillCheckTable(this);
    if (ztAttendanceConfigTable* rules = Model_ServiceLocator::getAttentanceConfigData())
        rules->getChirdMap(m_types);
    m_pComMainType->blockSignals(true);
    m_pComMainType->clear();
    m_pComSubType->clear();
    if (!m_types.isEmpty()) {
        m_pComMainType->addItems(m_types.keys());
        m_pComSubType->addItems(m_types.value(m_pComMainType->currentText()));
    }
    m_pComMainType->blockSignals(false);

    m_pFlipTimer = new QTimer(this);
    m_pFlipTimer->setInterval(int(ZtTimeScale::ms(kFillCheckFlipShowMs)));
    m_pFlip = new ztTransformWidget(m_ptransWidget);
    m_pFlip->setObjectName(QStringLiteral("m_pFlip"));
    m_pFlip->setFront(m_ptransWidget);
    m_pFlip->setBack(m_ptransWidget);
    m_pFlip->move(0, 0);
    m_pFlip->hide();
}

void ztAIAttendanceFillCheck::translateLanguage()
{
    m_pLabTitle->setText(LoadStringFromID(kFillCheckTitleNew));
    m_pLabRemark->setText(LoadStringFromID(1044));
    m_pLabMainType->setText(LoadStringFromID(1789));
    m_pLabSubType->setText(LoadStringFromID(1790));
    m_pLabStartTime->setText(LoadStringFromID(798));
    m_pLabEndTime->setText(LoadStringFromID(799));
    m_pBtnSave->setText(LoadStringFromID(224));
    m_pBtnCancel->setText(LoadStringFromID(755));
}

void ztAIAttendanceFillCheck::Createconnect()
{
    connect(m_pModel, &ZTPersonFillCheckModel::checkstatetoheadview, m_pHeader,
            &ZtCheckBoxHeaderView::setCheckState);
    connect(m_pHeader, &ZtCheckBoxHeaderView::checkStateChange, m_pModel, &ZTPersonFillCheckModel::oncheckstatechange);
    connect(m_pComMainType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { curMaintypeChange(m_pComMainType->itemText(index)); });
    connect(m_pBtnDelete, &QPushButton::clicked, this, &ztAIAttendanceFillCheck::onDeleteClicked);
    connect(m_pBtnSave, &QPushButton::clicked, this, &ztAIAttendanceFillCheck::onSaveClicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &ztAIAttendanceFillCheck::onCancelClicked);
    connect(m_pBtnBack, &QPushButton::clicked, this, &ztAIAttendanceFillCheck::onBackClicled);
    connect(m_pDelegate, &ztPersonFillCheckDelegate::ModifyInfo, this, &ztAIAttendanceFillCheck::modfiyRow);
    connect(m_pFlipTimer, &QTimer::timeout, this, [this] {
        m_pFlip->hide();
        m_pFlipTimer->stop();
    });
}

void ztAIAttendanceFillCheck::showList()
{
    m_pModel->getFillCheckInfo(m_list);
}

void ztAIAttendanceFillCheck::getPersonFillCheckInfo(int personId)
{
    if (personId != 0) {
        m_list.clear();
        m_personId = personId;
        QList<FillCheckInfo*> read;
        m_pStore->getFillCheckInfos(read, personId);
        m_owned.append(read);
        m_list = read;
    }
    showList();
}

void ztAIAttendanceFillCheck::fillSubTypes(const QString& mainType)
{
    m_pComSubType->clear();
    m_pComSubType->addItems(m_types.value(mainType));
}

void ztAIAttendanceFillCheck::curMaintypeChange(const QString& mainType)
{
    fillSubTypes(mainType);
}

void ztAIAttendanceFillCheck::turnOver()
{
    m_pFlip->raise();
    m_pFlip->show();
    m_pFlip->start();
    m_pFlipTimer->start();
}

void ztAIAttendanceFillCheck::toNewState()
{
    m_pLabTitle->setText(LoadStringFromID(kFillCheckTitleNew));
    m_pBtnBack->hide();
    m_pCurrent = nullptr;
    m_pFrameDate->setSelectDates({ZtClock::now().date()});
    m_pTextRemark->clear();
    m_pTimeStart->setTime(QTime(0, 0));
    m_pTimeEnd->setTime(QTime(0, 0));
}

void ztAIAttendanceFillCheck::onSaveClicked()
{
    QList<QDate> dates = m_pFrameDate->getSelectDates();
    if (dates.isEmpty())
        return;
    std::sort(dates.begin(), dates.end());
    if (m_pTimeStart->time() > m_pTimeEnd->time()) {
        Msg().error(LoadStringFromID(484));
        return;
    }
    // Wall-clock texts as typed, without a zone, as the calculation reads
    // them: an hour a local clock change skips is kept, not emptied.
    const QString start = wallClockText(dates.first(), m_pTimeStart->time());
    const QString end = wallClockText(dates.last(), m_pTimeEnd->time());
    if (m_pCurrent) {
        const FillCheckInfo before = *m_pCurrent;
        m_pCurrent->StartTime = start;
        m_pCurrent->EndTime = end;
        m_pCurrent->MainType = m_pComMainType->currentText();
        m_pCurrent->SubType = m_pComSubType->currentText();
        m_pCurrent->Remark = m_pTextRemark->toPlainText();
        // A change the store refused does not show as kept.
        if (!m_pStore->modifyFillCheckInfo({m_pCurrent}).isEmpty()) {
            *m_pCurrent = before;
            Msg().error(LoadStringFromID(kFillCheckModifyRefusedText));
        }
        if (!m_list.isEmpty())
            showList();
        return;
    }
    auto* info = new FillCheckInfo;
    m_owned.append(info);
    info->personID = m_personId;
    info->checkState = 0;
    info->StartTime = start;
    info->EndTime = end;
    info->MainType = m_pComMainType->currentText();
    info->SubType = m_pComSubType->currentText();
    info->Remark = m_pTextRemark->toPlainText();
    m_pStore->addFillCheckInfos(info);
    // A correction the store refused is not shown as kept.
    if (info->ID == 0) {
        Msg().error(LoadStringFromID(kFillCheckInsertRefusedText));
        return;
    }
    m_list.append(info);
    showList();
}

void ztAIAttendanceFillCheck::onCancelClicked()
{
    emit doneRequest(ResultType_Confirm, nullptr);
}

void ztAIAttendanceFillCheck::onBackClicled()
{
    turnOver();
    toNewState();
}

void ztAIAttendanceFillCheck::modfiyRow(int row)
{
    if (row < 0 || row >= m_list.size() || !m_list.at(row))
        return;
    FillCheckInfo* info = m_list.at(row);
    if (m_pLabTitle->text() != LoadStringFromID(kFillCheckTitleModify))
        turnOver();
    m_pLabTitle->setText(LoadStringFromID(kFillCheckTitleModify));
    m_pBtnBack->show();
    m_pCurrent = info;
    const QDateTime start = wallClockOf(info->StartTime);
    const QDateTime end = wallClockOf(info->EndTime);
    QList<QDate> dates{start.date()};
    for (QDate d = start.date().addDays(1); d.isValid() && d <= end.date(); d = d.addDays(1))
        dates.append(d);
    m_pFrameDate->setSelectDates(dates);
    m_pTimeStart->setTime(start.time());
    m_pTimeEnd->setTime(end.time());
    m_pTextRemark->setText(info->Remark);
    const int main = m_pComMainType->findText(info->MainType);
    if (main >= 0) {
        m_pComMainType->blockSignals(true);
        m_pComMainType->setCurrentIndex(main);
        m_pComMainType->blockSignals(false);
    }
    fillSubTypes(info->MainType);
    const int sub = m_pComSubType->findText(info->SubType);
    if (sub >= 0)
        m_pComSubType->setCurrentIndex(sub);
}

void ztAIAttendanceFillCheck::onDeleteClicked()
{
    const QList<FillCheckInfo*> checked = m_pModel->getCheckPersonInfo();
    int currentId = m_pCurrent ? m_pCurrent->ID : 0;
    bool currentGone = false;
    for (const FillCheckInfo* c : checked)
        if (m_pCurrent && c->ID == m_pCurrent->ID)
            currentGone = true;
    if (currentGone) {
        toNewState();
        currentId = 0;
    }
    QStringList kept;
    if (!checked.isEmpty()) {
        const QList<int> failed = m_pStore->deleteFillCheckInfo(checked);
        for (const FillCheckInfo* c : checked)
            if (failed.contains(c->ID))
                kept << QStringLiteral("%1 - %2").arg(c->StartTime, c->EndTime);
    }
    getPersonFillCheckInfo(m_personId);
    if (!kept.isEmpty())
        Msg().error(LoadStringFromID(kFillCheckDeleteRefusedText).arg(kept.join(QStringLiteral(", "))));
    // The form goes on with the re-read record of its correction, so that a
    // later save shows in the table.
    if (currentId != 0)
        for (FillCheckInfo* r : m_list)
            if (r->ID == currentId) {
                m_pCurrent = r;
                break;
            }
}
