// The web client's parts that need no web view, in process: the edition
// table, its spreadsheets read back by openpyxl, the configuration export's
// request, the local picture server read by curl and split by Python (its
// JPEG parts checked with identify). The camera parameter file writer has
// a file of its own.
#include "webclient_test_support.h"
#include "ztwebexport.h"
#include "ztxlsxdocument.h"
#include "ztwebclientdef.h"
#include "ztwebserver.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

using webtest::pump;
using webtest::settle;

// A one-coloured picture encoded in memory. The pictures in these tests are told apart by their
// width and height, so the colour matters little and JPEG loss does no harm.
QByteArray jpeg(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG");
    return out;
}

// --- the edition table -------------------------------------------------------

TEST(WebClientTypeTable, NamesGiveTheirRowAndEveryOtherTheNeutralEdition)
{
    ZTWebClientDef* t = ZTWebClientDef::instance();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ZTWebClientDef::instance(), t);
    ASSERT_EQ(t->count(), 287);
    // The expected rows come from the source tree, found through ZT_TEST_SOURCE_DIR. A row's
    // position is its type number, and dropping empty parts keeps the final line feed from adding
    // a 288th row.
    QFile f(qEnvironmentVariable("ZT_TEST_SOURCE_DIR") + QStringLiteral("/res/webclient/editions.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 287);
    // The match is exact: a lower-case name, a space before or after it, an empty name and an
    // unknown one all give 23, the row of NEUTRAL.
    const struct {
        QString name;
        int type;
    } cases[] = {
        {rows.first(), 0},
        {rows.last(), 286},
        {QStringLiteral("NEUTRAL"), 23},
        {rows.at(99), 99}, // the repeated name: its first row
        {QStringLiteral("VANTIC"), rows.indexOf(QStringLiteral("VANTIC"))},
        {QStringLiteral("ALTLOOK"), rows.indexOf(QStringLiteral("ALTLOOK"))},
        {rows.first().toLower(), 23},
        {QStringLiteral(" ") + rows.first(), 23},
        {rows.first() + QStringLiteral(" "), 23},
        {QString(), 23},
        {QStringLiteral("NO SUCH EDITION"), 23},
    };
    // Makes sure the repeated name is really repeated. Rows 99 and 134 hold the same text, so the
    // answer 99 in the table proves that the first row wins.
    EXPECT_EQ(rows.at(99), rows.at(134));
    // indexOf gives -1 for a name that is gone, and the table above would then expect -1 as a
    // type. This check names the cause.
    EXPECT_GE(rows.indexOf(QStringLiteral("VANTIC")), 0);
    for (const auto& c : cases)
        EXPECT_EQ(t->getClientType(c.name), c.type) << c.name.toStdString();
    // Every row is an upper-case name of 2 to 18 characters.
    for (const QString& r : rows)
        EXPECT_TRUE(QRegExp(QStringLiteral("[A-Z0-9_ -]{2,18}")).exactMatch(r)) << r.toStdString();
}

// --- the spreadsheet exports -------------------------------------------------

Json::Value json(const char* text)
{
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

// Every cell of the first sheet as openpyxl reads it: "A1" -> text, and
// whether every cell is a string.
QMap<QString, QString> readBack(const QString& path, bool* allText)
{
    // An independent reader judges the file, not the code that wrote it. Empty cells are skipped,
    // and data_type tells a string ("s") from a number or a formula, which the text alone would
    // not show.
    const QString script = QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
cells = {}
types = set()
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            cells[c.coordinate] = c.value
            types.add(c.data_type)
print(json.dumps({"cells": cells, "types": sorted(types)}))
)");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    QMap<QString, QString> out;
    // On a failure allText is left as the caller set it. The caller starts with false, so its
    // check fails too and an unread file cannot pass as a sheet full of text.
    if (!py.waitForFinished(60000) || py.exitCode() != 0) {
        ADD_FAILURE() << py.readAllStandardError().toStdString();
        return out;
    }
    const QJsonObject o = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    const QJsonObject cells = o.value(QStringLiteral("cells")).toObject();
    // A cell that comes back as a number gets a marker text, so the number 12 and the text "12" do
    // not compare equal.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        out.insert(it.key(), it.value().isString() ? it.value().toString() : QStringLiteral("<not text>"));
    const QVariantList types = o.value(QStringLiteral("types")).toArray().toVariantList();
    *allText = types.isEmpty() || types == QVariantList{QStringLiteral("s")};
    return out;
}

TEST(WebExcel, LayoutsWriteTheirColumnsAsTextReadBackByOpenpyxl)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString longText(40000, QLatin1Char('x'));
    // Each request names a file of its own, since all of them are written to the same folder. The
    // layout picks the keys that become columns: layout 1 takes time, oper and info, so "extra" is
    // dropped, the null "oper" leaves B2 empty, and true becomes the text "true".
    const struct {
        const char* name;
        std::string request; // without Path
        const char* file;
        // The whole sheet is listed, so a cell too many fails as well. For layout 3 the counts are
        // one more than what is written: FileRow 4 gives three rows, and FileCol 5 gives four
        // columns, starttime, endtime, "0" and summary. With either count at 1 nothing is left and
        // the sheet is empty. Layout 5 and a missing layout both give time and num.
        std::vector<std::pair<const char*, QString>> cells;
    } cases[] = {
        {"device log", R"({"FileName":"log.2024.txt","ExcelType":1,"FileRow":2,"FileData":[
            {"time":"2026-01-02 03:04:05","oper":"=1+2","info":12},
            {"time":true,"oper":null,"info":1.5,"extra":"x"}]})",
         "log.xlsx",
         {{"A1", "2026-01-02 03:04:05"}, {"B1", "=1+2"}, {"C1", "12"}, {"A2", "true"}, {"C2", "1.5"}}},
        {"device log with channels", R"({"FileName":"report","ExcelType":2,"FileRow":1,"FileData":[
            {"ch":"CH1","type":"Alarm","time":"t","oper":"o","rec":1,"ip":"10.0.0.5"}]})",
         "report.xlsx",
         {{"A1", "CH1"}, {"B1", "Alarm"}, {"C1", "t"}, {"D1", "o"}, {"E1", "1"}, {"F1", "10.0.0.5"}}},
        {"face statistics", R"({"FileName":"faces","ExcelType":3,"FileRow":4,"FileCol":5,"FileData":[
            {"starttime":"Start","endtime":"End","0":"Hour 0","summary":"Sum"},
            {"starttime":"08:00","endtime":"09:00","0":7,"1":"unused","summary":7},
            {"starttime":"09:00","endtime":"10:00","0":[1,2],"summary":{"n":3}},
            {"starttime":"never written"}]})",
         "faces.xlsx",
         {{"A1", "Start"}, {"B1", "End"}, {"C1", "Hour 0"}, {"D1", "Sum"},
          {"A2", "08:00"}, {"B2", "09:00"}, {"C2", "7"}, {"D2", "7"},
          {"A3", "09:00"}, {"B3", "10:00"}, {"C3", "[1,2]"}, {"D3", "{\"n\":3}"}}},
        {"a layout not in the table", R"({"FileName":"counts","ExcelType":5,"FileRow":9,"FileData":[
            {"time":"10:00","num":-4,"info":"not a column"}]})",
         "counts.xlsx", {{"A1", "10:00"}, {"B1", "-4"}}},
        {"no layout", R"({"FileName":"smart","FileRow":1,"FileData":[{"time":"t0","num":"n0"},{"time":"late"}]})",
         "smart.xlsx", {{"A1", "t0"}, {"B1", "n0"}}},
        {"no rows", R"({"FileName":"empty1","ExcelType":1,"FileRow":0,"FileData":[{"time":"t"}]})", "empty1.xlsx", {}},
        {"face statistics of one row", R"({"FileName":"empty3","ExcelType":3,"FileRow":1,"FileCol":5,"FileData":[{"starttime":"t"}]})",
         "empty3.xlsx", {}},
        {"face statistics of one column", R"({"FileName":"empty4","ExcelType":3,"FileRow":3,"FileCol":1,"FileData":[{"starttime":"t"}]})",
         "empty4.xlsx", {}},
        {"rows that are not objects", R"({"FileName":"odd","ExcelType":1,"FileRow":2,"FileData":["t",5]})",
         "odd.xlsx", {}},
        {"a row count that is text", R"({"FileName":"text","ExcelType":1,"FileRow":"2","FileData":[{"time":"t"}]})",
         "text.xlsx", {}},
    };
    // Stands in for the record of folders the operator picked: the folder has to be equal to this
    // one, not just lie near it.
    const auto chosen = [&](const QString& f) { return f == folder; };
    for (const auto& c : cases) {
        Json::Value request = json(c.request.c_str());
        request["Path"] = folder.toStdString();
        // 0 means the file was written. That holds for the requests without usable rows too: they
        // give a valid workbook with no cells, which openpyxl must still open.
        ASSERT_EQ(ztwebexport::exportExcel(request, chosen), 0) << c.name;
        bool allText = false;
        const QMap<QString, QString> got = readBack(folder + QLatin1Char('/') + QLatin1String(c.file), &allText);
        QMap<QString, QString> want;
        for (const auto& cell : c.cells)
            want.insert(QLatin1String(cell.first), cell.second);
        EXPECT_EQ(got, want) << c.name;
        EXPECT_TRUE(allText) << c.name << ": every cell a string, never a number or formula";
    }

    // A text longer than a cell holds is cut to the limit, characters that
    // XML cannot carry (controls, U+FFFE, U+FFFF, a surrogate without its
    // pair) are left out; a character past U+FFFF stays.
    ZtXlsxDocument doc;
    doc.write(1, 1, longText);
    // The octal escape ends after three digits, so the b stays a letter of its own; a hexadecimal
    // escape would swallow it. The control character goes and the tab stays.
    doc.write(1, 2, QStringLiteral("a\001b\tc"));
    // Builds a string from bare UTF-16 units, because unpaired surrogates cannot be written in a
    // normal string literal.
    auto units = [](std::initializer_list<ushort> u) {
        QString s;
        for (ushort c : u)
            s.append(QChar(c));
        return s;
    };
    doc.write(1, 3, units({'d', 0xFFFE, 'e', 0xFFFF, 'f'}));
    // 0xD800 is followed by h and 0xDC00 by i, so neither has a partner and both are left out.
    // 0xD83D with 0xDE00 is a proper pair, one character past U+FFFF, and stays.
    doc.write(1, 4, units({'g', 0xD800, 'h', 0xDC00, 'i', 0xD83D, 0xDE00}));
    // Rows and columns count from 1, so row 0 does not exist. The write must leave nothing behind,
    // which the count of four cells below confirms.
    doc.write(0, 1, QStringLiteral("outside"));
    ASSERT_TRUE(doc.saveAs(folder + QStringLiteral("/long.xlsx")));
    bool allText = false;
    const QMap<QString, QString> got = readBack(folder + QStringLiteral("/long.xlsx"), &allText);
    EXPECT_EQ(got.value(QStringLiteral("A1")).size(), ZtXlsxDocument::kMaxCellChars);
    EXPECT_EQ(got.value(QStringLiteral("B1")), QStringLiteral("ab\tc"));
    EXPECT_EQ(got.value(QStringLiteral("C1")), QStringLiteral("def"));
    EXPECT_EQ(got.value(QStringLiteral("D1")), units({'g', 'h', 'i', 0xD83D, 0xDE00}));
    EXPECT_EQ(got.size(), 4);
}

