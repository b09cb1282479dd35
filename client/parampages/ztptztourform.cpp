/*
 * Reads all tours of one channel, edits one tour at a time in the table and sends the whole record
 * back. reload() and save() each start a request tagged by m_pending, and event() takes its
 * answer. showTour and takeTour carry values between m_record and the table; takeTour must run
 * before another tour is shown or the record is sent, or the edits in the table are lost.
 * m_readChannel stays -1 until a read succeeds, which blocks saving. Construction sends no
 * request, so the first read needs a call of reload().
 */
#include "ztptztourform.h"

#include "cxmllanguage.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevwrap.h"
#include "waitingdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPage = 510, kTours = 8, kPoints = 32;
// The point bytes the table edits; "reservel" goes back as read.
const char* const kColumns[3] = {"preset", "speed", "delay"};

} // namespace

ZtPtzTourForm::ZtPtzTourForm(DeviceIteminfo* device, QWidget* parent) : QWidget(parent), m_pDevice(device)
{
    setObjectName(QStringLiteral("ptzTourForm"));
    // The selectors are filled before the signals are connected, so adding their first items does
    // not start a read or show a tour.
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

ZtPtzTourForm::~ZtPtzTourForm()
{
    // Requests hand over `this` as their receiver, so the form takes itself off the wrapper before
    // it goes. When existing() returns null there is nothing to do.
    if (ztDevWrap* w = ztDevWrap::existing())
        w->RemoveWebRemoteMap(this);
}

void ZtPtzTourForm::CreateWidget()
{
    m_pChannel = new QComboBox(this);
    m_pChannel->setObjectName(QStringLiteral("ptzTourChannel"));
    // Without a device the selector stays empty, its index is -1 and reload() returns at once.
    const int channels = m_pDevice ? qBound(0, m_pDevice->m_ChannelNum, 256) : 0;
    for (int c = 0; c < channels; ++c) {
        const QString name = m_pDevice->channelDisplayName(c);
        // The item's data is the channel counted from 0, which becomes the request's "type"; only
        // the substitute name counts from 1.
        m_pChannel->addItem(name.isEmpty() ? LoadStringFromID(6841).arg(c + 1) : name, c);
    }
    m_pTour = new QComboBox(this);
    m_pTour->setObjectName(QStringLiteral("ptzTourNumber"));
    // The items get their texts in translateLanguage(), so only the count matters here.
    for (int t = 0; t < kTours; ++t)
        m_pTour->addItem(QString(), t);
    m_pTable = new QTableWidget(kPoints, 3, this);
    m_pTable->setObjectName(QStringLiteral("ptzTourTable"));
    for (int p = 0; p < kPoints; ++p)
        for (int c = 0; c < 3; ++c) {
            auto* s = new QSpinBox(m_pTable);
            s->setObjectName(QStringLiteral("ptzTour_%1_%2").arg(p).arg(c));
            // Each value is one byte of the point.
            s->setRange(0, 255);
            m_pTable->setCellWidget(p, c, s);
        }
    m_pSave = new QPushButton(this);
    m_pSave->setObjectName(QStringLiteral("ptzTourSave"));
    m_pMessage = new QLabel(this);
    m_pMessage->setObjectName(QStringLiteral("ptzTourMessage"));
}

void ZtPtzTourForm::CreateConnection()
{
    connect(m_pChannel, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ZtPtzTourForm::reload);
    // takeTour() still finds the old tour in m_shownTour and stores the table there; showTour()
    // then overwrites both. Swapped, the edits would be lost.
    connect(m_pTour, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int tour) {
        takeTour();
        showTour(tour);
    });
    connect(m_pSave, &QPushButton::clicked, this, &ZtPtzTourForm::save);
}

void ZtPtzTourForm::CreateLayout()
{
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(m_pChannel);
    top->addWidget(m_pTour);
    top->addStretch(1);
    top->addWidget(m_pSave);
    all->addLayout(top);
    all->addWidget(m_pTable, 1);
    all->addWidget(m_pMessage);
    setMinimumSize(480, 420);
}

void ZtPtzTourForm::SetStyle()
{
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pMessage->setStyleSheet(QStringLiteral("color: #d04040;"));
}

void ZtPtzTourForm::translateLanguage()
{
    m_pTable->setHorizontalHeaderLabels({LoadStringFromID(877), LoadStringFromID(7197), LoadStringFromID(766)});
    for (int t = 0; t < m_pTour->count(); ++t)
        m_pTour->setItemText(t, LoadStringFromID(7196).arg(t + 1));
    m_pSave->setText(LoadStringFromID(6007));
}

void ZtPtzTourForm::busy(bool on)
{
    if (on) {
        if (!m_pWait) {
            m_pWait = new WaitingDialog(this, 1);
            m_pWait->setObjectName(QStringLiteral("ptzTourBusy"));
        }
        m_pWait->Start();
        m_pWait->show();
    } else if (m_pWait) {
        m_pWait->Stop();
        m_pWait->hide();
    }
    // Save depends on m_readChannel, so event() has to set that before it calls busy(false).
    m_pSave->setEnabled(!on && m_readChannel >= 0);
    m_pChannel->setEnabled(!on);
}

