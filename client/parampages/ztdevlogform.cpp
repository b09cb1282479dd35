#include "ztdevlogform.h"

#include "cxmllanguage.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevwrap.h"
#include "waitingdialog.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPage = 160608;
// The device's log types and their names; 255 all.
const QPair<int, int> kTypes[] = {{255, 14}, {0, 7000}, {1, 818}, {2, 1}, {3, 718}, {4, 207}, {5, 478}, {6, 8700}, {7, 846}};

int typeName(int type)
{
    for (const auto& t : kTypes)
        if (t.first == type)
            return t.second;
    return 0;
}

// What a log entry's details say, in one line: values only, named by the table's texts.
QString details(const QJsonObject& info)
{
    auto text = [&info](const char* k) {
        const QJsonValue v = info.value(QLatin1String(k));
        return v.isString() ? v.toString() : v.isUndefined() ? QString() : QString::number(qint64(v.toDouble()));
    };
    QStringList parts;
    if (info.contains(QStringLiteral("TimeSrc")))
        parts << text("TimeSrc") + QStringLiteral(" \u2192 ") + text("TimeDst");
    if (info.contains(QStringLiteral("StartTime")))
        parts << text("StartTime") + QStringLiteral(" \u2013 ") + text("EndTime");
    if (info.contains(QStringLiteral("ChnID")))
        parts << LoadStringFromID(490) + QLatin1Char(' ') + text("ChnID");
    for (const char* k : {"DstUser", "HddID", "SeriorNo", "Result", "Record"})
        if (info.contains(QLatin1String(k)) && !text(k).isEmpty())
            parts << text(k);
    return parts.join(QStringLiteral(", "));
}

} // namespace

