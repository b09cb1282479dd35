// The snapped faces a search without groups has still to put into visitors,
// in the order they came, each with its feature id when the device sent one.
// A filter request carries all of them (tens of thousands) and each reply
// takes a few away: an id leaves through a hash look-up instead of a scan
// of the list, and each id and feature id is kept as the JSON text the
// request carries, made once when it came, in one buffer in their order, so
// a request copies the runs of those left.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

class ZTPendingSnapshots
{
public:
    void clear();
    // One id, and its feature id when ft is given.
    void append(const QJsonValue& uuid, const uint* ft = nullptr);
    int size() const { return m_live; }
    bool isEmpty() const { return m_live == 0; }
    // True when as many feature ids as ids came (none at all counts too):
    // only then does feature id i belong to id i.
    bool ftIdsLineUp() const { return m_ftCount == 0 || m_ftCount == m_appended; }
    bool hasFtIds() const { return m_ftCount > 0; }
    // The first pending id and its feature id (an invalid variant and 0 when none).
    QVariant first() const;
    uint firstFtId() const;
    // Removes the first pending id equal to id (QVariant's equality) with its
    // feature id; false when none is.
    bool removeFirst(const QVariant& id);
    // "UUIds":[...],"FtIds":[...] of the pending ids, appended to out, and
    // its length.
    void appendIdSet(QByteArray& out) const;
    qint64 idSetBytes() const;
    // The pending ids and feature ids, in order.
    QList<QVariant> ids() const;
    QList<uint> ftIds() const;

private:
    // Ids of one kind compare by value alone (texts as texts, whole numbers
    // as whole numbers); QVariant's equality across kinds converts (the text
    // "5" equals the number 5) and compares fractions fuzzily, which only a
    // scan reproduces.
    enum Kind { Text, Whole, Other };
    // Where an entry's texts are in the buffers, each with its comma.
    struct Entry {
        int idAt = 0, idLength = 0, ftAt = 0, ftLength = 0;
        uint ft = 0;
        bool hasFt = false;
        bool gone = false;
    };
    static Kind kindOf(const QVariant& v);
    void add(const QVariant& id, const QByteArray& idText, const QByteArray* ftText, uint ft);
    void drop(int i);
    void compact();
    void index(int i);

    QVector<QVariant> m_ids;
    QVector<Entry> m_entries; // beside m_ids
    QByteArray m_idTexts, m_ftTexts;
    int m_head = 0; // no live entry before it
    int m_live = 0;
    int m_appended = 0;
    int m_ftCount = 0;
    qint64 m_idBytes = 0, m_ftBytes = 0; // texts of the live entries, commas included
    int m_kinds[3] = {0, 0, 0};              // entries of each kind appended since the last clear
    // Positions of the entries by their id, ascending; gone ones are skipped.
    QHash<QString, QVector<int>> m_byText;
    QHash<qint64, QVector<int>> m_byWhole;
};
