/*
 * Downloads time spans of up to four playback windows into one folder, with a group box, progress
 * bar, reveal button and file path per window index 0 to 3. InitDownloadWnd shows the boxes and
 * estimates the size; downloadFile checks the run and starts one transfer per chosen span. Its
 * Context travels with the transfer and comes back in customEvent, which moves the bar or ends the
 * span. When the last span has ended, or on a stop, Stop() closes the transfers, frees the
 * contexts and hands over to runOver, which unlocks the form and emits downloadRunEnded.
 */
#include "widget_playback_downloadrecord_cut.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "filesearch.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "widget_playback_downloadrecord_file.h"
#include "widget_popup.h"
#include "ztpbdownloadfilemodel.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevevents.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

Widget_Playback_DownloadRecord_Cut::Widget_Playback_DownloadRecord_Cut(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Widget_Playback_DownloadRecord_Cut"));
    resize(450, 400);
    setMinimumSize(450, 300);
    CreateWidget();
    if (ZTAppSettings* s = ZTAppSettings::instance())
        m_strFolder = s->getRecordPath();
    m_pLineEditDownload->setText(m_strFolder);
    InitFreeDiskSize();
}

Widget_Playback_DownloadRecord_Cut::~Widget_Playback_DownloadRecord_Cut()
{
    // Running transfers hold this object as receiver and a Context as user pointer, so they are
    // stopped before it goes.
    if (!m_running.isEmpty())
        Stop(2);
    Model_ServiceLocator::setPlaybackVideoPath(QString());
}

void Widget_Playback_DownloadRecord_Cut::CreateWidget()
{
    auto* v = new QVBoxLayout(this);
    v->setSpacing(4);
    v->setContentsMargins(6, 6, 6, 6);
    auto* times = new QGridLayout;
    auto* start = new QLabel(LoadStringFromID(829), this);
    start->setMinimumSize(100, 23);
    m_pLabStartTime = new QLabel(this);
    m_pLabStartTime->setObjectName(QStringLiteral("m_pLabStartTime"));
    m_pLabStartTime->setMinimumSize(125, 23);
    auto* end = new QLabel(LoadStringFromID(830), this);
    end->setMinimumWidth(100);
    m_pLabEndTime = new QLabel(this);
    m_pLabEndTime->setObjectName(QStringLiteral("m_pLabEndTime"));
    m_pLabEndTime->setMinimumSize(125, 23);
    times->addWidget(start, 0, 0);
    times->addWidget(m_pLabStartTime, 0, 1);
    times->addWidget(end, 1, 0);
    times->addWidget(m_pLabEndTime, 1, 1);
    v->addLayout(times);
    // One box per window index, hidden until InitDownloadWnd finds a span for it. Titles and
    // object names count from 1, the arrays from 0.
    for (int i = 0; i < 4; ++i) {
        auto* box = new QGroupBox(QStringLiteral("Window%1").arg(i + 1), this);
        box->setObjectName(QStringLiteral("groupBox_%1").arg(i + 1));
        box->setCheckable(true);
        box->setChecked(true);
        box->setMinimumSize(i == 0 ? 200 : 300, 50);
        auto* h = new QHBoxLayout(box);
        auto* bar = new QProgressBar(box);
        bar->setObjectName(QStringLiteral("progressBar_%1").arg(i + 1));
        bar->setMaximumHeight(20);
        bar->setValue(0);
        auto* reveal = new QPushButton(QStringLiteral("..."), box);
        reveal->setObjectName(QStringLiteral("tablebtn"));
        // Its three dots with the button style's padding (25 pixels showed one).
        reveal->ensurePolished();
        reveal->setFixedSize(qMax(25, reveal->sizeHint().width()), 20);
        reveal->setEnabled(false);
        h->addWidget(bar, 1);
        h->addWidget(reveal);
        box->hide();
        v->addWidget(box);
        m_boxes[i] = box;
        m_bars[i] = bar;
        m_reveal[i] = reveal;
        connect(reveal, &QAbstractButton::clicked, this, &Widget_Playback_DownloadRecord_Cut::openDownloadFilePath);
    }
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(new QLabel(LoadStringFromID(831), this));
    m_pLabSelectSize = new QLabel(QStringLiteral("0M"), this);
    m_pLabSelectSize->setObjectName(QStringLiteral("m_pLabSelectSize"));
    sizes->addWidget(m_pLabSelectSize);
    m_pLabFree = new QLabel(LoadStringFromID(988), this);
    m_pLabFreeSize = new QLabel(QStringLiteral("0M"), this);
    m_pLabFreeSize->setObjectName(QStringLiteral("m_pLabFreeSize"));
    sizes->addWidget(m_pLabFree);
    sizes->addWidget(m_pLabFreeSize);
    sizes->addStretch(1);
    v->addLayout(sizes);
    auto* folder = new QHBoxLayout;
    folder->addWidget(new QLabel(LoadStringFromID(7804), this));
    m_pLineEditDownload = new QLineEdit(this);
    m_pLineEditDownload->setReadOnly(true);
    m_pBtnDownloadDir = new QPushButton(QStringLiteral("..."), this);
    m_pBtnDownloadDir->setFixedSize(50, 25);
    folder->addWidget(m_pLineEditDownload, 1);
    folder->addWidget(m_pBtnDownloadDir);
    v->addLayout(folder);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_pBtnDownload = new QPushButton(LoadStringFromID(833), this);
    m_pBtnStop = new QPushButton(LoadStringFromID(834), this);
    buttons->addWidget(m_pBtnDownload);
    buttons->addWidget(m_pBtnStop);
    v->addLayout(buttons);
    for (QPushButton* b : {m_pBtnStop, m_pBtnDownload, m_pBtnDownloadDir})
        b->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnStop->setEnabled(false);
    connect(m_pBtnStop, &QAbstractButton::clicked, this, &Widget_Playback_DownloadRecord_Cut::stopDownload);
    connect(m_pBtnDownload, &QAbstractButton::clicked, this, &Widget_Playback_DownloadRecord_Cut::downloadFile);
    connect(m_pBtnDownloadDir, &QAbstractButton::clicked, this,
            &Widget_Playback_DownloadRecord_Cut::selectCustomDirectory);
}

