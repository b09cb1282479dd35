// Camera parameter files of a recorder's channels: an export queries each
// chosen channel through the JSON page and writes its block to a file, an
// import sends one file's block to chosen channels. Both run on a worker
// thread of their own and hold the device only through its ticket
// (ztdevicejob.h): a device logged out, edited or deleted while a job waits
// or runs fails the job's remaining channels. Results come back on the main
// thread as sendResultSig.
#pragma once

#include "ztdevicejob.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <json/json.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class devBase;
class ztDiskWorkThreadWrap;

Q_DECLARE_METATYPE(Json::Value)

class webWriteFile : public QObject
{
    Q_OBJECT
public:
    static constexpr int kExportKind = 140;
    static constexpr int kImportKind = 141;
    static constexpr int kMaxFileBytes = 0x60000;
    static constexpr int kReplyBytes = 0x200000;

    explicit webWriteFile(QObject* parent);
    ~webWriteFile() override;

    // Paths the operator picked in the program's own dialogs: an export
    // writes only into a chosen folder, an import reads only a chosen file.
    void addChosenFolder(const QString& path);
    void addChosenFile(const QString& path);
    bool isChosenFile(const QString& path) const { return chosenFile(path); }
    bool isChosenFolder(const QString& path) const { return chosenFolder(path); }

    void webWrite(Json::Value& request, int kind, int page, devBase* device);
    void webRead(Json::Value& request, int kind, int page, devBase* device, bool base64);

    bool queryChParam(char* reply, int replySize, int channel, bool first, int page, void* handle,
                      std::string& requestText);
    bool writeChFile(char* reply, QString path);
    bool sendJsonData(Json::Value& request, int kind, const DeviceTicket& device);
    void stopWriteFile();

    static void Webansy_json_callback(const char* data, int length, void* user);

signals:
    void sendResultSig(int kind, Json::Value result);
    void fileFishSig(int kind);
    void chFileFishSig(int channel);

public slots:
    void fileFishSlot(int kind);
    void chFileFishSlot(int channel);

private:
    void exportJob(const Json::Value& request, int kind, int page, const DeviceTicket& device);
    void importJob(const Json::Value& request, int kind, bool base64, const DeviceTicket& device);
    bool chosenFolder(const QString& path) const;
    bool chosenFile(const QString& path) const;

    Json::Value m_request;
    Json::Value m_exportResult;
    Json::Value m_importResult;
    std::mutex m_resultMutex; // the import result is written on the SDK's thread
    ztDiskWorkThreadWrap* m_pWorker = nullptr;
    void* m_hJson = nullptr;
    DeviceTicket m_jsonDev; // whose request m_hJson is (under m_handlerMutex)
    std::function<void(const char*, int)> m_replyHandler;
    std::mutex m_handlerMutex;
    QSet<QString> m_folders;
    QSet<QString> m_files;
    mutable std::mutex m_pathMutex;
};
