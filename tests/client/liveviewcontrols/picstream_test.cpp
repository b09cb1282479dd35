// The settings dialog's picture with its draggable name and time labels, the
// conversion to the camera's frame, the name cut and the light levels.
#include "inprocess_test.h"
#include "previewpicstream.h"
#include "previewvideosetting.h"
#include "ztutf8.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Delivers a left-button event synchronously, so its effect can be checked on the next line. The
// held buttons of a release exclude the one let go, hence NoButton there.
void mouse(QWidget* w, QEvent::Type type, QPoint at)
{
    QMouseEvent e(type, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST(PicStream, LabelsClampAndDragInsideThePicture)
{
    PreviewPicStream p;
    p.setFixedSize(352, 288);
    // The name is asked for outside the picture on both axes: x -5 becomes 0, and y 400 becomes
    // 288 less the label's height. The time label fits at (100, 100) and stays there.
    p.InitPos(QStringLiteral("Gate"), QPoint(-5, 400), QPoint(100, 100));
    const QSize name = p.nameLabel()->size();
    EXPECT_EQ(p.m_namePos, QPoint(0, 288 - name.height()));
    EXPECT_EQ(p.nameLabel()->pos(), p.m_namePos);
    // Drag the time label right, past the edge: it stops at its last
    // accepted place, and moving back moves it from there.
    const QPoint start = p.m_timePos + QPoint(2, 2);
    // Grabs the time label two pixels inside its corner. The label must keep that offset: a
    // pointer move of 50 takes it from x 100 to 150.
    mouse(&p, QEvent::MouseButtonPress, start);
    mouse(&p, QEvent::MouseMove, start + QPoint(50, 0));
    EXPECT_EQ(p.m_timePos, QPoint(150, 100));
    mouse(&p, QEvent::MouseMove, start + QPoint(1000, 0));
    EXPECT_EQ(p.m_timePos, QPoint(150, 100)) << "refused past the edge";
    // The position is worked out from the press point, not added to the refused move: (100, 100)
    // plus (40, 10) gives (140, 110).
    mouse(&p, QEvent::MouseMove, start + QPoint(40, 10));
    EXPECT_EQ(p.m_timePos, QPoint(140, 110));
    mouse(&p, QEvent::MouseButtonRelease, start);
    // A press outside both labels drags nothing.
    mouse(&p, QEvent::MouseButtonPress, QPoint(340, 5));
    mouse(&p, QEvent::MouseMove, QPoint(300, 50));
    EXPECT_EQ(p.m_timePos, QPoint(140, 110));
    EXPECT_EQ(p.m_namePos, QPoint(0, 288 - name.height()));
}

TEST(PicStream, TheTimeLabelIsRefittedBeforeItIsClamped)
{
    PreviewPicStream p;
    p.setFixedSize(352, 288);
    p.InitPos(QString(), QPoint(0, 0), QPoint(352, 0));
    // Asked for at x 352, the right edge itself, the label has to be pushed left by its own width.
    // This width is the one before the text grows.
    const int shortWidth = p.timeLabel()->width();
    p.m_nClock = 1; // the 12-hour marker makes the text longer
    p.UpdataTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_GT(p.timeLabel()->width(), shortWidth);
    EXPECT_EQ(p.m_timePos.x(), 352 - p.timeLabel()->width()) << "clamped with its new size";
    // QRect::right() is left + width - 1, so 351 is the last column inside a picture 352 wide.
    EXPECT_LE(p.timeLabel()->geometry().right(), 351);
}

TEST(PicStream, TimeTexts)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    struct Case {
        bool names;
        QString format;
        int index, clock;
        QString text, textEx;
    };
    // With a format name set, UpdataTime follows the name while UpdataTimeEx still follows the
    // index: "DD/MM/YYYY" with index 0 gives 05-03-2024 in the first and 03/05/2024 in the second.
    // Without a name, clock 1 makes UpdataTime keep hour 14 and append PM, where the named format
    // gives 02. Index 3 leaves UpdataTime's text empty, and an unknown name gives the same text as
    // index 0.
    const Case cases[] = {
        {false, {}, 0, 0, "03-05-2024 14:07:09", "03/05/2024 14:07:09"},
        {false, {}, 1, 0, "2024-03-05 14:07:09", "2024-03-05 14:07:09"},
        {false, {}, 2, 1, "05-03-2024 14:07:09 PM", "05/03/2024 02:07:09 pm"},
        {false, {}, 3, 0, "", "2024/03/05 14:07:09"},
        {true, "DD/MM/YYYY", 0, 1, "05-03-2024 02:07:09 PM", "03/05/2024 02:07:09 pm"},
        {true, "YYYY-MM-DD", 0, 0, "2024-03-05 14:07:09", "03/05/2024 14:07:09"},
        {true, "other", 0, 0, "03-05-2024 14:07:09", "03/05/2024 14:07:09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A new object for each case, so that no format or clock carries over.
        PreviewPicStream p;
        p.InitFormat(c.index, c.clock);
        if (c.names)
            p.SetApiTimeFormat(c.clock, c.format);
        p.UpdataTime(t);
        EXPECT_EQ(p.timeLabel()->text(), c.text);
        p.UpdataTime(t);
        EXPECT_EQ(p.timeLabel()->text(), c.text) << "the same on every call";
        // Runs last because it writes to the same label and would replace the text compared above.
        p.UpdataTimeEx(t);
        EXPECT_EQ(p.timeLabel()->text(), c.textEx);
    }
}

TEST(PicStream, PicturesDecodeAndOthersDrawNothing)
{
    PreviewPicStream p;
    const QByteArray junk("not a picture");
    p.drawPic(reinterpret_cast<const uchar*>(junk.constData()), junk.size());
    EXPECT_TRUE(p.picture().isNull());
    // The player's BMP: top-down, rows packed (5 pixels: 15 bytes a row).
    const int w = 5, h = 2;
    // 54 is the 14-byte file header plus the 40-byte info header. Two rows of 15 bytes make 84 in
    // all. The usual BMP padding would make each row 16 bytes, so a decoder that assumes it reads
    // the second row from the wrong byte.
    std::vector<uchar> bmp(54 + w * 3 * h, 0);
    uchar* d = bmp.data();
    d[0] = 'B';
    d[1] = 'M';
    qToLittleEndian<qint32>(qint32(bmp.size()), d + 2);
    qToLittleEndian<qint32>(54, d + 10);
    qToLittleEndian<qint32>(40, d + 14);
    qToLittleEndian<qint32>(w, d + 18);
    // In a BMP a negative height means that the first stored row is the top one.
    qToLittleEndian<qint32>(-h, d + 22);
    qToLittleEndian<quint16>(1, d + 26);
    qToLittleEndian<quint16>(24, d + 28);
    for (int x = 0; x < w; ++x) {
        d[54 + 3 * x + 2] = 255;            // first row red (B, G, R)
        d[54 + w * 3 + 3 * x + 0] = 255;    // second row blue
    }
    p.drawPic(d, int(bmp.size()));
    ASSERT_EQ(p.picture().size(), QSize(w, h));
    // Checks every pixel, since a row read from a shifted start shows up as wrong colours along
    // it.
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(p.picture().pixel(x, 0), qRgb(255, 0, 0)) << x;
        EXPECT_EQ(p.picture().pixel(x, 1), qRgb(0, 0, 255)) << x;
    }
    // A JPEG decodes too.
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    green.save(&buf, "JPG");
    p.drawPic(reinterpret_cast<const uchar*>(jpeg.constData()), jpeg.size());
    // JPEG is lossy, so only the size is compared; it also shows that the 5 x 2 picture was
    // replaced.
    EXPECT_EQ(p.picture().size(), QSize(8, 8));
}

TEST(PicStream, LabelsConvertToTheCameraFrameAndBack)
{
    struct Case {
        QSize picture;
        QPoint device, onPicture, back;
    };
    // The camera's frame is 704 x 576 and both directions round down, so a trip can lose a little.
    // On 352 x 288, 101 becomes 50.5, cut to 50, and returns as 100. On 400 x 300, 100 becomes
    // 56.8, cut to 56, and returns as 98.
    const Case cases[] = {
        {{352, 288}, {101, 51}, {50, 25}, {100, 50}},
        {{352, 288}, {704, 576}, {352, 288}, {704, 576}},
        {{704, 576}, {123, 45}, {123, 45}, {123, 45}},
        {{400, 300}, {100, 100}, {56, 52}, {98, 99}},
        {{1920, 1080}, {7, 7}, {19, 13}, {6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        const QPoint pic = PreviewVideoSetting::toPicture(c.device, c.picture);
        EXPECT_EQ(pic, c.onPicture);
        EXPECT_EQ(PreviewVideoSetting::toDevice(pic, c.picture), c.back);
        // And from the picture: a picture point survives a round trip
        // through the camera's frame when the scale is whole.
        if (704 % c.picture.width() == 0 && 576 % c.picture.height() == 0) {
            // On 352 x 288 this is (117, 96), which doubles to (234, 192) and halves back exactly.
            // The 400 and 1920 wide pictures do not divide the frame and skip this check.
            const QPoint p(c.picture.width() / 3, c.picture.height() / 3);
            EXPECT_EQ(PreviewVideoSetting::toPicture(PreviewVideoSetting::toDevice(p, c.picture), c.picture), p);
        }
    }
}

TEST(PicStream, NamesAreCutAtWholeCharacters)
{
    struct Case {
        QString text;
        int limit;
        int bytes;
    };
    const QString e = QString(QChar(0x00E9));          // two bytes
    const QString han = QString::fromUtf8("\xE5\x89\x8D"); // three bytes
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xB7"); // four bytes
    // The limit counts bytes, and a character that does not fit whole is dropped: at 39, 19
    // two-byte characters take 38, 13 three-byte ones take 39 and 9 four-byte ones take 36. At
    // 127, 63 two-byte characters take 126.
    const Case cases[] = {
        {QString(20, QChar('A')), 39, 20}, {QString(40, QChar('A')), 39, 39}, {e.repeated(20), 39, 38},
        {han.repeated(13), 39, 39},        {han.repeated(14), 39, 39},        {emoji.repeated(10), 39, 36},
        {e.repeated(64), 127, 126},        {QString(), 39, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray cut = ztUtf8Prefix(c.text, c.limit);
        EXPECT_EQ(cut.size(), c.bytes);
        // A character cut in half would decode to the replacement character and encode to
        // different bytes.
        EXPECT_EQ(QString::fromUtf8(cut).toUtf8(), cut) << "valid UTF-8";
        EXPECT_TRUE(c.text.startsWith(QString::fromUtf8(cut)));
    }
}

TEST(PicStream, LightLevelsOfTheList)
{
    const int values[] = {40, 70, 90, 10};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PreviewVideoSetting::levelOfIndex(i), values[i]);
    // Probes both sides of each border: 33 and 34, 66 and 67, 100 and 101. A value above 100 falls
    // back to index 0. None of these values yields index 3, whose level is 10.
    const std::pair<int, int> shown[] = {{0, 0}, {33, 0}, {34, 1}, {50, 1}, {66, 1}, {67, 2}, {100, 2}, {101, 0}};
    for (auto [v, i] : shown)
        EXPECT_EQ(PreviewVideoSetting::indexOfLevel(v), i) << v;
}
