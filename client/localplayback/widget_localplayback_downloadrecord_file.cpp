#include "widget_localplayback_downloadrecord_file.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "widget_playback_downloadrecord_file.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztlocaldiskinfo.h"
#include "ztlodownloadfilemodel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

widget_localplayback_downloadrecord_file::widget_localplayback_downloadrecord_file(QWidget* parent)
    : Widget_DownloadRecord_FileBase({"widget_localplayback_downloadrecord_file", "headerBox", true,
                                      QStringLiteral("Download directory ")},
                                     parent)
{
    m_pModel = new ZTLoDownloadFileModel(nullptr);
    m_pDelegate = new ZTLoDownloadFileDelegate(nullptr);
    installModel(m_pModel, m_pDelegate);
    CreateConnection();
}

widget_localplayback_downloadrecord_file::~widget_localplayback_downloadrecord_file()
{
    if (m_bExporting)
        Stop(2);
    m_bStopAsked = true;
    if (m_pThread) {
        // The copy thread goes first: it reads the files this dialog lists.
        m_pThread->wait();
        delete m_pThread;
        m_pThread = nullptr;
    }
    m_pTable->setModel(nullptr);
    delete m_pModel;
    delete m_pDelegate;
    qDeleteAll(m_files);
    Model_ServiceLocator::setPlaybackVideoPath(QString());
}

void widget_localplayback_downloadrecord_file::CreateConnection()
{
    connect(m_pBtnStop, &QAbstractButton::clicked, this, &widget_localplayback_downloadrecord_file::stopDownload);
    connect(m_pBtnDownload, &QAbstractButton::clicked, this, &widget_localplayback_downloadrecord_file::downloadFile);
    connect(m_pModel, &ZTLoDownloadFileModel::checkStateToHeaderView, this,
            &widget_localplayback_downloadrecord_file::tableItemChangedRsp);
    connect(this, &widget_localplayback_downloadrecord_file::headerViewStateChange, m_pModel,
            &ZTLoDownloadFileModel::headerViewStateToTable);
    connect(m_pModel, &ZTLoDownloadFileModel::updateSelectFileSizeReq, this,
            &widget_localplayback_downloadrecord_file::updateSelectFileSizeRes);
    connect(this, &widget_localplayback_downloadrecord_file::DownloadRecordFinished, this,
            &widget_localplayback_downloadrecord_file::DownloadRecordRes, Qt::QueuedConnection);
}

void widget_localplayback_downloadrecord_file::SetChannelInfo(ztChannelData* channel,
                                                              QList<ZTLocalRecordFileInfo*> files)
{
    m_pChannel = channel;
    // Copies of the dialog's own: the window replaces its list (a search
    // that comes back) while the dialog is open.
    const QList<ZTLocalRecordFileInfo*> old = m_files;
    m_files.clear();
    for (const ZTLocalRecordFileInfo* f : files)
        if (f)
            m_files << new ZTLocalRecordFileInfo(*f);
    m_pModel->setRecfileInfo(m_files);
    qDeleteAll(old);
    m_pLabTitle->setText(channel ? channel->itemName() : QString());
}

void widget_localplayback_downloadrecord_file::tableItemChangedRsp(int state)
{
    showCheckState(state);
    double sum = 0;
    for (int row : m_pModel->getChkFileLs()) {
        if (row >= m_files.size())
            continue;
        bool ok = false;
        sum += ZTLoDownloadFileModel::sizeMiB(m_files.at(row)->filePath, &ok);
        if (!ok)
            return;
    }
    setSelectedSize(sum);
}

QString widget_localplayback_downloadrecord_file::targetOf(const QString& folder, const QString& source)
{
    const QFileInfo info(source);
    const QString suffix = info.suffix().toLower();
    // MP4 and AVI keep their suffix: the player chooses the container by it.
    const QString kept = suffix == QLatin1String("mp4") || suffix == QLatin1String("avi") ? info.suffix()
                                                                                          : QStringLiteral("rf");
    return folder + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + kept;
}

void widget_localplayback_downloadrecord_file::downloadFile()
{
    m_nSelected = m_pModel->getChkFileLs().size();
    if (!mayStartRun(m_nSelected, m_pModel->IsDownloadCompleted()))
        return;
    if (m_pThread)
        return;
    Model_ServiceLocator::setPlaybackVideoPath(m_strFolder);
    showRunning(true);
    m_bStopAsked = false;
    // The thread gets its own copy of the rows' files: the table's lists
    // belong to this thread, which changes them while the copy runs.
    QList<QPair<int, QString>> rows;
    for (int row : m_pModel->getChkFileLs())
        if (row < m_pModel->rowCount())
            rows << qMakePair(row, m_pModel->sourceOf(row));
    const QString folder = m_strFolder;
    m_pThread = QThread::create([this, rows, folder] { Startdownload(rows, folder); });
    connect(m_pThread, &QThread::finished, this, [this] {
        if (!m_pThread)
            return;
        m_pThread->wait();
        delete m_pThread;
        m_pThread = nullptr;
    }, Qt::QueuedConnection);
    m_pThread->start();
}

