// A device's connect status text as the device object reads it: the status
// word, the P2P ids, an HTTP-API login's session values with the device and
// channel information (objects or texts of their own). Whatever the text,
// a word sets a known login status or none, the ids read as three hex
// numbers or not at all, a login without session values carries no
// device or channel information, only an HTTP "success" without channels
// is the early report, and the device kind fits its four bits.
//
// Input: the status text as the facade hands it over.
#include "ztloginreply.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    const ZtLoginReply r = ztReadLoginReply(text);
    if (r.status < -1 || r.status > 18 || r.status != ztLoginStatusOfWord(r.word))
        std::abort();
    if (r.status >= 0 && r.word.isEmpty())
        std::abort();
    static const QRegularExpression vpg(QStringLiteral("^-?[0-9a-f]+_-?[0-9a-f]+_-?[0-9a-f]+$"));
    if (!r.vpg.isEmpty() && !vpg.match(r.vpg).hasMatch())
        std::abort();
    if (!r.httpDevice
        && (!r.channelInfo.isEmpty() || !r.deviceInfo.isEmpty() || !r.token.isEmpty() || !r.cookie.isEmpty()
            || !r.user.isEmpty() || !r.httpIp.isEmpty() || !r.realIpOrId.isEmpty() || r.httpPort || r.isHttps
            || r.passwordEnc || r.firstModifyPwd || r.earlySuccess))
        std::abort();
    if (r.earlySuccess != (r.httpDevice && r.word == QLatin1String("success") && r.channelInfo.isEmpty()))
        std::abort();
    if (r.firstModifyPwd && r.deviceInfo.value(QStringLiteral("first_modify_pwd")) != QJsonValue(true))
        std::abort();
    const int kind = ztDevTypeKind(r.deviceInfo.value(QStringLiteral("dev_type")));
    if (kind < 0 || kind > 15)
        std::abort();
    // Any text as a type word.
    const int any = ztDevTypeKind(QString::fromUtf8(text));
    if (any < 0 || any > 15)
        std::abort();
    return 0;
}
