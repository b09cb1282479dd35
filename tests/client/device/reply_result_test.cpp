// The one reader of a device reply's "Result": every refusal form reads as
// a refusal, and per-entry results only count where the array has them.
#include "ztjsonnumber.h"
#include "ztreplyresult.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

ReplyResult readText(const char* json)
{
    return ReplyResult::readReply(QJsonDocument::fromJson(json).object());
}

} // namespace

TEST(ReplyResult, EachFormOfTheResultReadsAsTheDeviceMeantIt)
{
    struct Case {
        const char* json;
        ReplyResult::Kind kind;
        qint64 code;
    } cases[] = {
        {R"({"data":{"Result":0}})", ReplyResult::Done, 0},
        {R"({"data":{"Result":[0,0,0]}})", ReplyResult::Done, 0},
        {R"({"data":{"Result":[]}})", ReplyResult::Done, 0},
        {R"({"data":{"Result":5}})", ReplyResult::Refused, 5},
        {R"({"data":{"Result":-1}})", ReplyResult::Refused, -1},
        {R"({"data":{"Result":[0,7,3]}})", ReplyResult::Refused, 7},
        {R"({"data":{}})", ReplyResult::Missing, 0},
        {R"({"data":{"Result":null}})", ReplyResult::Missing, 0},
        {R"({})", ReplyResult::Missing, 0},
        {R"({"data":{"Result":"0"}})", ReplyResult::Malformed, 0},
        {R"({"data":{"Result":true}})", ReplyResult::Malformed, 0},
        {R"({"data":{"Result":2.5}})", ReplyResult::Malformed, 0},
        {R"({"data":{"Result":1e300}})", ReplyResult::Malformed, 0},
        {R"({"data":{"Result":[0,"x"]}})", ReplyResult::Malformed, 0},
        {R"({"data":{"Result":{"a":0}}})", ReplyResult::Malformed, 0},
        // A reply that carries its result at the top, with no "data".
        {R"({"Result":0})", ReplyResult::Done, 0},
        {R"({"Result":3})", ReplyResult::Refused, 3},
    };
    for (const Case& c : cases) {
        const ReplyResult r = readText(c.json);
        EXPECT_EQ(r.kind, c.kind) << c.json;
        EXPECT_EQ(r.code, c.code) << c.json;
        EXPECT_EQ(r.ok(), c.kind == ReplyResult::Done) << c.json;
    }
}

TEST(ReplyResult, EntriesCountOnlyWhereTheArrayAnswersThem)
{
    const ReplyResult mixed = readText(R"({"data":{"Result":[0,4,0]}})");
    EXPECT_TRUE(mixed.entryOk(0));
    EXPECT_FALSE(mixed.entryOk(1));
    EXPECT_TRUE(mixed.entryOk(2));
    EXPECT_FALSE(mixed.entryOk(3)); // asked for four, answered three
    EXPECT_FALSE(mixed.allEntriesOk(3));

    const ReplyResult all = readText(R"({"data":{"Result":[0,0]}})");
    EXPECT_TRUE(all.allEntriesOk(2));
    EXPECT_FALSE(all.allEntriesOk(3)); // a shorter array leaves one unanswered

    // A scalar 0 says the request went through, not which entries did.
    const ReplyResult scalar = readText(R"({"data":{"Result":0}})");
    EXPECT_TRUE(scalar.ok());
    EXPECT_FALSE(scalar.entryOk(0));
    EXPECT_FALSE(scalar.allEntriesOk(1));
}

// Integers a device sends are JSON doubles; one beyond any integer's range
// must read bounded, never through an undefined conversion.
TEST(ReplyResult, AWholeNumberReadsBoundedWhateverTheDeviceSent)
{
    struct Case {
        const char* json;
        qint64 want;
    } cases[] = {
        {R"([42])", 42},
        {R"([-7])", -7},
        {R"([2.9])", 2},
        {R"([-2.9])", -2},
        {R"([4294967296])", 4294967296LL},
        {R"([1e300])", 9007199254740992LL},
        {R"([-1e300])", -9007199254740992LL},
        {R"(["12"])", 0},
        {R"([true])", 0},
        {R"([null])", 0},
        {R"([{}])", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonWhole(QJsonDocument::fromJson(c.json).array().at(0)), c.want) << c.json;
}