int widget_localplayback_downloadrecord_file::copyInto(const QString& source, const QString& target)
{
    const QFileInfo from(source), to(target);
    if (to.exists()) {
        // The target may be the source itself (exported into the folder that
        // holds it): removing it first would lose the recording.
        bool same = from.canonicalFilePath() == to.canonicalFilePath();
#ifdef Q_OS_UNIX
        struct stat a {}, b {};
        if (::stat(QFile::encodeName(source).constData(), &a) == 0
            && ::stat(QFile::encodeName(target).constData(), &b) == 0)
            same = same || (a.st_dev == b.st_dev && a.st_ino == b.st_ino);
#endif
        if (same)
            return CopySameFile;
    }
    // Copied beside the target first: an older export there is replaced only
    // by a whole copy.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(source, part)) {
        QFile::remove(part);
        return CopyFailed;
    }
    if (to.exists() && !QFile::remove(target)) {
        QFile::remove(part);
        return CopyFailed;
    }
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        return CopyFailed;
    }
    return CopyDone;
}

void widget_localplayback_downloadrecord_file::Startdownload(QList<QPair<int, QString>> rows, QString folder)
{
    for (const auto& job : rows) {
        const int row = job.first;
        // After a stop no further row starts.
        if (m_bStopAsked)
            break;
        // A row unchecked meanwhile is left (its state is read under the
        // model's lock).
        if (m_pModel->stateOf(row) != 1)
            continue;
        QMetaObject::invokeMethod(this, [this, row] {
            m_nCurRow = row;
            m_bExporting = true;
            m_pHeaderBox->blockSignals(true);
        }, Qt::QueuedConnection);
        const QString source = job.second;
        const QString target = targetOf(folder, source);
        const int outcome = copyInto(source, target);
        QMetaObject::invokeMethod(this, [this, row, source, target, outcome] {
            if (outcome == CopyDone)
                rowCopied(row, target);
            else
                m_notCopied << qMakePair(outcome, QFileInfo(source).fileName());
            m_pHeaderBox->blockSignals(false);
        }, Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(this, [this] { runEnded(); }, Qt::QueuedConnection);
}

void widget_localplayback_downloadrecord_file::runEnded()
{
    // Rows that were not copied end the run too: nothing waits for them.
    m_nCurRow = 0;
    m_nCopied = 0;
    m_nSelected = 0;
    m_strCurPath.clear();
    m_bExporting = false;
    const QList<QPair<int, QString>> failed = m_notCopied;
    m_notCopied.clear();
    emit DownloadRecordFinished();
    InitFreeDiskSize();
    if (failed.isEmpty())
        return;
    QStringList same, broken;
    for (const auto& f : failed)
        (f.first == CopySameFile ? same : broken) << f.second;
    QStringList lines;
    if (!same.isEmpty())
        lines << LoadStringFromID(10033).arg(same.join(QStringLiteral(", ")));
    if (!broken.isEmpty())
        lines << LoadStringFromID(10034).arg(broken.join(QStringLiteral(", ")));
    Msg().warning(lines.join(QLatin1Char('\n')));
}

void widget_localplayback_downloadrecord_file::rowCopied(int row, const QString& path)
{
    m_nCurRow = row;
    m_strCurPath = path;
    ++m_nCopied;
    Stop(3);
}

void widget_localplayback_downloadrecord_file::Stop(int kind)
{
    if (kind == 3) {
        m_pModel->updateDownloadState(m_nCurRow, 0, 3);
        m_pModel->updateDownloadFilePath(m_nCurRow, m_strCurPath);
        if (m_nCopied != m_nSelected) {
            InitFreeDiskSize();
            return;
        }
        m_nCurRow = 0;
        m_nCopied = 0;
        m_nSelected = 0;
        m_strCurPath.clear();
        m_bExporting = false;
        emit DownloadRecordFinished();
        InitFreeDiskSize();
        return;
    }
    m_bStopAsked = true;
    if (m_bExporting && m_pModel->stateOf(m_nCurRow) != 3)
        m_pModel->updateDownloadState(m_nCurRow, 0, 1);
    m_bExporting = false;
    emit DownloadRecordFinished();
    InitFreeDiskSize();
}

void widget_localplayback_downloadrecord_file::DownloadRecordRes()
{
    showRunning(false);
}
