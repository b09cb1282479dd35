/*
 * Turns a sparse grid of texts into the bytes of an .xlsx package. write() only fills the map of
 * rows; saveAs() streams the sheet XML from it, joins it with four constant parts and lets
 * zipStored() lay out the archive. The whole archive exists in memory before the target file is
 * opened. Part names in the constants and entry names in saveAs() point at each other, so they
 * have to change together.
 */
#include "ztxlsxdocument.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

// Table-driven CRC-32 in the reflected form that zip uses. The table is filled on the first call;
// empty data gives 0, because the start value and the final XOR cancel out.
quint32 crc32(const QByteArray& data)
{
    static quint32 table[256];
    static bool ready = false;
    if (!ready) {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Characters XML 1.0 cannot carry are left out (device texts may hold them).
QString xmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Both halves of a surrogate pair are above 0x20, so characters outside the basic plane
        // stay whole.
        const ushort u = c.unicode();
        if (u >= 0x20 || u == 0x9 || u == 0xA || u == 0xD)
            out.append(c);
    }
    return out;
}

// Column letters count in base 26 without a zero digit, hence the c - 1 in both places. 26 gives
// "Z"; 27 gives "A", then c becomes 1 and a second "A" goes in front, making "AA". A column below
// 1 would give an empty name, which write() prevents.
QString columnName(int column)
{
    QString name;
    for (int c = column; c > 0; c = (c - 1) / 26)
        name.prepend(QChar('A' + (c - 1) % 26));
    return name;
}

struct Entry {
    QByteArray name;
    QByteArray data;
    // crc and offset are filled while the local headers are written and read again for the
    // directory.
    quint32 crc = 0;
    quint32 offset = 0;
};

// Zip numbers are little-endian; shifting the bytes out makes the result independent of the host's
// byte order.
void le16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
void le32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Writes each entry's header and data first, then the central directory, then the end record. The
// directory needs every entry's offset, so it cannot be written in the same pass.
QByteArray zipStored(QList<Entry>& entries)
{
    QByteArray out;
    const QDateTime now = QDateTime::currentDateTime();
    // DOS time holds the hour from bit 11, the minute from bit 5 and seconds in steps of two:
    // 13:45:30 becomes 26624 + 1440 + 15 = 28079.
    const quint16 dosTime = quint16((now.time().hour() << 11) | (now.time().minute() << 5) | (now.time().second() / 2));
    // DOS dates count years from 1980, so an earlier clock is held at 1980 to keep the year from
    // going negative.
    const quint16 dosDate =
        quint16(((qMax(1980, now.date().year()) - 1980) << 9) | (now.date().month() << 5) | now.date().day());
    for (Entry& e : entries) {
        e.crc = crc32(e.data);
        // Taken before the header is appended, so the offset points at the entry's signature.
        e.offset = quint32(out.size());
        le32(out, 0x04034b50);
        le16(out, 20);
        le16(out, 0x0800); // names in UTF-8
        le16(out, 0);      // stored
        le16(out, dosTime);
        le16(out, dosDate);
        le32(out, e.crc);
        // Stored data has the same packed and unpacked size, so the number is written twice.
        le32(out, quint32(e.data.size()));
        le32(out, quint32(e.data.size()));
        le16(out, quint16(e.name.size()));
        le16(out, 0);
        out.append(e.name).append(e.data);
    }
    const quint32 dirStart = quint32(out.size());
    for (const Entry& e : entries) {
        le32(out, 0x02014b50);
        le16(out, 20);
        le16(out, 20);
        le16(out, 0x0800);
        le16(out, 0);
        le16(out, dosTime);
        le16(out, dosDate);
        le32(out, e.crc);
        le32(out, quint32(e.data.size()));
        le32(out, quint32(e.data.size()));
        le16(out, quint16(e.name.size()));
        le16(out, 0);
        le16(out, 0);
        le16(out, 0);
        le16(out, 0);
        le32(out, 0);
        le32(out, e.offset);
        out.append(e.name);
    }
    const quint32 dirSize = quint32(out.size()) - dirStart;
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    // The count on this disk and the count in total are equal, as the archive has a single volume.
    le16(out, quint16(entries.size()));
    le16(out, quint16(entries.size()));
    le32(out, dirSize);
    le32(out, dirStart);
    le16(out, 0);
    return out;
}

const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "</Types>";
const char kRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
const char kWorkbook[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// The target is relative to xl/, and rId1 is the id that the sheet element in kWorkbook refers to.
const char kWorkbookRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/></Relationships>";

} // namespace

// A second write to a cell replaces its text; a row or column below 1 is ignored.
void ZtXlsxDocument::write(int row, int column, const QString& text)
{
    if (row >= 1 && column >= 1)
        m_rows[row][column] = text;
}

bool ZtXlsxDocument::saveAs(const QString& path) const
{
    // The inner block ends the writer and the buffer before the bytes of sheet are used.
    QByteArray sheet;
    {
        QBuffer buffer(&sheet);
        buffer.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&buffer);
        w.writeStartDocument(QStringLiteral("1.0"), true);
        w.writeStartElement(QStringLiteral("worksheet"));
        w.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
        w.writeStartElement(QStringLiteral("sheetData"));
        // QMap iterates by ascending key, so rows and cells come out in the order the sheet format
        // expects, whatever the order of the write() calls.
        for (auto r = m_rows.cbegin(); r != m_rows.cend(); ++r) {
            w.writeStartElement(QStringLiteral("row"));
            w.writeAttribute(QStringLiteral("r"), QString::number(r.key()));
            for (auto c = r.value().cbegin(); c != r.value().cend(); ++c) {
                w.writeStartElement(QStringLiteral("c"));
                w.writeAttribute(QStringLiteral("r"), columnName(c.key()) + QString::number(r.key()));
                w.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                w.writeStartElement(QStringLiteral("is"));
                w.writeStartElement(QStringLiteral("t"));
                // Without this attribute a reader may drop blanks at the ends of the text.
                w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                w.writeCharacters(xmlSafe(c.value()));
                w.writeEndElement();
                w.writeEndElement();
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
    }
    QList<Entry> entries;
    entries << Entry{"[Content_Types].xml", kContentTypes} << Entry{"_rels/.rels", kRels}
            << Entry{"xl/workbook.xml", kWorkbook} << Entry{"xl/_rels/workbook.xml.rels", kWorkbookRels}
            << Entry{"xl/worksheets/sheet1.xml", sheet};
    const QByteArray zip = zipStored(entries);
    // QSaveFile writes to a temporary file and replaces the target on commit(), so an early return
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(zip) != zip.size())
        return false;
    return file.commit();
}
