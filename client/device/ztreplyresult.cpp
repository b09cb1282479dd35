/*
 * Sorts a reply into one of four kinds by its "Result". The static read does the sorting,
 * readReply chooses the object it looks in, and refusalText and readRefused build on these two.
 * The value is returned whole and no state is kept, so the calls may come in any order.
 */
#include "ztreplyresult.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// A code as a 64-bit integer; false for anything that is not a whole number
// (a string, a bool, 2.5, 1e300), which no device sends as a result code.
bool codeOf(const QJsonValue& v, qint64* out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // Whole numbers up to 9.0e15 lie below 2 to the 53rd, where a double holds each one exactly,
    // so the cast loses nothing.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return false;
    *out = static_cast<qint64>(d);
    return true;
}

} // namespace

bool ReplyResult::allEntriesOk(int n) const
{
    // The size check is needed beside the kind: an empty array reads as Done, since no entry in it
    // says otherwise.
    return isArray && kind == Done && entries.size() == n;
}

ReplyResult ReplyResult::read(const QJsonObject& data)
{
    ReplyResult r;
    const QJsonValue v = data.value(QStringLiteral("Result"));
    if (v.isUndefined() || v.isNull()) {
        r.kind = Missing;
        return r;
    }
    if (v.isArray()) {
        r.isArray = true;
        const QJsonArray a = v.toArray();
        r.entries.reserve(a.size());
        // Done holds until the first bad entry, which fixes the kind for good. For example [0, 5,
        // "x", 7] gives Refused with code 5, and its entries still number four.
        r.kind = Done;
        for (const QJsonValue& e : a) {
            qint64 c = 0;
            if (!codeOf(e, &c)) {
                // The placeholder keeps entries in step with the items asked for, and being
                // non-zero it makes entryOk false for this one.
                r.entries.append(std::numeric_limits<qint64>::min());
                if (r.kind == Done)
                    r.kind = Malformed;
                continue;
            }
            r.entries.append(c);
            if (c != 0 && r.kind == Done) {
                r.kind = Refused;
                r.code = c;
            }
        }
        return r;
    }
    qint64 c = 0;
    if (!codeOf(v, &c)) {
        r.kind = Malformed;
        return r;
    }
    r.code = c;
    r.kind = c == 0 ? Done : Refused;
    return r;
}

ReplyResult ReplyResult::readReply(const QJsonObject& reply)
{
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (data.isObject())
        return read(data.toObject());
    return read(reply);
}

QString ReplyResult::refusalText(const QJsonObject& reply, const QString& failure)
{
    QString reason = reply.value(QStringLiteral("reason")).toString();
    if (reason.isEmpty())
        reason = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("reason")).toString();
    if (!reason.isEmpty())
        return reason;
    // Without a reason the code is the only detail: failure "Not saved" and a "Result" of 12 give
    // "Not saved (12)". A Missing or Malformed result has no code to show, so failure stands
    // alone.
    const ReplyResult r = readReply(reply);
    if (r.kind == Refused)
        return failure + QStringLiteral(" (%1)").arg(r.code);
    return failure;
}

bool ReplyResult::failedWord(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("result")).toString() == QLatin1String("failed");
}

bool ReplyResult::readRefused(const QJsonObject& reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // The contains test comes first because read calls an absent "Result" Missing, which is not
    // ok, and a read's reply may well have none. A "Result" of null is present, though, and counts
    // as refused.
    return failedWord(reply) || (data.contains(QStringLiteral("Result")) && !read(data).ok());
}