ZtDevLogForm::ZtDevLogForm(DeviceIteminfo* device, QWidget* parent) : QWidget(parent), m_pDevice(device)
{
    setObjectName(QStringLiteral("devLogForm"));
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

ZtDevLogForm::~ZtDevLogForm()
{
    if (ztDevWrap* w = ztDevWrap::existing())
        w->RemoveWebRemoteMap(this);
}

void ZtDevLogForm::CreateWidget()
{
    const QDate today = QDate::currentDate();
    m_pFrom = new QDateTimeEdit(QDateTime(today, QTime(0, 0)), this);
    m_pFrom->setObjectName(QStringLiteral("devLogFrom"));
    m_pTo = new QDateTimeEdit(QDateTime(today, QTime(23, 59, 59)), this);
    m_pTo->setObjectName(QStringLiteral("devLogTo"));
    for (QDateTimeEdit* e : {m_pFrom, m_pTo}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        e->setCalendarPopup(true);
    }
    m_pType = new QComboBox(this);
    m_pType->setObjectName(QStringLiteral("devLogType"));
    for (const auto& t : kTypes)
        m_pType->addItem(QString(), t.first);
    m_pSearch = new QPushButton(this);
    m_pSearch->setObjectName(QStringLiteral("devLogSearch"));
    m_pTable = new QTableWidget(0, 6, this);
    m_pTable->setObjectName(QStringLiteral("devLogTable"));
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->verticalHeader()->hide();
    m_pMessage = new QLabel(this);
    m_pMessage->setObjectName(QStringLiteral("devLogMessage"));
}

void ZtDevLogForm::CreateConnection()
{
    connect(m_pSearch, &QPushButton::clicked, this, &ZtDevLogForm::search);
}

void ZtDevLogForm::CreateLayout()
{
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    auto* range = new QHBoxLayout;
    range->addWidget(m_pFrom);
    range->addWidget(m_pTo);
    range->addWidget(m_pType);
    range->addWidget(m_pSearch);
    range->addStretch(1);
    all->addLayout(range);
    all->addWidget(m_pTable, 1);
    all->addWidget(m_pMessage);
    setMinimumSize(640, 360);
}

void ZtDevLogForm::SetStyle()
{
    m_pTable->horizontalHeader()->setStretchLastSection(true);
}

void ZtDevLogForm::translateLanguage()
{
    QStringList heads;
    for (int t : {11, 12, 475, 303, 776, 494})
        heads << LoadStringFromID(t);
    m_pTable->setHorizontalHeaderLabels(heads);
    for (int i = 0; i < m_pType->count(); ++i)
        m_pType->setItemText(i, LoadStringFromID(typeName(m_pType->itemData(i).toInt())));
    m_pSearch->setText(LoadStringFromID(764));
    m_pFrom->setToolTip(LoadStringFromID(810));
    m_pTo->setToolTip(LoadStringFromID(812));
}

void ZtDevLogForm::busy(bool on)
{
    if (on) {
        if (!m_pWait) {
            m_pWait = new WaitingDialog(this, 1);
            m_pWait->setObjectName(QStringLiteral("devLogBusy"));
        }
        m_pWait->Start();
        m_pWait->show();
    } else if (m_pWait) {
        m_pWait->Stop();
        m_pWait->hide();
    }
    m_pSearch->setEnabled(!on);
}

QString ZtDevLogForm::condition() const
{
    QJsonObject c;
    const QDateTime ends[2] = {m_pFrom->dateTime(), m_pTo->dateTime()};
    for (int k = 0; k < 2; ++k) {
        const QString n = QString::number(k + 1);
        c[QStringLiteral("year") + n] = ends[k].date().year();
        c[QStringLiteral("month") + n] = ends[k].date().month();
        c[QStringLiteral("day") + n] = ends[k].date().day();
        c[QStringLiteral("hour") + n] = ends[k].time().hour();
        c[QStringLiteral("minute") + n] = ends[k].time().minute();
        c[QStringLiteral("second") + n] = ends[k].time().second();
    }
    const int type = m_pType->currentData().toInt();
    c[QStringLiteral("MainType")] = type;
    // Every kind of the type chosen; none when all types are.
    c[QStringLiteral("SubType")] = type == 255 ? 0 : 255;
    return QString::fromUtf8(QJsonDocument(c).toJson(QJsonDocument::Compact));
}

void ZtDevLogForm::search()
{
    if (m_pending || !m_pDevice || !m_pDevice->facade())
        return;
    m_pending = m_nextTag++;
    m_pMessage->clear();
    busy(true);
    const QJsonObject req{{QStringLiteral("message"), kPage}, {QStringLiteral("type"), 900}, {QStringLiteral("data"), condition()}};
    m_pDevice->facade()->queryParam(QString::fromUtf8(QJsonDocument(req).toJson(QJsonDocument::Compact)), m_pending, this);
}

bool ZtDevLogForm::event(QEvent* e)
{
    if (int(e->type()) != DevEvent_QueryParam)
        return QWidget::event(e);
    auto* d = static_cast<QDevDataEvent*>(e);
    if (d->GetFirst() != m_pending)
        return true;
    m_pending = 0;
    busy(false);
    const QByteArray data(d->GetData() ? d->GetData() : "");
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (d->GetSecond() == 0 && data.trimmed() == "suc") {
        // The device found nothing.
        m_pTable->setRowCount(0);
        m_pMessage->setText(LoadStringFromID(816));
        emit requestFinished();
        return true;
    }
    if (d->GetSecond() != 0 || !doc.object().value(QStringLiteral("logArr")).isArray()) {
        // The table stays as it was.
        // -6: more entries than one answer holds.
        const int r = d->GetSecond();
        m_pMessage->setText(LoadStringFromID(r == -18 ? 6080 : r == -6 ? 9952 : 6083));
        emit requestFinished();
        return true;
    }
    const QJsonArray rows = doc.object().value(QStringLiteral("logArr")).toArray();
    m_pTable->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonObject o = rows.at(r).toObject();
        const QJsonObject info = o.value(QStringLiteral("LogInfo")).toObject();
        const int type = o.value(QStringLiteral("MainType")).toInt();
        const int name = typeName(type);
        const QStringList cells = {o.value(QStringLiteral("time")).toString(),
                                   name ? LoadStringFromID(name) : QString::number(type),
                                   QString::number(o.value(QStringLiteral("Operation")).toInt()),
                                   info.value(QStringLiteral("UserName")).toString(),
                                   info.value(QStringLiteral("IPaddr")).toString(),
                                   details(info)};
        for (int c = 0; c < cells.size(); ++c)
            m_pTable->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    m_pTable->resizeColumnsToContents();
    m_pMessage->setText(rows.isEmpty() ? LoadStringFromID(816) : LoadStringFromID(483).arg(rows.size()));
    emit requestFinished();
    return true;
}
