// The built-in client's maintenance steps (msgID 36): choosing files,
// firmware upgrades of the device and of the cameras behind it, the cloud
// access key file and the cloud certificate. Only files the operator chose
// in this window's own dialogs are read.
#include "ztwebwindow.h"

#include "deviceiteminfo.h"
#include "webwritefile.h"
#include "ztdevbase.h"
#include "ztdevwrap.h"
#include "ztfiledialog.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <cstring>
#include <vector>

namespace {

constexpr int kCertificateBytes = 8304;

void wipe(std::vector<char>& bytes)
{
    volatile char* p = bytes.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        p[i] = 0;
}

void putText(std::vector<char>& record, size_t at, size_t width, const Json::Value& v)
{
    const std::string text = v.isString() ? v.asString() : std::string();
    std::memcpy(record.data() + at, text.data(), std::min(width, text.size()));
}

// The text after a line's first "=" up to the next "=" or its end.
QString keyValue(QString line)
{
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1).section(QLatin1Char('='), 0, 0);
}

} // namespace

QString ztWebWindow::getUpgradeFileType(long number)
{
    switch (number) {
    case 4: return QStringLiteral("caldor ipc");
    case 5: return QStringLiteral("zentor ipc");
    case 6: return QStringLiteral("98c");
    case 7: return QStringLiteral("srp6");
    default: return QStringLiteral("normal");
    }
}

QStringList ztWebWindow::upgradeChannelList(const Json::Value& mask, const Json::Value& extra)
{
    const quint32 low = mask.isIntegral() ? quint32(mask.asInt64()) : 0u;
    QStringList list;
    for (int n = 0; n < 256; ++n) {
        bool on = false;
        if (n < 32) {
            on = (low >> n) & 1u;
        } else {
            const Json::ArrayIndex i = Json::ArrayIndex(n / 32 - 1);
            if (extra.isArray() && i < extra.size() && extra[i].isIntegral())
                on = (quint32(extra[i].asInt64()) >> (n % 32)) & 1u;
        }
        if (on)
            list << QString::number(n);
    }
    return list;
}

QString ztWebWindow::upgradeChannels(const Json::Value& mask, const Json::Value& extra)
{
    const QStringList list = upgradeChannelList(mask, extra);
    return list.isEmpty() ? QStringLiteral("0") : list.join(QLatin1Char(' '));
}

int ztWebWindow::GetUpgradeFile(QString& path, const QString& filter)
{
    path = QStringLiteral("-1");
    QString names;
    if (filter == QLatin1String("csv"))
        names = QStringLiteral("*.csv");
    else if (!filter.isEmpty())
        names = filter;
    else
        names = m_clientType != 0 ? QStringLiteral("*.sw") : QStringLiteral("*.sw *.bin");
    ZTFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFile;
    dialog.m_nameFilter = names;
    dialog.m_directory = QDir::homePath();
    dialog.showDialog();
    if (dialog.m_selectedFiles.isEmpty())
        return -1;
    path = dialog.m_selectedFiles.first();
    // Only what the operator chose here may be read later.
    if (m_pWriter)
        m_pWriter->addChosenFile(path);
    return 0;
}

bool ztWebWindow::checkFirmware(const QString& path, QString& canonical) const
{
    canonical.clear();
    if (!m_pWriter || !m_pWriter->isChosenFile(path)) {
        qInfo() << "web upgrade refused: the file was not chosen in this window";
        return false;
    }
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || info.size() <= 0 || info.size() > kMaxFirmwareBytes) {
        qInfo() << "web upgrade refused: not a readable firmware file of 1 to" << kMaxFirmwareBytes
                << "bytes, size" << info.size();
        return false;
    }
    QFile file(info.canonicalFilePath());
    QCryptographicHash sha(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !sha.addData(&file)) {
        qInfo() << "web upgrade refused: the file cannot be read";
        return false;
    }
    canonical = info.canonicalFilePath();
    qInfo() << "web upgrade file" << info.fileName() << "size" << info.size() << "sha256"
            << sha.result().toHex().constData();
    return true;
}

void ztWebWindow::stopUpgrade()
{
    // A facade that went (logout) took its pending upgrade with it; a new
    // one at its address is another facade.
    devBase* now = m_pDevice ? m_pDevice->facade() : nullptr;
    if (m_pUpgrade && m_pUpgradeConn && now == m_pUpgradeConn && now->serial() == m_upgradeSerial)
        m_pUpgradeConn->upgradeStop(m_pUpgrade);
    m_pUpgrade = nullptr;
    m_pUpgradeConn = nullptr;
}

