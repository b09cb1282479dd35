// A fuzz input's JSON text as Qt JSON, parsed by jsoncpp: Qt 5's own parser
// leaks the value of a key given twice, which would end every run in that
// leak rather than in a fault of the code under test.
#pragma once

#include <json/json.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>

namespace fuzzjson {

inline QJsonValue toQt(const Json::Value& v)
{
    switch (v.type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        return v.asDouble();
    case Json::stringValue:
        return QString::fromStdString(v.asString());
    case Json::booleanValue:
        return v.asBool();
    case Json::arrayValue: {
        QJsonArray a;
        for (const Json::Value& e : v)
            a.append(toQt(e));
        return a;
    }
    case Json::objectValue: {
        QJsonObject o;
        for (const std::string& k : v.getMemberNames())
            o.insert(QString::fromStdString(k), toQt(v[k]));
        return o;
    }
    default:
        return QJsonValue();
    }
}

// The text's top object; false when it is not JSON (an empty object then).
inline bool parseObject(const char* begin, const char* end, QJsonObject* out)
{
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 200;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    // Nesting past the stack limit is thrown, not returned: no JSON either.
    try {
        if (!reader->parse(begin, end, &parsed, nullptr))
            return false;
    } catch (const Json::Exception&) {
        return false;
    }
    *out = toQt(parsed).toObject();
    return true;
}

} // namespace fuzzjson