// The text is parsed back with "yyyy-MM-dd hh:mm:ss" in this class and also goes into the request,
// so its format must stay in step with that pattern.
QString Widget_Playback_DownloadRecord_Cut::timeText(DateTime v)
{
    return ZTPBDownloadFileModel::timeText(v, false);
}

void Widget_Playback_DownloadRecord_Cut::setTargetFolder(const QString& folder)
{
    m_strFolder = folder;
    m_pLineEditDownload->setText(folder);
    InitFreeDiskSize();
}

void Widget_Playback_DownloadRecord_Cut::InitFreeDiskSize()
{
    m_nFreeSpace = download_rules::showFreeSpace(m_strFolder, m_pLabFree, m_pLabFreeSize, true);
}

// Estimates in MiB how much of the records falls inside B to E, taking a file's bytes as spread
// evenly over its time. A 600 MiB file from 10:00:00 to 10:10:00 with a span from 10:05:00 to
// 10:20:00 shares 300 of 600 seconds and counts 300 MiB.
double Widget_Playback_DownloadRecord_Cut::getSelectFileSize(const QList<_recfile_info_t>& records,
                                                            const QDateTime& B, const QDateTime& E)
{
    quint64 sum = 0;
    const QString f = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    for (const _recfile_info_t& r : records) {
        const QDateTime fb = QDateTime::fromString(timeText(r.begin), f);
        const QDateTime fe = QDateTime::fromString(timeText(r.end), f);
        // A file that merely touches the span, such as one ending exactly at B, passes this test
        // and gets a share of 0 below. A file of zero length in time inside the span counts with
        // its full size.
        if (E < fb || fe < B)
            continue;
        const double len = double(fe.toSecsSinceEpoch() - fb.toSecsSinceEpoch());
        const double s = double(r.size);
        double share = s;
        // The file's share is the part of it inside the span, whichever of
        // its ends lie on the span's.
        if (len > 0) {
            const qint64 from = qMax(fb, B).toSecsSinceEpoch(), to = qMin(fe, E).toSecsSinceEpoch();
            share = to > from ? s * double(to - from) / len : 0.0;
        }
        sum = quint64(double(sum) + share);
    }
    return double(sum) / 1048576.0;
}

