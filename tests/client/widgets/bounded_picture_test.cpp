// The bounded decoder of untrusted pictures: format by content, the bound
// checked before any pixel, truncated and foreign input refused.
#include "inprocess_test.h"

#include "ztboundedpicture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define ZT_HAVE_ASAN_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZT_HAVE_ASAN_HOOKS 1
#endif
#endif
#ifdef ZT_HAVE_ASAN_HOOKS
// The sanitizer runtime's hook call (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                        void (*free_hook)(const volatile void*));
#endif

namespace {

// The order of the limits is width, height, pixels, encoded bytes, as the one-limit rows of the
// refusal test show. The pixel limit is 4096 * 4096 = 16777216, worked out in 64 bits through the
// LL suffix. The byte limit is held against the size of the encoded input, not of the decoded
// picture.
const zt::PictureBound kBound{4096, 4096, 4096LL * 4096, 8 * 1024 * 1024};

// Red all over with the top left quarter green, so that a test can tell by one pixel whether
// colours and orientation survived.
QImage colourPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(20, 180, 60));
    return img;
}

// A failed save is only recorded by EXPECT_TRUE, so the caller still gets whatever bytes were
// written and goes on.
QByteArray encode(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(img.save(&buf, format)) << format;
    return bytes;
}

// The bitwise form of the CRC-32 that PNG puts after each chunk: least significant bit first,
// started with all ones and inverted at the end.
quint32 pngCrc(const QByteArray& bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        // The cast matters where char is signed: 0x89 would widen to 0xFFFFFF89 and spoil the
        // upper three bytes of the sum.
        c ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// Lays out one PNG chunk as length, type, body and checksum, with both numbers big-endian whatever
// the host is.
QByteArray pngChunk(const char* type, const QByteArray& body)
{
    QByteArray c;
    // The length counts the body alone, without type or checksum: 13 for the IHDR built below, 0
    // for IEND.
    quint32 len = qToBigEndian<quint32>(quint32(body.size()));
    c.append(reinterpret_cast<const char*>(&len), 4);
    QByteArray typed = QByteArray(type, 4) + body;
    c.append(typed);
    // The checksum covers type and body but not the length, which is why both were joined first.
    quint32 crc = qToBigEndian<quint32>(pngCrc(typed));
    c.append(reinterpret_cast<const char*>(&crc), 4);
    return c;
}

// A well-formed PNG whose header declares w x h but whose data holds a few rows.
QByteArray hugeDeclaredPng(quint32 w, quint32 h)
{
    QByteArray ihdr;
    quint32 bw = qToBigEndian(w), bh = qToBigEndian(h);
    ihdr.append(reinterpret_cast<const char*>(&bw), 4);
    ihdr.append(reinterpret_cast<const char*>(&bh), 4);
    // Together with the two sizes this makes the 13 bytes an IHDR must have. The casts pick the
    // single-byte append; a bare 0 could also convert to a null const char*.
    ihdr.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));  // RGBA 8 bit
    // At a width of 20000 one RGBA row takes 1 + 4 * 20000 = 80001 bytes, so these 65536 zeros are
    // far from the declared picture while the file stays tiny.
    QByteArray rows(64 * 1024, '\0');
    const QByteArray packed = qCompress(rows).mid(4);  // a zlib stream after Qt's length prefix
    // The checksums are right, so a decoder gets past the header and has to judge the declared
    // size itself.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", packed) + pngChunk("IEND", QByteArray());
}

#ifdef ZT_HAVE_ASAN_HOOKS
// Shared with the allocation hook, which can run on whichever thread allocates; hence atomics.
std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};
// Runs inside the allocator, so it must not allocate itself: it touches nothing but the two
// atomics.
void onMalloc(const volatile void*, size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed))
        return;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen with the current maximum, so the loop ends either when size
    // is stored or when another thread has recorded at least as much.
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}
// The install call takes a pair of hooks; frees have no bearing on the largest single request.
void onFree(const volatile void*) {}
#endif

}  // namespace