void ZtPtzTourForm::reload()
{
    if (m_pending || !m_pDevice || !m_pDevice->facade() || m_pChannel->currentIndex() < 0)
        return;
    // Nothing of the channel read before stays to be saved under this one.
    m_readChannel = -1;
    m_record = QJsonObject();
    // With no tour shown takeTour() does nothing, so table values of the previous channel cannot
    // enter the next record.
    m_shownTour = -1;
    // Tags start at 1, which leaves 0 free to mean that no request is in flight.
    m_pending = m_nextTag++;
    m_saving = false;
    m_pMessage->clear();
    busy(true);
    const QJsonObject req{{QStringLiteral("message"), kPage}, {QStringLiteral("type"), m_pChannel->currentData().toInt()},
                          {QStringLiteral("data"), QString()}};
    m_pDevice->facade()->queryParam(QString::fromUtf8(QJsonDocument(req).toJson(QJsonDocument::Compact)), m_pending, this);
}

void ZtPtzTourForm::save()
{
    if (m_pending || !m_pDevice || !m_pDevice->facade() || m_readChannel < 0)
        return;
    // Brings the shown tour's edits into m_record; the other tours were taken when the selector
    // left them.
    takeTour();
    m_pending = m_nextTag++;
    m_saving = true;
    m_pMessage->clear();
    busy(true);
    // Names the channel the record was read from, not the selector's current one.
    const QJsonObject req{{QStringLiteral("message"), kPage}, {QStringLiteral("type"), m_readChannel},
                          {QStringLiteral("data"), QString()}};
    m_pDevice->facade()->setParam(QString::fromUtf8(QJsonDocument(req).toJson(QJsonDocument::Compact)),
                                  QString::fromUtf8(QJsonDocument(m_record).toJson(QJsonDocument::Compact)), m_pending,
                                  this);
}

void ZtPtzTourForm::showTour(int tour)
{
    m_shownTour = tour;
    // An absent or short array gives empty values at each step, so such points show as 0.
    const QJsonArray points = m_record.value(QStringLiteral("Tour")).toArray().at(tour).toArray();
    for (int p = 0; p < kPoints; ++p)
        for (int c = 0; c < 3; ++c)
            if (auto* s = qobject_cast<QSpinBox*>(m_pTable->cellWidget(p, c)))
                s->setValue(points.at(p).toObject().value(QLatin1String(kColumns[c])).toInt());
}

void ZtPtzTourForm::takeTour()
{
    if (m_shownTour < 0 || m_readChannel < 0)
        return;
    // Qt's JSON values are copies, so each changed level has to be written back: point into
    // points, points into tours, tours into the record.
    QJsonArray tours = m_record.value(QStringLiteral("Tour")).toArray();
    QJsonArray points = tours.at(m_shownTour).toArray();
    // Stops at the points the device sent: with 20 in the record, table rows 21 to 32 are not
    // saved.
    for (int p = 0; p < kPoints && p < points.size(); ++p) {
        QJsonObject o = points.at(p).toObject();
        for (int c = 0; c < 3; ++c)
            if (auto* s = qobject_cast<QSpinBox*>(m_pTable->cellWidget(p, c)))
                o[QLatin1String(kColumns[c])] = s->value();
        points[p] = o;
    }
    if (m_shownTour < tours.size())
        tours[m_shownTour] = points;
    m_record[QStringLiteral("Tour")] = tours;
}

bool ZtPtzTourForm::event(QEvent* e)
{
    const int t = int(e->type());
    if (t != DevEvent_QueryParam && t != DevEvent_SetParam)
        return QWidget::event(e);
    auto* d = static_cast<QDevDataEvent*>(e);
    // An answer with another tag belongs to no current request; it is consumed without touching
    // the form.
    if (d->GetFirst() != m_pending)
        return true;
    // Cleared before requestFinished is emitted, so a slot on that signal can start the next
    // request.
    m_pending = 0;
    const int result = d->GetSecond();
    if (m_saving) {
        busy(false);
        // After a failed save the record and m_readChannel stay as they are, so the operator can
        // press Save again with the edits intact.
        m_pMessage->setText(LoadStringFromID(result == 0 ? 6090 : result == -18 ? 6081 : 6082));
        emit requestFinished();
        return true;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(d->GetData() ? d->GetData() : ""));
    // A result of 0 without a "Tour" array also counts as a failed read and shows text 6083.
    // m_readChannel is still -1 then, so Save stays disabled.
    if (result != 0 || !doc.object().value(QStringLiteral("Tour")).isArray()) {
        busy(false);
        m_pMessage->setText(LoadStringFromID(result == -18 ? 6080 : 6083));
        emit requestFinished();
        return true;
    }
    m_record = doc.object();
    // The selector was disabled during the request, so it still stands on the channel that was
    // asked for.
    m_readChannel = m_pChannel->currentData().toInt();
    busy(false);
    // Goes straight to showTour(), as the table holds nothing of this record to take first.
    showTour(m_pTour->currentIndex());
    emit requestFinished();
    return true;
}
