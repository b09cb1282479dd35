/*
 * Reads the language file into one process-wide table, which the free LoadStringFromID looks up by
 * number. Set-up and removal each raise an atomic generation number, so a holder of texts can
 * notice the change; the table pointer is a plain one, so neither may overlap a lookup.
 */
#include "cxmllanguage.h"

#include <QFile>
#include <QXmlStreamReader>

#include <atomic>

void CXmlLanguage::ReadXml(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("string")) {
            // A child element inside is a reader error, which ends the loop.
            m_texts.append(reader.readElementText());
        }
    }
    reader.clear();
    // Counts the whole list: a second file continues the numbering.
    m_count = m_texts.size();
}

QString CXmlLanguage::LoadStringFromID(int n) const
{
    if (n < 0 || n >= m_texts.size())
        return QString();
    return m_texts.at(n);
}

namespace {
CXmlLanguage* g_language = nullptr;
std::atomic<int> g_generation{0};
}

void InitXmlLanguage(const QString& path)
{
    delete g_language;
    g_language = new CXmlLanguage;
    g_language->ReadXml(path);
    // Raised after the fill, so the new number means the new texts.
    ++g_generation;
}

void UnInitXmlLanguage()
{
    delete g_language;
    g_language = nullptr;
    ++g_generation;
}

int XmlLanguageGeneration()
{
    return g_generation.load();
}

QString LoadStringFromID(int n)
{
    return g_language ? g_language->LoadStringFromID(n) : QString();
}
