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
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("widget_localplayback_downloadrecord_file"));
    resize(650, 498);
    setMinimumWidth(650);
    CreateWidget();
    setMinimumSize(645, 630);
    InitWindows();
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
    Model_ServiceLocator::setPlaybackVideoPath(QString());
}

void widget_localplayback_downloadrecord_file::CreateWidget()
{
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_pLabTitle = new QLabel(this);
    m_pLabTitle->setObjectName(QStringLiteral("m_pLabTitle"));
    m_pLabTitle->setMinimumWidth(125);
    top->addStretch(1);
    top->addWidget(m_pLabTitle);
    top->addStretch(1);
    v->addLayout(top);
    m_pTable = new QTableView(this);
    m_pTable->setObjectName(QStringLiteral("tableWiew"));
    m_pTable->verticalHeader()->setDefaultSectionSize(50);
    v->addWidget(m_pTable, 1);
    auto* grid = new QGridLayout;
    m_pLabSelect = new QLabel(this);
    m_pLabSelect->setObjectName(QStringLiteral("m_pLabSelect"));
    m_pLabSelect->setMinimumSize(125, 23);
    m_pLabSelectSize = new QLabel(QStringLiteral("0M"), this);
    m_pLabSelectSize->setObjectName(QStringLiteral("m_pLabSelectSize"));
    m_pLabSelectSize->setMinimumSize(125, 23);
    m_pLabFree = new QLabel(this);
    m_pLabFree->setObjectName(QStringLiteral("m_pLabFree"));
    m_pLabFreeSize = new QLabel(this);
    m_pLabFreeSize->setObjectName(QStringLiteral("m_pLabFreeSize"));
    grid->addWidget(m_pLabSelect, 0, 0);
    grid->addWidget(m_pLabSelectSize, 0, 1);
    grid->addWidget(m_pLabFree, 1, 0);
    grid->addWidget(m_pLabFreeSize, 1, 1);
    auto* gridRow = new QHBoxLayout;
    gridRow->addLayout(grid);
    gridRow->addStretch(1);
    v->addLayout(gridRow);
    auto* folder = new QHBoxLayout;
    m_pLabDownload = new QLabel(QStringLiteral("Download directory "), this);
    m_pLabDownload->setObjectName(QStringLiteral("m_pLabDownload"));
    m_pLabDownload->setMinimumWidth(125);
    m_pLineEditDownload = new QLineEdit(this);
    m_pLineEditDownload->setObjectName(QStringLiteral("m_pLineEditDownload"));
    m_pLineEditDownload->setReadOnly(true);
    m_pBtnDownloadDir = new QPushButton(QStringLiteral("..."), this);
    m_pBtnDownloadDir->setFixedSize(75, 23);
    folder->addWidget(m_pLabDownload);
    folder->addWidget(m_pLineEditDownload, 1);
    folder->addWidget(m_pBtnDownloadDir);
    v->addLayout(folder);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_pBtnDownload = new QPushButton(this);
    m_pBtnStop = new QPushButton(this);
    m_pBtnStop->setFixedSize(75, 23);
    buttons->addWidget(m_pBtnDownload);
    buttons->addWidget(m_pBtnStop);
    v->addLayout(buttons);
}

void widget_localplayback_downloadrecord_file::InitWindows()
{
    m_pLabSelect->setText(LoadStringFromID(831));
    m_pLabFree->setText(LoadStringFromID(988));
    m_pBtnDownload->setText(LoadStringFromID(833));
    m_pBtnStop->setText(LoadStringFromID(834));
    m_pTable->setFocusPolicy(Qt::NoFocus);
    m_pTable->horizontalHeader()->setFixedHeight(30);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->verticalHeader()->hide();
    m_pTable->setShowGrid(true);
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pModel = new ZTLoDownloadFileModel(nullptr);
    m_pDelegate = new ZTLoDownloadFileDelegate(nullptr);
    m_pTable->setModel(m_pModel);
    m_pTable->setItemDelegate(m_pDelegate);
    // Six columns of 690 pixels ran past the 650-pixel dialog, its last
    // cut: the first five leave the last the rest.
    const int widths[] = {70, 140, 140, 90, 100};
    for (int c = 0; c < 5; ++c)
        m_pTable->setColumnWidth(c, widths[c]);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pHeaderBox = new QCheckBox(m_pTable->horizontalHeader()->viewport());
    m_pHeaderBox->setObjectName(QStringLiteral("headerBox"));
    m_pHeaderBox->setTristate(true);
    m_pHeaderBox->setCheckState(Qt::Unchecked);
    m_pHeaderBox->setMinimumSize(20, 20);
    m_pHeaderBox->move(6, 6);
    m_pBtnDownloadDir->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnDownload->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnStop->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnStop->setEnabled(false);
    m_pBtnDownload->setEnabled(true);
    if (ZTAppSettings* s = ZTAppSettings::instance())
        m_strFolder = s->getRecordPath();
    m_pLineEditDownload->setText(m_strFolder);
    InitFreeDiskSize();
}

