// UI texts by number: the n-th (from 0) "string" element of the language
// file chosen at start, in document order, at any depth.
#pragma once

#include <QString>
#include <QStringList>

class CXmlLanguage
{
public:
    // Appends the texts of the file. An unreadable file adds nothing; a
    // malformed one adds the texts before its first error.
    void ReadXml(const QString& path);
    // The text with that number; an empty text outside the table.
    QString LoadStringFromID(int n) const;
    int count() const { return m_count; }

private:
    QStringList m_texts;
    int m_count = 0;
};

// The process-wide table: created and filled once by start-up, read-only after.
void InitXmlLanguage(const QString& path);
void UnInitXmlLanguage();
// An empty text for a number the table does not hold, or without a table.
QString LoadStringFromID(int n);
// Changes whenever the table is set up again or removed: what was built from
// its texts is built anew.
int XmlLanguageGeneration();