// Translates one record type bit to the numbering used for an IPC device. The switch matches
// single values, so a combined mask such as 12 would come back unchanged; downloadFile therefore
// translates record by record and then combines: 4 and 512 become 2 and 64, together 66.
quint32 Widget_Playback_DownloadRecord_Cut::ipcRecordType(quint32 t)
{
    switch (t) {
    case 4: return 2;
    case 8: return 4;
    case 16: return 8;
    case 32: return 16;
    case 64: return 32;
    case 512: return 64;
    case 4096: return 128;
    case 8192: return 256;
    case 16384: return 512;
    case 65536: return 1024;
    case 131072: return 4096;
    default: return t;
    }
}

// Takes the size in MiB and changes unit above 1000, not 1024: 1000 shows as 1000.00M, 1010 as
// 0.99G and 1500 as 1.46G.
void Widget_Playback_DownloadRecord_Cut::InitDownloadTimeAndSize(const ZTDownload_Cut& span, double size)
{
    m_pLabStartTime->setText(timeText(span.begin));
    m_pLabEndTime->setText(timeText(span.end));
    m_pLabSelectSize->setText(size > 1000 ? QString::asprintf("%0.2fG", size / 1024.0)
                                          : QString::asprintf("%0.2fM", size));
}

void Widget_Playback_DownloadRecord_Cut::InitDownloadWnd()
{
    m_dSelectSize = 0;
    if (m_spans.isEmpty())
        return;
    const QString f = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    // A span without a record list adds 0 to the estimate.
    auto estimate = [&](const ZTDownload_Cut& s) {
        return s.records ? getSelectFileSize(*s.records, QDateTime::fromString(timeText(s.begin), f),
                                             QDateTime::fromString(timeText(s.end), f))
                         : 0.0;
    };
    // A single span takes the first box whatever window it came from. The title is built before
    // wndIndex is overwritten: a span of index 2 is titled with 3 and then uses slot 0 for its
    // bar, path and messages.
    if (m_spans.size() == 1) {
        ZTDownload_Cut& s = m_spans.first();
        m_boxes[0]->setTitle(QStringLiteral("%1 %2").arg(LoadStringFromID(313)).arg(s.wndIndex + 1));
        m_boxes[0]->show();
        s.wndIndex = 0;
        m_dSelectSize = estimate(s);
    } else {
        for (const ZTDownload_Cut& s : m_spans) {
            // wndIndex is used as an array index, so a span outside 0 to 3 is left out of the form
            // and of the size.
            if (s.wndIndex < 0 || s.wndIndex > 3)
                continue;
            m_boxes[s.wndIndex]->show();
            m_dSelectSize += estimate(s);
        }
    }
    InitDownloadTimeAndSize(m_spans.first(), m_dSelectSize);
}

void Widget_Playback_DownloadRecord_Cut::selectCustomDirectory()
{
    const QString chosen = download_rules::pickFolder(m_strFolder);
    // An empty choice leaves the present folder as it is.
    if (!chosen.isEmpty())
        setTargetFolder(chosen);
}

void Widget_Playback_DownloadRecord_Cut::SetBtnPathEnable(bool enable)
{
    for (QPushButton* b : m_reveal)
        b->setEnabled(enable);
}

