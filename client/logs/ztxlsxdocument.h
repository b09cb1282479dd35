// A small spreadsheet writer: one sheet of text cells saved as an .xlsx file
// (an uncompressed zip of the workbook parts). Every cell is an inline
// string, never a formula, so a text beginning with "=" stays text.
#pragma once

#include <QMap>
#include <QString>

class ZtXlsxDocument
{
public:
    // row and column from 1.
    void write(int row, int column, const QString& text);
    // False when the file could not be written whole.
    bool saveAs(const QString& path) const;

private:
    QMap<int, QMap<int, QString>> m_rows;
};
