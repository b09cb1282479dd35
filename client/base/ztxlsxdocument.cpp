#include "ztxlsxdocument.h"

#include "ztxmltext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

constexpr int kMaxRows = 1048576, kMaxColumns = 16384;

// Characters XML 1.0 cannot carry are left out (device texts may hold
// them), and a text is cut to a cell's limit without splitting a pair.
QByteArray cellText(const QString& text)
{
    QString out = ztXmlText(text);
    if (out.size() > ZtXlsxDocument::kMaxCellChars) {
        int n = ZtXlsxDocument::kMaxCellChars;
        if (out.at(n - 1).isHighSurrogate())
            --n;
        out.truncate(n);
    }
    return out.toUtf8();
}

} // namespace

void ZtXlsxDocument::write(int row, int column, const QString& text)
{
    if (row >= 1 && column >= 1 && row <= kMaxRows && column <= kMaxColumns)
        m_rows[row][column] = Cell{text, 0, false, QByteArray()};
}

void ZtXlsxDocument::writeNumber(int row, int column, double value)
{
    if (row >= 1 && column >= 1 && row <= kMaxRows && column <= kMaxColumns)
        m_rows[row][column] = Cell{QString(), value, true, QByteArray()};
}

void ZtXlsxDocument::writeSerial(int row, int column, double serial, const char* format)
{
    if (row >= 1 && column >= 1 && row <= kMaxRows && column <= kMaxColumns)
        m_rows[row][column] = Cell{QString(), serial, true, QByteArray(format)};
}

// A spreadsheet's date-time is days since 1899-12-30, the time of day its fraction.
void ZtXlsxDocument::writeDateTime(int row, int column, const QDateTime& wall, const char* format)
{
    if (wall.isValid())
        writeSerial(row, column,
                    QDate(1899, 12, 30).daysTo(wall.date()) + wall.time().msecsSinceStartOfDay() / 86400000.0,
                    format);
}

void ZtXlsxDocument::writeTime(int row, int column, const QTime& time)
{
    if (time.isValid())
        writeSerial(row, column, time.msecsSinceStartOfDay() / 86400000.0, "hh:mm:ss");
}

void ZtXlsxDocument::writeDate(int row, int column, const QDate& date, const char* format)
{
    if (date.isValid())
        writeSerial(row, column, double(QDate(1899, 12, 30).daysTo(date)), format);
}

QString ZtXlsxDocument::exportPath(const QString& chosen)
{
    QString path = chosen;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.indexOf(QLatin1Char('.'), slash + 1);
    if (dot >= 0)
        path.truncate(dot);
    return path + QStringLiteral(".xlsx");
}

namespace {

// The process's file-creation mask, read without changing it (the kernel
// reports it); where it does not, set and put back at once.
mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

bool ZtXlsxDocument::saveAs(const QString& path) const
{
    // Written beside the target and renamed over it: a failed save leaves
    // an earlier file whole.
    const QFileInfo target(path);
    if (target.fileName().isEmpty() || !target.dir().exists())
        return false;
    QString partName;
    {
        QTemporaryFile part(target.absoluteFilePath() + QStringLiteral(".partXXXXXX"));
        part.setAutoRemove(false);
        if (!part.open())
            return false;
        partName = part.fileName();
    }
    const QByteArray partPath = QFile::encodeName(partName);
    lxw_workbook* book = workbook_new(partPath.constData());
    lxw_worksheet* sheet = book ? workbook_add_worksheet(book, nullptr) : nullptr;
    bool ok = sheet != nullptr;
    // One format per number format, owned by the workbook.
    QMap<QByteArray, lxw_format*> formats;
    auto formatOf = [&](const QByteArray& numberFormat) -> lxw_format* {
        if (numberFormat.isEmpty())
            return nullptr;
        lxw_format*& f = formats[numberFormat];
        if (!f && (f = workbook_add_format(book)))
            format_set_num_format(f, numberFormat.constData());
        return f;
    };
    for (auto r = m_rows.cbegin(); ok && r != m_rows.cend(); ++r)
        for (auto c = r.value().cbegin(); ok && c != r.value().cend(); ++c)
            ok = (c.value().isNumber
                      ? worksheet_write_number(sheet, lxw_row_t(r.key() - 1), lxw_col_t(c.key() - 1),
                                               c.value().number, formatOf(c.value().format))
                      : worksheet_write_string(sheet, lxw_row_t(r.key() - 1), lxw_col_t(c.key() - 1),
                                               cellText(c.value().text).constData(), nullptr)) == LXW_NO_ERROR;
    // Closing writes the file and frees the workbook in every case.
    if (book && workbook_close(book) != LXW_NO_ERROR)
        ok = false;
    // The part was made owner-only; the workbook gets the mode of any file
    // the user saves.
    if (ok && ::chmod(partPath.constData(), 0666 & ~processUmask()) != 0)
        ok = false;
    if (!ok || std::rename(partPath.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(partName);
        return false;
    }
    return true;
}
