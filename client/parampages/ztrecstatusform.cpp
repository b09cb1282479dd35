/*
 * Shows a device's answer to one asynchronous query as table rows. reload() sends a JSON request
 * under a fresh tag, and the answer comes back to event() as a custom event, which is matched by
 * tag, parsed and turned into one row per array element. m_pending ties the two together: it is
 * non-zero while an answer is awaited, which blocks a second request and keeps the button
 * disabled. The constructor requests nothing, so the table stays empty until reload() is called or
 * the button is clicked.
 */
#include "ztrecstatusform.h"

#include "cxmllanguage.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevwrap.h"
#include "waitingdialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ZtRecStatusForm::ZtRecStatusForm(DeviceIteminfo* device, QWidget* parent) : QWidget(parent), m_pDevice(device)
{
    setObjectName(QStringLiteral("recStatusForm"));
    // Has to run first, because the steps after it dereference the table, button and label made
    // here.
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

ZtRecStatusForm::~ZtRecStatusForm()
{
    if (ztDevWrap* w = ztDevWrap::existing())
        w->RemoveWebRemoteMap(this);
}

void ZtRecStatusForm::CreateWidget()
{
    m_pTable = new QTableWidget(0, 7, this);
    m_pTable->setObjectName(QStringLiteral("recStatusTable"));
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->verticalHeader()->hide();
    m_pRefresh = new QPushButton(this);
    m_pRefresh->setObjectName(QStringLiteral("recStatusRefresh"));
    m_pMessage = new QLabel(this);
    m_pMessage->setObjectName(QStringLiteral("recStatusMessage"));
}

void ZtRecStatusForm::CreateConnection()
{
    connect(m_pRefresh, &QPushButton::clicked, this, &ZtRecStatusForm::reload);
}

void ZtRecStatusForm::CreateLayout()
{
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->addWidget(m_pTable, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pRefresh);
    buttons->addStretch(1);
    all->addLayout(buttons);
    all->addWidget(m_pMessage);
    setMinimumSize(600, 300);
}

void ZtRecStatusForm::SetStyle()
{
    m_pMessage->setStyleSheet(QStringLiteral("color: #d04040;"));
    m_pTable->horizontalHeader()->setStretchLastSection(true);
}

void ZtRecStatusForm::translateLanguage()
{
    QStringList heads;
    // One text per column, in the same order as the cells built in event(); a column added in one
    // place needs its partner in the other.
    for (int t : {6710, 6800, 6801, 6802, 6803, 6804, 6781})
        heads << LoadStringFromID(t);
    m_pTable->setHorizontalHeaderLabels(heads);
    m_pRefresh->setText(LoadStringFromID(6720));
}

// The dialog is created on the first busy(true) and reused afterwards, so busy(false) without one
// just enables the button again.
void ZtRecStatusForm::busy(bool on)
{
    if (on) {
        if (!m_pWait) {
            m_pWait = new WaitingDialog(this, 1);
            m_pWait->setObjectName(QStringLiteral("recStatusBusy"));
        }
        m_pWait->Start();
        m_pWait->show();
    } else if (m_pWait) {
        m_pWait->Stop();
        m_pWait->hide();
    }
    m_pRefresh->setEnabled(!on);
}

void ZtRecStatusForm::reload()
{
    if (m_pending || !m_pDevice || !m_pDevice->facade())
        return;
    // Tags start at 1, which leaves 0 free to mean that no answer is awaited.
    m_pending = m_nextTag++;
    m_pMessage->clear();
    busy(true);
    const QJsonObject req{{QStringLiteral("message"), 702}, {QStringLiteral("type"), 1000}, {QStringLiteral("data"), QString()}};
    m_pDevice->facade()->queryParam(QString::fromUtf8(QJsonDocument(req).toJson(QJsonDocument::Compact)), m_pending, this);
}

bool ZtRecStatusForm::event(QEvent* e)
{
    if (int(e->type()) != DevEvent_QueryParam)
        return QWidget::event(e);
    auto* d = static_cast<QDevDataEvent*>(e);
    // An answer under another tag is consumed without touching the table or the busy state.
    if (d->GetFirst() != m_pending)
        return true;
    // Cleared before requestFinished() is emitted, so a slot may call reload() straight away.
    m_pending = 0;
    busy(false);
    // Null data becomes an empty document, which is not an array and so takes the failure branch
    // below.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(d->GetData() ? d->GetData() : ""));
    if (d->GetSecond() != 0 || !doc.isArray()) {
        // Never zeros as a status: the table stays as it was.
        m_pMessage->setText(LoadStringFromID(d->GetSecond() == -18 ? 6743 : 6805));
        emit requestFinished();
        return true;
    }
    const QJsonArray rows = doc.array();
    m_pTable->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonObject o = rows.at(r).toObject();
        // An element without "ChnNo" gets a name and one status text, and its other cells stay
        // blank, since the defaults of missing members would look like real values.
        const bool has = o.contains(QStringLiteral("ChnNo"));
        const int stream = o.value(QStringLiteral("RecStreamMode")).toInt();
        // The channel is the array position plus one, so element 0 is channel 1. The device
        // pointer is tested again because the device may be gone by the time the answer arrives.
        const QStringList cells = {
            m_pDevice && !m_pDevice->channelDisplayName(r + 1).isEmpty() ? m_pDevice->channelDisplayName(r + 1)
                                                                         : QString::number(r + 1),
            !has ? LoadStringFromID(6806) : LoadStringFromID(o.value(QStringLiteral("RecStatus")).toInt() == 1 ? 6807 : 6808),
            !has ? QString() : LoadStringFromID(o.value(QStringLiteral("RecType")).toInt() == 1 ? 6809 : 6810),
            !has ? QString() : QString::number(o.value(QStringLiteral("Fps")).toInt()),
            !has ? QString() : LoadStringFromID(6811).arg(qint64(o.value(QStringLiteral("Bitrate")).toDouble())),
            !has ? QString() : o.value(QStringLiteral("Resolution")).toString(),
            !has ? QString() : LoadStringFromID(stream == 1 ? 6783 : stream == 2 ? 6784 : 6782),
        };
        for (int c = 0; c < cells.size(); ++c)
            m_pTable->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    m_pTable->resizeColumnsToContents();
    emit requestFinished();
    return true;
}
