// Copies one device's face database in either direction: a backup reads it
// in chunks into a file on this computer and checks it against the digest
// the device announced; an import announces a file's size and digest and
// sends it in chunks. One maintenance request ("AI_maintainDB") carries both;
// exactly one chunk request is out at a time.
#pragma once

#include "widget_dialogbase.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QString>

class DeviceIteminfo;
class FaceOperateObj;
class QFile;
class QHBoxLayout;
class QProgressBar;
class QSaveFile;
class QToolButton;
class SSToolButton;

class ZTFaceConfigBackupDataBaseDialog : public Widget_DialogBase
{
    Q_OBJECT
public:
    static constexpr int kChunk = 524288;

    ZTFaceConfigBackupDataBaseDialog(DeviceIteminfo* device, QWidget* parent);
    ~ZTFaceConfigBackupDataBaseDialog() override;

    // 1 backup (device to file), anything else import (file to device).
    void setOperateModel(int model) { m_nOperateModel = model; }

    // The digest (32 upper-case hex digits) and size of a file; an empty
    // digest and -1 when it cannot be read.
    static QString CalcMD5Value(const QString& path, qint64& size);

    int m_nOperateModel = 0;
    QString m_SelPath;
    int m_bRunning = 0;
    QString m_MD5;
    quint32 m_DataBaseSize = 0;
    qint32 m_nLeftSize = 0;
    quint32 m_nPos = 0;
    qint32 m_FileSeek = 0;
    QFile* m_pFile = nullptr;

    QToolButton* m_pBtnSelPath = nullptr;
    QProgressBar* m_ProgressBar = nullptr;
    SSToolButton* m_pBtnCancel = nullptr;

    // A chunk (or start) request is out and its answer not in yet.
    bool awaitingAnswer() const { return m_bAwaiting; }

public slots:
    void OnBtnCancelClick();
    void OnBtnSelPathClick();
    void OnBackupDBFinish();
    void OnSearchFail();
    void recvDevConnectStatus(int status, bool loginDone, int loginType);
    void OnDBOperatRespondProcess(QJsonObject reply);

private slots:
    void onHubFailed(const QString& msgId);

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void setRunningImage();

    FaceOperateObj* hub() const;
    void send(int opType, QJsonObject data);
    void startBackup();
    void onGetReply(const QJsonObject& data);
    void nextBackupChunk();
    void onBackupChunk(const QJsonObject& data);
    void startImport();
    void onStartUploadReply(const QJsonObject& data);
    void DoingImportByPos();
    void onImportChunk(const QJsonObject& data);
    void onStopImportReply(const QJsonObject& data);
    // Ends a transfer that cannot go on: the text, nothing more is asked.
    void stall(int text);
    // Pauses a transfer that may be resumed, with the text.
    void pauseWithError(int text);
    // Ends a backup that cannot be whole: the partial file goes, the file
    // chosen stays as it was.
    void dropBackup(int text);

    // The backup is written beside the chosen file and takes its name only
    // once it is whole and matches the device's digest.
    QSaveFile* m_pBackupFile = nullptr;
    QCryptographicHash m_backupHash{QCryptographicHash::Md5};

    DeviceIteminfo* m_pDevice = nullptr;
    QHBoxLayout* m_pLayout = nullptr;
    bool m_bAwaiting = false;
    bool m_bStalled = false;
    quint32 m_nAsked = 0; // bytes of the chunk request out
};
