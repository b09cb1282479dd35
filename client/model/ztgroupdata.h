// A group of the tree (every device also has a group of its own).
#pragma once

#include "ztitemdata.h"

class ztGroupData : public ztItemData
{
    Q_OBJECT
public:
    explicit ztGroupData(QObject* parent = nullptr);
    ~ztGroupData() override;

    // The group icon by m_nOffline; role 364 always gives the online one.
    QIcon icon(int role) override;
    QColor color() const override;
    QString itemName() const override;
    bool compare(const QRegExp& pattern, int rexType) const override;
    // Whether the group's kind and flags admit it in the view kind at all;
    // a group they admit is also shown when something below it is.
    bool admits(int rexType) const;

    // The local playback tree's copy of a group (always shown online).
    void setLocalPbGropData(const ztGroupData* group);

    // Hooks of the registry: the group icon by state (0 online), and what a
    // destroyed group (kind 2) tells the shared tree.
    static QIcon (*s_groupIcon)(int offline);
    static void (*s_groupDestroyed)(ztGroupData* group);

    QIcon m_icon;
    int m_nOffline = 1;
    bool m_bFaceSupport = false;
    bool m_bAIAnalysis = false;
    bool m_bSingleChannel = false;
    quint64 m_parentId = 0; // parentID: the id of the parent group
};
