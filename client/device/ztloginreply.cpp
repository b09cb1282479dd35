/*
 * Turns the text of a connect report into a ZtLoginReply in one pass. The status word goes through
 * a table to a login status, and the session values are copied only when "info" has members.
 * Device and channel information may be JSON text inside the JSON, so it goes through the parser a
 * second time. Nothing here keeps state or reports an error: a member that is missing or of the
 * wrong type reads as empty, 0 or false.
 */
#include "ztloginreply.h"

#include "ztjsonparse.h"

#include <QJsonDocument>
#include <QVariant>

namespace {

struct StatusWord {
    const char* word;
    int status;
};

// The connect statuses the facade reports and the login status each sets.
const StatusWord kStatusWords[] = {
    {"connecting", 0},
    {"success", 1},
    {"connect fail", 2},
    {"close", 2},
    {"unknown error", 3},
    {"user logined", 4},
    {"user or password error", 5},
    {"user no right", 6},
    {"ip filter", 7},
    {"max user", 8},
    {"user disabled", 9},
    {"force change password", 10},
    {"force close brower", 11},
    {"forbidden ip", 12},
    {"p2p mode", 13},
    {"relay mode", 14},
    {"first_login_flag", 15},
    {"login_failed_or_block", 16},
    {"illegal_param", 17},
    {"lan mode", 18},
};

// Members holding a JSON object as text (the HTTP session's "device_info"
// and "channel_info", the device's own texts); an object given directly
// is taken too.
QJsonObject objectOrText(const QJsonValue& v)
{
    // The object form is tried first because toString gives an empty text for an object, which
    // would lose its members.
    if (v.isObject())
        return v.toObject();
    return parseDeviceJson(v.toString().toUtf8()).object();
}

bool given(const QJsonValue& v)
{
    return !v.isUndefined() && !v.isNull();
}

} // namespace

int ztLoginStatusOfWord(const QString& word)
{
    // The match is exact and case-sensitive, so "Success" gives -1. Two words may share a status:
    // "connect fail" and "close" both give 2.
    for (const StatusWord& w : kStatusWords)
        if (word == QLatin1String(w.word))
            return w.status;
    return -1;
}

int ztDevTypeKind(const QJsonValue& v)
{
    // Any other type, or a text that is not a decimal number, leaves t at 0 and so gives kind 0.
    // For example 3298534883328 is 3 shifted left by 40 bits and gives 3. A JSON number keeps
    // these bits because a double is exact up to 2 to the 53rd.
    quint64 t = 0;
    if (v.isString())
        t = v.toString().trimmed().toULongLong();
    else if (v.isDouble())
        t = quint64(v.toVariant().toLongLong());
    return int((t >> 40) & 0xF);
}

ZtLoginReply ztReadLoginReply(const QByteArray& text)
{
    ZtLoginReply r;
    const QJsonObject o = parseDeviceJson(text).object();
    r.word = o.value(QStringLiteral("status")).toString();
    r.status = ztLoginStatusOfWord(r.word);
    const QJsonValue vid = o.value(QStringLiteral("vid")), pid = o.value(QStringLiteral("pid")),
                     gid = o.value(QStringLiteral("gid"));
    // A null counts as not given, so a partial set leaves vpg empty and does not put a 0 in the
    // gap. For example vid 4660, pid 22136 and gid 1 give "1234_5678_1".
    if (given(vid) && given(pid) && given(gid))
        r.vpg = QStringLiteral("%1_%2_%3")
                    .arg(vid.toVariant().toLongLong(), 0, 16)
                    .arg(pid.toVariant().toLongLong(), 0, 16)
                    .arg(gid.toVariant().toLongLong(), 0, 16);
    const QJsonObject info = o.value(QStringLiteral("info")).toObject();
    // An empty "info" object counts as none, and the session fields then keep their defaults.
    r.httpDevice = !info.isEmpty();
    if (r.httpDevice) {
        r.realIpOrId = info.value(QStringLiteral("real_ip_or_id")).toString();
        r.httpIp = info.value(QStringLiteral("ip")).toString();
        r.httpPort = info.value(QStringLiteral("port")).toInt();
        r.token = info.value(QStringLiteral("token")).toString();
        r.cookie = info.value(QStringLiteral("cookie")).toString();
        r.isHttps = info.value(QStringLiteral("is_https")).toInt();
        r.passwordEnc = info.value(QStringLiteral("password_enc")).toInt();
        r.user = info.value(QStringLiteral("username")).toString();
        r.channelInfo = objectOrText(info.value(QStringLiteral("channel_info")));
        // A login over the HTTP API reports "success" twice; only the one
        // with the channel information counts.
        r.earlySuccess = r.word == QLatin1String("success") && r.channelInfo.isEmpty();
    }
    r.deviceInfo = objectOrText(info.value(QStringLiteral("device_info"))).value(QStringLiteral("data")).toObject();
    r.firstModifyPwd = r.deviceInfo.value(QStringLiteral("first_modify_pwd")).toBool();
    return r;
}
