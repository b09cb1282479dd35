// The built-in client's small services that a page in a browser cannot do:
// folder and file choices, its tables as a spreadsheet, the file of a
// configuration export, camera parameter files, the asynchronous JSON
// query, simple device commands, face parameters and outside links. Paths
// count only when the operator chose them in this window's own dialogs.
#include "ztwebwindow.h"

#include "ztdebuglog.h"

#include "deviceiteminfo.h"
#include "webwritefile.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevwrap.h"
#include "ztexternalurl.h"
#include "ztfiledialog.h"
#include "ztwebexport.h"
#include "ztwebview.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUrl>

#include <cstring>
#include <memory>

namespace {

constexpr int kAsyncJsonReply = 1045;

std::string compact(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

bool parse(const char* text, size_t length, Json::Value& out)
{
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    out = Json::Value();
    return r->parse(text, text + length, &out, nullptr);
}

QString textOf(const Json::Value& v)
{
    return v.isString() ? QString::fromStdString(v.asString()) : QString();
}

} // namespace

Json::Value ztWebWindow::OnMsgParamBackup(int subType)
{
    Json::Value answer(Json::objectValue);
    answer["Code"] = ztwebexport::kCodeParamErr;
    if (subType != 55 && subType != 56)
        return answer;
    ZTFileDialog dialog;
    dialog.m_fileMode = subType == 55 ? QFileDialog::Directory : QFileDialog::ExistingFile;
    dialog.m_directory = QDir::homePath();
    dialog.showDialog();
    if (dialog.m_selectedFiles.isEmpty())
        return answer;
    const QString path = dialog.m_selectedFiles.first();
    // What the client may later write into or read.
    if (m_pWriter) {
        if (subType == 55)
            m_pWriter->addChosenFolder(path);
        else
            m_pWriter->addChosenFile(path);
    }
    answer["Path"] = path.toStdString();
    answer["Code"] = ztwebexport::kCodeSuccess;
    return answer;
}

void ztWebWindow::OnMsgExportExcel(const Json::Value& data, int subType)
{
    const int code = ztwebexport::exportExcel(
        data, [this](const QString& folder) { return m_pWriter && m_pWriter->isChosenFolder(folder); });
    qCDebug(ztDebugLog) << "web spreadsheet export, layout" << (data["ExcelType"].isIntegral() ? data["ExcelType"].asInt() : 0)
            << "code" << code;
    Json::Value answer(Json::objectValue);
    answer["Code"] = code;
    sendMsgToWeb(unsigned(subType), 56, answer, 0);
}

bool ztWebWindow::exportDVRparam(int page, Json::Value& request, QString& replacement)
{
    replacement.clear();
    if (page != ztwebexport::kConfigExportPage)
        return true;
    QString folder;
    if (!ztwebexport::configExportFolder(request, folder))
        return false;
    ZTFileDialog dialog;
    dialog.m_fileMode = QFileDialog::AnyFile;
    dialog.m_acceptMode = QFileDialog::AcceptSave;
    // The client's folder is only where the dialog opens.
    dialog.m_directory = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
    dialog.showDialog();
    if (dialog.m_selectedFiles.isEmpty())
        return false;
    if (!ztwebexport::configExportRequest(request, dialog.m_selectedFiles.first(), replacement)) {
        qInfo() << "web configuration export refused: not a plain file name";
        return false;
    }
    return true;
}

bool ztWebWindow::configImportAllowed(const QString& data) const
{
    const QByteArray bytes = data.toUtf8();
    Json::Value v;
    if (!parse(bytes.constData(), size_t(bytes.size()), v) || !v.isObject())
        return true; // the page refuses what it cannot read
    const QString file = textOf(v["filePath"]);
    // Without a file the device's own last configuration goes back.
    return file.isEmpty() || (m_pWriter && m_pWriter->isChosenFile(file));
}

void ztWebWindow::OnMsgImExportParam(Json::Value& data, int subType)
{
    devBase* facade = getConn();
    if (!facade || !m_pWriter || !data.isObject())
        return;
    if (subType == webWriteFile::kExportKind) {
        const QString folder = textOf(data["filePath"]);
        bool plain = true;
        const Json::Value& names = data["fileName"];
        for (Json::ArrayIndex i = 0; names.isArray() && i < names.size(); ++i)
            plain = plain && ztwebexport::plainFileName(textOf(names[i]));
        if (!folder.isEmpty() && (!m_pWriter->isChosenFolder(folder) || !plain)) {
            // Nothing asked of the device: every channel failed.
            qInfo() << "web camera parameter export refused: not a chosen folder or not plain file names";
            Json::Value r(Json::objectValue);
            r["Failed"] = Json::Value(Json::arrayValue);
            r["Success"] = Json::Value(Json::arrayValue);
            const Json::Value& ch = data["Channel"];
            for (Json::ArrayIndex i = 0; ch.isArray() && i < ch.size(); ++i)
                r["Failed"].append(ch[i]);
            writeFileSlot(webWriteFile::kExportKind, r);
            return;
        }
        m_pWriter->webWrite(data, webWriteFile::kExportKind, 429, facade);
    } else if (subType == webWriteFile::kImportKind) {
        const QString file = textOf(data["filePath"]);
        if (!file.isEmpty() && !m_pWriter->isChosenFile(file)) {
            qInfo() << "web camera parameter import refused: not a chosen file";
            Json::Value r(Json::objectValue);
            r["Status"] = Json::Value(Json::arrayValue);
            const Json::Value& ch = data["ChArr"];
            for (Json::ArrayIndex i = 0; ch.isArray() && i < ch.size(); ++i)
                r["Status"].append(-1);
            writeFileSlot(webWriteFile::kImportKind, r);
            return;
        }
        m_pWriter->webRead(data, webWriteFile::kImportKind, 429, facade, false);
    }
}

void ztWebWindow::writeFileSlot(int kind, Json::Value value)
{
    sendMsgToWeb(unsigned(kind), 55, value, 0);
}

int ztWebWindow::closeJsonHandle()
{
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_jsonMutex);
        handle = m_pJson;
        m_pJson = nullptr;
        // Replies already on their way belong to no query now.
        ++m_jsonQuery;
    }
    devBase* conn = m_pJsonConn;
    m_pJsonConn = nullptr;
    // A facade that went (logout) took its session with it.
    if (!handle || !conn || !m_pDevice || m_pDevice->facade() != conn)
        return 0;
    return conn->stopAsyncJson(handle);
}

