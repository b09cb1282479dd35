// The program's mail relay account that the device's mail tests may use in
// place of the operator's own mail server ("Auto" in the test's account
// fields). It is configuration of its own section of the settings file;
// nothing is built in. Its password is kept sealed: one kept in clear is
// sealed at its first read.
#pragma once

#include <QString>

#include <json/json.h>

struct ZtMailRelay {
    QString host;
    QString user;
    QString password;
    QString sender;

    bool complete() const { return !host.isEmpty() && !user.isEmpty() && !password.isEmpty() && !sender.isEmpty(); }

    // The "MailRelay" section of the program's settings.
    static ZtMailRelay read();
    // The sealed form of a secret of any length, and back (empty when the
    // form is not one).
    static QString seal(const QString& clear);
    static QString unseal(const QString& stored);
    static bool isSealed(const QString& stored);
};

// A mail test's data with the relay account in place of "Auto": for the
// mail tests 412, 413 and 427 whose "SMTP", "username" and "SendEmailPW"
// are all exactly "Auto". A "SendEmail" without "@" becomes that sender
// name with the relay's address, cut to 255 bytes of whole UTF-8
// characters. True when the data changed.
bool ztApplyMailRelay(int subType, Json::Value& data, const ZtMailRelay& relay);
