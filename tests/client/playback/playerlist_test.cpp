// The row of the local file player's list: sizes, makers, the recording's
// length as the recording backend answers it for the maker's own reader.
#include "cxmllanguage.h"
#include "inprocess_test.h"
#include "recording_backend.h"
#include "ztplayerlistitem.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <cstring>

namespace rb = recording_backend;

namespace {

QString labelText(ztPlayerListItem& row, const char* name)
{
    QLabel* l = row.findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<none>");
}

// The file is flushed and closed when f goes out of scope, so its bytes are on disk before the
// caller opens the returned path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

TEST(PlayerListRow, SizesInTheLargestFittingUnit)
{
    struct Row {
        qint64 bytes;
        const char* shown;
    };
    // The unit is picked from the exact byte count and the quotient is then shown with six
    // significant digits. So 1500 / 1024 = 1.46484375 becomes 1.46484K, and 1048575 bytes, one
    // short of a mega unit, stay in K and round up to 1024K. G is the largest unit: 2000G is not
    // carried further.
    const Row rows[] = {
        {0, "0B"},          {512, "512B"},          {1023, "1023B"},       {1024, "1K"},
        {1500, "1.46484K"}, {1048575, "1024K"},     {1048576, "1M"},       {5 * 1048576 + 524288, "5.5M"},
        {1073741823, "1024M"}, {1073741824, "1G"},  {3LL * 1073741824 + 1073741824 / 4, "3.25G"},
        {2000LL * 1073741824, "2000G"},
    };
    ztPlayerListItem row;
    for (const Row& r : rows) {
        row.setFileSize(r.bytes);
        EXPECT_EQ(labelText(row, "m_pLabSize"), QLatin1String(r.shown)) << r.bytes;
    }
}

TEST(PlayerListRow, MakerCodesFromTheFirstBytes)
{
    struct Row {
        const char* what;
        QByteArray bytes;
        int code;
        const char* size;
    };
    // IMKH gives 1, DHAV gives 2 and other readable content gives 0. IMKH12 also gives 0 although
    // it starts with a known code, because a file needs at least eight bytes to be classified.
    const Row rows[] = {
        {"the maker's own record file", QByteArray("ALZTFile") + QByteArray(100, '\0'), 0, "108B"},
        {"the first other maker", QByteArray("IMKH") + QByteArray(60, '\1'), 1, "64B"},
        {"the second other maker", QByteArray("DHAV") + QByteArray(20, '\2'), 2, "24B"},
        {"any other file", QByteArray("RIFF....AVI LIST"), 0, "16B"},
        {"shorter than eight bytes", QByteArray("IMKH12"), 0, "6B"},
        {"eight bytes of another name", QByteArray("ALZTFilf"), 0, "8B"},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ztPlayerListItem row;
        // The call returns the code and also fills the size label, so both are checked after one
        // call. The counter gives each case its own file.
        EXPECT_EQ(row.getFileFactory(writeFile(dir, QStringLiteral("f%1.dat").arg(n++), r.bytes)), r.code);
        EXPECT_EQ(labelText(row, "m_pLabSize"), QLatin1String(r.size));
    }
    ztPlayerListItem row;
    EXPECT_EQ(row.getFileFactory(dir.filePath("missing.dat")), 5);
    EXPECT_TRUE(labelText(row, "m_pLabSize").isEmpty()) << "an unreadable file leaves the size empty";
}

TEST(PlayerListRow, LengthFromTheRecordingBackendsReply)
{
    struct Row {
        const char* what;
        int result;
        const char* reply;
        const char* shown;
    };
    // Hours are not wrapped at 24, so a day plus 01:02:03 reads 25:02:03. An end one second early
    // wraps once into the day before: 86400 - 1 seconds is 23:59:59. An object with neither time
    // leaves the label empty, while one that has only a begin is reported as invalid.
    const Row rows[] = {
        {"an hour and a half", 0, R"({"begin time":"2024-05-08 10:00:00","end time":"2024-05-08 11:30:15"})",
         "01:30:15"},
        {"an end one second before the begin", 0,
         R"({"begin time":"2024-05-08 10:00:00","end time":"2024-05-08 09:59:59"})", "23:59:59"},
        {"a whole day", 0, R"({"begin time":"2024-05-08 10:00:00","end time":"2024-05-09 10:00:00"})", "24:00:00"},
        {"twenty-five hours and a bit", 0,
         R"({"begin time":"2024-05-08 10:00:00","end time":"2024-05-09 11:02:03"})", "25:02:03"},
        {"a failed call", -1, R"({"begin time":"2024-05-08 10:00:00","end time":"2024-05-08 11:30:15"})",
         "invalid File"},
        {"a reply without an end", 0, R"({"begin time":"2024-05-08 10:00:00"})", "invalid File"},
        {"a null end", 0, R"({"begin time":"2024-05-08 10:00:00","end time":null})", "invalid File"},
        {"an empty reply object", 0, "{}", ""},
    };
    QTemporaryDir dir;
    const QString path = writeFile(dir, "rec.dat", QByteArray("ALZTFile") + QByteArray(56, '\0'));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The reset drops the previous row's calls; without it the count of exactly one call below
        // would fail from the second row on.
        rb::reset();
        rb::script("zt_get_file_time", r.result);
        const std::string reply = r.reply;
        // Plays the backend: argument 1 is the address of the caller's buffer and argument 2 its
        // size. The reply is copied only if it fits together with its terminating zero.
        rb::onCall("zt_get_file_time", [reply](const rb::Call& c, void*) {
            if (c.raw.at(2) > reply.size())
                std::memcpy(reinterpret_cast<char*>(c.raw.at(1)), reply.c_str(), reply.size() + 1);
        });
        ztPlayerListItem row;
        row.setFilePath(path);
        EXPECT_EQ(labelText(row, "m_pLabTime"), QLatin1String(r.shown));
        EXPECT_EQ(labelText(row, "m_pLabSize"), "64B");
        const std::vector<rb::Call> calls = rb::calls("zt_get_file_time");
        ASSERT_EQ(calls.size(), 1u) << "the maker's own reader, whatever the maker code";
        EXPECT_EQ(calls[0].args.at(0), path.toStdString());
        EXPECT_EQ(calls[0].raw.at(2), 512u);
    }
    rb::reset();
    // Ties the literal expected in the rows above to the language text the row takes it from.
    EXPECT_EQ(LoadStringFromID(5900), "invalid File");
}
