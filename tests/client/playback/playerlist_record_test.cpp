// The local file player's row reads a private record file the player wrote,
// through the real facade.
#include "inprocess_test.h"
#include "ztplayerlistitem.h"

#include "ZTPlay.h"
#include "zt_media_fixture.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// Key frames at the given seconds after the base time, in the player's form.
bool writeRecord(const QString& path, const std::vector<uint64_t>& seconds)
{
    void* f = ZTPlayCreateRecordFile(path.toUtf8().constData());
    if (!f)
        return false;
    const uint64_t base = 1700000000ull * 1000000ull;
    int n = 0;
    for (uint64_t s : seconds) {
        std::vector<uint8_t> payload(301);
        payload[3] = 1;
        payload[4] = 0x65;
        for (size_t i = 5; i < payload.size(); ++i)
            payload[i] = uint8_t(1 + (i * 7) % 251);
        std::vector<uint8_t> frame =
            zt_test::make_frame(payload, ZT_VCODEC_H264, 'I', n++, 320, 240, base + s * 1000000ull);
        if (ZTPlayInputRecordFile(f, zt_test::as_frame(frame), int(frame.size())) != 0)
            return false;
    }
    return ZTPlayDestroyRecordFile(f) == 0;
}

} // namespace

TEST(PlayerListRecordFile, LengthOfARecordingThePlayerWrote)
{
    struct Row {
        const char* what;
        std::vector<uint64_t> seconds;
        const char* shown;
    };
    const Row rows[] = {
        {"an hour and a half", {0, 1800, 5415}, "01:30:15"},
        {"a day and an hour", {0, 3600, 90000}, "25:00:00"},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QString path = dir.filePath(QStringLiteral("rec%1.dat").arg(n++));
        ASSERT_TRUE(writeRecord(path, r.seconds));
        ztPlayerListItem row;
        row.setFilePath(path);
        EXPECT_EQ(row.fileFactory(), 0) << "the maker's own file";
        EXPECT_EQ(row.findChild<QLabel*>("m_pLabTime")->text(), QLatin1String(r.shown));
        const qint64 size = QFileInfo(path).size();
        ASSERT_LT(size, 1048576);
        EXPECT_EQ(row.findChild<QLabel*>("m_pLabSize")->text(),
                  size < 1024 ? QString::number(size) + 'B' : QString::number(size / 1024.0, 'g', 6) + 'K');
    }
    ztPlayerListItem row;
    const QString notRecord = dir.filePath("plain.txt");
    QFile f(notRecord);
    f.open(QIODevice::WriteOnly);
    f.write("not a recording at all");
    f.close();
    row.setFilePath(notRecord);
    EXPECT_EQ(row.findChild<QLabel*>("m_pLabTime")->text(), "invalid File");
}
