// The fast reading of flat packet heads and bodies agrees with jsoncpp on
// every text it accepts, and declines every text it cannot read exactly.
#include <gtest/gtest.h>

#include "HttpAPI/Net/src/flat_json.h"

#include <json/json.h>

#include <memory>
#include <string>

namespace {

bool parse_with_jsoncpp(const std::string& text, Json::Value& v)
{
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &v, nullptr) && v.isObject();
}

} // namespace

TEST(FlatJson, AcceptedTextsReadAsJsoncppReadsThem)
{
    const std::string texts[] = {
        "{\"msg_type\":8}",
        "{\"encrypt_length\":40110}",
        "{}",
        "  {\n  \"msg_type\" : 9,\n  \"result\" : 200\n}\n",
        "{\"encrypt_length\":0,\"result\":401}",
        "{\"result\":-1,\"seq\":4294967296,\"note\":\"plain text\"}",
        "{\"msg_type\":8,\"msg_type\":11}", // a repeated name: the last counts
        "{\"a\":0,\"b\":-0,\"c\":\"\",\"\":5}",
        "{\"big\":999999999999999999,\"neg\":-999999999999999999}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        zt::flat_json fast;
        ASSERT_TRUE(fast.scan(text.data(), text.size()));
        Json::Value v;
        ASSERT_TRUE(parse_with_jsoncpp(text, v));
        EXPECT_GE(fast.size(), v.size());
        for (const std::string& name : v.getMemberNames()) {
            const zt::flat_json_member* m = fast.find(name.c_str());
            ASSERT_NE(m, nullptr) << name;
            if (m->is_int) {
                ASSERT_TRUE(v[name].isIntegral()) << name;
                EXPECT_EQ(m->num, v[name].asInt64()) << name;
            } else {
                ASSERT_TRUE(v[name].isString()) << name;
                EXPECT_EQ(std::string(m->str, m->str_len), v[name].asString()) << name;
            }
        }
        EXPECT_EQ(fast.find("absent"), nullptr);
    }
}

TEST(FlatJson, DeclinesWhatItCannotReadExactly)
{
    const std::string texts[] = {
        "",
        "[1]",
        "{\"msg_type\":8",               // unterminated
        "{\"msg_type\":8}x",             // text after the object
        std::string("{\"msg_type\":8}\0", 15),
        "{\"msg_type\":8.0}",            // fraction
        "{\"msg_type\":8e0}",            // exponent
        "{\"msg_type\":08}",             // leading zero
        "{\"msg_type\":-}",
        "{\"n\":1234567890123456789}",   // more digits than it reads
        "{\"n\":9999999999999999999}",   // ... and more than 64 bits hold
        "{\"n\":-9999999999999999999}",
        "{\"encrypt_length\":99999999999999999999999}",
        "{\"ok\":true}",
        "{\"v\":null}",
        "{\"o\":{\"a\":1}}",             // nesting
        "{\"s\":\"a\\\"b\"}",            // escape
        "{\"k\\u0041\":1}",
        "{\"a\":1,}",                    // trailing comma
        "{\"a\" 1}",
        "/* c */{\"a\":1}",              // comment
        "{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5,\"f\":6,\"g\":7,\"h\":8,\"i\":9,\"j\":10,\"k\":11,"
        "\"l\":12,\"m\":13,\"n\":14,\"o\":15,\"p\":16,\"q\":17}", // more members than it keeps
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        zt::flat_json fast;
        EXPECT_FALSE(fast.scan(text.data(), text.size()));
    }
    zt::flat_json fast;
    EXPECT_FALSE(fast.scan(nullptr, 0));
}
