#include "ztpendingsnapshots.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstring>

namespace {

QByteArray jsonText(const QJsonValue& v)
{
    const QByteArray one = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return one.mid(1, one.size() - 2);
}

char* put(char* at, const char* text, int size)
{
    std::memcpy(at, text, size_t(size));
    return at + size;
}

char* put(char* at, const QByteArray& text)
{
    return put(at, text.constData(), text.size());
}

} // namespace

void ZTPendingSnapshots::clear()
{
    m_entries.clear();
    m_byText.clear();
    m_byWhole.clear();
    m_head = m_live = m_appended = m_ftCount = 0;
    m_idBytes = m_ftBytes = 0;
    m_kinds[Text] = m_kinds[Whole] = m_kinds[Other] = 0;
}

ZTPendingSnapshots::Kind ZTPendingSnapshots::kindOf(const QVariant& v)
{
    switch (int(v.type())) {
    case QMetaType::QString: return Text;
    case QMetaType::LongLong: return Whole;
    default: return Other;
    }
}

void ZTPendingSnapshots::append(const QJsonValue& uuid, const uint* ft)
{
    Entry e;
    e.id = uuid.toVariant();
    // The text the id went out as before: the JSON form of its variant.
    e.idJson = jsonText(QJsonValue::fromVariant(e.id));
    if (ft) {
        e.ft = *ft;
        e.hasFt = true;
        e.ftJson = QByteArray::number(qint32(*ft));
        ++m_ftCount;
    }
    m_idBytes += e.idJson.size();
    m_ftBytes += e.ftJson.size();
    ++m_kinds[kindOf(e.id)];
    m_entries.append(e);
    ++m_appended;
    ++m_live;
    index(m_entries.size() - 1);
}

void ZTPendingSnapshots::index(int i)
{
    const QVariant& id = m_entries.at(i).id;
    switch (kindOf(id)) {
    case Text: m_byText[id.toString()].append(i); break;
    case Whole: m_byWhole[id.toLongLong()].append(i); break;
    case Other: break;
    }
}

QVariant ZTPendingSnapshots::first() const
{
    return m_live ? m_entries.at(m_head).id : QVariant();
}

uint ZTPendingSnapshots::firstFtId() const
{
    return m_live ? m_entries.at(m_head).ft : 0;
}

void ZTPendingSnapshots::drop(int i)
{
    Entry& e = m_entries[i];
    e.gone = true;
    m_idBytes -= e.idJson.size();
    m_ftBytes -= e.ftJson.size();
    --m_live;
    while (m_head < m_entries.size() && m_entries.at(m_head).gone)
        ++m_head;
    // The gone ones are skipped by every request: once they outnumber the
    // rest they are dropped for good.
    const int gone = m_entries.size() - m_live;
    if (gone > 1024 && gone > m_live)
        compact();
}

void ZTPendingSnapshots::compact()
{
    QVector<Entry> kept;
    kept.reserve(m_live);
    for (const Entry& e : qAsConst(m_entries))
        if (!e.gone)
            kept.append(e);
    m_entries.swap(kept);
    m_head = 0;
    m_byText.clear();
    m_byWhole.clear();
    for (int i = 0; i < m_entries.size(); ++i)
        index(i);
}

bool ZTPendingSnapshots::removeFirst(const QVariant& id)
{
    const Kind k = kindOf(id);
    if (k != Other && m_kinds[k] == m_appended) {
        QVector<int>* at = nullptr;
        if (k == Text) {
            const auto it = m_byText.find(id.toString());
            at = it == m_byText.end() ? nullptr : &it.value();
        } else {
            const auto it = m_byWhole.find(id.toLongLong());
            at = it == m_byWhole.end() ? nullptr : &it.value();
        }
        if (!at)
            return false;
        int n = 0;
        while (n < at->size() && m_entries.at(at->at(n)).gone)
            ++n;
        if (n == at->size()) {
            at->clear();
            return false;
        }
        const int i = at->at(n);
        at->remove(0, n + 1);
        drop(i);
        return true;
    }
    for (int i = m_head; i < m_entries.size(); ++i)
        if (!m_entries.at(i).gone && m_entries.at(i).id == id) {
            drop(i);
            return true;
        }
    return false;
}

namespace {
const char kIds[] = "\"UUIds\":[";
const char kFtIds[] = "],\"FtIds\":[";
} // namespace

qint64 ZTPendingSnapshots::idSetBytes() const
{
    const int commas = m_live > 1 ? m_live - 1 : 0;
    return qint64(sizeof kIds - 1) + m_idBytes + commas + qint64(sizeof kFtIds - 1) + m_ftBytes
           + (m_ftCount ? commas : 0) + 1;
}

void ZTPendingSnapshots::appendIdSet(QByteArray& out) const
{
    const qint64 size = idSetBytes();
    const int from = out.size();
    out.resize(int(from + size));
    char* at = out.data() + from;
    at = put(at, kIds, int(sizeof kIds - 1));
    bool firstOne = true;
    for (int i = m_head; i < m_entries.size(); ++i) {
        const Entry& e = m_entries.at(i);
        if (e.gone)
            continue;
        if (!firstOne)
            *at++ = ',';
        firstOne = false;
        at = put(at, e.idJson);
    }
    at = put(at, kFtIds, int(sizeof kFtIds - 1));
    firstOne = true;
    for (int i = m_head; i < m_entries.size(); ++i) {
        const Entry& e = m_entries.at(i);
        if (e.gone || !e.hasFt)
            continue;
        if (!firstOne)
            *at++ = ',';
        firstOne = false;
        at = put(at, e.ftJson);
    }
    *at++ = ']';
    out.resize(int(at - out.constData()));
}

QList<QVariant> ZTPendingSnapshots::ids() const
{
    QList<QVariant> out;
    out.reserve(m_live);
    for (int i = m_head; i < m_entries.size(); ++i)
        if (!m_entries.at(i).gone)
            out.append(m_entries.at(i).id);
    return out;
}

QList<uint> ZTPendingSnapshots::ftIds() const
{
    QList<uint> out;
    for (int i = m_head; i < m_entries.size(); ++i)
        if (!m_entries.at(i).gone && m_entries.at(i).hasFt)
            out.append(m_entries.at(i).ft);
    return out;
}
