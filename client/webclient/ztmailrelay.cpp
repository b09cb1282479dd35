#include "ztmailrelay.h"

#include "ztappsettings.h"
#include "ztcipher.h"
#include "ztutf8.h"

#include <QDebug>

namespace {

const char kSealMark[] = "sealed:";
const QString kSection = QStringLiteral("MailRelay/");

bool isAuto(const Json::Value& data, const char* key)
{
    const Json::Value& v = data[key];
    return v.isString() && v.asString() == "Auto";
}

} // namespace

QString ZtMailRelay::seal(const QString& clear)
{
    if (clear.isEmpty() || clear.contains(QChar(0)))
        return QString();
    // The cipher holds 32 bytes a block: the secret goes in as many as it takes.
    QString out = QLatin1String(kSealMark);
    QString rest = clear;
    while (!rest.isEmpty()) {
        const QString part = QString::fromUtf8(ztUtf8Prefix(rest, ZTCipher::kMaxSecretBytes));
        if (part.isEmpty())
            return QString();
        out += ZTCipher::MEncrypt(part);
        rest = rest.mid(part.size());
    }
    return out;
}

bool ZtMailRelay::isSealed(const QString& stored)
{
    return stored.startsWith(QLatin1String(kSealMark));
}

QString ZtMailRelay::unseal(const QString& stored)
{
    if (!isSealed(stored))
        return QString();
    const QString blocks = stored.mid(int(sizeof kSealMark) - 1);
    if (blocks.isEmpty() || blocks.size() % ZTCipher::kStoredLength != 0)
        return QString();
    QString out;
    for (int i = 0; i < blocks.size(); i += ZTCipher::kStoredLength) {
        const QString part = ZTCipher::MDecrypt(blocks.mid(i, ZTCipher::kStoredLength));
        if (part.isEmpty())
            return QString();
        out += part;
    }
    return out;
}

ZtMailRelay ZtMailRelay::read()
{
    ZtMailRelay r;
    ZtSettingsStore* s = ZTAppSettingItemBase::settings();
    if (!s)
        return r;
    r.host = s->value(kSection + QStringLiteral("MailRelayHost")).toString();
    r.user = s->value(kSection + QStringLiteral("MailRelayUser")).toString();
    r.sender = s->value(kSection + QStringLiteral("MailRelaySender")).toString();
    const QString stored = s->value(kSection + QStringLiteral("MailRelayPassword")).toString();
    if (isSealed(stored)) {
        r.password = unseal(stored);
        if (r.password.isEmpty())
            qWarning() << "mail relay: the stored password cannot be read";
    } else if (!stored.isEmpty()) {
        const QString sealed = seal(stored);
        if (!sealed.isEmpty()) {
            s->setValue(kSection + QStringLiteral("MailRelayPassword"), sealed);
            s->sync();
            r.password = stored;
        }
    }
    return r;
}

bool ztApplyMailRelay(int subType, Json::Value& data, const ZtMailRelay& relay)
{
    if (subType != 412 && subType != 413 && subType != 427)
        return false;
    if (!data.isObject() || !isAuto(data, "SMTP") || !isAuto(data, "username") || !isAuto(data, "SendEmailPW"))
        return false;
    if (!relay.complete()) {
        qInfo() << "mail relay: no relay account set, the mail test goes as the client sent it";
        return false;
    }
    data["SMTP"] = relay.host.toStdString();
    data["username"] = relay.user.toStdString();
    data["SendEmailPW"] = relay.password.toStdString();
    if (data.isMember("SendEmail") && data["SendEmail"].isString()) {
        const QString name = QString::fromStdString(data["SendEmail"].asString());
        if (!name.contains(QLatin1Char('@')))
            data["SendEmail"] = ztUtf8Prefix(name + QLatin1Char('<') + relay.sender + QLatin1Char('>'), 255).toStdString();
    }
    return true;
}
