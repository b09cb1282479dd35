#include "webwritefile.h"
#include "ztdebuglog.h"

#include "qt_sdk_wrapper.h"
#include "ztdevbase.h"
#include "ztfileworker.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>

#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {

std::string compactJson(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

bool parseJson(const char* text, Json::Value& out)
{
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    const size_t n = std::strlen(text);
    return r->parse(text, text + n, &out, nullptr);
}

const Json::Value& member(const Json::Value& v, const char* key)
{
    return v.isObject() ? v[key] : Json::Value::nullSingleton();
}

QString canonicalOf(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QString() : c;
}

// A file name that stays inside its folder.
bool plainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The imports whose answer is still due, by request number: the SDK's
// callback carries the number, so an answer reaches only the import it
// answers, and a late one of an ended import (or of a writer gone) none.
struct PendingImport {
    webWriteFile* writer;
    int kind;
    Json::Value status; // reported as it is unless the device's answer says more
};

std::mutex g_pendingMutex;
std::map<uint64_t, PendingImport> g_pending;
uint64_t g_nextRequest = 1;

} // namespace

webWriteFile::webWriteFile(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<Json::Value>("CPPJSON");
    qRegisterMetaType<Json::Value>("Json::Value");
    connect(this, &webWriteFile::chFileFishSig, this, &webWriteFile::chFileFishSlot, Qt::QueuedConnection);
    m_pWorker = new ZtFileWorker(this);
    m_pWorker->startWork(0, threadCallback(), false);
}

webWriteFile::~webWriteFile()
{
    stopWriteFile();
    {
        // No answer reaches this writer from here on.
        std::lock_guard<std::mutex> lk(g_pendingMutex);
        for (auto it = g_pending.begin(); it != g_pending.end();)
            it = it->second.writer == this ? g_pending.erase(it) : std::next(it);
    }
    std::map<uint64_t, JsonRequest> left;
    {
        std::lock_guard<std::mutex> lk(m_handlerMutex);
        left.swap(m_jsonRequests);
    }
    // Stopped without a lock of ours held: the stop waits for a callback
    // that may be running. A device gone took its requests with it.
    for (auto& r : left)
        if (void* h = r.second.handle)
            r.second.device.run([h](devBase* f) { return f->stopAsyncJson(h); });
}

void webWriteFile::addChosenFolder(const QString& path)
{
    const QString c = canonicalOf(path);
    if (c.isEmpty())
        return;
    std::lock_guard<std::mutex> lk(m_pathMutex);
    m_folders.insert(c);
}

void webWriteFile::addChosenFile(const QString& path)
{
    const QString c = canonicalOf(path);
    if (c.isEmpty())
        return;
    std::lock_guard<std::mutex> lk(m_pathMutex);
    m_files.insert(c);
}

bool webWriteFile::chosenFolder(const QString& path) const
{
    const QString c = canonicalOf(path);
    std::lock_guard<std::mutex> lk(m_pathMutex);
    return !c.isEmpty() && m_folders.contains(c);
}

bool webWriteFile::chosenFile(const QString& path) const
{
    const QString c = canonicalOf(path);
    std::lock_guard<std::mutex> lk(m_pathMutex);
    return !c.isEmpty() && m_files.contains(c);
}

void webWriteFile::webWrite(Json::Value& request, int kind, int page, devBase* device)
{
    m_request = request;
    // Each job keeps its own copy: a later request may replace m_request
    // while this one still runs.
    const Json::Value copy = request;
    const DeviceTicket ticket(device);
    m_pWorker->postWork([this, copy, kind, page, ticket] { exportJob(copy, kind, page, ticket); });
}

void webWriteFile::webRead(Json::Value& request, int kind, int page, devBase* device, bool base64)
{
    (void)page;
    m_request = request;
    const DeviceTicket ticket(device);
    const Json::Value copy = request;
    m_pWorker->postWork([this, copy, kind, base64, ticket] { importJob(copy, kind, base64, ticket); });
}

bool webWriteFile::queryChParam(char* reply, int replySize, int channel, bool first, int page, void* handle,
                                std::string& requestText)
{
    Json::Value inner(Json::objectValue);
    inner["msgType"] = "getIpcParam";
    inner["Async"] = first;
    inner["data"]["Channel"].append(channel);
    Json::Value outer(Json::objectValue);
    outer["message"] = page;
    outer["type"] = 900;
    outer["data"] = compactJson(inner);
    requestText = compactJson(outer);
    return qt_query_param(VendorType(0), handle, requestText.c_str(), reply, replySize) == 0;
}