TEST(WebExcel, RequestsOutsideAChosenFolderOrWithABadNameAreRefusedUnwritten)
{
    QTemporaryDir dir, other;
    const QString folder = dir.path();
    const auto chosen = [&](const QString& f) { return f == folder; };
    // The valid rest of a request. Most cases below add it and spoil one other thing, so the
    // refusal can have no second cause.
    const std::string rows = R"("ExcelType":1,"FileRow":1,"FileData":[{"time":"t"}])";
    const struct {
        const char* name;
        std::string request;
    } refused[] = {
        {"no path", "{\"FileName\":\"a\"," + rows + "}"},
        {"no file name", "{\"Path\":\"" + folder.toStdString() + "\"," + rows + "}"},
        {"null rows", "{\"Path\":\"" + folder.toStdString() + "\",\"FileName\":\"a\",\"FileData\":null}"},
        {"a folder not chosen", "{\"Path\":\"" + other.path().toStdString() + "\",\"FileName\":\"a\"," + rows + "}"},
        {"a name with a slash", "{\"Path\":\"" + folder.toStdString() + "\",\"FileName\":\"../a\"," + rows + "}"},
        {"a name with a line feed", "{\"Path\":\"" + folder.toStdString() + "\",\"FileName\":\"a\\nb\"," + rows + "}"},
        {"an empty name", "{\"Path\":\"" + folder.toStdString() + "\",\"FileName\":\"\"," + rows + "}"},
        {"a number for a name", "{\"Path\":\"" + folder.toStdString() + "\",\"FileName\":7," + rows + "}"},
    };
    // 1 is the refusal. The same predicate as in the writing test is used, so "a folder not
    // chosen" fails although that folder exists and could be written to.
    for (const auto& r : refused)
        EXPECT_EQ(ztwebexport::exportExcel(json(r.request.c_str()), chosen), 1) << r.name;
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(other.path()).entryList(QDir::Files).isEmpty());

    // A chosen folder gone before the save: "Code" 1, nothing left behind.
    QTemporaryDir gone;
    // The path is copied first, because the folder is removed on the next line and the request
    // still has to name it.
    const QString goneFolder = gone.path();
    gone.remove();
    Json::Value request = json(("{\"FileName\":\"a\"," + rows + "}").c_str());
    request["Path"] = goneFolder.toStdString();
    // This predicate agrees to any folder, so the 1 can come only from the failed save. The
    // exporter must not create the missing folder again either.
    EXPECT_EQ(ztwebexport::exportExcel(request, [&](const QString&) { return true; }), 1);
    EXPECT_FALSE(QFileInfo::exists(goneFolder));

    // The name is cut at its first dot, not its last: "log.2024.txt" becomes log.xlsx. A name
    // without a dot just gets the ending.
    EXPECT_EQ(ztwebexport::excelPath(QStringLiteral("/tmp"), QStringLiteral("log.2024.txt")), QStringLiteral("/tmp/log.xlsx"));
    EXPECT_EQ(ztwebexport::excelPath(QStringLiteral("/tmp"), QStringLiteral("report")), QStringLiteral("/tmp/report.xlsx"));
}

