// zt_resource_maker: makes the client's resources at build time from the
// sources in res/ (nothing made is committed).
//
//   picture <source.svg> <out.png|out.bmp>   the drawing at its own size
//   gif <source.svg> <out.gif> <frames>     an animation: the drawing turned
//                                           about its centre, 360/frames per frame
//   language <table.tsv> <out.xml>          the language file: one "string"
//                                           element per number from 0 to the
//                                           highest, "[T<n>]" for numbers not written
//   tone <out.wav>                          the alarm sound
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

// Always returns 1, so a command can end with "return fail(...)" and main() passes that on as the
// exit code.
int fail(const QString& why)
{
    std::fprintf(stderr, "zt_resource_maker: %s\n", why.toLocal8Bit().constData());
    return 1;
}

// Draws the SVG at its default size on a transparent canvas. An unreadable drawing or an empty
// size gives false and leaves *out untouched.
bool render(const QString& svg, double degrees, QImage* out)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return false;
    const QSize size = renderer.defaultSize();
    if (size.isEmpty())
        return false;
    // Painting uses premultiplied alpha; the conversion at the end gives plain ARGB32, so that
    // paletteIndex() reads the real colour values.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (degrees != 0) {
        // These act on the drawing in reverse order: its centre moves to the origin, it turns, and
        // it moves back. The canvas keeps its size, so corners that turn past the edge are cut
        // off.
        p.translate(size.width() / 2.0, size.height() / 2.0);
        p.rotate(degrees);
        p.translate(-size.width() / 2.0, -size.height() / 2.0);
    }
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    p.end();
    *out = img.convertToFormat(QImage::Format_ARGB32);
    return true;
}

bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The result needs no test here: QSaveFile remembers a failed write and commit() then returns
    // false, leaving the previous file in place.
    f.write(bytes);
    return f.commit();
}

// --- GIF89a ------------------------------------------------------------------

// A 6x7x6 colour cube; index 255 is transparent.
constexpr int kTransparent = 255;

uint8_t paletteIndex(QRgb c)
{
    // A GIF pixel is either transparent or opaque, so alpha is cut at 128.
    if (qAlpha(c) < 128)
        return kTransparent;
    // Each channel is rounded to the nearest step of the cube. Red 200, green 100 and blue 255
    // become 4, 2 and 5, which gives index 4 * 42 + 2 * 6 + 5 = 185. The highest result is 251, so
    // no colour collides with kTransparent.
    const int r = (qRed(c) * 5 + 127) / 255;
    const int g = (qGreen(c) * 6 + 127) / 255;
    const int b = (qBlue(c) * 5 + 127) / 255;
    return uint8_t(r * 42 + g * 6 + b);
}

// Packs codes of varying width into bytes, lowest bit first. Fewer than 8 bits stay in cur between
// calls, so a 12-bit code fits easily. put(256, 9) writes one zero byte and keeps a single 1 bit.
struct BitWriter {
    std::vector<uint8_t> bytes;
    uint32_t cur = 0;
    int bits = 0;
    void put(uint32_t code, int size)
    {
        cur |= code << bits;
        bits += size;
        while (bits >= 8) {
            bytes.push_back(uint8_t(cur & 0xff));
            cur >>= 8;
            bits -= 8;
        }
    }
    void flush()
    {
        // The last partial byte is filled up with zero bits.
        if (bits > 0)
            bytes.push_back(uint8_t(cur & 0xff));
        cur = 0;
        bits = 0;
    }
};

// Compresses palette indexes as GIF's variant of LZW. Codes 0 to 255 are single pixels, 256 clears
// the table and 257 ends the data, so the first new entry is 258. prefix holds the code of the
// longest run matched so far.
std::vector<uint8_t> lzw(const std::vector<uint8_t>& pixels)
{
    const int minCodeSize = 8;
    const uint32_t clear = 1u << minCodeSize;
    int codeSize = minCodeSize + 1;
    uint32_t maxCode = clear + 1;
    std::unordered_map<uint32_t, uint32_t> table;
    BitWriter out;
    out.put(clear, codeSize);
    uint32_t prefix = pixels.empty() ? 0 : pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        // A prefix has at most 12 bits, so prefix and pixel together form a unique 20-bit key.
        const uint32_t key = (prefix << 8) | pixels[i];
        auto it = table.find(key);
        if (it != table.end()) {
            prefix = it->second;
            continue;
        }
        out.put(prefix, codeSize);
        table[key] = ++maxCode;
        // The width grows when entry 512 is added, not 511, because the decoder builds each entry
        // one code later.
        if (maxCode >= (1u << codeSize))
            ++codeSize;
        // Codes may not exceed 12 bits. The clear code still goes out in the current width; after
        // it both sides start again with 9 bits and entry 258.
        if (maxCode == 4095) {
            out.put(clear, codeSize);
            table.clear();
            codeSize = minCodeSize + 1;
            maxCode = clear + 1;
        }
        prefix = pixels[i];
    }
    // The last run is still pending when the loop ends. The clear code returns the decoder to 9
    // bits, which is why the end code is written in that width.
    out.put(prefix, codeSize);
    out.put(clear, codeSize);
    out.put(clear + 1, minCodeSize + 1);
    out.flush();
    return out.bytes;
}

