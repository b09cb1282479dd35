#include "widget_playback_downloadrecord_file.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "widget_confirmbox.h"
#include "deviceiteminfo.h"
#include "filesearch.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztfiledialog.h"
#include "ztlocaldiskinfo.h"
#include "ztpbdownloadfilemodel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace download_rules {

QString freeSpaceText(quint64 mib, bool byTime)
{
    if (mib < 1001)
        return QString::asprintf("%02dM", int(mib));
    // Both dialogs in hundredths: a whole number cut 1.9 GiB to "01G".
    Q_UNUSED(byTime);
    return QString::asprintf("%0.2fG", double(mib) / 1024.0);
}

quint64 showFreeSpace(const QString& folder, QLabel* title, QLabel* value, bool byTime)
{
    const quint64 mib = ZTLocalDiskInfo::getDiskFreeSpace(folder);
    title->setVisible(mib != 0);
    value->setVisible(mib != 0);
    if (mib != 0)
        value->setText(freeSpaceText(mib, byTime));
    return mib;
}

QString pickFolder(const QString& start)
{
    ZTFileDialog dialog;
    dialog.m_fileMode = QFileDialog::Directory;
    dialog.m_bUseOption = true;
    dialog.m_option = QFileDialog::ShowDirsOnly;
    dialog.m_acceptMode = QFileDialog::AcceptOpen;
    dialog.m_directory = start;
    dialog.showDialog();
    return !dialog.m_selectedFiles.isEmpty() ? dialog.m_selectedFiles.first() : dialog.m_selectedFile;
}

QString selectedSizeText(double mib)
{
    return mib > 900 ? QString::asprintf("%0.2fG", mib / 1024.0) : QString::asprintf("%0.2fM", mib);
}

bool isFailureStatus(const QString& status)
{
    static const QStringList kFailures{QStringLiteral("no file"),          QStringLiteral("storage record file err"),
                                       QStringLiteral("not enough bandwidth"), QStringLiteral("no authority"),
                                       QStringLiteral("unknown error"),    QStringLiteral("device playback"),
                                       QStringLiteral("hdd format"),       QStringLiteral("modify hdd"),
                                       QStringLiteral("download broken off")};
    return kFailures.contains(status);
}

bool insideFolder(const QString& target, const QString& folder)
{
    const QString dir = QDir::cleanPath(QFileInfo(target).absolutePath());
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return dir == root || dir.startsWith(root + QLatin1Char('/'));
}

} // namespace download_rules

using download_rules::isFailureStatus;

Widget_Playback_DownloadRecord_File::Widget_Playback_DownloadRecord_File(QWidget* parent)
    : Widget_DownloadRecord_FileBase({"Widget_Playback_DownloadRecord_File", "headerCheckBox", false,
                                      LoadStringFromID(7804)},
                                     parent)
{
    m_pModel = new ZTPBDownloadFileModel(nullptr);
    m_pDelegate = new ZTPBDownloadFileDelegate(nullptr);
    installModel(m_pModel, m_pDelegate);
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(500);
    CreateConnection();
}

Widget_Playback_DownloadRecord_File::~Widget_Playback_DownloadRecord_File()
{
    if (m_bDownloading)
        Stop(2);
    m_pTable->setModel(nullptr);
    delete m_pModel;
    delete m_pDelegate;
    Model_ServiceLocator::setPlaybackVideoPath(QString());
}

void Widget_Playback_DownloadRecord_File::CreateConnection()
{
    connect(m_pTimer, &QTimer::timeout, this, &Widget_Playback_DownloadRecord_File::timeOut);
    connect(m_pBtnStop, &QAbstractButton::clicked, this, &Widget_Playback_DownloadRecord_File::stopDownload);
    connect(m_pBtnDownload, &QAbstractButton::clicked, this, &Widget_Playback_DownloadRecord_File::downloadFile);
    connect(m_pModel, &ZTPBDownloadFileModel::checkStateToHeaderView, this,
            &Widget_Playback_DownloadRecord_File::tableItemChangedRsp);
    connect(this, &Widget_Playback_DownloadRecord_File::headerViewStateChange, m_pModel,
            &ZTPBDownloadFileModel::headerViewStateToTable);
    connect(m_pModel, &ZTPBDownloadFileModel::updateSelectFileSizeReq, this,
            &Widget_Playback_DownloadRecord_File::updateSelectFileSizeRes);
}

