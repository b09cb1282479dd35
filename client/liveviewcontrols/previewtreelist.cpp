#include "previewtreelist.h"

#include "zttreeitem.h"

previewtreelist::previewtreelist(QWidget* parent) : QTreeView(parent) {}

previewtreelist::~previewtreelist()
{
    for (const auto& r : m_received)
        delete r.first;
}

void previewtreelist::addoralter(ztTreeItem* item, int op)
{
    if (item)
        m_received.append({item, op});
}
