// The process-wide e-map state: every map, the hotspot rows read at start,
// and for every channel the maps on which it has a hotspot (which drives the
// channel tree's "+map" mark and keeps a channel from being dropped twice on
// one map). Made by the registry for an account login; GUI thread only.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>

class ZTEmap;
class ZTEmapObject;

class ZTEMapsModel : public QObject
{
public:
    explicit ZTEMapsModel(QObject* parent = nullptr);
    ~ZTEMapsModel() override;

    // --- start-up (the registry): init queues the maps and then the
    // objects; createList on their event 1049, initChMap on 1050.
    void init(QObject* receiver);
    void createList();
    void initChMap();
    // Drops the pairs and the hotspot rows of channels the tree no longer
    // has; runs after every deletion the tree reports.
    void dropLeftChannels();

    // --- maps
    QList<ZTEmap*> toList() const { return m_maps; }
    ZTEmap* getEmapForID(quint64 id) const;
    bool checkEmapNameDul(const QString& name) const;
    bool checkEmapIdIsValid(int id) const;
    // Stores Name and Path (blocking); on success the model owns the map.
    bool addEmap(ZTEmap* map);
    bool modifyEmap(ZTEmap* map);
    // Clears the marks of the channels left on no map, gives the record up
    // and queues the row's delete (its objects go with it).
    bool removeEMap(ZTEmap* map);

    // --- channel pairs (both ids cut to 32 bits)
    void addChannelInEmapPair(int channel, int map);
    bool isExistCurChannel(int channel) const;
    bool removeChannelInEmapPair(int channel, int map);
    QList<int> removeChannelInEmapPairByEmap(int map);
    QMap<int, QList<int>> channelPairs() const { return m_pairs; }
    QList<ZTEmapObject*> objects() const { return m_objects; }

    // The map of the front-most map view.
    quint64 m_curEmapID = 0;

protected:
    void customEvent(QEvent*) override {}

private:
    QList<ZTEmap*> m_maps;
    QList<ZTEmapObject*> m_objects;
    QMap<int, QList<int>> m_pairs;
};
