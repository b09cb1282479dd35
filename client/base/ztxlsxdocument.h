// A small spreadsheet writer: one sheet of text, number and date-time cells
// saved as an .xlsx file through libxlsxwriter. A text cell is always a
// string, never a formula, so a text beginning with "=" stays text; counts
// go in as numbers, wall-clock dates and times as the spreadsheet's own.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

class ZtXlsxDocument
{
public:
    // The longest text a cell holds; longer texts are cut to it.
    static constexpr int kMaxCellChars = 32767;

    // row and column from 1; cells outside the sheet's limits are ignored.
    void write(int row, int column, const QString& text);
    void writeNumber(int row, int column, double value);
    // A wall-clock reading (its calendar fields, whatever its zone) shown as
    // "yyyy-mm-dd hh:mm:ss"; a time of day alone as "hh:mm:ss", a date alone
    // as "yyyy-mm-dd"; or in the spreadsheet's number format given.
    // Invalid values leave the cell empty.
    void writeDateTime(int row, int column, const QDateTime& wall, const char* format = "yyyy-mm-dd hh:mm:ss");
    void writeTime(int row, int column, const QTime& time);
    void writeDate(int row, int column, const QDate& date, const char* format = "yyyy-mm-dd");
    // The exports' file name rule: the chosen name (not its folders) cut at
    // its first ".", then ".xlsx" appended.
    static QString exportPath(const QString& chosen);
    // False when the file could not be written whole; a file already at
    // the path is then left as it was.
    bool saveAs(const QString& path) const;

private:
    struct Cell
    {
        QString text;
        double number = 0;
        bool isNumber = false;
        QByteArray format; // a number format for a number cell, "" none
    };
    void writeSerial(int row, int column, double serial, const char* format);
    QMap<int, QMap<int, Cell>> m_rows;
};