TEST(BoundedPicture, GoodPicturesOfEachFormatDecodeByContent)
{
    const QImage src = colourPicture(64, 48);
    struct Row {
        const char* qtFormat;
        int format;
    } rows[] = {{"JPG", zt::PictureJpeg}, {"PNG", zt::PicturePng}, {"BMP", zt::PictureBmp}};
    QTemporaryDir dir;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.qtFormat);
        const QByteArray bytes = encode(src, r.qtFormat);
        EXPECT_EQ(zt::boundedPictureSize(bytes, r.format), QSize(64, 48));
        // The constants are bit flags: for PNG the mask leaves JPEG and BMP, and the size query
        // must then come back invalid.
        EXPECT_FALSE(zt::boundedPictureSize(bytes, (zt::PictureJpeg | zt::PicturePng | zt::PictureBmp) & ~r.format).isValid())
            << "a format the caller did not name has no size";
        QImage out;
        QString why;
        ASSERT_TRUE(zt::decodeBoundedPicture(bytes, r.format, kBound, &out, &why)) << qPrintable(why);
        EXPECT_EQ(out.size(), QSize(64, 48));
        // The point (60, 44) lies well inside the red part, as the green ends at (32, 24). The
        // loose thresholds around red 200 and green 40 leave room for JPEG loss.
        const QColor corner = out.pixelColor(60, 44);
        EXPECT_GT(corner.red(), 150);
        EXPECT_LT(corner.green(), 90);
        // The file's name says nothing: a misleading extension still decodes by content.
        const QString path = dir.filePath(QStringLiteral("picture_%1.gif").arg(r.qtFormat));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing writes out what QFile still buffers, so the readers below find the whole file.
        f.close();
        EXPECT_EQ(zt::boundedPictureFileSize(path, r.format), QSize(64, 48));
        // Cleared so that the size check below cannot pass on the picture from the first decode.
        out = QImage();
        EXPECT_TRUE(zt::decodeBoundedPictureFile(path, r.format, kBound, &out, &why)) << qPrintable(why);
        EXPECT_EQ(out.size(), QSize(64, 48));
    }
}

TEST(BoundedPicture, TruncatedForeignAndOversizedInputIsRefused)
{
    const QImage src = colourPicture(256, 200);
    const QByteArray jpeg = encode(src, "JPG");
    const QByteArray png = encode(src, "PNG");
    const QByteArray bmp = encode(src, "BMP");
    // A 1 x 1 GIF (Qt reads GIF but writes none).
    static const char kGif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;";
    // The length is given because the GIF holds zero bytes, at which a plain C string would end;
    // the 1 taken off is the literal's own terminator.
    const QByteArray gif(kGif, int(sizeof kGif) - 1);
    const int all = zt::PictureJpeg | zt::PicturePng | zt::PictureBmp;
    // The rows vary the bytes, the accepted formats or a single limit. The limits sit one below
    // what the 256 x 200 source needs: 255, 199, 51199 pixels, or one byte less than the file. The
    // JPEG row that loses two bytes lacks just its end-of-image marker.
    struct Row {
        const char* what;
        QByteArray bytes;
        int formats;
        zt::PictureBound bound;
    } rows[] = {
        {"JPEG cut in half", jpeg.left(jpeg.size() / 2), all, kBound},
        {"JPEG without its last bytes", jpeg.left(jpeg.size() - 2), all, kBound},
        {"PNG cut in half", png.left(png.size() / 2), all, kBound},
        {"BMP cut in half", bmp.left(bmp.size() / 2), all, kBound},
        {"PNG where only JPEG is accepted", png, zt::PictureJpeg, kBound},
        {"BMP where JPEG and PNG are accepted", bmp, zt::PictureJpeg | zt::PicturePng, kBound},
        {"GIF", gif, all, kBound},
        {"text", QByteArray("{\"not\": \"a picture\"}"), all, kBound},
        {"empty", QByteArray(), all, kBound},
        {"wider than the bound", png, all, {255, 0, 0, 0}},
        {"taller than the bound", png, all, {0, 199, 0, 0}},
        {"more pixels than the bound", png, all, {0, 0, 256 * 200 - 1, 0}},
        {"more bytes than the bound", png, all, {0, 0, 0, png.size() - 1}},
        {"JPEG wider than the bound", jpeg, all, {255, 0, 0, 0}},
        {"JPEG with more pixels than the bound", jpeg, all, {0, 0, 256 * 200 - 1, 0}},
        {"JPEG where only PNG is accepted", jpeg, zt::PicturePng, kBound},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Starts as a real picture, so the null check below proves that a refusal clears the
        // output and does not merely leave it alone.
        QImage out(8, 8, QImage::Format_RGB32);
        QString why;
        EXPECT_FALSE(zt::decodeBoundedPicture(r.bytes, r.formats, r.bound, &out, &why));
        EXPECT_TRUE(out.isNull()) << "a refusal leaves no picture";
        EXPECT_FALSE(why.isEmpty());
    }
    // The same bytes within the bound decode.
    QImage out;
    // The limits are inclusive: exactly 256, 200, 51200 pixels and the file's own size still pass.
    // The reason argument may be left out.
    EXPECT_TRUE(zt::decodeBoundedPicture(png, all, {256, 200, 256 * 200, png.size()}, &out));
}