TEST(WebConfigExport, TheQueryNamesTheFolderAndNameTheOperatorChose)
{
    // The "data" member is a string that itself holds JSON, which is why the checks below parse
    // twice.
    const auto request = [](const std::string& data) {
        Json::Value r(Json::objectValue);
        r["message"] = 161121;
        r["optType"] = 0;
        r["type"] = 1000;
        r["data"] = data;
        return r;
    };
    // The chosen path is split at its last slash and replaces whatever the page proposed:
    // "/srv/backups/recorder 1.cfg" gives the folder "/srv/backups" and the file "recorder 1.cfg".
    // A request without a fileName is accepted as well.
    const struct {
        const char* name;
        std::string data;
        QString chosen;
        bool ok;
        const char* folder;
        const char* file;
    } cases[] = {
        {"another folder than proposed", R"({"filePath":"/home/op/proposed","fileName":"dev.bin","x":1})",
         QStringLiteral("/srv/backups/recorder 1.cfg"), true, "/srv/backups", "recorder 1.cfg"},
        {"comments allowed", "{ /* the client's */ \"filePath\":\"/a\" }", QStringLiteral("/b/c"), true, "/b", "c"},
        {"data that is not JSON", "{filePath", QStringLiteral("/b/c"), false, "", ""},
        {"data that is not an object", "[1]", QStringLiteral("/b/c"), false, "", ""},
        {"a name with a control character", R"({"filePath":"/a"})", QStringLiteral("/b/c\u0007"), false, "", ""},
        {"nothing chosen", R"({"filePath":"/a"})", QString(), false, "", ""},
    };
    for (const auto& c : cases) {
        Json::Value r = request(c.data);
        QString replacement;
        ASSERT_EQ(ztwebexport::configExportRequest(r, c.chosen, replacement), c.ok) << c.name;
        if (!c.ok) {
            // A refusal must leave the output empty, so that a caller cannot send half a request
            // on.
            EXPECT_TRUE(replacement.isEmpty()) << c.name;
            continue;
        }
        // The outer object first: its message and type have to survive the rewriting unchanged,
        // since only the folder and the name inside "data" are replaced.
        const QJsonObject o = QJsonDocument::fromJson(replacement.toUtf8()).object();
        EXPECT_EQ(o.value(QStringLiteral("message")).toInt(), 161121) << c.name;
        EXPECT_EQ(o.value(QStringLiteral("type")).toInt(), 1000) << c.name;
        const QJsonObject d = QJsonDocument::fromJson(o.value(QStringLiteral("data")).toString().toUtf8()).object();
        EXPECT_EQ(d.value(QStringLiteral("filePath")).toString(), QLatin1String(c.folder)) << c.name;
        EXPECT_EQ(d.value(QStringLiteral("fileName")).toString(), QString::fromUtf8(c.file)) << c.name;
    }
    QString folder;
    // The proposed folder is read from the same nested string, and data that does not parse gives
    // false.
    EXPECT_TRUE(ztwebexport::configExportFolder(request(R"({"filePath":"/home/op"})"), folder));
    EXPECT_EQ(folder, QStringLiteral("/home/op"));
    EXPECT_FALSE(ztwebexport::configExportFolder(request("nope"), folder));
}

