// Nodes of the group and channel tree. Every node is a QObject whose tree
// parent is also its QObject parent, so deleting a node deletes its subtree.
// Nodes made by a database load are built on the worker thread without
// parent; the tree replaces them by copies made on the main thread.
#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QRegExp>
#include <QString>
#include <QVector>

class ztItemData : public QObject
{
    Q_OBJECT
public:
    explicit ztItemData(QObject* parent = nullptr);
    ~ztItemData() override;

    // --- children
    virtual void appendChild(ztItemData* node);
    virtual void insertChild(ztItemData* node, int row);
    // Replaces the list of children by nodes (meant for a node without any).
    virtual void insertChild(const QList<ztItemData*>& nodes);
    virtual bool removeOne(ztItemData* node);
    virtual bool removeAt(int row);
    virtual void deleteAt(int row);
    virtual QIcon icon(int role);
    virtual QColor color() const;
    virtual QString itemName() const;
    // The proxies' own rule for the node in the view kind rexType (a plain
    // node passes every view).
    virtual bool compare(const QRegExp& pattern, int rexType) const;
    // The name holds a match of the pattern (an empty one matches all).
    bool nameMatches(const QRegExp& pattern) const;
    virtual void setChildModelIndex(int row, const QModelIndex& index);

    ztItemData* childAt(int row) const;
    int childCount() const { return m_children.size(); }
    int indexOf(ztItemData* node) const { return m_children.indexOf(node); }
    ztItemData* lastChild() const { return m_children.isEmpty() ? nullptr : m_children.last(); }
    void removeLastChild();
    int row() const;
    ztItemData* getChilByID(quint64 id) const;
    // The row at which node goes among the children: nodes of one kind stay
    // together, channels ordered by m_sortKey, other kinds by name.
    int searchInsertPos(ztItemData* node) const;

    QModelIndex getModelIndex() const { return m_modelIndex; }
    void setModelIndex(const QModelIndex& index) { m_modelIndex = index; }
    QModelIndex getTableModelIndex() const { return m_tableModelIndex; }
    void setTableModelIndex(const QModelIndex& index) { m_tableModelIndex = index; }
    // 1 top group, 2 group, 3 channel, 4 face entry, 5 face-device group,
    // 6 device channel, 7 device group, 8 invisible root.
    int getTreeItemType() const { return m_nTreeItemType; }
    void setTreeItemType(int kind) { m_nTreeItemType = kind; }
    void setTreeItemName(const QString& name) { m_name = name; }
    Qt::CheckState getTableCheckState() const { return m_tableCheckState; }
    void setTableCheckState(Qt::CheckState state) { m_tableCheckState = state; }

    // Light tree texts of the editions that ask for them (set by start-up).
    static bool s_lightTreeText;
    // Asks the shared tree to repaint a node (set by the tree model).
    static void (*s_refreshNode)(ztItemData* node);
    // The icon groups and channels start with, read once: a QIcon made from
    // a file decodes the picture, which per node dominated loading the tree.
    static QIcon startIcon();

    int m_nTreeItemType = 1;
    QModelIndex m_modelIndex;
    QModelIndex m_tableModelIndex;
    quint64 m_id = 0;            // TGroup or TGroupChannel ID; 0 until stored
    quint16 m_nPlaybackCheck = 0;
    quint16 m_nLocalPlaybackCheck = 0;
    quint16 m_nPicPlaybackCheck = 0;
    quint16 m_nTagPlaybackCheck = 0;
    quint16 m_nAttendanceCheck = 0;
    quint16 m_nRepeatVisitorsCheck = 0;
    quint16 m_nHeatMapCheck = 0;
    quint16 m_nCrossCheck = 0;
    quint16 m_nFaceStatisticsCheck = 0;
    QString m_name = QStringLiteral("init_root");
    QString m_groupName;         // channels: the name of their group
    QString m_deviceName;        // channels: the name of their device
    Qt::CheckState m_tableCheckState = Qt::Unchecked;
    int m_nFaceSearchCheck = 0;
    int m_nHVSearchCheck = 0;
    int m_nLogSearchCheck = 0;
    QList<ztItemData*> m_children;
    quint64 m_sortKey = 0;
    int m_nRightsCheck = 0;
    int m_nAlarmConfigCheck = 0;
    qint64 m_alarmStrategyId = -1;
    int m_nLocalRecordCheck = 0;
    ztItemData* m_parent = nullptr;
    // The channel's schedule plan id; without a plan, the mark of alarm and
    // manual recordings or -1.
    int m_nRecordStrategyId = -1;
    // The channel holds alarm or manual recordings: kept apart from the plan
    // id, which a schedule owns.
    bool m_bAlarmManualRecords = false;
    static constexpr int kAlarmManualRecordMark = 1000;
    // Alarm and manual recordings mark only a channel without a schedule plan.
    void markAlarmManualRecords()
    {
        m_bAlarmManualRecords = true;
        if (m_nRecordStrategyId == -1)
            m_nRecordStrategyId = kAlarmManualRecordMark;
    }
    // The schedule plan leaves the channel; its alarm and manual mark stays.
    void leaveRecordStrategy() { m_nRecordStrategyId = m_bAlarmManualRecords ? kAlarmManualRecordMark : -1; }

signals:
    void infoUpdated();

public slots:
    // Refreshes this node and, through the adoption's connection, its subtree.
    void updateInfo();
    void updateMode(const QVector<int>& roles = QVector<int>());

private:
    void adopt(ztItemData* node);
};
