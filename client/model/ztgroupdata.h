// A group of the tree (every device also has a group of its own).
#pragma once

#include "ztitemdata.h"

class ztGroupData : public ztItemData
{
    Q_OBJECT
public:
    explicit ztGroupData(QObject* parent = nullptr);
    ~ztGroupData() override;

    QString itemName() const override;

    quint64 m_parentId = 0; // parentID: the id of the parent group
};
