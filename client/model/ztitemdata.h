// Nodes of the group and channel tree: the part the group and channel tables
// read and write. Every node is a QObject; nodes made by a database load are
// built on the worker thread without parent and handed to the requester.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class ztItemData : public QObject
{
    Q_OBJECT
public:
    explicit ztItemData(QObject* parent = nullptr);
    ~ztItemData() override;

    // 1 top group, 2 group, 3 channel (and further kinds of the tree).
    int getTreeItemType() const { return m_nTreeItemType; }
    void setTreeItemType(int kind) { m_nTreeItemType = kind; }
    // A copy of the stored name.
    virtual QString itemName() const;
    void setTreeItemName(const QString& name) { m_name = name; }

    int m_nTreeItemType = 1;
    quint64 m_id = 0;            // TGroup or TGroupChannel ID; 0 until stored
    QString m_name = QStringLiteral("init_root");
    QString m_groupName;         // channels: the name of their group
    QString m_deviceName;        // channels: the name of their device
    QList<ztItemData*> m_children;
    ztItemData* m_parent = nullptr;
};
