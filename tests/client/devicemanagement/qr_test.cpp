// The QR code of a device ID, read back by an outside reader (zbarimg) from
// a grab of the widget.
#include "inprocess_test.h"

#include "qbarcode.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Draws each ID, enlarges the grabbed picture and lets an independent program decode it, so an
// error shared by the encoder and a reader of its own could not hide.
TEST(DeviceQrCode, ReadBackByZbar)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        << "zbarimg (zbar-tools) is not installed";
    struct Case {
        QString id;
        // A QR code of version v has 17 + 4 * v modules on a side, so version 2 has 25.
        int modules; // 0: larger than version 2
    } cases[] = {
        {QStringLiteral("ZT1abcdefghjkmnpqr"), 0},   // 18 bytes: above version 2 at level H
        {QStringLiteral("ABCDEFGH12"), 25},
        {QStringLiteral("sn00451lower"), 25},        // small letters kept
        {QStringLiteral("ABCDEFGHIJKLMN"), 25},      // 14 bytes still fit version 2
        {QStringLiteral("P2P-0123456789abcdefghijklmnopqrstuvwxyz"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        Widget_QBarcode dialog;
        dialog.InitWindows(c.id);
        dialog.show();
        QBarcode* code = dialog.barcode();
        if (c.modules)
            EXPECT_EQ(code->modules(), c.modules);
        else
            EXPECT_GT(code->modules(), 25);
        // The hint allows 4 pixels a module, so 25 modules ask for 100 by 100.
        EXPECT_EQ(code->sizeHint(), QSize(4 * code->modules(), 4 * code->modules()));
        // The code fills its square edge to edge: a reader needs a quiet zone.
        const QImage square = code->grab(code->drawingArea()->geometry()).toImage();
        EXPECT_EQ(square.size(), QSize(90, 90));
        // Four times the 90 pixel square is 360, and a white border of 40 on each side makes 440.
        QImage framed(square.width() * 4 + 80, square.height() * 4 + 80, QImage::Format_RGB32);
        framed.fill(Qt::white);
        QPainter painter(&framed);
        painter.drawImage(QRect(40, 40, square.width() * 4, square.height() * 4), square);
        // Painting must have ended before the image is saved.
        painter.end();
        // The IDs all have different lengths, so no picture overwrites another.
        const QString file = QDir(clienttest::outputDir()).filePath(QStringLiteral("qr_%1.png").arg(c.id.size()));
        ASSERT_TRUE(framed.save(file));
        QProcess zbar;
        // With --raw the output is the bare text, without the code type in front.
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
        ASSERT_TRUE(zbar.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), c.id);
    }
}

TEST(DeviceQrCode, EmptyTextLeavesAWhiteSquare)
{
    QBarcode code;
    code.setString(QStringLiteral("ABCDEFGH12"));
    EXPECT_EQ(code.modules(), 25);
    code.setString(QString());
    EXPECT_EQ(code.modules(), 0);
    // Four pixels a module would give a size of zero here, so an empty code has a fixed size
    // instead.
    EXPECT_EQ(code.sizeHint(), QSize(50, 50));
    EXPECT_EQ(code.minimumSizeHint(), QSize(50, 50));
    code.show();
    const QImage square = code.grab(code.drawingArea()->geometry()).toImage();
    for (int y = 0; y < square.height(); y += 7)
        for (int x = 0; x < square.width(); x += 7)
            ASSERT_EQ(square.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}
