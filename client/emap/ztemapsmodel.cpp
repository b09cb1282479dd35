/*
 * Holds the maps and hotspot rows in memory and derives from them which maps each channel is on.
 * The table classes fill both lists from a worker, after which createList and initChMap take them
 * over. Changes to a map go to the database first and reach memory only if that succeeded. The
 * pairs decide which channels lose their mark when a map goes, and are pruned when the tree loses
 * channels.
 */
#include "ztemapsmodel.h"

#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztemap.h"
#include "ztemapobject.h"
#include "ztemapobjecttable.h"
#include "ztemaptable.h"
#include "zttreemodel.h"

ZTEMapsModel::ZTEMapsModel(QObject* parent) : QObject(parent) {}

ZTEMapsModel::~ZTEMapsModel()
{
    qDeleteAll(m_maps);
    qDeleteAll(m_objects);
}

void ZTEMapsModel::init(QObject* receiver)
{
    // One worker runs both in order: the maps' event always comes first.
    ZTEmapTable().getEmaps(m_maps, receiver);
    ZTEmapObjectTable().getALlEmapObjects(m_objects, receiver);
}

void ZTEMapsModel::createList()
{
    // Each record is replaced by a copy and deleted, so a ZTEmap pointer taken before this call is
    // no longer valid after it.
    for (ZTEmap*& m : m_maps) {
        auto* copy = new ZTEmap(*m);
        delete m;
        m = copy;
    }
}

void ZTEMapsModel::initChMap()
{
    QList<quint64> onMaps;
    for (ZTEmapObject*& o : m_objects) {
        auto* copy = new ZTEmapObject(*o);
        delete o;
        o = copy;
        // Only Type 0 rows stand for a channel; the others get no pair and no mark.
        if (o->Type != 0)
            continue;
        addChannelInEmapPair(int(o->ChannelID), int(o->EmapID));
        onMaps.append(o->ChannelID);
    }
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        tree->updateChannelInMap(onMaps);
        // Queued: the tree reports some deletions before its nodes go.
        connect(tree, &ztTreeModel::deleteItemForhotSpotDeleted, this, &ZTEMapsModel::dropLeftChannels,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    }
}

void ZTEMapsModel::dropLeftChannels()
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (!tree)
        return;
    // keys() returns a copy, so entries can be removed from m_pairs inside the loop.
    const QList<int> channels = m_pairs.keys();
    for (int channel : channels) {
        // Undoes the sign of the 32-bit key: id 3000000000 is kept as -1294967296 and becomes
        // 3000000000 again.
        const quint64 id = quint64(quint32(channel));
        if (tree->getChForID(id))
            continue;
        m_pairs.remove(channel);
        ZTEmapObjectTable().deleteChannelObjects(id);
        for (auto it = m_objects.begin(); it != m_objects.end();) {
            if ((*it)->Type == 0 && quint64(quint32((*it)->ChannelID)) == id) {
                delete *it;
                it = m_objects.erase(it);
            } else {
                ++it;
            }
        }
    }
}

ZTEmap* ZTEMapsModel::getEmapForID(quint64 id) const
{
    for (ZTEmap* m : m_maps)
        if (m->ID == id)
            return m;
    return nullptr;
}

bool ZTEMapsModel::checkEmapNameDul(const QString& name) const
{
    for (ZTEmap* m : m_maps)
        if (m->Name == name)
            return true;
    return false;
}

bool ZTEMapsModel::checkEmapIdIsValid(int id) const
{
    if (id == -1)
        return true;
    for (ZTEmap* m : m_maps)
        if (m->ID == quint64(qint64(id)))
            return true;
    return false;
}

bool ZTEMapsModel::addEmap(ZTEmap* map)
{
    if (!map || !ZTEmapTable().addEmapForPath(map))
        return false;
    // The destructor deletes the maps in the list, so a QObject parent must not own this one too.
    // On failure the map stays with the caller.
    map->setParent(nullptr);
    m_maps.append(map);
    return true;
}

bool ZTEMapsModel::modifyEmap(ZTEmap* map)
{
    if (!map)
        return false;
    ZTEmap* entry = getEmapForID(map->ID);
    if (!entry || !ZTEmapTable().modifyEmap(map))
        return false;
    // The list keeps its own record, so pointers handed out earlier stay valid and see the new
    // values.
    if (entry != map)
        *entry = *map;
    return true;
}

bool ZTEMapsModel::removeEMap(ZTEmap* map)
{
    if (!map || !m_maps.contains(map))
        return false;
    // The row first: a refused delete leaves the map, its hotspots and its picture.
    if (!ZTEmapTable().deleteEmap(map))
        return false;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QList<int> freed = removeChannelInEmapPairByEmap(int(map->ID));
    // Only channels whose last map this was are in the list; a channel that is also on another map
    // keeps its mark.
    for (int channel : freed) {
        ztChannelData* node = tree ? tree->getChForID(quint64(quint32(channel))) : nullptr;
        if (!node)
            continue;
        node->m_bOnEmap = false;
        tree->updateChannelhotSpot(node);
    }
    // Only the pointer leaves the list: the record is not deleted, and from here on it is the
    // caller's to free.
    m_maps.removeOne(map);
    return true;
}

void ZTEMapsModel::addChannelInEmapPair(int channel, int map)
{
    m_pairs[channel].append(map);
}

bool ZTEMapsModel::isExistCurChannel(int channel) const
{
    const auto it = m_pairs.constFind(channel);
    if (it == m_pairs.constEnd())
        return false;
    for (int map : it.value())
        if (qint64(map) == qint64(m_curEmapID))
            return true;
    return false;
}

bool ZTEMapsModel::removeChannelInEmapPair(int channel, int map)
{
    // -1 stands for all maps: the channel's whole entry goes and the answer is false.
    if (map == -1) {
        m_pairs.remove(channel);
        return false;
    }
    // True tells that no map is left. With maps 3 and 5, removing 3 keeps 5 and answers false;
    // removing 5 then finds one entry, leaves the channel out and answers true.
    QList<int> maps = m_pairs.take(channel);
    if (maps.size() < 2)
        return true;
    maps.removeOne(map);
    m_pairs.insert(channel, maps);
    return false;
}

QList<int> ZTEMapsModel::removeChannelInEmapPairByEmap(int map)
{
    QList<int> freed;
    for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it) {
        if (!it.value().contains(map))
            continue;
        // Tested before the removal, while a size of 1 still means that this map is the channel's
        // only one.
        if (it.value().size() == 1)
            freed.append(it.key());
        it.value().removeOne(map);
    }
    return freed;
}
