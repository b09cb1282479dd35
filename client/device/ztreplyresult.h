// What a device's HTTP-API reply says of the work it was asked to do: one
// reader for every page, so that each refusal form the device speaks (a
// scalar non-zero "Result", a "Result" array with a non-zero entry, no
// "Result" at all, a "Result" that is not a number) reads as a refusal and
// none of them as done. HTTP errors and closed connections never reach it:
// their callers have no reply to read.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

struct ReplyResult {
    enum Kind {
        Done,     // "Result" 0, or an array of zeros
        Refused,  // a non-zero code, scalar or in the array
        Missing,  // no "Result": nothing says the work was done
        Malformed // a "Result" that is neither a number nor an array of numbers
    };
    Kind kind = Missing;
    // The first non-zero code (the scalar, or the array's first failing entry).
    qint64 code = 0;
    // The array's entries, one per item asked for; empty for a scalar.
    QVector<qint64> entries;
    bool isArray = false;

    bool ok() const { return kind == Done; }
    // Entry i of an array answered 0. A scalar or missing "Result" says
    // nothing of single entries, so none of them counts as done.
    bool entryOk(int i) const { return isArray && i >= 0 && i < entries.size() && entries[i] == 0; }
    // An array of exactly n entries, each 0.
    bool allEntriesOk(int n) const;

    // Reads data["Result"]; `data` is the reply's "data" object.
    static ReplyResult read(const QJsonObject& data);
    // Reads reply["data"]["Result"], or reply["Result"] when the reply has
    // no "data" object (some replies carry it at the top).
    static ReplyResult readReply(const QJsonObject& reply);
    // What to tell of a refused reply: the device's own words ("reason" at
    // the top or in "data") where it gives them, else `failure` with the
    // refusal's code.
    static QString refusalText(const QJsonObject& reply, const QString& failure);
    // The reply's own word says the work failed ("result": "failed"), whatever
    // its "Result" says.
    static bool failedWord(const QJsonObject& reply);
    // A read's reply refused: the word "failed", or a "Result" in its "data"
    // (where the device adds one) that is not 0.
    static bool readRefused(const QJsonObject& reply);
};