void ztWebWindow::ansy_json_callback(const char* data, int length, void* user)
{
    auto* self = static_cast<ztWebWindow*>(user);
    if (!self)
        return;
    std::function<void(const char*, int)> handler;
    {
        std::lock_guard<std::mutex> lock(self->m_jsonMutex);
        handler = self->m_jsonHandler;
    }
    if (handler)
        handler(data, length);
}

void ztWebWindow::OnMsgJsonAsync(const Json::Value& data)
{
    closeJsonHandle();
    devBase* facade = getConn();
    if (!facade)
        return;
    const std::string text = compact(data.isObject() ? data["param"] : Json::Value()) + "\n";
    quintptr query = 0;
    {
        std::lock_guard<std::mutex> lock(m_jsonMutex);
        query = ++m_jsonQuery;
        // The event carries its query's number in its user word.
        m_jsonHandler = [this, query](const char* bytes, int length) {
            emit sendSyncJson(new QDevDataEvent(kAsyncJsonReply, bytes, length > 0 ? length : 0,
                                                reinterpret_cast<void*>(query)));
        };
    }
    m_jsonStartMs = QDateTime::currentMSecsSinceEpoch();
    async_query_json_param p{};
    p.json = text.c_str();
    p.length = int32_t(text.size());
    p.callback = &ztWebWindow::ansy_json_callback;
    p.user = this;
    void* handle = facade->startAsyncQueryJson(&p);
    {
        std::lock_guard<std::mutex> lock(m_jsonMutex);
        m_pJson = handle;
    }
    m_pJsonConn = handle ? facade : nullptr;
    qCDebug(ztDebugLog) << "web json query, bytes" << text.size() << (handle ? "started" : "refused");
}