bool webWriteFile::writeChFile(char* reply, QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    Json::Value v;
    if (!reply || !parseJson(reply, v))
        return false;
    const Json::Value& data = member(v, "data");
    if (!member(data, "result").isString() || member(data, "result").asString() != "success")
        return false;
    const Json::Value& params = member(data, "Param");
    const Json::Value& info = params.isArray() && !params.empty() ? member(params[0], "Info") : Json::Value::nullSingleton();
    const Json::Value& infoType = member(data, "InfoType");
    QByteArray block;
    if (infoType.isNull()) {
        if (!info.isArray() || info.size() > Json::ArrayIndex(kMaxFileBytes)) {
            qCDebug(ztDebugLog) << "camera block refused, bytes:" << (info.isArray() ? int(info.size()) : -1);
            return false;
        }
        block.resize(int(info.size()));
        for (Json::ArrayIndex i = 0; i < info.size(); ++i) {
            if (!info[i].isIntegral())
                return false;
            block[int(i)] = char(info[i].asLargestInt() & 0xFF);
        }
        qCDebug(ztDebugLog) << "len:" << block.size();
    } else if (infoType.isString() && infoType.asString() == "base64") {
        if (!info.isString() || info.asString().size() > size_t(kMaxFileBytes)) {
            qCDebug(ztDebugLog) << "camera block refused";
            return false;
        }
        const std::string& text = info.asString();
        block = QByteArray(text.data(), int(text.size()));
    } else {
        return false;
    }
    return file.write(block) == block.size();
}

void webWriteFile::exportJob(const Json::Value& request, int kind, int page, const DeviceTicket& device)
{
    (void)kind;
    Json::Value succeeded(Json::arrayValue), failed(Json::arrayValue);
    const Json::Value& channels = member(request, "Channel");
    const Json::Value& names = member(request, "fileName");
    const QString folder = QString::fromUtf8(member(request, "filePath").isString()
                                                 ? member(request, "filePath").asCString()
                                                 : "");
    const bool folderChosen = !folder.isEmpty() && chosenFolder(folder);
    for (Json::ArrayIndex i = 0; channels.isArray() && i < channels.size(); ++i) {
        const int channel = channels[i].isIntegral() ? channels[i].asInt() : -1;
        std::vector<char> reply(size_t(kReplyBytes), 0);
        std::string requestText;
        // Held for this channel's query only: a logout meanwhile fails the
        // channels still to come.
        const bool queried = device.run([&](devBase* f) {
            return queryChParam(reply.data(), kReplyBytes, channel, i == 0, page, f->deviceHandle(), requestText);
        }) == 1;
        if (!queried) {
            failed.append(channel);
            continue;
        }
        if (folder.isEmpty())
            continue;
        const Json::Value& nameValue = names.isArray() && i < names.size() ? names[i] : Json::Value::nullSingleton();
        const QString name = QString::fromUtf8(nameValue.isString() ? nameValue.asCString() : "");
        if (!folderChosen || !plainName(name)) {
            qCDebug(ztDebugLog) << "export refused: not a chosen folder or not a plain file name";
            failed.append(channel);
            continue;
        }
        const QString path = folder + QLatin1Char('/') + name;
        qCDebug(ztDebugLog) << "write path:" << path;
        if (writeChFile(reply.data(), path)) {
            succeeded.append(channel);
            emit chFileFishSig(channel);
        } else {
            failed.append(channel);
        }
    }
    Json::Value result(Json::objectValue);
    result["Failed"] = failed;
    result["Success"] = succeeded;
    report(kExportKind, result);
}