Json::Value ztWebWindow::OnMsgRemoteUpgrade(const Json::Value& request, int subType)
{
    Json::Value answer(Json::objectValue);
    answer["Code"] = 0;
    const Json::Value& data = request["Data"];
    const auto text = [&](const char* key) {
        const Json::Value& v = data[key];
        return v.isString() ? QString::fromStdString(v.asString()) : QString();
    };
    const auto present = [&](const char* key) { return data.isObject() && data.isMember(key) && !data[key].isNull(); };
    switch (subType) {
    case 37:
    case 120: {
        QString path;
        if (GetUpgradeFile(path, text(subType == 37 ? "FilePath" : "Filetype")) == 0)
            answer["Data"] = path.toStdString();
        return answer;
    }
    case 38: {
        stopUpgrade();
        const QString path = text("FilePath");
        if (path.isEmpty()) {
            answer["Code"] = 3;
            return answer;
        }
        const QStringList chosen = upgradeChannelList(data["Channelmask"], data["Channelmask_EX"]);
        const QString channels = upgradeChannels(data["Channelmask"], data["Channelmask_EX"]);
        const int typeNumber = data["Filetype"].isIntegral() ? data["Filetype"].asInt() : 0;
        const QString fileType = getUpgradeFileType(typeNumber);
        const int sleep = data["time_sleep"].isIntegral() ? data["time_sleep"].asInt() : 0;
        // Camera firmware names its cameras: with none chosen nothing goes
        // (the list's text would say channel 0, which nobody chose). Channel
        // 0 chosen alone gives the same text, so the mask itself decides.
        const bool camera = typeNumber == 4 || typeNumber == 5;
        devBase* facade = getConn();
        QString file;
        if ((camera && chosen.isEmpty()) || !facade || !checkFirmware(path, file)) {
            answer["Code"] = 3;
            return answer;
        }
        Json::Value req(Json::objectValue);
        req["file name"] = file.toStdString();
        req["file type"] = fileType.toStdString();
        req["channel"] = channels.toStdString();
        req["sleep time"] = sleep;
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        _ZTUpgrade_Test_ t;
        t.json = QString::fromStdString(Json::writeString(b, req)) + QLatin1Char('\n');
        t.receiver = this;
        t.user = this;
        m_pUpgrade = facade->upgradeStart(t);
        m_pUpgradeConn = m_pUpgrade ? facade : nullptr;
        m_upgradeSerial = m_pUpgrade ? facade->serial() : 0;
        qInfo() << "web upgrade" << fileType << "channels" << channels << (m_pUpgrade ? "started" : "refused");
        // The outcome comes with the progress reports.
        answer["Code"] = 3;
        answer["status"] = "do in callback";
        return answer;
    }
    case 39:
        if (!m_pUpgrade) {
            answer["Code"] = 3;
            return answer;
        }
        stopUpgrade();
        return answer;
    case 121: {
        if (!present("FilePath") || !present("Data")) {
            answer["Code"] = 3;
            return answer;
        }
        const QString path = text("FilePath");
        if (path.isEmpty())
            return answer;
        QFile file(path);
        if (!m_pWriter || !m_pWriter->isChosenFile(path) || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            answer["Code"] = 3;
            return answer;
        }
        const QString id = keyValue(QString::fromUtf8(file.readLine(256)));
        const QString secret = keyValue(QString::fromUtf8(file.readLine(256)));
        answer["Data"]["AWSAccessKeyId"] = id.toStdString();
        answer["Data"]["AWSSecretKey"] = secret.toStdString();
        qInfo() << "web key file read, lengths" << id.size() << secret.size();
        return answer;
    }
    case 122: {
        if (!present("ID") || !present("Data")) {
            answer["Code"] = 3;
            return answer;
        }
        devBase* facade = getConn();
        ztDevWrap* wrap = ztDevWrap::getDevWrap();
        if (!facade || !wrap) {
            answer["Code"] = 3;
            return answer;
        }
        const Json::Value& cert = data["Data"];
        std::vector<char> record(size_t(kCertificateBytes), 0);
        const quint32 size = kCertificateBytes;
        std::memcpy(record.data(), &size, 4); // little-endian on every platform we build for
        putText(record, 16, 64, cert["EndPoint"]);
        putText(record, 80, 4096, cert["CertPem"]);
        putText(record, 4176, 4096, cert["PrivateKey"]);
        putText(record, 8272, 32, cert["ThingName"]);
        // Lengths only: the record holds the device's private key.
        const auto length = [&](const char* key) { return cert[key].isString() ? int(cert[key].asString().size()) : 0; };
        qInfo() << "web cloud certificate, field lengths" << length("EndPoint") << length("CertPem")
                << length("PrivateKey") << length("ThingName");
        // The request worker owns the record from here and wipes it once the
        // command has run (or was dropped with its device).
        wrap->postOwnedSimpleMsgToDev(m_vendor, facade->deviceHandle(), 216, 824,
                                      QByteArray(record.data(), int(record.size())), this);
        wipe(record);
        return Json::Value("");
    }
    default:
        return answer;
    }
}

int ztWebWindow::pendingCertificates()
{
    ztDevWrap* wrap = ztDevWrap::existing();
    return wrap ? wrap->ownedPayloads() : 0;
}
