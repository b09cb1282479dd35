// The face request hub's routing of a device's reply and the reader of a
// reply's "Result": the input's first byte is the transport's result, the
// rest the reply's text. Whatever the device sent, a reply the reader calls
// a refusal never reaches a page as a success, and one the reader calls
// done is never said as a failure.
#include "facereplyroute.h"
#include "ztreplyresult.h"

#include "fuzz_qtjson.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const int status = data[0] % 4;
    // jsoncpp, not Qt's parser: see fuzz_qtjson.h.
    const char* text = reinterpret_cast<const char*>(data + 1);
    QJsonObject reply;
    fuzzjson::parseObject(text, text + (size - 1), &reply);
    const QJsonObject body = reply.value(QStringLiteral("data")).toObject();

    const ReplyResult r = ReplyResult::readReply(reply);
    const ReplyResult inData = ReplyResult::read(body);
    // The entries answer item by item: each one the reader counts as done is 0.
    for (int i = -1; i <= r.entries.size(); ++i)
        if (r.entryOk(i) && r.entries.at(i) != 0)
            std::abort();
    if (r.allEntriesOk(r.entries.size()) && !r.ok())
        std::abort();
    if (r.ok() && r.code != 0)
        std::abort();
    if (!r.isArray && !r.entries.isEmpty())
        std::abort();

    for (bool check : {true, false}) {
        const FaceReplyRouting to = routeFaceReply(reply, status, check);
        const bool failed = to.route == FaceReplyRoute::Failed || to.route == FaceReplyRoute::QuietFailure;
        if (status != 0 && !failed)
            std::abort(); // a transport failure never reads as an answer
        if (!inData.isArray && (inData.kind == ReplyResult::Refused || inData.kind == ReplyResult::Malformed) && !failed)
            std::abort(); // a scalar refusal never reaches a page
        if (status == 0 && inData.ok() && failed)
            std::abort(); // a done reply is never said as failed
        if (!check && to.route == FaceReplyRoute::Failed)
            std::abort(); // nobody waits on it: nothing is said
    }
    const QMap<qint64, QJsonObject> groups = faceGroupsOf(body);
    if (groups.size() > body.value(QStringLiteral("Group")).toArray().size())
        std::abort();
    return 0;
}