void webWriteFile::importJob(const Json::Value& request, int kind, bool base64, const DeviceTicket& device)
{
    const Json::Value& pathValue = member(request, "filePath");
    const Json::Value& nameValue = member(request, "fileName");
    const QString path = QString::fromUtf8(pathValue.isString() ? pathValue.asCString() : "");
    const QString name = QString::fromUtf8(nameValue.isString() ? nameValue.asCString() : "");
    if (path.isEmpty() || name.isEmpty())
        return;
    if (!chosenFile(path)) {
        qCDebug(ztDebugLog) << "import refused: not a chosen file";
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file.size();
    if (size > kMaxFileBytes) {
        qCDebug(ztDebugLog) << "camera block refused, bytes:" << size;
        return;
    }
    const QByteArray bytes = file.read(kMaxFileBytes);
    if (bytes.size() < size)
        return;
    Json::Value block;
    if (base64) {
        const int nul = bytes.indexOf('\0');
        block = std::string(bytes.constData(), size_t(nul >= 0 ? nul : bytes.size()));
    } else {
        block = Json::Value(Json::arrayValue);
        for (char c : bytes)
            block.append(int(static_cast<signed char>(c)));
    }
    Json::Value req(Json::objectValue);
    req["msgType"] = "setIpcParam";
    req["Async"] = true;
    Json::Value& data = req["data"];
    data["Channel"] = Json::Value(Json::arrayValue);
    Json::Value status(Json::arrayValue);
    const Json::Value& chans = member(request, "ChArr");
    for (Json::ArrayIndex i = 0; chans.isArray() && i < chans.size(); ++i) {
        data["Channel"].append(chans[i]);
        status.append(-1);
    }
    if (base64)
        data["InfoType"] = "base64";
    data["Info"] = block;
    if (!sendJsonData(req, kind, status, device)) {
        Json::Value result(Json::objectValue);
        result["Status"] = status;
        report(kind, result);
    }
}

bool webWriteFile::sendJsonData(Json::Value& request, int kind, const Json::Value& status, const DeviceTicket& device)
{
    const std::string text = compactJson(request);
    uint64_t id;
    {
        std::lock_guard<std::mutex> lk(g_pendingMutex);
        id = g_nextRequest++;
        g_pending[id] = PendingImport{this, kind, status};
    }
    {
        std::lock_guard<std::mutex> lk(m_handlerMutex);
        m_jsonRequests[id].device = device;
    }
    async_query_json_param p{};
    p.json = text.c_str();
    p.length = int32_t(text.size());
    p.callback = &webWriteFile::Webansy_json_callback;
    p.user = reinterpret_cast<void*>(uintptr_t(id));
    void* h = nullptr;
    device.run([&](devBase* f) {
        h = f->startAsyncQueryJson(&p);
        return 0;
    });
    bool answered = false;
    {
        std::lock_guard<std::mutex> lk(m_handlerMutex);
        auto it = m_jsonRequests.find(id);
        if (it != m_jsonRequests.end()) {
            answered = it->second.answered;
            if (h && !answered)
                it->second.handle = h;
            else
                m_jsonRequests.erase(it);
        }
    }
    if (!h) {
        std::lock_guard<std::mutex> lk(g_pendingMutex);
        g_pending.erase(id);
        return false;
    }
    // Answered before its handle was kept: the request ends here.
    if (answered)
        device.run([h](devBase* f) { return f->stopAsyncJson(h); });
    return true;
}

void webWriteFile::Webansy_json_callback(const char* data, int length, void* user)
{
    const uint64_t id = uint64_t(reinterpret_cast<uintptr_t>(user));
    // Held while the report is queued: a writer going away waits for it,
    // and its queued reports go with it.
    std::lock_guard<std::mutex> lk(g_pendingMutex);
    auto it = g_pending.find(id);
    if (it == g_pending.end()) {
        qCDebug(ztDebugLog) << "camera block: an answer of an ended import dropped";
        return;
    }
    const PendingImport pending = std::move(it->second);
    g_pending.erase(it);
    Json::Value result(Json::objectValue);
    result["Status"] = pending.status;
    Json::Value reply;
    if (data && length > 0) {
        const std::string t(data, size_t(length));
        if (parseJson(t.c_str(), reply)) {
            const Json::Value& r = member(reply, "result");
            const Json::Value& d = member(reply, "data");
            const bool failed = r.isString() && r.asString() == "failed";
            const Json::Value& dr = member(d, "result");
            if (!failed && !d.isNull() && dr.isString() && dr.asString() == "success")
                result = d;
        }
    }
    webWriteFile* writer = pending.writer;
    QMetaObject::invokeMethod(
        writer, [writer, id, kind = pending.kind, result] { writer->importAnswered(id, kind, result); },
        Qt::QueuedConnection);
}

void webWriteFile::report(int kind, const Json::Value& result)
{
    QMetaObject::invokeMethod(
        this, [this, kind, result] { emit sendResultSig(kind, result); }, Qt::QueuedConnection);
}

void webWriteFile::importAnswered(uint64_t id, int kind, const Json::Value& result)
{
    emit sendResultSig(kind, result);
    void* h = nullptr;
    DeviceTicket device;
    {
        std::lock_guard<std::mutex> lk(m_handlerMutex);
        auto it = m_jsonRequests.find(id);
        if (it == m_jsonRequests.end())
            return;
        if (!it->second.handle) {
            it->second.answered = true; // its sender stops it once started
            return;
        }
        h = it->second.handle;
        device = it->second.device;
        m_jsonRequests.erase(it);
    }
    device.run([h](devBase* f) { return f->stopAsyncJson(h); });
}

void webWriteFile::chFileFishSlot(int channel)
{
    Json::Value r(Json::objectValue);
    r["Exporting"].append(channel);
    emit sendResultSig(kExportKind, r);
}

void webWriteFile::stopWriteFile()
{
    if (m_pWorker && m_pWorker->isRunning())
        m_pWorker->stop();
}