void widget_localplayback_downloadrecord_file::CreateConnection()
{
    connect(m_pHeaderBox, &QAbstractButton::clicked, this, &widget_localplayback_downloadrecord_file::headerCheckBoxRsp);
    connect(m_pBtnStop, &QAbstractButton::clicked, this, &widget_localplayback_downloadrecord_file::stopDownload);
    connect(m_pBtnDownload, &QAbstractButton::clicked, this, &widget_localplayback_downloadrecord_file::downloadFile);
    connect(m_pModel, &ZTLoDownloadFileModel::checkStateToHeaderView, this,
            &widget_localplayback_downloadrecord_file::tableItemChangedRsp);
    connect(this, &widget_localplayback_downloadrecord_file::headerViewStateChange, m_pModel,
            &ZTLoDownloadFileModel::headerViewStateToTable);
    connect(m_pModel, &ZTLoDownloadFileModel::updateSelectFileSizeReq, this,
            &widget_localplayback_downloadrecord_file::updateSelectFileSizeRes);
    connect(m_pBtnDownloadDir, &QAbstractButton::clicked, this,
            &widget_localplayback_downloadrecord_file::selectCustomDirectory);
    connect(this, &widget_localplayback_downloadrecord_file::DownloadRecordFinished, this,
            &widget_localplayback_downloadrecord_file::DownloadRecordRes, Qt::QueuedConnection);
}

void widget_localplayback_downloadrecord_file::SetChannelInfo(ztChannelData* channel,
                                                              QList<ZTLocalRecordFileInfo*> files)
{
    m_pChannel = channel;
    m_files = files;
    m_pModel->setRecfileInfo(files);
    m_pLabTitle->setText(channel ? channel->itemName() : QString());
}

void widget_localplayback_downloadrecord_file::setTargetFolder(const QString& folder)
{
    m_strFolder = folder;
    m_pLineEditDownload->setText(folder);
    InitFreeDiskSize();
}

void widget_localplayback_downloadrecord_file::InitFreeDiskSize()
{
    m_nFreeSpace = download_rules::showFreeSpace(m_strFolder, m_pLabFree, m_pLabFreeSize, false);
}

void widget_localplayback_downloadrecord_file::selectCustomDirectory()
{
    const QString picked = download_rules::pickFolder(m_strFolder);
    if (!picked.isEmpty())
        setTargetFolder(picked);
}

void widget_localplayback_downloadrecord_file::showSelectSize()
{
    m_pLabSelectSize->setText(download_rules::selectedSizeText(m_dSelectSize));
}

void widget_localplayback_downloadrecord_file::tableItemChangedRsp(int state)
{
    {
        const QSignalBlocker block(m_pHeaderBox);
        m_pHeaderBox->setCheckState(state == 0 ? Qt::Unchecked : state == 2 ? Qt::Checked : Qt::PartiallyChecked);
    }
    double sum = 0;
    for (int row : m_pModel->getChkFileLs()) {
        if (row >= m_files.size())
            continue;
        bool ok = false;
        sum += ZTLoDownloadFileModel::sizeMiB(m_files.at(row)->filePath, &ok);
        if (!ok)
            return;
    }
    m_dSelectSize = sum;
    showSelectSize();
}

void widget_localplayback_downloadrecord_file::headerCheckBoxRsp()
{
    if (m_pHeaderBox->checkState() == Qt::PartiallyChecked) {
        m_pHeaderBox->setCheckState(Qt::Checked);
        emit headerViewStateChange(2);
    } else {
        emit headerViewStateChange(int(m_pHeaderBox->checkState()));
    }
}

void widget_localplayback_downloadrecord_file::updateSelectFileSizeRes(double mebibytes)
{
    m_dSelectSize = mebibytes;
    showSelectSize();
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
    if (m_nSelected < 1) {
        Msg().warning(LoadStringFromID(994));
        return;
    }
    if (m_pModel->IsDownloadCompleted()) {
        Msg().info(LoadStringFromID(995));
        return;
    }
    if (!QFileInfo(m_strFolder).isDir()) {
        Msg().error(LoadStringFromID(1168));
        return;
    }
    if (!(double(m_nFreeSpace) > m_dSelectSize + 10)) {
        Msg().error(LoadStringFromID(1169));
        return;
    }
    if (m_pThread)
        return;
    Model_ServiceLocator::setPlaybackVideoPath(m_strFolder);
    m_pBtnStop->setEnabled(true);
    m_pBtnDownload->setEnabled(false);
    m_pBtnDownloadDir->setEnabled(false);
    m_pLineEditDownload->setEnabled(false);
    m_bStopAsked = false;
    const QList<int> rows = m_pModel->getChkFileLs();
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

void widget_localplayback_downloadrecord_file::Startdownload(QList<int> rows, QString folder)
{
    for (int row : rows) {
        // After a stop no further row starts.
        if (m_bStopAsked)
            break;
        if (row >= m_pModel->rowCount() || m_pModel->stateOf(row) != 1)
            continue;
        QMetaObject::invokeMethod(this, [this, row] {
            m_nCurRow = row;
            m_bExporting = true;
            m_pHeaderBox->blockSignals(true);
        }, Qt::QueuedConnection);
        const QString source = m_pModel->sourceOf(row);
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
    m_pBtnStop->setEnabled(false);
    m_pBtnDownload->setEnabled(true);
    m_pBtnDownloadDir->setEnabled(true);
    m_pLineEditDownload->setEnabled(true);
}