void Widget_Playback_DownloadRecord_File::SetChannelInfo(ztChannelData* channel, QList<_recfile_info_t>* records)
{
    m_pChannel = channel;
    m_pRecords = records;
    DeviceIteminfo* device = channel ? channel->getDevice() : nullptr;
    m_pDevBase = device ? device->facade() : nullptr;
    m_pModel->setRecfileInfo(records);
    if (channel)
        m_pLabTitle->setText(channel->itemName());
}

void Widget_Playback_DownloadRecord_File::tableItemChangedRsp(int state)
{
    showCheckState(state);
    double bytes = 0;
    for (int row : m_pModel->getChkFileLs())
        if (m_pRecords && row >= 0 && row < m_pRecords->size())
            bytes += double(m_pRecords->at(row).size);
    setSelectedSize(bytes / 1048576.0);
}

void Widget_Playback_DownloadRecord_File::downloadFile()
{
    m_nChosen = m_pModel->getChkFileLs().size();
    if (!mayStartRun(m_nChosen, m_pModel->IsDownloadCompleted()))
        return;
    Model_ServiceLocator::setPlaybackVideoPath(m_strFolder);
    m_bRunActive = true;
    showRunning(true);
    m_pTimer->start();
    m_pDelegate->setDownloading(true);
    m_pHeaderBox->setEnabled(false);
    m_pTable->viewport()->update();
    // The first file starts now rather than at the first tick.
    timeOut();
}

bool Widget_Playback_DownloadRecord_File::anyWaiting() const
{
    for (int row : m_pModel->getChkFileLs())
        if (m_pRecords && row >= 0 && row < m_pRecords->size() && m_pRecords->at(row).downloadState == 1)
            return true;
    return false;
}

void Widget_Playback_DownloadRecord_File::askRetryStalled()
{
    const int row = m_nCurRow;
    if (m_pHandle && m_pDevBase)
        m_pDevBase->stopDownload(m_pHandle);
    m_pHandle = nullptr;
    m_bDownloading = false;
    // A file that stopped half way is no recording.
    if (!m_strCurPath.isEmpty())
        QFile::remove(m_strCurPath);
    m_strCurPath.clear();
    m_pModel->updateDownloadState(row, 0, 1);
    QString when;
    if (m_pRecords && row >= 0 && row < m_pRecords->size())
        when = ZTPBDownloadFileModel::timeText(m_pRecords->at(row).begin, false);
    m_bAsking = true;
    m_pTimer->stop();
    auto* box = new Widget_ConfirmBox(LoadStringFromID(10040).arg(row + 1).arg(when), nullptr, false, QString());
    Dialog_Base dialog(box, LoadStringFromID(10041), nullptr, false, 0);
    const bool retry = dialog.exec() == 0;
    // What the ended session still posted finds no download running.
    QCoreApplication::sendPostedEvents(this, DevEvent_DownloadByFile);
    m_bAsking = false;
    if (!m_bRunActive)
        return; // stopped meanwhile
    if (!retry) {
        // The row leaves the run, as a failed file does.
        m_pModel->setData(m_pModel->index(row, 0), 0, ZTPBDownloadFileModel::CheckRole);
        m_pModel->updateDownloadState(row, 0, 0);
        if (!anyWaiting()) {
            endRun();
            return;
        }
    }
    m_pTimer->start();
    timeOut();
}

void Widget_Playback_DownloadRecord_File::timeOut()
{
    if (m_bAsking || m_bDownloading)
        return;
    if (!anyWaiting()) {
        // Failures may leave nothing to fetch without a finished file.
        endRun();
        return;
    }
    for (int row : m_pModel->getChkFileLs()) {
        if (!m_pRecords || row < 0 || row >= m_pRecords->size() || m_pRecords->at(row).downloadState != 1)
            continue;
        const QString text = ZTPBDownloadFileModel::timeText(m_pRecords->at(row).begin, false);
        const QDateTime begin = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!begin.isValid())
            continue;
        m_nCurRow = row;
        if (startDownload(m_pRecords->at(row).searchIndex, begin)) {
            ++m_nStarted;
        } else if (m_pRecords->at(row).downloadState == 1) {
            // Refused before it began: the row ends with its message instead
            // of being asked for again every tick.
            failCurrent(LoadStringFromID(7806));
        }
        return;
    }
}

