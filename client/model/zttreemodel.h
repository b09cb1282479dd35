// The group and channel tree (least form until the tree is built): the group
// and channel nodes by id, as the rights, the accounts and the logs read
// them. It does not own the nodes.
#pragma once

#include <QMap>
#include <QObject>

class ztChannelData;
class ztGroupData;

class ztTreeModel : public QObject
{
    Q_OBJECT
public:
    explicit ztTreeModel(QObject* parent = nullptr) : QObject(parent) {}

    // Every channel node by channel id, in id order.
    QMap<quint64, ztChannelData*>& getmChannel() { return m_channels; }
    ztChannelData* getChForID(quint64 id) const { return m_channels.value(id, nullptr); }
    ztGroupData* getGroupByGrpID(quint64 id) const { return m_groups.value(id, nullptr); }

    // Until the tree loads itself: the owner of the nodes puts them here.
    void addGroup(quint64 id, ztGroupData* group) { m_groups.insert(id, group); }
    void addChannel(quint64 id, ztChannelData* channel) { m_channels.insert(id, channel); }
    void removeGroup(quint64 id) { m_groups.remove(id); }
    void removeChannel(quint64 id) { m_channels.remove(id); }

private:
    QMap<quint64, ztChannelData*> m_channels;
    QMap<quint64, ztGroupData*> m_groups;
};