void ztWebWindow::sendSyncJsonRsp(QDevDataEvent* event)
{
    std::unique_ptr<QDevDataEvent> owned(event);
    if (!event || !m_pPage || int(event->type()) != kAsyncJsonReply)
        return;
    {
        std::lock_guard<std::mutex> lock(m_jsonMutex);
        if (reinterpret_cast<quintptr>(event->GetUser()) != m_jsonQuery)
            return; // a query replaced since
    }
    if (event->GetLen() <= 0 || !event->GetData())
        return;
    Json::Value v;
    if (!parse(event->GetData(), size_t(event->GetLen()), v))
        v = Json::Value(std::string(event->GetData(), size_t(event->GetLen())));
    Json::Value out(Json::objectValue);
    out["MainType"] = 19;
    out["SubType"] = 0;
    out["Data"] = v;
    sendMsgToWeb(out);
    qCDebug(ztDebugLog) << "get log time:" << double(QDateTime::currentMSecsSinceEpoch() - m_jsonStartMs) / 1000.0;
}

void ztWebWindow::OnMsgSimpleCmd(const Json::Value& data)
{
    devBase* facade = getConn();
    ztDevWrap* wrap = ztDevWrap::getDevWrap();
    if (!facade || !wrap || !data.isObject())
        return;
    const auto number = [&](const char* key) {
        const Json::Value& v = data[key];
        return v.isIntegral() && v.asLargestInt() >= 0 && v.asLargestInt() <= 0xFFFF ? int(v.asLargestInt()) : -1;
    };
    const int mainType = number("CmdMainType");
    const int subType = number("CmdSubType");
    // The wire carries 16-bit kinds: anything else would be cut to another command.
    if (mainType < 0 || subType < 0) {
        qInfo() << "web simple command refused: kinds out of range";
        return;
    }
    wrap->postSimpleMsgToDev(m_vendor, facade->deviceHandle(), mainType, subType, this);
    qCDebug(ztDebugLog) << "web simple command" << mainType << subType;
}

void ztWebWindow::faceWebReq(QJsonObject message)
{
    const QJsonValue data = message.value(QStringLiteral("Data"));
    if (!data.isObject() || !m_pDevice)
        return;
    const QJsonObject d = data.toObject();
    if (!d.value(QStringLiteral("data")).isObject())
        return;
    const QJsonValue type = d.value(QStringLiteral("msgType"));
    const QJsonObject request{{QStringLiteral("msgType"), type.isString() ? type.toString() : QString()},
                              {QStringLiteral("data"), d.value(QStringLiteral("data"))}};
    const QByteArray text = QJsonDocument(request).toJson(QJsonDocument::Compact);
    const bool sent = m_pDevice->sendFaceParam(text.constData(), text.size());
    qCDebug(ztDebugLog) << "web face parameters, bytes" << text.size() << (sent ? "sent" : "not sent");
}

void ztWebWindow::faceWebParamRsp(QDevDataEvent* event)
{
    // The device object keeps the event.
    if (!event || !m_pPage || !event->GetData())
        return;
    Json::Value v;
    if (!parse(event->GetData(), std::strlen(event->GetData()), v))
        return;
    Json::Value out(Json::objectValue);
    out["MainType"] = 18;
    out["SubType"] = 0;
    out["Data"] = v;
    sendMsgToWeb(out);
}

void ztWebWindow::reqOpenNewUrl(QString url)
{
    QByteArray bytes = url.toLatin1();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    ztexternalurl::open(QUrl(QString::fromLatin1(bytes), QUrl::TolerantMode));
}