bool Widget_Playback_DownloadRecord_File::startDownload(quint32 index, const QDateTime& begin)
{
    if (!m_pDevBase || !m_pChannel)
        return false;
    const QString target = FileSearch::getRecordFileName(begin, m_pChannel, FileSearch::DownloadedRecord, false);
    // The channel's name comes from the device: the file stays in the folder.
    if (target.isEmpty() || !download_rules::insideFolder(target, m_strFolder)) {
        failCurrent(LoadStringFromID(7803));
        return false;
    }
    const QJsonObject request{{QStringLiteral("index"), qint64(index)},
                              {QStringLiteral("channel"), qint64(m_pChannel->m_chNo)},
                              {QStringLiteral("file name"), target}};
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    void* handle = m_pDevBase->startDownloadByFile(params);
    qCDebug(ztDebugLog) << "download by file, index" << index << (handle ? "started" : "refused");
    if (!handle)
        return false;
    m_pHandle = handle;
    m_bDownloading = true;
    m_strCurPath = target;
    return true;
}

void Widget_Playback_DownloadRecord_File::customEvent(QEvent* event)
{
    if (int(event->type()) != DevEvent_DownloadByFile)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    const char* data = e->GetData();
    if (!data || !m_bDownloading)
        return;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(data)).object();
    if (o.isEmpty() || !o.contains(QStringLiteral("status")))
        return;
    const QString status = o.value(QStringLiteral("status")).toString();
    qCDebug(ztDebugLog) << "download by file, status" << status;
    if (status == QLatin1String("download percent")) {
        m_pModel->updateDownloadState(m_nCurRow, o.value(QStringLiteral("percent")).toInt(), 2);
    } else if (status == QLatin1String("download ok")) {
        m_pModel->updateDownloadState(m_nCurRow, 100, 2);
    } else if (status == QLatin1String("download close") || status == QLatin1String("file net end")) {
        Stop(3);
    } else if (status == QLatin1String("download broken off")) {
        // The transfer stalled or broke off however often it was tried: a
        // try later may fetch it.
        askRetryStalled();
    } else if (isFailureStatus(status)) {
        failCurrent(status);
    }
}

void Widget_Playback_DownloadRecord_File::failCurrent(const QString& status)
{
    if (m_pHandle && m_pDevBase)
        m_pDevBase->stopDownload(m_pHandle);
    m_pHandle = nullptr;
    m_bDownloading = false;
    if (!m_strCurPath.isEmpty())
        QFile::remove(m_strCurPath);
    m_strCurPath.clear();
    QString when;
    if (m_pRecords && m_nCurRow >= 0 && m_nCurRow < m_pRecords->size())
        when = ZTPBDownloadFileModel::timeText(m_pRecords->at(m_nCurRow).begin, false);
    // The row leaves the run: unchecked, at 0.
    m_pModel->setData(m_pModel->index(m_nCurRow, 0), 0, ZTPBDownloadFileModel::CheckRole);
    m_pModel->updateDownloadState(m_nCurRow, 0, 0);
    Msg().error(LoadStringFromID(7800).arg(m_nCurRow + 1).arg(when, status));
    InitFreeDiskSize();
    if (!anyWaiting())
        endRun();
}

void Widget_Playback_DownloadRecord_File::endRun()
{
    m_nCurRow = 0;
    m_nChosen = 0;
    m_strCurPath.clear();
    m_pTimer->stop();
    m_pDelegate->setDownloading(false);
    m_pHeaderBox->setEnabled(true);
    showRunning(false);
    m_pTable->viewport()->update();
    const bool was = m_bRunActive;
    m_bRunActive = false;
    if (was)
        emit downloadRunEnded();
}

void Widget_Playback_DownloadRecord_File::Stop(int kind)
{
    if (kind == 3) {
        m_pModel->updateDownloadFilePath(m_nCurRow, m_strCurPath);
        m_pModel->updateDownloadState(m_nCurRow, 0, 3);
        if (m_pDevBase && m_pHandle)
            m_pDevBase->stopDownload(m_pHandle);
        m_bDownloading = false;
        m_pHandle = nullptr;
        if (!anyWaiting())
            endRun();
        m_strCurPath.clear();
        InitFreeDiskSize();
        // The next file starts at once; the tick only catches what this misses.
        QTimer::singleShot(0, this, [this] {
            if (m_bRunActive)
                timeOut();
        });
        return;
    }
    const bool open = m_bDownloading;
    if (open)
        m_pModel->updateDownloadState(m_nCurRow, 0, 1);
    if (m_pDevBase && m_pHandle)
        m_pDevBase->stopDownload(m_pHandle);
    // A file stopped before its end is no recording.
    if (open && !m_strCurPath.isEmpty())
        QFile::remove(m_strCurPath);
    m_bDownloading = false;
    m_pHandle = nullptr;
    endRun();
    InitFreeDiskSize();
}