// --- the picture server ------------------------------------------------------

struct Client {
    // The receiving lambda below holds this object's address, so a Client must stay where it was
    // made. A collection of them therefore stores pointers.
    QTcpSocket s;
    QByteArray got;
    explicit Client(quint16 port)
    {
        // All bytes since the connection opened are gathered in one buffer. Tests compare it
        // whole, or remember its size and look at what came after.
        QObject::connect(&s, &QTcpSocket::readyRead, [this] { got += s.readAll(); });
        s.connectToHost(QHostAddress::LocalHost, port);
    }
    bool up() { return pump([this] { return s.state() == QAbstractSocket::ConnectedState; }); }
    // Waits longer than up() does, because the server closes some connections only after a delay
    // of its own.
    bool closed() { return pump([this] { return s.state() == QAbstractSocket::UnconnectedState; }, 10000); }
    // The built-in client's request line, the server's token in its path.
    void ask(const ztWebServer& server, int t)
    {
        s.write(QStringLiteral("GET /%1/action?ch=1,streamType=0,w=300,h=250,t=%2,end HTTP/1.1\r\n\r\n")
                    .arg(server.token())
                    .arg(t)
                    .toLatin1());
        s.flush();
    }
};

// The stream's head has no Content-Length because the body never ends. The tests compare it byte
// for byte, so an added header field fails them.
const QByteArray kHead = "HTTP/1.1 200 OK\r\n"
                         "Connection: Keep-Alive\r\n"
                         "Content-Type: multipart/x-mixed-replace; boundary=ThisRandomString\r\n"
                         "\r\n";
// A refusal is complete in itself: no body, and the connection is closed after it. Comparing the
// whole reply also shows that nothing of a stream was sent before it.
const QByteArray kForbidden = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
const QByteArray kBusy = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