// The refusals come first and leave the form usable; after them the form is locked and the
// previous run's paths and counters are cleared. A span that cannot start is reported or skipped,
// and the rest still go ahead.
void Widget_Playback_DownloadRecord_Cut::downloadFile()
{
    for (QProgressBar* b : m_bars)
        b->setValue(0);
    bool any = false;
    // isHidden() tests whether the box itself was hidden, so boxes without a span do not count
    // although they are created checked.
    for (QGroupBox* b : m_boxes)
        any = any || (!b->isHidden() && b->isChecked());
    if (!any) {
        Msg().warning(LoadStringFromID(1180));
        return;
    }
    if (!QFileInfo(m_strFolder).isDir()) {
        Msg().error(LoadStringFromID(1168));
        return;
    }
    if (!IsDiskSizeSufficient()) {
        Msg().error(LoadStringFromID(1169));
        return;
    }
    Model_ServiceLocator::setPlaybackVideoPath(m_strFolder);
    m_pBtnStop->setEnabled(true);
    m_pBtnDownload->setEnabled(false);
    m_pBtnDownloadDir->setEnabled(false);
    m_pLineEditDownload->setEnabled(false);
    for (QGroupBox* b : m_boxes)
        b->setEnabled(false);
    m_running.clear();
    for (QString& p : m_paths)
        p.clear();
    for (QString& r : m_requests)
        r.clear();
    m_nFinished = 0;
    // Set before the loop, so that runOver announces the end even when no span starts.
    m_bRunActive = true;
    SetBtnPathEnable(false);

    for (const ZTDownload_Cut& s : m_spans) {
        ztChannelData* channel = s.channel;
        DeviceIteminfo* device = channel ? channel->getDevice() : nullptr;
        devBase* dev = device ? device->facade() : nullptr;
        // The range test stands before the box lookups, which index with the same value.
        if (!dev || s.wndIndex < 0 || s.wndIndex > 3 || m_boxes[s.wndIndex]->isHidden() ||
            !m_boxes[s.wndIndex]->isChecked())
            continue;
        const QString f = QStringLiteral("yyyy-MM-dd hh:mm:ss");
        const QDateTime begin = QDateTime::fromString(timeText(s.begin), f);
        const QString target = FileSearch::getRecordFileName(begin, channel, FileSearch::DownloadedRecord, false);
        // The channel's name comes from the device: the file stays in the folder.
        if (target.isEmpty() || !download_rules::insideFolder(target, m_strFolder)) {
            Msg().error(LoadStringFromID(7801).arg(s.wndIndex + 1).arg(LoadStringFromID(7803)));
            continue;
        }
        quint32 type = 0;
        quint32 index = 0;
        // The request carries the first record's search index and the union of the records' types;
        // without records both stay 0.
        if (s.records && !s.records->isEmpty()) {
            index = s.records->first().searchIndex;
            for (const _recfile_info_t& r : *s.records)
                type |= device->isIPCDevice() ? ipcRecordType(r.recordType) : r.recordType;
        }
        QJsonObject o;
        o.insert(QStringLiteral("index"), qint64(index));
        o.insert(QStringLiteral("max single file size"), qint64(Model_ServiceLocator::getVideoMaxSize()));
        o.insert(QStringLiteral("channel"), qint64(channel->m_chNo));
        o.insert(QStringLiteral("file name"), target);
        o.insert(QStringLiteral("end time"), timeText(s.end));
        o.insert(QStringLiteral("begin time"), timeText(s.begin));
        o.insert(QStringLiteral("streamtype"), s.streamType);
        o.insert(QStringLiteral("type"), qint64(type));
        const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
        m_requests[s.wndIndex] = QString::fromUtf8(json);
        // Owned by this dialog: freed right below if the start is refused, otherwise by Stop().
        auto* context = new Context{this, s.wndIndex};
        _Stream_Params_ params;
        params.receiver = this;
        params.user = context;
        // Points into json's buffer, which lasts until the end of this loop pass.
        params.json = json.constData();
        void* handle = dev->startDownloadByTime(params);
        qCDebug(ztDebugLog) << "download by time, index" << index << json << (handle ? "started" : "refused");
        if (!handle) {
            delete context;
            Msg().error(LoadStringFromID(7801).arg(s.wndIndex + 1).arg(LoadStringFromID(7806)));
            continue;
        }
        m_running.append(Running{dev, handle, context, false});
        // Set just for a started span, so an empty path later means there is no file to remove,
        // reveal or mark as complete.
        m_paths[s.wndIndex] = target;
    }
    // With nothing started there are no contexts to free, so the form is unlocked directly,
    // without Stop().
    if (m_running.isEmpty()) {
        Msg().error(LoadStringFromID(7802));
        runOver(false);
    }
}

// Runs in the GUI thread as an event, so a message queued before a stop can still arrive after it.
// The status decides: a percentage moves the bar, a normal end or a failure ends this span, and
// too little bandwidth ends the whole run.
void Widget_Playback_DownloadRecord_Cut::customEvent(QEvent* event)
{
    if (int(event->type()) != DevEvent_DownloadByTime)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    auto* context = static_cast<Context*>(e->GetUser());
    const char* data = e->GetData();
    if (!context || !data)
        return;
    // Only a context of a running download is read: a stopped one is gone.
    bool known = false;
    // The pointer is compared, not followed, until it is found here. Skipping ended spans also
    // keeps a second end message from being counted twice in m_nFinished.
    for (const Running& r : m_running)
        known = known || (r.context == context && !r.ended);
    if (!known)
        return;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(data)).object();
    if (o.isEmpty())
        return;
    const QString status = o.value(QStringLiteral("status")).toString();
    const int percent = o.value(QStringLiteral("percent")).toInt();
    qCDebug(ztDebugLog) << "download by time, status" << status << percent;
    const int w = context->window;
    if (status == QLatin1String("download percent")) {
        if (w >= 0 && w < 4)
            m_bars[w]->setValue(percent);
    } else if (status == QLatin1String("download close") || status == QLatin1String("file net end")) {
        endSpan(w, false);
    } else if (status == QLatin1String("not enough bandwidth")) {
        Msg().error(LoadStringFromID(7807));
        Stop(4);
    } else if (download_rules::isFailureStatus(status)) {
        Msg().error(LoadStringFromID(7801).arg(w + 1).arg(status));
        endSpan(w, true);
    }
}

