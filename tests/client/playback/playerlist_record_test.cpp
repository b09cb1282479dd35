// The local file player's row reads a private record file the player wrote,
// through the real facade.
#include "inprocess_test.h"
#include "x_child.h"
#include "x_pointer.h"
#include "ztplayerlistitem.h"

#include "ZTPlay.h"
#include "zt_media_fixture.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

namespace {

// Key frames at the given seconds after the base time, in the player's form.
bool writeRecord(const QString& path, const std::vector<uint64_t>& seconds)
{
    void* f = ZTPlayCreateRecordFile(path.toUtf8().constData());
    if (!f)
        return false;
    // Timestamps are in microseconds, so the seconds are scaled by a million. The 64-bit type is
    // needed: the base alone is 1.7e15.
    const uint64_t base = 1700000000ull * 1000000ull;
    int n = 0;
    for (uint64_t s : seconds) {
        // Bytes 0 to 4 form the H.264 start code 00 00 00 01 and the header 0x65 of a key frame.
        // The filler 1 + (i * 7) % 251 stays within 1 to 251, so no zero byte can form a second
        // start code inside the frame.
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
    // Closing can fail too, so a record counts as written only when this also returns 0.
    return ZTPlayDestroyRecordFile(f) == 0;
}

} // namespace

// The time shown is the span from first to last frame: 5415 s is 1 h 30 min 15 s. Hours do not
// wrap into days, so 90000 s shows as 25:00:00.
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
        // The expected text below knows only bytes and K, so the file must stay under 1 MiB. Six
        // significant digits without trailing zeros turn 1536 bytes into 1.5K.
        ASSERT_LT(size, 1048576);
        EXPECT_EQ(row.findChild<QLabel*>("m_pLabSize")->text(),
                  size < 1024 ? QString::number(size) + 'B' : QString::number(size / 1024.0, 'g', 6) + 'K');
    }
    ztPlayerListItem row;
    const QString notRecord = dir.filePath("plain.txt");
    QFile f(notRecord);
    f.open(QIODevice::WriteOnly);
    f.write("not a recording at all");
    // Closed before the row reads it, so that the text is on disk and not still in the buffer.
    f.close();
    row.setFilePath(notRecord);
    EXPECT_EQ(row.findChild<QLabel*>("m_pLabTime")->text(), "invalid File");
}

namespace {
// Splits launcher and hover case between parent and child by being unset or set, as each skips in
// the other's process.
const char kHoverChildVar[] = "ZT_PLAYBACK_HOVER_CHILD";
}

// The remove button follows the real pointer: in a child on an X server of its own.
TEST(PlayerListRecordFile, RemoveButtonWhileHoveredOnAnXServerOfItsOwn)
{
    if (qEnvironmentVariableIsSet(kHoverChildVar))
        GTEST_SKIP() << "the child runs the hover case";
    const zt_fake::XChildRun run = zt_fake::runOnOwnXServer(kHoverChildVar, QStringLiteral("PlayerListRowX.*"));
    ASSERT_TRUE(run.started && run.finished);
    EXPECT_EQ(run.exitCode, 0) << "the hover case failed (its output is above)";
}

TEST(PlayerListRowX, RemoveButtonOnlyWhileThePointerIsOverTheRow)
{
    if (!qEnvironmentVariableIsSet(kHoverChildVar))
        GTEST_SKIP() << "runs in the child of PlayerListRecordFile.RemoveButtonWhileHoveredOnAnXServerOfItsOwn";
    // The pointer is parked outside the row's later area, x 200 to 443 and y 200 to 276; otherwise
    // the row could open already hovered and the hidden check would fail.
    ASSERT_TRUE(zt_fake::xmove(QPoint(5, 5)));
    ztPlayerListItem row;
    row.setWindowFlags(Qt::FramelessWindowHint);
    row.setFileName(QStringLiteral("rec.dat"));
    row.setGeometry(200, 200, 244, 77);
    row.show();
    ASSERT_TRUE(clienttest::waitFor([&] { return row.isVisible() && row.mapToGlobal(QPoint()) == QPoint(200, 200); }));
    QTest::qWait(200);
    QWidget* remove = row.findChild<QWidget*>("m_pLabBtnRemote");
    ASSERT_TRUE(remove);
    EXPECT_FALSE(remove->isVisible());
    ASSERT_TRUE(zt_fake::xmove(row.mapToGlobal(QPoint(120, 40))));
    EXPECT_TRUE(clienttest::waitFor([&] { return remove->isVisible(); }, 5000)) << "shown under the pointer";
    QSignalSpy removed(&row, &ztPlayerListItem::remoteCurItem);
    // The button lies inside the row, so moving onto it must not count as leaving the row, or it
    // would vanish before the click.
    ASSERT_TRUE(zt_fake::xmove(remove->mapToGlobal(remove->rect().center())));
    QTest::qWait(100);
    ASSERT_TRUE(zt_fake::xdotool({"click", "1"}));
    EXPECT_TRUE(clienttest::waitFor([&] { return !removed.isEmpty(); }, 5000));
    // A failed EXPECT does not end the test, so the list is checked again before its first entry
    // is read.
    if (!removed.isEmpty()) {
        EXPECT_EQ(removed[0][0].value<QWidget*>(), &row);
    }
    // The click only sent the signal. Nothing here acts on it, so the row is still shown and can
    // lose its hover.
    ASSERT_TRUE(zt_fake::xmove(QPoint(5, 5)));
    EXPECT_TRUE(clienttest::waitFor([&] { return !remove->isVisible(); }, 5000)) << "hidden when the pointer leaves";
}
