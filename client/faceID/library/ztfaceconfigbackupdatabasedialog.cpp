#include "ztfaceconfigbackupdatabasedialog.h"
#include "ztlibraryreplies.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "faceoperateobj.h"
#include "facerequests.h"
#include "model_msghelper.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztdebuglog.h"
#include "ztfiledialog.h"
#include "ztreplyresult.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QProgressBar>
#include <QSaveFile>
#include <QStandardPaths>
#include <QToolButton>

namespace {

// Sizes and offsets of the exchange are 32-bit signed on both ends.
constexpr qint64 kMaxDbSize = 0x7FFFFFFF;
// A chunk answered without a byte: asking again would ask for ever.
constexpr int kEmptyChunkText = 10250;

// The device asked for a position the file does not hold next.
constexpr int kPositionText = 10624;

} // namespace

ZTFaceConfigBackupDataBaseDialog::ZTFaceConfigBackupDataBaseDialog(DeviceIteminfo* device, QWidget* parent)
    : Widget_DialogBase(parent), m_pDevice(device)
{
    setObjectName(QStringLiteral("ZTFaceConfigBackupDataBaseDialog"));
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

ZTFaceConfigBackupDataBaseDialog::~ZTFaceConfigBackupDataBaseDialog()
{
    if (m_pFile && m_pFile->isOpen())
        m_pFile->close();
    delete m_pFile;
    // Not committed: the partial file goes, the chosen one stays.
    delete m_pBackupFile;
}

void ZTFaceConfigBackupDataBaseDialog::CreateWidget()
{
    m_pBtnSelPath = new QToolButton(this);
    m_pBtnSelPath->setObjectName(QStringLiteral("compareOPBtn"));
    m_ProgressBar = new QProgressBar(this);
    m_ProgressBar->setObjectName(QStringLiteral("m_ProgressBar"));
    m_ProgressBar->setRange(0, 100);
    m_ProgressBar->setValue(0);
    m_pBtnCancel = new SSToolButton(this, false);
    m_pBtnCancel->setObjectName(QStringLiteral("m_pBtnCancel"));
    m_pBtnCancel->setMinimumSize(24, 24);
    m_pBtnCancel->setEnabled(false);
}

void ZTFaceConfigBackupDataBaseDialog::CreateConnection()
{
    connect(m_pBtnSelPath, &QToolButton::clicked, this, &ZTFaceConfigBackupDataBaseDialog::OnBtnSelPathClick);
    connect(m_pBtnCancel, &QToolButton::clicked, this, &ZTFaceConfigBackupDataBaseDialog::OnBtnCancelClick);
}

void ZTFaceConfigBackupDataBaseDialog::CreateLayout()
{
    setFixedSize(400, 40);
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_pLayout->addWidget(m_pBtnSelPath);
    m_pLayout->addWidget(m_ProgressBar, 1);
    m_pLayout->addWidget(m_pBtnCancel);
}

void ZTFaceConfigBackupDataBaseDialog::SetStyle()
{
    setRunningImage();
}

void ZTFaceConfigBackupDataBaseDialog::translateLanguage()
{
    m_pBtnSelPath->setText(LoadStringFromID(1181));
}

void ZTFaceConfigBackupDataBaseDialog::setRunningImage()
{
    const QString name = m_bRunning ? QStringLiteral("playback/Pause") : QStringLiteral("playback/Play");
    m_pBtnCancel->setBorderImage(ResFun::GetPngResUrlByName(name, true), 3, 48, 6, 0);
}

FaceOperateObj* ZTFaceConfigBackupDataBaseDialog::hub() const
{
    return m_pDevice ? qobject_cast<FaceOperateObj*>(m_pDevice->m_pFaceObj) : nullptr;
}

void ZTFaceConfigBackupDataBaseDialog::send(int opType, QJsonObject data)
{
    static const char* const ids[] = {"DataBase_Get_VMS", "DataBase_Backup_VMS", "DataBase_StartUpload_VMS",
                                      "DataBase_DoingImport_VMS", "DataBase_StopImport_VMS"};
    FaceOperateObj* h = hub();
    if (!h)
        return;
    data.insert(QStringLiteral("OpType"), opType);
    m_bAwaiting = true;
    h->sendFaceRequest(m_pDevice, QLatin1String(ZtFaceRequests::LibraryMaintainDb.path),
                       FaceApiMessage::make(QStringLiteral("AI_maintainDB"), QLatin1String(ids[opType]), data),
                       ZtFaceRequests::LibraryMaintainDb.index);
}

void ZTFaceConfigBackupDataBaseDialog::stall(int text)
{
    m_bAwaiting = false;
    m_bStalled = true;
    m_bRunning = 0;
    setRunningImage();
    m_pBtnCancel->setEnabled(false);
    if (text)
        Msg().error(LoadStringFromID(text));
}

void ZTFaceConfigBackupDataBaseDialog::dropBackup(int text)
{
    if (m_pBackupFile) {
        m_pBackupFile->cancelWriting();
        delete m_pBackupFile;
        m_pBackupFile = nullptr;
    }
    m_nPos = 0;
    m_ProgressBar->setValue(0);
    stall(text);
}

void ZTFaceConfigBackupDataBaseDialog::pauseWithError(int text)
{
    m_bAwaiting = false;
    m_bRunning = 0;
    setRunningImage();
    Msg().error(LoadStringFromID(text));
}

// --- A: the path ----------------------------------------------------------------------------

void ZTFaceConfigBackupDataBaseDialog::OnBtnSelPathClick()
{
    if (m_nOperateModel == 1) {
        m_SelPath = QFileDialog::getSaveFileName(nullptr, QString(), QString(), QStringLiteral("*.db"));
        if (m_SelPath.isEmpty()) {
            Msg().error(LoadStringFromID(112));
            return;
        }
        m_ProgressBar->setValue(0);
        m_pBtnSelPath->setEnabled(false);
        m_pBtnCancel->setEnabled(true);
        m_bRunning = 1;
        setRunningImage();
        startBackup();
        return;
    }
    ZTFileDialog files;
    files.m_fileMode = 3;
    files.m_nameFilter = QStringLiteral("*.db");
    files.m_directory = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    files.showDialog();
    if (files.m_selectedFiles.size() != 1) {
        Msg().warning(LoadStringFromID(1317));
        return;
    }
    m_ProgressBar->setValue(0);
    m_SelPath = files.m_selectedFiles.at(0);
    delete m_pFile;
    m_pFile = new QFile(m_SelPath);
    if (!m_pFile->open(QIODevice::ReadOnly)) {
        qCDebug(ztDebugLog) << "file open error" << m_SelPath;
        // Said, and the path can be chosen again.
        Msg().error(LoadStringFromID(9156));
        return;
    }
    m_pBtnSelPath->setEnabled(false);
    m_pBtnCancel->setEnabled(true);
    m_bRunning = 1;
    setRunningImage();
    startImport();
}

// --- B: backup ------------------------------------------------------------------------------

void ZTFaceConfigBackupDataBaseDialog::startBackup()
{
    FaceOperateObj* h = hub();
    if (!h) {
        stall(9157);
        return;
    }
    connect(m_pDevice, &DeviceIteminfo::AttendanceSearchFail, this, &ZTFaceConfigBackupDataBaseDialog::OnSearchFail,
            Qt::UniqueConnection);
    connect(h, &FaceOperateObj::DBOperatRespondProcess, this,
            &ZTFaceConfigBackupDataBaseDialog::OnDBOperatRespondProcess, Qt::UniqueConnection);
    connect(h, &FaceOperateObj::Req_Failed, this, &ZTFaceConfigBackupDataBaseDialog::onHubFailed, Qt::UniqueConnection);
    connect(m_pDevice, &DeviceIteminfo::sendConnectStatus, this,
            &ZTFaceConfigBackupDataBaseDialog::recvDevConnectStatus, Qt::UniqueConnection);
    // An earlier backup under the chosen name stays until this one is whole.
    delete m_pBackupFile;
    m_pBackupFile = new QSaveFile(m_SelPath);
    m_pBackupFile->setDirectWriteFallback(false);
    if (!m_pBackupFile->open(QIODevice::WriteOnly)) {
        delete m_pBackupFile;
        m_pBackupFile = nullptr;
        stall(1424);
        return;
    }
    m_backupHash.reset();
    m_nPos = 0;
    send(0, QJsonObject());
}

void ZTFaceConfigBackupDataBaseDialog::onGetReply(const QJsonObject& data)
{
    m_bAwaiting = false;
    // The size is the device's word: one this exchange cannot carry, or no
    // whole number of bytes, is refused before a byte is written.
    qint64 size = 0;
    if (!ZtLibraryReplies::backupSize(data, kMaxDbSize, &size)) {
        dropBackup(9150);
        return;
    }
    m_MD5 = data.value(QStringLiteral("MD5")).toString();
    m_DataBaseSize = quint32(size);
    m_nLeftSize = qint32(size);
    m_nPos = 0;
    nextBackupChunk();
}

void ZTFaceConfigBackupDataBaseDialog::nextBackupChunk()
{
    if (m_nPos >= m_DataBaseSize) {
        OnBackupDBFinish();
        return;
    }
    if (!m_bRunning || m_bAwaiting || m_bStalled)
        return;
    // Always the rest from the bytes received: a short chunk is followed by
    // a request for what it lacked, never by one for 0 bytes.
    const quint32 rest = m_DataBaseSize - m_nPos;
    const quint32 size = rest <= quint32(kChunk) ? rest : quint32(kChunk);
    m_nLeftSize = qint32(rest - size);
    m_nAsked = size;
    send(1, QJsonObject{{QStringLiteral("Pos"), qint64(m_nPos)}, {QStringLiteral("Size"), qint64(size)}});
}

void ZTFaceConfigBackupDataBaseDialog::onBackupChunk(const QJsonObject& data)
{
    if (!m_bAwaiting)
        return; // an answer after a relogin or a failure: asked again
    m_bAwaiting = false;
    const ZtLibraryReplies::BackupChunk chunk =
        ZtLibraryReplies::backupChunk(data, m_nAsked, m_nPos, m_DataBaseSize);
    if (chunk.kind == ZtLibraryReplies::BackupChunk::Refused) {
        pauseWithError(9152);
        return;
    }
    if (!m_pBackupFile) {
        stall(1318);
        return;
    }
    if (chunk.kind == ZtLibraryReplies::BackupChunk::TooLong) {
        dropBackup(9151);
        return;
    }
    if (chunk.kind == ZtLibraryReplies::BackupChunk::Empty) {
        dropBackup(kEmptyChunkText);
        return;
    }
    const QByteArray& bytes = chunk.bytes;
    if (m_pBackupFile->write(bytes) != bytes.size() || !m_pBackupFile->flush()) {
        dropBackup(1318);
        return;
    }
    m_backupHash.addData(bytes);
    m_nPos += quint32(bytes.size());
    // What the file holds, not what was asked for.
    m_ProgressBar->setValue(int(quint64(m_nPos) * 100 / m_DataBaseSize));
    nextBackupChunk();
}

void ZTFaceConfigBackupDataBaseDialog::OnBackupDBFinish()
{
    if (!m_pBackupFile) {
        stall(1318);
        return;
    }
    // Devices write their digest in either case.
    const QString digest = QString::fromLatin1(m_backupHash.result().toHex());
    if (digest.compare(m_MD5.trimmed(), Qt::CaseInsensitive) != 0) {
        // A file that does not match the device's database must not pass
        // for a backup.
        dropBackup(9153);
        return;
    }
    const bool kept = m_pBackupFile->commit();
    delete m_pBackupFile;
    m_pBackupFile = nullptr;
    if (!kept) {
        m_ProgressBar->setValue(0);
        stall(1318);
        return;
    }
    m_ProgressBar->setValue(100);
    m_bRunning = 0;
    emit doneRequest(ResultType_Done, nullptr);
}

// --- C: import ------------------------------------------------------------------------------

void ZTFaceConfigBackupDataBaseDialog::startImport()
{
    if (!m_pDevice || !m_pDevice->isOnlineDev()) {
        stall(1310);
        return;
    }
    FaceOperateObj* h = hub();
    if (!h) {
        stall(9157);
        return;
    }
    connect(h, &FaceOperateObj::DBOperatRespondProcess, this,
            &ZTFaceConfigBackupDataBaseDialog::OnDBOperatRespondProcess, Qt::UniqueConnection);
    connect(h, &FaceOperateObj::Req_Failed, this, &ZTFaceConfigBackupDataBaseDialog::onHubFailed, Qt::UniqueConnection);
    // Refused before it is read or announced.
    if (m_pFile->size() > kMaxDbSize) {
        stall(9154);
        return;
    }
    qint64 size = 0;
    const QString digest = CalcMD5Value(m_SelPath, size);
    if (digest.isEmpty()) {
        stall(0); // 1318 said
        return;
    }
    m_DataBaseSize = quint32(size);
    send(2, QJsonObject{{QStringLiteral("FileSize"), size}, {QStringLiteral("MD5"), digest}});
}

void ZTFaceConfigBackupDataBaseDialog::onStartUploadReply(const QJsonObject& data)
{
    m_bAwaiting = false;
    if (!ReplyResult::read(data).ok()) {
        stall(9155);
        return;
    }
    // The device says where the file is to start: inside it, or the import
    // would send what the device did not ask for.
    const QJsonValue first = data.value(QStringLiteral("Pos"));
    const qint64 start =
        first.isArray() ? ZtLibraryReplies::importPosition(first.toArray().at(0), -1, m_pFile->size()) : 0;
    if (start < 0) {
        stall(kPositionText);
        return;
    }
    m_FileSeek = qint32(start);
    DoingImportByPos();
}

void ZTFaceConfigBackupDataBaseDialog::DoingImportByPos()
{
    if (!m_bRunning || m_bAwaiting || m_bStalled || !m_pFile || !m_pFile->isOpen())
        return;
    if (m_FileSeek < 0 || !m_pFile->seek(m_FileSeek)) {
        stall(1321);
        return;
    }
    const QByteArray bytes = m_pFile->read(kChunk);
    send(3, QJsonObject{{QStringLiteral("Pos"), m_FileSeek},
                        {QStringLiteral("Size"), bytes.size()},
                        {QStringLiteral("Data"), QString::fromLatin1(bytes.toBase64())}});
}

void ZTFaceConfigBackupDataBaseDialog::onImportChunk(const QJsonObject& data)
{
    if (!m_bAwaiting)
        return;
    m_bAwaiting = false;
    if (!ReplyResult::read(data).ok()) {
        stall(1321);
        return;
    }
    // The next position must move on from the part just sent and stay in
    // the file: one past its end, or one that does not move, would pass a
    // partial restore for done, or send one part for ever.
    const qint64 next = ZtLibraryReplies::importPosition(data.value(QStringLiteral("Pos")), m_FileSeek, m_pFile->size());
    if (next < 0) {
        stall(kPositionText);
        return;
    }
    m_FileSeek = qint32(next);
    qCDebug(ztDebugLog) << "import chunk taken" << data.value(QStringLiteral("Size"));
    // Below 1 KiB the bar stays where it is.
    const quint32 kib = m_DataBaseSize / 1024;
    if (kib > 0)
        m_ProgressBar->setValue(int(float(quint32(m_FileSeek) / 1024) * 100.0f / float(kib)));
    // Done when the device has taken the whole file, by its own count.
    if (next == m_pFile->size()) {
        send(4, QJsonObject());
        return;
    }
    DoingImportByPos();
}

void ZTFaceConfigBackupDataBaseDialog::onStopImportReply(const QJsonObject& data)
{
    m_bAwaiting = false;
    if (!ReplyResult::read(data).ok()) {
        stall(1321);
        return;
    }
    if (FaceOperateObj* h = hub())
        h->getGroupInfo(m_pDevice, QStringLiteral("FDGroup_getGroupConfig_VMS"), ZtFaceRequests::SharedGroupQuery.index);
    m_bRunning = 0;
    emit doneRequest(ResultType_Done, nullptr);
}

// --- D: digest ------------------------------------------------------------------------------

QString ZTFaceConfigBackupDataBaseDialog::CalcMD5Value(const QString& path, qint64& size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Msg().error(LoadStringFromID(1318));
        size = -1;
        return QString();
    }
    size = f.size();
    QCryptographicHash hash(QCryptographicHash::Md5);
    qint64 read = 0;
    while (!f.atEnd() && read < size) {
        const QByteArray piece = f.read(4096);
        if (piece.isEmpty())
            break;
        hash.addData(piece);
        read += piece.size();
    }
    f.close();
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

// --- E, F: pause and resume, device trouble --------------------------------------------------

void ZTFaceConfigBackupDataBaseDialog::OnBtnCancelClick()
{
    m_bRunning = 1 - m_bRunning;
    setRunningImage();
    if (m_nOperateModel == 1)
        nextBackupChunk();
    else
        DoingImportByPos();
}

void ZTFaceConfigBackupDataBaseDialog::OnSearchFail()
{
    Msg().error(LoadStringFromID(1319));
    m_pBtnCancel->setEnabled(false);
    m_bRunning = 0;
    // The failed request is not answered any more.
    m_bAwaiting = false;
    setRunningImage();
}

void ZTFaceConfigBackupDataBaseDialog::recvDevConnectStatus(int status, bool, int)
{
    if (status != 1 || m_nOperateModel != 1 || m_bStalled)
        return;
    Msg().info(LoadStringFromID(1320));
    m_pBtnCancel->setEnabled(true);
    // What was asked before the new login is lost: ask again from the bytes
    // the file holds.
    m_bAwaiting = false;
    if (!m_pBackupFile) {
        Msg().error(LoadStringFromID(1318));
        return;
    }
    m_nLeftSize = qint32(m_DataBaseSize - m_nPos);
}

void ZTFaceConfigBackupDataBaseDialog::onHubFailed(const QString& msgId)
{
    // The hub said it (1312); the transfer pauses and may be resumed. Only
    // a failure of the transfer's own request does that.
    if (!m_bAwaiting || !msgId.startsWith(QLatin1String("DataBase_")))
        return;
    m_bAwaiting = false;
    m_bRunning = 0;
    setRunningImage();
}

void ZTFaceConfigBackupDataBaseDialog::OnDBOperatRespondProcess(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString id = data.value(QStringLiteral("MsgId")).toString();
    if (id == QLatin1String("DataBase_Get_VMS"))
        onGetReply(data);
    else if (id == QLatin1String("DataBase_Backup_VMS"))
        onBackupChunk(data);
    else if (id == QLatin1String("DataBase_StartUpload_VMS"))
        onStartUploadReply(data);
    else if (id == QLatin1String("DataBase_DoingImport_VMS"))
        onImportChunk(data);
    else if (id == QLatin1String("DataBase_StopImport_VMS"))
        onStopImportReply(data);
}