// Failed spans count as finished too, so one failure does not keep the run open: with three
// started, the third end of either kind calls Stop(3).
void Widget_Playback_DownloadRecord_Cut::endSpan(int window, bool failed)
{
    for (Running& r : m_running)
        if (r.context && r.context->window == window && !r.ended) {
            r.ended = true;
            if (failed) {
                // A failed transfer is stopped at once and its handle cleared, so Stop() does not
                // stop it a second time. The cleared path keeps its bar from being set to 100 at
                // the end. A span that ended well keeps its handle until Stop().
                r.dev->stopDownload(r.handle);
                r.handle = nullptr;
                QFile::remove(m_paths[window]);
                m_paths[window].clear();
                m_bars[window]->setValue(0);
            }
        }
    ++m_nFinished;
    if (m_nFinished >= quint64(m_running.size()))
        Stop(3);
}

void Widget_Playback_DownloadRecord_Cut::runOver(bool allFinished)
{
    m_pBtnStop->setEnabled(false);
    m_pBtnDownload->setEnabled(true);
    m_pBtnDownloadDir->setEnabled(true);
    m_pLineEditDownload->setEnabled(true);
    for (QGroupBox* b : m_boxes)
        b->setEnabled(true);
    SetBtnPathEnable(allFinished);
    // The flag is cleared before the signal, so a slot sees the run as over, and a further call
    // without a new run emits nothing.
    const bool was = m_bRunActive;
    m_bRunActive = false;
    if (was)
        emit downloadRunEnded();
}

// Ends the run for one of three reasons: 2 is a stop by the user or the destructor and resets the
// bars, 3 means the spans have all ended, and 4 is the bandwidth refusal. Spans that had already
// ended keep their files in each case.
void Widget_Playback_DownloadRecord_Cut::Stop(int kind)
{
    for (Running& r : m_running) {
        // The order matters: the transfer is stopped before its file is removed, and the context
        // is deleted last because the window index is read from it.
        if (r.handle)
            r.dev->stopDownload(r.handle);
        // A span stopped before its end leaves no partial file.
        if (!r.ended && r.context && r.context->window >= 0 && r.context->window < 4) {
            QFile::remove(m_paths[r.context->window]);
            m_paths[r.context->window].clear();
        }
        delete r.context;
    }
    m_running.clear();
    if (kind == 2) {
        for (QProgressBar* b : m_bars)
            b->setValue(0);
        runOver(false);
        SetBtnPathEnable(false);
    } else if (kind == 3) {
        for (int i = 0; i < 4; ++i)
            if (!m_boxes[i]->isHidden() && m_boxes[i]->isChecked() && !m_paths[i].isEmpty())
                m_bars[i]->setValue(100);
        runOver(true);
    } else if (kind == 4) {
        runOver(true);
        // The boxes stay as they were until a later stop or end.
        for (QGroupBox* b : m_boxes)
            b->setEnabled(false);
    }
    // Files were written or removed, so the free space is read again for the next check.
    InitFreeDiskSize();
}

void Widget_Playback_DownloadRecord_Cut::stopDownload()
{
    Stop(2);
}

// The buttons share this slot and sender() tells which one was clicked, so it works just as a
// slot; a direct call would match no button.
void Widget_Playback_DownloadRecord_Cut::openDownloadFilePath()
{
    for (int i = 0; i < 4; ++i)
        if (sender() == m_reveal[i]) {
            if (!m_paths[i].isEmpty())
                revealFileInFolder(QString(m_paths[i]).replace(QLatin1Char('\\'), QLatin1Char('/')));
            return;
        }
}
