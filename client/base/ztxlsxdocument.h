// A small spreadsheet writer: one sheet of text cells saved as an .xlsx file
// through libxlsxwriter. Every cell is written as a string, never a formula
// or a number, so a text beginning with "=" stays text.
#pragma once

#include <QMap>
#include <QString>

class ZtXlsxDocument
{
public:
    // The longest text a cell holds; longer texts are cut to it.
    static constexpr int kMaxCellChars = 32767;

    // row and column from 1; cells outside the sheet's limits are ignored.
    void write(int row, int column, const QString& text);
    // False when the file could not be written whole; a file already at
    // the path is then left as it was.
    bool saveAs(const QString& path) const;

private:
    QMap<int, QMap<int, QString>> m_rows;
};