TEST(WebPictureServer, RequestLinesAsATable)
{
    ztWebServer server(nullptr);
    ASSERT_NE(server.listenPort(), 0);
    const QByteArray token = server.token().toLatin1();
    ASSERT_EQ(token.size(), 32);
    EXPECT_NE(ztWebServer(nullptr).token().toLatin1(), token) << "each server draws its own";
    QSignalSpy streams(&server, &ztWebServer::startStream);
    // One connection serves the whole table, so the rows depend on their order: a line begun in
    // one row is finished by the next.
    Client c(server.listenPort());
    ASSERT_TRUE(c.up());
    // "@" stands for "/" and the token.
    const struct {
        const char* bytes;
        bool emits;
        // The width and height are the server's state after the row, not the row's own values. A
        // row that is ignored repeats the sizes before it. A size of 0 also keeps the old value:
        // 352 x 288 at the start, and h=0 after 48 leaves 48. Numbers that cannot be read, or are
        // missing, count as 0 for the channel and the type.
        int ch, type, w, h;
    } cases[] = {
        {"GET @/action?ch=0,streamType=2,w=0,h=0,t=1,end HTTP/1.1\r\n\r\n", true, 0, 2, 352, 288},
        {"GET @/action?ch=3,streamType=1,w=300,h=250,t=1700000000000,end HTTP/1.1\r\n", true, 3, 1, 300, 250},
        {"GET @/action?ch=3,streamType=1,w=300,h=250,t=1 HTTP/1.1\r\n", false, 0, 0, 300, 250},
        // A line not complete yet asks nothing; its end, in the next segment, completes it.
        {"GET @/action?ch=5,streamType=1,w=64,h=48,end", false, 0, 0, 300, 250},
        {" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", true, 5, 1, 64, 48},
        {"GET @/other?ch=5,streamType=1,w=64,h=48,end\r\n", false, 0, 0, 64, 48},
        {"GET @/action?ch=x,streamType=,w=64,h=0,end\r\n", true, 0, 0, 64, 48},
        {"GET @/action?ch=7=9,end\r\n", true, 7, 0, 64, 48},
        // A line with a zero byte is not read.
        {"GET @/action?ch=2,streamType=0,w=10,h=20,end", false, 0, 0, 64, 48},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.bytes);
        streams.clear();
        QByteArray b(k.bytes);
        b.replace("@", "/" + token);
        // A zero byte would end the string literal in the table, so it is added here with an
        // explicit length of 3. The last row is the one that contains "ch=2,".
        if (b.contains("ch=2,"))
            b += QByteArray("\0\r\n", 3);
        c.s.write(b);
        c.s.flush();
        if (k.emits) {
            ASSERT_TRUE(pump([&] { return streams.size() == 1; }));
            EXPECT_EQ(streams.at(0).at(0).toInt(), k.ch);
            EXPECT_EQ(streams.at(0).at(1).toInt(), k.type);
        } else {
            // Nothing happens that could be waited for, so the test gives the server a fixed time
            // and then checks that it stayed silent.
            settle(150);
            EXPECT_EQ(streams.size(), 0);
        }
        EXPECT_EQ(server.maxWidth(), k.w);
        EXPECT_EQ(server.maxHeight(), k.h);
    }
    settle(100);
    // startStream on its own sends nothing back. The head goes out when sendHttpHeader is called,
    // which has not happened yet.
    EXPECT_TRUE(c.got.isEmpty()) << "an ignored or unanswered request got a reply";
    // The same request twice on one connection asks twice.
    streams.clear();
    c.ask(server, 1);
    ASSERT_TRUE(pump([&] { return streams.size() == 1; }));
    c.ask(server, 2);
    ASSERT_TRUE(pump([&] { return streams.size() == 2; }));

    // Requests without this server's token are refused and their connection
    // closed; they change nothing and the streaming client stays.
    server.sendHttpHeader();
    QByteArray wrong = token;
    // Changes one character to one that surely differs, so the token keeps its length and is wrong
    // only in its content.
    wrong[0] = wrong.at(0) == 'a' ? 'b' : 'a';
    // Near misses of the token: none at all, one character changed, one too few, one too many, the
    // right token in the wrong place, and upper case. The last line is no request at all.
    const QByteArray refused[] = {
        "GET /action?ch=1,streamType=0,w=64,h=64,t=1,end HTTP/1.1\r\n",
        "GET /" + wrong + "/action?ch=1,streamType=0,w=64,h=64,t=1,end HTTP/1.1\r\n",
        "GET /" + token.left(31) + "/action?ch=1,streamType=0,w=64,h=64,t=1,end HTTP/1.1\r\n",
        "GET /" + token + "x/action?ch=1,streamType=0,w=64,h=64,t=1,end HTTP/1.1\r\n",
        "GET /x/action?ch=1,t=" + token + ",w=64,h=64,end HTTP/1.1\r\n",
        "GET /" + token.toUpper() + "/action?ch=1,streamType=0,w=64,h=64,end HTTP/1.1\r\n",
        "garbage\r\n",
    };
    streams.clear();
    for (const QByteArray& line : refused) {
        SCOPED_TRACE(line.toStdString());
        // Each line needs a fresh connection, because the server closes it with the refusal.
        Client other(server.listenPort());
        ASSERT_TRUE(other.up());
        other.s.write(line);
        ASSERT_TRUE(other.closed());
        EXPECT_EQ(other.got, kForbidden);
    }
    EXPECT_EQ(streams.size(), 0);
    // Still 300 from the streaming client's last request: the refused lines asked for 64 and must
    // not have touched it.
    EXPECT_EQ(server.maxWidth(), 300);
    EXPECT_TRUE(server.connected());
    EXPECT_TRUE(server.headSent());
    EXPECT_EQ(c.s.state(), QAbstractSocket::ConnectedState);
    // The streaming client's own line without the token ends its stream.
    c.s.write("GET /action?ch=1,end HTTP/1.1\r\n");
    ASSERT_TRUE(c.closed());
    // The head was sent to this client earlier, so the refusal is looked for at the end of what it
    // received.
    EXPECT_TRUE(c.got.endsWith(kForbidden));
    EXPECT_FALSE(server.connected());
}

