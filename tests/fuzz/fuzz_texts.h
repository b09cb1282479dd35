// The client's own texts (res/lang/ENU.tsv, its path given as
// ZT_LANGUAGE_TABLE) loaded as the language file the build makes of them, so
// that a target reads the texts a user sees.
#pragma once

#include "cxmllanguage.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <cstdlib>

namespace fuzztexts {

// The client's texts as the language file the build makes of them.
inline void load()
{
    static QTemporaryDir dir;
    QFile tsv(QStringLiteral(ZT_LANGUAGE_TABLE));
    if (!dir.isValid() || !tsv.open(QIODevice::ReadOnly | QIODevice::Text))
        std::abort();
    QMap<int, QString> texts;
    QTextStream in(&tsv);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const int tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        const int n = line.left(tab).toInt(&ok);
        if (tab > 0 && ok && n >= 0)
            texts.insert(n, line.mid(tab + 1));
    }
    const QString path = dir.filePath(QStringLiteral("ENU.xml"));
    QFile xml(path);
    if (texts.isEmpty() || !xml.open(QIODevice::WriteOnly))
        std::abort();
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("strings"));
    for (int n = 0; n <= texts.lastKey(); ++n)
        w.writeTextElement(QStringLiteral("string"), texts.value(n, QStringLiteral("[T%1]").arg(n)));
    w.writeEndElement();
    w.writeEndDocument();
    xml.close();
    InitXmlLanguage(path);
    if (LoadStringFromID(1171).isEmpty())
        std::abort();
}

} // namespace fuzztexts
