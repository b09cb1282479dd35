// The built-in web client's exports that the program writes for it: its
// tables as a spreadsheet, and the file of a device's configuration export.
#pragma once

#include <QString>

#include <json/json.h>

#include <functional>

class ZtXlsxDocument;

namespace ztwebexport {

constexpr int kConfigExportPage = 161121;
// Answer codes of the client's table.
constexpr int kCodeSuccess = 0, kCodeParamErr = 1, kCodeUnknownErr = 3;

// A file name the client may give: not empty, no "/" and no control
// character, so the file lands in its folder under the name it shows.
bool plainFileName(const QString& name);

// "Path/FileName.xlsx" with the name cut before its first "."; empty when
// the name is not plain.
QString excelPath(const QString& folder, const QString& fileName);

// Fills the first sheet from the request's "FileData" by its "ExcelType"
// layout; every cell a text.
void fillExcel(const Json::Value& request, ZtXlsxDocument& doc);

// The spreadsheet of a request (msgID 109): "Code" 0 when it was saved.
// folderChosen says whether the operator chose "Path" in this window.
int exportExcel(const Json::Value& request, const std::function<bool(const QString&)>& folderChosen);

// The text a row member becomes in a cell.
QString cellText(const Json::Value& member);

// A configuration export query rewritten for the file the operator chose:
// its "data" names that file's folder and name. False when the query's
// "data" is not a JSON object or the chosen name is not plain.
bool configExportRequest(Json::Value& request, const QString& chosenPath, QString& replacement);
// The folder the query's "data" names ("filePath"), to open the dialog in;
// false when "data" is not a JSON object.
bool configExportFolder(const Json::Value& request, QString& folder);

} // namespace ztwebexport
