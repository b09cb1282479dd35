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

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class devBase;
class ZtFileWorker;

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
    // Sends an import's block; its report (status the statuses it starts
    // from) follows when the device answers. False when it could not start.
    bool sendJsonData(Json::Value& request, int kind, const Json::Value& status, const DeviceTicket& device);
    void stopWriteFile();

    // The SDK's answer to one import; user names the request it answers.
    static void Webansy_json_callback(const char* data, int length, void* user);

signals:
    void sendResultSig(int kind, Json::Value result);
    void chFileFishSig(int channel);

public slots:
    void chFileFishSlot(int channel);

private:
    void exportJob(const Json::Value& request, int kind, int page, const DeviceTicket& device);
    void importJob(const Json::Value& request, int kind, bool base64, const DeviceTicket& device);
    bool chosenFolder(const QString& path) const;
    bool chosenFile(const QString& path) const;
    // Reports on this object's thread: a job's report travels with it, so
    // the next job cannot change it on the way.
    void report(int kind, const Json::Value& result);
    // An import's answer, on this object's thread: reported, and that
    // request (not whichever came later) stopped.
    void importAnswered(uint64_t id, int kind, const Json::Value& result);

    Json::Value m_request;
    ZtFileWorker* m_pWorker = nullptr;
    // The imports waiting for the device, by request number: the handle once
    // started; answered when the answer came before the handle was kept.
    struct JsonRequest {
        void* handle = nullptr;
        DeviceTicket device;
        bool answered = false;
    };
    std::map<uint64_t, JsonRequest> m_jsonRequests; // under m_handlerMutex
    std::mutex m_handlerMutex;
    QSet<QString> m_folders;
    QSet<QString> m_files;
    mutable std::mutex m_pathMutex;
};
