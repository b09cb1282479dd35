/*
 * Carries out two kinds of export request from the web client. For a table, exportExcel checks the
 * request, has the folder confirmed, builds the path, lets fillExcel write the cells and saves the
 * document. For a device configuration, configExportFolder reads the proposed folder and
 * configExportRequest puts the chosen file into the query. Both config functions unpack "data",
 * which is JSON text held in a string inside the request.
 */
#include "ztwebexport.h"

#include "ztxlsxdocument.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace ztwebexport {

namespace {

std::string compact(const Json::Value& v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

// Gives a null value for a missing key or a non-object, so callers can look up members of
// unchecked input; indexing an array by key would be an error in jsoncpp. The result refers into v
// and must not outlive it.
const Json::Value& member(const Json::Value& v, const char* key)
{
    return v.isObject() ? v[key] : Json::Value::nullSingleton();
}

// A count the client sends; anything but a number reads 0.
Json::ArrayIndex count(const Json::Value& v)
{
    // Zero, a negative number and a fraction such as 2.5 also give 0. The upper bound keeps the
    // result within int, which fillExcel casts its row numbers to.
    if (v.isIntegral() && v.asLargestInt() > 0)
        return Json::ArrayIndex(std::min<Json::LargestInt>(v.asLargestInt(), 0x7FFFFFFF));
    return 0;
}

QString text(const Json::Value& v)
{
    return v.isString() ? QString::fromStdString(v.asString()) : QString();
}

bool parseObject(const Json::Value& data, Json::Value& out)
{
    if (!data.isString())
        return false;
    Json::CharReaderBuilder b;
    b["allowComments"] = true;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    const std::string& t = data.asString();
    // Valid JSON that is not an object, such as [1], fails too.
    return r->parse(t.data(), t.data() + t.size(), &out, nullptr) && out.isObject();
}

} // namespace

bool plainFileName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString excelPath(const QString& folder, const QString& fileName)
{
    if (!plainFileName(fileName))
        return QString();
    // Cuts at the first dot, not the last: "log.2.csv" in folder "/tmp" gives "/tmp/log.xlsx".
    const int dot = fileName.indexOf(QLatin1Char('.'));
    return folder + QLatin1Char('/') + (dot >= 0 ? fileName.left(dot) : fileName) + QStringLiteral(".xlsx");
}

QString cellText(const Json::Value& v)
{
    if (v.isNull())
        return QString();
    if (v.isString())
        return QString::fromStdString(v.asString());
    if (v.isBool())
        return v.asBool() ? QStringLiteral("true") : QStringLiteral("false");
    // The whole-number tests come before the general one, so 3.0 is written as "3". The unsigned
    // test then catches values too large for a signed 64-bit integer, and what is left for
    // isNumeric are the other doubles.
    if (v.isInt64())
        return QString::number(v.asInt64());
    if (v.isUInt64())
        return QString::number(v.asUInt64());
    if (v.isNumeric())
        return QString::fromStdString(v.asString());
    // Arrays and objects as their JSON text.
    return QString::fromStdString(compact(v));
}

void fillExcel(const Json::Value& request, ZtXlsxDocument& doc)
{
    const Json::Value& rows = member(request, "FileData");
    if (!rows.isArray())
        return;
    const Json::Value& kind = member(request, "ExcelType");
    const int layout = kind.isIntegral() ? kind.asInt() : 0;
    // Rows beyond what the client sent would all be empty.
    const Json::ArrayIndex rowCount = count(member(request, "FileRow"));
    const auto put = [&](int row, int column, const Json::Value& object, const char* key) {
        doc.write(row, column, cellText(member(object, key)));
    };
    if (layout == 3) {
        // The client counts one more row and column than it wants written.
        const int columns = int(std::min<Json::ArrayIndex>(count(member(request, "FileCol")), 16385));
        // With FileRow 3 and FileCol 6 this fills sheet rows 1 and 2 from entries 0 and 1, and
        // columns 1 to 5 from "starttime", "endtime", "0", "1" and "summary". The size test ends
        // the loop early when fewer entries came than FileRow claims.
        for (Json::ArrayIndex r = 1; r < rowCount && r - 1 < rows.size(); ++r) {
            const Json::Value& o = rows[r - 1];
            for (int c = 1; c <= columns - 1; ++c) {
                // Tested first so that the last column is the summary even in a narrow table: with
                // FileCol 2 the single column written is "summary", not "starttime".
                if (c == columns - 1)
                    put(int(r), c, o, "summary");
                else if (c == 1)
                    put(int(r), c, o, "starttime");
                else if (c == 2)
                    put(int(r), c, o, "endtime");
                else
                    put(int(r), c, o, std::to_string(c - 3).c_str());
            }
        }
        return;
    }
    static const char* const log[] = {"time", "oper", "info"};
    static const char* const channelLog[] = {"ch", "type", "time", "oper", "rec", "ip"};
    static const char* const counts[] = {"time", "num"};
    const char* const* keys = counts;
    int n = 2;
    if (layout == 1) {
        keys = log;
        n = 3;
    } else if (layout == 2) {
        keys = channelLog;
        n = 6;
    }
    // Here FileRow is the real number of rows, unlike in layout 3: FileRow 2 with five entries
    // writes sheet rows 1 and 2. Entries and keys count from 0, sheet cells from 1.
    for (Json::ArrayIndex r = 0; r < rowCount && r < rows.size(); ++r)
        for (int c = 0; c < n; ++c)
            put(int(r) + 1, c + 1, rows[r], keys[c]);
}

int exportExcel(const Json::Value& request, const std::function<bool(const QString&)>& folderChosen)
{
    const Json::Value& path = member(request, "Path");
    const Json::Value& name = member(request, "FileName");
    // "FileData" only has to be present here; when it is not an array, fillExcel writes no cell.
    if (!path.isString() || !name.isString() || member(request, "FileData").isNull())
        return kCodeParamErr;
    const QString folder = text(path);
    // Only a folder the operator chose in this window's own dialog.
    if (folder.isEmpty() || !folderChosen || !folderChosen(folder))
        return kCodeParamErr;
    const QString target = excelPath(folder, text(name));
    if (target.isEmpty())
        return kCodeParamErr;
    ZtXlsxDocument doc;
    fillExcel(request, doc);
    // A failed save gives the same code as a bad request, so the client cannot tell the two apart.
    return doc.saveAs(target) ? kCodeSuccess : kCodeParamErr;
}

bool configExportFolder(const Json::Value& request, QString& folder)
{
    Json::Value data;
    if (!parseObject(member(request, "data"), data))
        return false;
    // A missing or non-text "filePath" still returns true, with an empty folder.
    folder = text(data["filePath"]);
    return true;
}

bool configExportRequest(Json::Value& request, const QString& chosenPath, QString& replacement)
{
    Json::Value data;
    // The object test must come first, because request["data"] is only valid on an object or null.
    if (!request.isObject() || !parseObject(request["data"], data))
        return false;
    const QFileInfo chosen(chosenPath);
    if (chosenPath.isEmpty() || !plainFileName(chosen.fileName()))
        return false;
    // The export lands where the operator chose, not in the folder the
    // client proposed.
    data["filePath"] = chosen.absolutePath().toStdString();
    // A chosen "/home/u/cfg.bin" gives filePath "/home/u" and fileName "cfg.bin"; the other
    // members of "data" stay as the client sent them.
    data["fileName"] = chosen.fileName().toStdString();
    // Stored as text again, the form "data" arrived in. The caller's request is changed as well as
    // replacement, which is written only on success.
    request["data"] = compact(data);
    replacement = QString::fromStdString(compact(request));
    return true;
}

} // namespace ztwebexport
