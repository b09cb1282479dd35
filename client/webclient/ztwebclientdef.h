// The web client's edition numbers: the program's edition name to the client
// type the built-in web client draws its brand from. The list's order is the
// web client's own numbering, so an edition keeps its row for ever.
#pragma once

#include <QString>
#include <QStringList>

class ZTWebClientDef
{
public:
    static constexpr int kNeutralType = 23;

    // Null once the object has gone at program exit.
    static ZTWebClientDef* instance();
    // The row of the first entry equal to the name (case-sensitive, no
    // trimming); the neutral edition for every other name.
    int getClientType(const QString& name) const;
    int count() const { return int(m_names.size()); }

private:
    ZTWebClientDef();
    QStringList m_names;
};