// Appends the low 16 bits, low byte first, as both GIF and WAV need; negative samples come out in
// two's complement.
void le16(QByteArray& b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

// Needs at least one frame, all of the same size and in a 32-bit format, since front() is not
// checked and the rows are read as QRgb. gif() meets this by rendering one drawing at least once.
QByteArray encodeGif(const std::vector<QImage>& frames, int delayCs)
{
    const int w = frames.front().width();
    const int h = frames.front().height();
    QByteArray gif("GIF89a");
    le16(gif, w);
    le16(gif, h);
    gif.append(char(0xF7)); // global colour table of 256 entries
    gif.append(char(kTransparent));
    gif.append(char(0));
    for (int i = 0; i < 256; ++i) {
        if (i < 252) {
            // Reverses paletteIndex(): 185 splits into 4, 2 and 5 and gives the colour 204, 85,
            // 255.
            gif.append(char((i / 42) * 255 / 5));
            gif.append(char(((i / 6) % 7) * 255 / 6));
            gif.append(char((i % 6) * 255 / 5));
        } else {
            gif.append(3, char(0));
        }
    }
    // A loop count of 0 repeats the animation without end. The length is given because the block
    // contains zero bytes.
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const QImage& frame : frames) {
        gif.append("\x21\xF9\x04", 3);
        gif.append(char(0x09)); // restore to background, transparent index set
        // The unit is a hundredth of a second, so the 8 passed by gif() shows a frame for 80 ms.
        le16(gif, delayCs);
        gif.append(char(kTransparent));
        gif.append(char(0));
        gif.append(char(0x2C));
        le16(gif, 0);
        le16(gif, 0);
        le16(gif, w);
        le16(gif, h);
        gif.append(char(0));
        std::vector<uint8_t> pixels;
        pixels.reserve(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < w; ++x)
                pixels.push_back(paletteIndex(line[x]));
        }
        gif.append(char(8));
        const std::vector<uint8_t> data = lzw(pixels);
        // Image data goes out in blocks of at most 255 bytes, each led by its length: 600 bytes
        // become 255, 255 and 90. The zero byte after the loop ends the chain.
        for (size_t off = 0; off < data.size(); off += 255) {
            const size_t n = std::min<size_t>(255, data.size() - off);
            gif.append(char(n));
            gif.append(reinterpret_cast<const char*>(data.data() + off), int(n));
        }
        gif.append(char(0));
    }
    gif.append(char(0x3B));
    return gif;
}

// --- commands ------------------------------------------------------------------

int picture(const QString& svg, const QString& out)
{
    QImage img;
    if (!render(svg, 0, &img))
        return fail(QStringLiteral("cannot render ") + svg);
    const QByteArray format = QFileInfo(out).suffix().toLower().toLatin1();
    if (format == "bmp")
        img = img.convertToFormat(QImage::Format_RGB32);
    QSaveFile f(out);
    // commit() runs only after a successful save(), so a failed encoding or an unknown suffix does
    // not replace an existing file.
    if (!f.open(QIODevice::WriteOnly) || !img.save(&f, format.constData()) || !f.commit())
        return fail(QStringLiteral("cannot write ") + out);
    return 0;
}

int gif(const QString& svg, const QString& out, int count)
{
    // This also catches an argument that is not a number, for which toInt() in main() gives 0.
    if (count < 1 || count > 360)
        return fail(QStringLiteral("frame count out of range"));
    std::vector<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QImage img;
        // With 12 frames the step is 30 degrees and the last frame stands at 330, so the loop
        // returns to 0 without showing a position twice.
        if (!render(svg, 360.0 * i / count, &img))
            return fail(QStringLiteral("cannot render ") + svg);
        frames.push_back(img);
    }
    if (!writeAtomically(out, encodeGif(frames, 8)))
        return fail(QStringLiteral("cannot write ") + out);
    return 0;
}

// "\n", "\t" and "\\" in a text stand for a line break, a tab and a backslash.
QString unescape(const QString& s)
{
    QString r;
    for (int i = 0; i < s.size(); ++i) {
        // A backslash before any other character is dropped and the character kept; one at the
        // very end of the text stays.
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar c = s[++i];
            r += c == QLatin1Char('n') ? QChar('\n') : c == QLatin1Char('t') ? QChar('\t') : c;
        } else {
            r += s[i];
        }
    }
    return r;
}