TEST(BoundedPicture, JpegsDecodeToTheSamePixelsAsQtsOwnReader)
{
    // Colour pictures take a road of their own; grey ones go on through
    // Qt's reader. Both must give what Qt's reader gives, at an odd width
    // and at a device's face picture's (rows of whole 32-byte blocks).
    for (const QSize size : {QSize(97, 61), QSize(100, 120)}) {
        QImage colour(size, QImage::Format_RGB32);
        for (int y = 0; y < colour.height(); ++y)
            for (int x = 0; x < colour.width(); ++x)
                colour.setPixel(x, y, qRgb(x * 255 / (size.width() - 1), y * 255 / (size.height() - 1), (x * y) % 256));
        // Saved from this format the JPEG has a single grey component, which leads to the other
        // decoding path.
        const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
        for (const QImage& src : {colour, grey}) {
            for (int quality : {40, 95}) {
                SCOPED_TRACE(size.width());
                SCOPED_TRACE(src.format() == QImage::Format_Grayscale8 ? "grey" : "colour");
                SCOPED_TRACE(quality);
                QByteArray bytes;
                QBuffer buf(&bytes);
                buf.open(QIODevice::WriteOnly);
                ASSERT_TRUE(src.save(&buf, "JPG", quality));
                QImage qt;
                // The reference picture; a failure here would say nothing about the decoder under
                // test, so the case stops.
                ASSERT_TRUE(qt.loadFromData(bytes, "JPEG"));
                QImage ours;
                QString why;
                ASSERT_TRUE(zt::decodeBoundedPicture(bytes, zt::PictureJpeg, kBound, &ours, &why)) << qPrintable(why);
                EXPECT_EQ(ours.format(), qt.format());
                // Asserted, since the loop below reads both pictures at the same coordinates.
                ASSERT_EQ(ours.size(), qt.size());
                // Counted so that a mismatch gives one failure with its extent instead of one per
                // pixel.
                int differing = 0;
                for (int y = 0; y < qt.height(); ++y)
                    for (int x = 0; x < qt.width(); ++x)
                        differing += ours.pixel(x, y) != qt.pixel(x, y) ? 1 : 0;
                EXPECT_EQ(differing, 0);
            }
        }
    }
}

TEST(BoundedPicture, HugeDeclaredPngIsRefusedWithoutALargeAllocation)
{
    // 20000 x 20000 RGBA is 1.6 GB: within what QImage would allocate in Qt 5.
    const QByteArray png = hugeDeclaredPng(20000, 20000);
    // The size query takes no bound and reports what the header declares, even far above kBound.
    EXPECT_EQ(zt::boundedPictureSize(png, zt::PicturePng), QSize(20000, 20000));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.png"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
#ifdef ZT_HAVE_ASAN_HOOKS
    // Static, so a repeated run of this test in one process does not install the hooks again.
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    ASSERT_TRUE(hooked);
    // Reset before the watch starts, so that earlier allocations do not count.
    g_largest = 0;
    g_watching = true;
#endif
    QImage out;
    QString why;
    // Results are kept and checked later, so that only the two decoding calls fall into the
    // watched stretch.
    const bool decoded = zt::decodeBoundedPicture(png, zt::PicturePng, kBound, &out, &why);
    const bool decodedFile = zt::decodeBoundedPictureFile(path, zt::PicturePng, kBound, &out, &why);
#ifdef ZT_HAVE_ASAN_HOOKS
    g_watching = false;
    // The ceiling is 4 MiB, against the 1600000000 bytes the header asks for.
    EXPECT_LT(g_largest.load(), size_t(4) << 20) << "no allocation near the declared size";
#endif
    EXPECT_FALSE(decoded);
    EXPECT_FALSE(decodedFile);
    // Both calls write to why, so this reads the file variant's reason, which must name the
    // declared size.
    EXPECT_TRUE(why.contains(QStringLiteral("20000x20000"))) << qPrintable(why);
}
