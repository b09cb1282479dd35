#include "ztpendingsnapshots.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstring>

namespace {

const char kIdSetIds[] = "\"UUIds\":[";
const char kIdSetFtIds[] = "],\"FtIds\":[";

QByteArray pendingIdText(const QJsonValue& v)
{
    const QByteArray one = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return one.mid(1, one.size() - 2);
}

char* copyText(char* at, const char* text, qint64 size)
{
    std::memcpy(at, text, size_t(size));
    return at + size;
}

} // namespace

void ZTPendingSnapshots::clear()
{
    m_ids.clear();
    m_entries.clear();
    m_idTexts.clear();
    m_ftTexts.clear();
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
    const QVariant id = uuid.toVariant();
    // The text the id went out as before: the JSON form of its variant.
    const QByteArray ftText = ft ? QByteArray::number(qint32(*ft)) : QByteArray();
    add(id, pendingIdText(QJsonValue::fromVariant(id)), ft ? &ftText : nullptr, ft ? *ft : 0);
    ++m_appended;
    ++m_kinds[kindOf(id)];
    if (ft)
        ++m_ftCount;
}

void ZTPendingSnapshots::add(const QVariant& id, const QByteArray& idText, const QByteArray* ftText, uint ft)
{
    Entry e;
    e.idAt = m_idTexts.size();
    m_idTexts += idText;
    m_idTexts += ',';
    e.idLength = m_idTexts.size() - e.idAt;
    if (ftText) {
        e.ft = ft;
        e.hasFt = true;
        e.ftAt = m_ftTexts.size();
        m_ftTexts += *ftText;
        m_ftTexts += ',';
        e.ftLength = m_ftTexts.size() - e.ftAt;
    }
    m_idBytes += e.idLength;
    m_ftBytes += e.ftLength;
    m_ids.append(id);
    m_entries.append(e);
    ++m_live;
    index(m_entries.size() - 1);
}

void ZTPendingSnapshots::index(int i)
{
    const QVariant& id = m_ids.at(i);
    switch (kindOf(id)) {
    case Text: m_byText[id.toString()].append(i); break;
    case Whole: m_byWhole[id.toLongLong()].append(i); break;
    case Other: break;
    }
}

QVariant ZTPendingSnapshots::first() const
{
    return m_live ? m_ids.at(m_head) : QVariant();
}

uint ZTPendingSnapshots::firstFtId() const
{
    return m_live ? m_entries.at(m_head).ft : 0;
}

void ZTPendingSnapshots::drop(int i)
{
    Entry& e = m_entries[i];
    e.gone = true;
    m_idBytes -= e.idLength;
    m_ftBytes -= e.ftLength;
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
    const QVector<QVariant> ids = m_ids;
    const QVector<Entry> entries = m_entries;
    const QByteArray idTexts = m_idTexts, ftTexts = m_ftTexts;
    m_ids.clear();
    m_entries.clear();
    m_idTexts.clear();
    m_ftTexts.clear();
    m_byText.clear();
    m_byWhole.clear();
    m_head = m_live = 0;
    m_idBytes = m_ftBytes = 0;
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& e = entries.at(i);
        if (e.gone)
            continue;
        const QByteArray ftText = ftTexts.mid(e.ftAt, e.ftLength - 1);
        add(ids.at(i), idTexts.mid(e.idAt, e.idLength - 1), e.hasFt ? &ftText : nullptr, e.ft);
    }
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
        if (!m_entries.at(i).gone && m_ids.at(i) == id) {
            drop(i);
            return true;
        }
    return false;
}

qint64 ZTPendingSnapshots::idSetBytes() const
{
    // The texts carry a comma each; the last of each list is left out.
    return qint64(sizeof kIdSetIds - 1) + std::max<qint64>(m_idBytes - 1, 0) + qint64(sizeof kIdSetFtIds - 1)
           + std::max<qint64>(m_ftBytes - 1, 0) + 1;
}

void ZTPendingSnapshots::appendIdSet(QByteArray& out) const
{
    const int from = out.size();
    out.resize(int(from + idSetBytes()));
    char* at = out.data() + from;
    at = copyText(at, kIdSetIds, qint64(sizeof kIdSetIds - 1));
    // Entries that came one after another lie one after another in the
    // buffers: each run of those left is one copy.
    auto copyRuns = [this](char* to, const QByteArray& texts, bool ft) {
        char* const start = to;
        const Entry* e = m_entries.constData() + m_head;
        const Entry* const end = m_entries.constData() + m_entries.size();
        while (e < end) {
            if (e->gone || (ft && !e->hasFt)) {
                ++e;
                continue;
            }
            const int first = ft ? e->ftAt : e->idAt;
            int last = first + (ft ? e->ftLength : e->idLength);
            while (++e < end && !e->gone && (!ft || e->hasFt))
                last = (ft ? e->ftAt + e->ftLength : e->idAt + e->idLength);
            to = copyText(to, texts.constData() + first, last - first);
        }
        return to > start ? to - 1 : to; // the last comma
    };
    at = copyRuns(at, m_idTexts, false);
    at = copyText(at, kIdSetFtIds, qint64(sizeof kIdSetFtIds - 1));
    at = copyRuns(at, m_ftTexts, true);
    *at++ = ']';
    out.resize(int(at - out.constData()));
}

QList<QVariant> ZTPendingSnapshots::ids() const
{
    QList<QVariant> out;
    out.reserve(m_live);
    for (int i = m_head; i < m_entries.size(); ++i)
        if (!m_entries.at(i).gone)
            out.append(m_ids.at(i));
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
