// The reading of a device's connect status text (the facade's report of a
// login: its status word and, for an HTTP-API login, the session values
// with the device and channel information), apart from the device object.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

struct ZtLoginReply {
    QString word;         // "status"
    int status = -1;      // the login status the word sets; -1 for a word we do not know
    QString vpg;          // vid_pid_gid in hex, empty unless all three are given
    bool httpDevice = false; // an "info" object came: an HTTP-API login
    QString realIpOrId, httpIp, token, cookie, user;
    int httpPort = 0, isHttps = 0, passwordEnc = 0;
    QJsonObject channelInfo; // "info"."channel_info"
    QJsonObject deviceInfo;  // "info"."device_info"."data"
    bool firstModifyPwd = false;
    // The first of the HTTP API's two "success" reports, without channels.
    bool earlySuccess = false;
};

// The connect status text read; anything unreadable gives empty members.
ZtLoginReply ztReadLoginReply(const QByteArray& text);
// The login status a status word sets, or -1.
int ztLoginStatusOfWord(const QString& word);
// The device kind in bits 40 to 43 of "dev_type" (a number or a decimal text).
int ztDevTypeKind(const QJsonValue& v);