// Reads and checks the whole table before writing, so a bad line ends the run with its number and
// leaves the output file alone.
int language(const QString& tsv, const QString& out)
{
    QFile in(tsv);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read ") + tsv);
    QTextStream ts(&in);
    ts.setCodec("UTF-8");
    QMap<int, QString> texts;
    int lineNo = 0;
    while (!ts.atEnd()) {
        const QString line = ts.readLine();
        ++lineNo;
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        // A line with no tab, or with nothing before it, leaves ok false and is rejected below.
        const int n = tab > 0 ? line.left(tab).toInt(&ok) : -1;
        if (!ok || n < 0)
            return fail(QStringLiteral("%1:%2: expected <number><tab><text>").arg(tsv).arg(lineNo));
        if (texts.contains(n))
            return fail(QStringLiteral("%1:%2: number %3 written twice").arg(tsv).arg(lineNo).arg(n));
        // Only the first tab separates; later ones belong to the text.
        const QString text = unescape(line.mid(tab + 1));
        if (text.isEmpty())
            return fail(QStringLiteral("%1:%2: empty text").arg(tsv).arg(lineNo));
        texts.insert(n, text);
    }
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeComment(QStringLiteral(" Made by the build from res/lang/ENU.tsv; edit that file. "));
    w.writeStartElement(QStringLiteral("language"));
    w.writeAttribute(QStringLiteral("code"), QStringLiteral("ENU"));
    // QMap is sorted, so lastKey() is the highest number; it may not be called on an empty map.
    // Numbers 0 and 3 alone give four elements, with "[T1]" and "[T2]" in the gap.
    const int last = texts.isEmpty() ? -1 : texts.lastKey();
    for (int n = 0; n <= last; ++n) {
        w.writeStartElement(QStringLiteral("string"));
        w.writeAttribute(QStringLiteral("id"), QString::number(n));
        w.writeCharacters(texts.value(n, QStringLiteral("[T%1]").arg(n)));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    if (!writeAtomically(out, xml))
        return fail(QStringLiteral("cannot write ") + out);
    return 0;
}

// Four short two-tone beeps, 16-bit mono PCM.
int tone(const QString& out)
{
    const int rate = 22050;
    std::vector<int16_t> samples;
    for (int beep = 0; beep < 4; ++beep) {
        const double freq = beep % 2 ? 660.0 : 880.0;
        // A beep has 4851 samples, or 0.22 s, and the silence after it 1764, or 0.08 s, so the
        // whole sound lasts 1.2 s.
        const int n = rate * 22 / 100;
        for (int i = 0; i < n; ++i) {
            // Volume rises over the first 10 ms and falls over the last 10, which avoids a click
            // at either end.
            const double fade = std::min(1.0, std::min(i, n - i) / (rate * 0.01));
            samples.push_back(int16_t(std::sin(2 * M_PI * freq * i / rate) * 12000 * fade));
        }
        samples.insert(samples.end(), size_t(rate * 8 / 100), 0);
    }
    QByteArray wav;
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((v >> (8 * i)) & 0xff));
    };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    wav.append("RIFF");
    // The RIFF size counts what follows it: 36 bytes of header fields plus the samples.
    le32(36 + dataBytes);
    wav.append("WAVEfmt ");
    le32(16);
    le16(wav, 1);
    le16(wav, 1);
    le32(rate);
    // Bytes per second, from two bytes per sample and one channel; it has to change together with
    // the sample format.
    le32(rate * 2);
    le16(wav, 2);
    le16(wav, 16);
    wav.append("data");
    le32(dataBytes);
    for (int16_t s : samples)
        le16(wav, s);
    if (!writeAtomically(out, wav))
        return fail(QStringLiteral("cannot write ") + out);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Rendering needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set before this constructor, which loads the platform plugin.
    QGuiApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    // The argument count is tested before any argument is read; a call that fits no command falls
    // through to the usage text and exit code 1.
    if (a.size() == 4 && a[1] == QLatin1String("picture"))
        return picture(a[2], a[3]);
    if (a.size() == 5 && a[1] == QLatin1String("gif"))
        return gif(a[2], a[3], a[4].toInt());
    if (a.size() == 4 && a[1] == QLatin1String("language"))
        return language(a[2], a[3]);
    if (a.size() == 3 && a[1] == QLatin1String("tone"))
        return tone(a[2]);
    return fail(QStringLiteral("usage: picture <svg> <out> | gif <svg> <out> <frames> | language <tsv> <xml> | tone <wav>"));
}
