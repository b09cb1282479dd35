#include "ztjsonparse.h"

#include <QJsonArray>
#include <QJsonObject>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// Qt refuses deeper texts too.
constexpr int kMaxDepth = 1024;

constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
// The scan only looks for a key given twice: the text it passes goes to
// Qt's parser, which checks the encoding itself (and the road for a text
// with a key twice parses with kParseFlags).
constexpr unsigned kScanFlags = rapidjson::kParseIterativeFlag;

// Finds whether any object of the text names a key twice, without building
// anything: the keys of each open object by hash (a collision only sends the
// text down the slower, equally right road). The few keys of a usual object
// are compared in a row; a large object's go into a hash set.
class DuplicateScan : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DuplicateScan> {
public:
    bool duplicate = false;

    bool StartObject()
    {
        if (++open_ > int(keys_.size()))
            keys_.emplace_back();
        Keys& k = keys_[size_t(open_ - 1)];
        k.few.clear();
        k.many.clear();
        return true;
    }
    bool Key(const char* s, rapidjson::SizeType n, bool)
    {
        if (!keys_[size_t(open_ - 1)].insert(std::hash<std::string_view>()(std::string_view(s, n)))) {
            duplicate = true;
            return false; // nothing more to learn
        }
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        --open_;
        return true;
    }

private:
    struct Keys {
        static constexpr size_t kFew = 32;
        std::vector<size_t> few;
        std::unordered_set<size_t> many;
        // False when the hash was there already.
        bool insert(size_t h)
        {
            if (!many.empty())
                return many.insert(h).second;
            for (size_t seen : few)
                if (seen == h)
                    return false;
            if (few.size() < kFew) {
                few.push_back(h);
                return true;
            }
            many.insert(few.begin(), few.end());
            return many.insert(h).second;
        }
    };
    std::vector<Keys> keys_;
    int open_ = 0;
};

bool toQt(const rapidjson::Value& v, int depth, QJsonValue* out)
{
    if (depth > kMaxDepth)
        return false;
    switch (v.GetType()) {
    case rapidjson::kNullType:
        *out = QJsonValue(QJsonValue::Null);
        return true;
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        *out = QJsonValue(v.GetBool());
        return true;
    case rapidjson::kStringType:
        *out = QJsonValue(QString::fromUtf8(v.GetString(), int(v.GetStringLength())));
        return true;
    case rapidjson::kNumberType:
        // Whole numbers within 2^53 stay exact; beyond it this road gives a
        // double where Qt's parser keeps the integer (QJsonValue has no
        // exact form of its own for them).
        *out = v.IsInt64() ? QJsonValue(qint64(v.GetInt64())) : QJsonValue(v.GetDouble());
        return true;
    case rapidjson::kArrayType: {
        QJsonArray a;
        for (const rapidjson::Value& e : v.GetArray()) {
            QJsonValue q;
            if (!toQt(e, depth + 1, &q))
                return false;
            a.append(q);
        }
        *out = a;
        return true;
    }
    case rapidjson::kObjectType: {
        QJsonObject o;
        for (const auto& m : v.GetObject()) {
            QJsonValue q;
            if (!toQt(m.value, depth + 1, &q))
                return false;
            o.insert(QString::fromUtf8(m.name.GetString(), int(m.name.GetStringLength())), q); // the last wins
        }
        *out = o;
        return true;
    }
    }
    return false;
}

void fail(QJsonParseError* error, QJsonParseError::ParseError kind, int offset)
{
    if (error) {
        error->error = kind;
        error->offset = offset;
    }
}

// The text as Qt's parser reads it, in the form the scan takes: a raw
// control character inside a string as its escape, an escape Qt takes
// leniently ("\\a" reads "a") as the character itself. Either would stop
// the scan while Qt's parser goes on, and miss a key given twice after it.
QByteArray asQtReadsIt(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    bool inString = false, escaped = false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (escaped) {
            escaped = false;
            if (!std::strchr("\"\\/bfnrtu", c) || c == 0) {
                out.chop(1); // the backslash
                if (u < 0x20) {
                    out += "\\u00";
                    out += "0123456789abcdef"[u >> 4];
                    out += "0123456789abcdef"[u & 15];
                } else {
                    out += c;
                }
                continue;
            }
            out += c;
            continue;
        }
        if (inString && u < 0x20) {
            out += "\\u00";
            out += "0123456789abcdef"[u >> 4];
            out += "0123456789abcdef"[u & 15];
            continue;
        }
        out += c;
        if (inString && c == '\\')
            escaped = true;
        else if (c == '"')
            inString = !inString;
    }
    return out;
}

// Whether the scan read the whole text, and whether it found a key twice.
struct Scan {
    bool complete = false;
    bool duplicate = false;
};

Scan scanText(const QByteArray& text)
{
    DuplicateScan scan;
    rapidjson::Reader reader;
    rapidjson::MemoryStream ms(text.constData(), size_t(text.size()));
    const rapidjson::ParseResult r = reader.Parse<kScanFlags>(ms, scan);
    return {!r.IsError() || scan.duplicate, scan.duplicate};
}

} // namespace

QJsonDocument parseDeviceJson(const QByteArray& original, QJsonParseError* error)
{
    QByteArray text = original;
    Scan scan = scanText(text);
    if (!scan.complete) {
        const QByteArray normal = asQtReadsIt(text);
        if (normal != text) {
            text = normal;
            scan = scanText(text);
        }
    }
    // Qt's parser leaks a key given twice even in a text it then refuses: a
    // text the scan cannot read whole is refused here, without it.
    if (!scan.duplicate && scan.complete)
        return QJsonDocument::fromJson(text, error);
    rapidjson::Document doc;
    doc.Parse<kParseFlags>(text.constData(), size_t(text.size()));
    if (doc.HasParseError()) {
        fail(error, QJsonParseError::IllegalValue, int(doc.GetErrorOffset()));
        return QJsonDocument();
    }
    QJsonValue top;
    if (!(doc.IsObject() || doc.IsArray()) || !toQt(doc, 0, &top)) {
        fail(error, doc.IsObject() || doc.IsArray() ? QJsonParseError::DeepNesting : QJsonParseError::IllegalValue, 0);
        return QJsonDocument();
    }
    fail(error, QJsonParseError::NoError, 0);
    return top.isObject() ? QJsonDocument(top.toObject()) : QJsonDocument(top.toArray());
}