// The built-in client's request in pieces, as TCP may deliver it: each
// piece alone asks nothing, the whole line asks once; the head's fields,
// also split, are passed over; a line that never ends is refused past its
// bound and its connection closed.
TEST(WebPictureServer, ARequestSplitOverSegmentsIsReadWholeAndAnEndlessLineRefused)
{
    ztWebServer server(nullptr);
    QSignalSpy streams(&server, &ztWebServer::startStream);
    const QByteArray token = server.token().toLatin1();
    const QByteArray request = "GET /" + token + "/action?ch=2,streamType=1,w=320,h=240,t=1700000000000,end HTTP/1.1\r\n"
                               "Host: 127.0.0.1\r\nUser-Agent: test\r\nAccept: image/*\r\n\r\n";
    const struct {
        const char* name;
        // Offsets into the request. "GET /" takes 5 bytes and the token 32, so 10 and 30 both fall
        // inside the token, and 60 falls between "streamType" and its "=".
        std::vector<int> cuts; // where the request is cut into writes
    } cases[] = {
        {"inside the token", {10}},
        {"before the line's end", {int(request.indexOf("\r\n"))}},
        {"between CR and LF", {int(request.indexOf("\r\n")) + 1}},
        {"in the parameters and in a field", {30, 60, int(request.indexOf("User-Agent")) + 4}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Client c(server.listenPort());
        ASSERT_TRUE(c.up());
        // Without this TCP may hold a small piece back and send it together with the next one, and
        // the split under test would not happen.
        c.s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        streams.clear();
        // The request asks once its line has come whole, not before.
        const int lineEnd = int(request.indexOf("\r\n")) + 2;
        int from = 0;
        for (int cut : k.cuts) {
            c.s.write(request.mid(from, cut - from));
            c.s.flush();
            from = cut;
            // A cut at or past the line's end means the server has the whole line, so the one
            // request is expected now and not only after the last piece.
            if (cut >= lineEnd) {
                ASSERT_TRUE(pump([&] { return streams.size() == 1; }));
            } else {
                settle(150);
                EXPECT_EQ(streams.size(), 0) << "a piece of the line alone asks nothing";
            }
        }
        c.s.write(request.mid(from));
        c.s.flush();
        ASSERT_TRUE(pump([&] { return streams.size() == 1; }));
        EXPECT_EQ(streams.at(0).at(0).toInt(), 2);
        EXPECT_EQ(streams.at(0).at(1).toInt(), 1);
        EXPECT_EQ(server.maxWidth(), 320);
        EXPECT_EQ(server.maxHeight(), 240);
        // The rest of the head has arrived by now; waiting shows that its fields do not raise a
        // second request.
        settle(150);
        EXPECT_EQ(streams.size(), 1) << "the head's fields are no requests";
        EXPECT_TRUE(c.got.isEmpty());
        c.s.disconnectFromHost();
        // The server must have noticed the departure before the next case connects, or that client
        // would be treated as a second one and kept waiting.
        ASSERT_TRUE(pump([&] { return !server.connected(); }));
    }
    // A line past the bound, in pieces: refused, closed, nothing asked.
    Client endless(server.listenPort());
    ASSERT_TRUE(endless.up());
    streams.clear();
    endless.s.write("GET /" + token + "/action?ch=1,");
    // Since the loop runs while sent is at most kMaxLine, the bytes written end up above the
    // bound. It stops early when the server has already closed the connection.
    for (int sent = 0; sent <= ztWebServer::kMaxLine && endless.s.state() == QAbstractSocket::ConnectedState; sent += 1024) {
        endless.s.write(QByteArray(1024, 'x'));
        endless.s.flush();
        // Lets the server read this piece and, once the bound is passed, lets the closing reach
        // the client before the loop tests the state again.
        settle(20);
    }
    ASSERT_TRUE(endless.closed());
    EXPECT_EQ(endless.got, "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(streams.size(), 0);
    // The built-in client still streams afterwards.
    Client mine(server.listenPort());
    ASSERT_TRUE(mine.up());
    mine.ask(server, 1);
    ASSERT_TRUE(pump([&] { return streams.size() == 1; }));
}

// Another program's connections never reach the stream: one that sends no
// request is closed after a while, and many of them do not keep the
// built-in client out.
TEST(WebPictureServer, ConnectionsWithoutARequestAreClosedAndNeverCrowdTheClientOut)
{
    ztWebServer server(nullptr);
    QSignalSpy streams(&server, &ztWebServer::startStream);
    QElapsedTimer clock;
    clock.start();
    Client idle(server.listenPort());
    ASSERT_TRUE(idle.up());
    std::vector<std::unique_ptr<Client>> crowd;
    // Twice the number of silent connections the bound names, all opened before the real client,
    // so that client arrives when the places are already taken.
    for (int i = 0; i < 2 * ztWebServer::kMaxUnknown; ++i) {
        crowd.push_back(std::make_unique<Client>(server.listenPort()));
        ASSERT_TRUE(crowd.back()->up());
    }
    Client mine(server.listenPort());
    ASSERT_TRUE(mine.up());
    mine.ask(server, 1);
    ASSERT_TRUE(pump([&] { return streams.size() == 1; }));
    EXPECT_TRUE(server.connected());
    ASSERT_TRUE(idle.closed());
    // A silent connection is closed without a reply; the 403 is for those that sent a line.
    EXPECT_TRUE(idle.got.isEmpty());
    for (auto& c : crowd)
        ASSERT_TRUE(c->closed());
    // The clock started before the first connection, so this bounds the whole crowd: all have gone
    // one request time after connecting, with 3 s to spare for a slow machine.
    EXPECT_LT(clock.elapsed(), ztWebServer::kRequestMs + 3000);
    EXPECT_EQ(mine.s.state(), QAbstractSocket::ConnectedState);
}

TEST(WebPictureServer, ASecondClientIsRefusedWhileTheFirstKeepsItsPictures)
{
    ztWebServer server(nullptr);
    QSignalSpy streams(&server, &ztWebServer::startStream);
    QByteArray frame = jpeg(80, 60, qRgb(200, 30, 30));
    // Hands over a pointer and a length into frame, which is declared in the test and so outlives
    // each call.
    auto feed = [&] { server.onPictur(reinterpret_cast<const uchar*>(frame.constData()), frame.size()); };

    Client first(server.listenPort());
    ASSERT_TRUE(first.up());
    feed(); // before any head: dropped
    first.ask(server, 1);
    ASSERT_TRUE(pump([&] { return streams.size() == 1; }));
    server.sendHttpHeader();
    feed();
    // More than half a frame past the head proves that a picture arrived. The exact size is not
    // compared, because the part carries header lines of its own as well.
    ASSERT_TRUE(pump([&] { return first.got.size() > kHead.size() + frame.size() / 2; }));
    EXPECT_TRUE(first.got.startsWith(kHead));

    // A second client with the token waits, then is refused; the first
    // streams on throughout.
    QElapsedTimer clock;
    clock.start();
    Client second(server.listenPort());
    ASSERT_TRUE(second.up());
    second.ask(server, 2);
    ASSERT_TRUE(second.closed());
    // The second client was held for the hand-over time and not refused at once. The 100 ms allow
    // for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), ztWebServer::kHandOverMs - 100);
    EXPECT_EQ(second.got, kBusy);
    EXPECT_EQ(streams.size(), 1) << "the refused client asked for nothing";
    EXPECT_TRUE(server.headSent());
    EXPECT_EQ(first.s.state(), QAbstractSocket::ConnectedState);
    const int before = first.got.size();
    feed();
    ASSERT_TRUE(pump([&] { return first.got.size() > before + frame.size() / 2; })) << "the first lost its pictures";

    // A picture element whose address changed: its new load comes before
    // the old one closes, and takes over once it has.
    Client next(server.listenPort());
    ASSERT_TRUE(next.up());
    next.ask(server, 3);
    // Long enough for the request to be read, but the first client is still there, so it must
    // wait. Its stream starts when the first one disconnects.
    settle(200);
    EXPECT_EQ(streams.size(), 1);
    first.s.disconnectFromHost();
    ASSERT_TRUE(pump([&] { return streams.size() == 2; }));
    // The head belongs to a connection, not to the server: after the change it counts as unsent,
    // and pictures are dropped until sendHttpHeader is called again.
    EXPECT_FALSE(server.headSent()) << "the new connection needs its own head";
    EXPECT_TRUE(server.connected());
    const int had = first.got.size();
    feed();
    settle(150);
    EXPECT_TRUE(next.got.isEmpty()) << "pictures reached a client before its head";
    EXPECT_EQ(first.got.size(), had);

    // That client leaves: nothing is written and the last picture stays.
    next.s.disconnectFromHost();
    ASSERT_TRUE(pump([&] { return !server.connected() && next.s.state() == QAbstractSocket::UnconnectedState; }));
    settle(100);
    server.sendHttpHeader(); // no connection: nothing
    EXPECT_FALSE(server.headSent());
    QByteArray other = jpeg(40, 40, qRgb(0, 0, 255));
    // No client is connected, so this 40 x 40 picture must not replace the stored one. The 80 x 60
    // size checked at the end would show it if it did.
    server.onPictur(reinterpret_cast<const uchar*>(other.constData()), other.size());

    // A third client's resend still gets the first frame's picture (80 x 60).
    Client third(server.listenPort());
    ASSERT_TRUE(third.up());
    third.ask(server, 4);
    ASSERT_TRUE(pump([&] { return streams.size() == 3; }));
    server.sendHttpHeader();
    // The pixmap overload sends the stored picture again and does not use the one it is given: a
    // green 10 x 10 goes in and 80 x 60 comes out.
    QPixmap given(10, 10);
    given.fill(Qt::green);
    server.onPictur(given);
    // The line break that closes a part marks it as complete; the minimum size keeps the head's
    // own line break from passing for it.
    ASSERT_TRUE(pump([&] { return third.got.endsWith("\r\n") && third.got.size() > kHead.size() + 100; }));
    // The search starts behind the stream's head and so finds the blank line that ends the part's
    // own header; 4 skips that blank line. The 2 subtracted below is the line break after the
    // picture.
    const int at = third.got.indexOf("\r\n\r\n", kHead.size()) + 4;
    QImage seen;
    ASSERT_TRUE(seen.loadFromData(third.got.mid(at, third.got.size() - at - 2), "JPEG"));
    EXPECT_EQ(seen.size(), QSize(80, 60));
}

// curl reads the stream (the stream never ends: curl stops after 3 s),
// Python splits it; each part is a JPEG (identify)
// scaled down to the asked size, never up, its Content-Length its size.
TEST(WebPictureServer, CurlReadsJpegPartsScaledDownNeverUp)
{
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    ASSERT_FALSE(identify.isEmpty()) << "identify (imagemagick) is not installed";
    QTemporaryDir dir;
    ztWebServer server(nullptr);
    // One picture larger than the 300 x 250 asked for and one smaller. The large one comes out at
    // exactly 300 x 250, so its proportions are not kept: keeping them would give a height of
    // about 169.
    QByteArray big = jpeg(1920, 1080, qRgb(10, 120, 200));
    QByteArray small = jpeg(200, 100, qRgb(240, 200, 20));
    // Answers a request as soon as the server reports it: the head first, since pictures before it
    // are dropped, then three pictures. The refused requests must never get here.
    QObject::connect(&server, &ztWebServer::startStream, [&](int ch, int type) {
        EXPECT_EQ(ch, 3);
        EXPECT_EQ(type, 1);
        server.sendHttpHeader();
        server.onPictur(reinterpret_cast<const uchar*>(big.constData()), big.size());
        server.onPictur(reinterpret_cast<const uchar*>(small.constData()), small.size());
        QPixmap given(500, 500);
        given.fill(Qt::red);
        server.onPictur(given); // a resend: the small picture again
    });
    QSignalSpy streams(&server, &ztWebServer::startStream);
    // Without the token, or with another server's: refused, nothing asked.
    const QString path = QStringLiteral("/action?ch=3,streamType=1,w=300,h=250,t=1700000000000,end");
    // The first prefix is empty; the second is a well-formed token that belongs to another server
    // instance.
    for (const QString& prefix : {QString(), QStringLiteral("/") + ztWebServer(nullptr).token()}) {
        QProcess refused;
        refused.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("5"),
                                               QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
                                               QStringLiteral("%{http_code}"),
                                               QStringLiteral("http://127.0.0.1:%1%2%3").arg(server.listenPort()).arg(prefix, path)});
        // The server runs in this process and needs the event loop to answer curl, so the test
        // pumps events here instead of blocking until curl has ended.
        ASSERT_TRUE(pump([&] { return refused.state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(refused.readAllStandardOutput(), QByteArray("403")) << prefix.toStdString();
    }
    EXPECT_EQ(streams.size(), 0);
    // With it, from a page of another origin: pictures, and no header that
    // would let that page read them.
    QProcess curl;
    // -N makes curl write what it receives without buffering. The time limit ends an endless
    // stream, which curl reports as an error, so its exit code is not checked here.
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-N"), QStringLiteral("--max-time"), QStringLiteral("3"),
                QStringLiteral("-H"), QStringLiteral("Origin: http://elsewhere.test"),
                QStringLiteral("-D"), dir.filePath(QStringLiteral("head.txt")), QStringLiteral("-o"),
                dir.filePath(QStringLiteral("body.bin")),
                QStringLiteral("http://127.0.0.1:%1/%2%3").arg(server.listenPort()).arg(server.token(), path)});
    ASSERT_TRUE(pump([&] { return curl.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(streams.size(), 1);
    QFile head(dir.filePath(QStringLiteral("head.txt")));
    ASSERT_TRUE(head.open(QIODevice::ReadOnly));
    const QByteArray heads = head.readAll();
    // The whole head is compared, so an additional field would fail here already; the next check
    // states which one matters for a foreign page.
    EXPECT_EQ(heads, kHead);
    EXPECT_FALSE(heads.toLower().contains("access-control-allow-origin"));

    // Moves from part to part by Content-Length and not by searching for the next boundary, so a
    // wrong length fails at once. A part starts 4 bytes after the end of its header and is
    // followed by a line break of 2. The final assert requires that the last part ends exactly
    // where the body does, so no stray bytes are left over.
    const char* split = R"(
import sys, os, re
body = open(sys.argv[1], 'rb').read()
out = sys.argv[2]
pos, n = 0, 0
while True:
    at = body.find(b'--ThisRandomString\r\n', pos)
    if at < 0:
        break
    hend = body.index(b'\r\n\r\n', at)
    heads = body[at:hend].decode('latin-1').split('\r\n')[1:]
    assert heads[0] == 'Content-Type: image/jpeg', heads
    length = int(re.match(r'Content-Length: (\d+)$', heads[1]).group(1))
    part = body[hend + 4: hend + 4 + length]
    assert len(part) == length and body[hend + 4 + length: hend + 6 + length] == b'\r\n'
    open(os.path.join(out, 'part%d.jpg' % n), 'wb').write(part)
    n += 1
    pos = hend + 6 + length
assert pos == len(body), (pos, len(body))
print(n)
)";
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(split),
                                                   dir.filePath(QStringLiteral("body.bin")), dir.path()});
    // Blocking is fine here: Python works on the saved file and needs nothing from the server.
    ASSERT_TRUE(py.waitForFinished(20000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), QByteArray("3"));
    // The large picture scaled down, the small one as it was, and the resend, which repeats the
    // small one and not the red 500 x 500 handed in.
    const char* sizes[] = {"JPEG 300 250", "JPEG 200 100", "JPEG 200 100"};
    for (int i = 0; i < 3; ++i) {
        QProcess id;
        id.start(identify, {QStringLiteral("-format"), QStringLiteral("%m %w %h"),
                            dir.filePath(QStringLiteral("part%1.jpg").arg(i))});
        ASSERT_TRUE(id.waitForFinished(20000));
        EXPECT_EQ(id.readAllStandardOutput().trimmed(), QByteArray(sizes[i])) << i;
    }
}

} // namespace
