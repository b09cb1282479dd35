// Check boxes of the face search page's device tree: the face search's ticks
// (role 361) and the human and vehicle search's (role 370). Items marked
// "UnShowCheckBox" under the role, or without a value, show no box.
#pragma once

#include <QStyledItemDelegate>

class ZTSearchCheckDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The owner (the page that sets it on its tree) frees it.
    ZTSearchCheckDelegate(int role, QObject* owner) : QStyledItemDelegate(owner), m_nRole(role) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    int role() const { return m_nRole; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int m_nRole;
};

class ZTFaceIDModelDelege : public ZTSearchCheckDelegate
{
    Q_OBJECT
public:
    explicit ZTFaceIDModelDelege(QObject* owner = nullptr) : ZTSearchCheckDelegate(361, owner) {}
};

class ZTHVObjectModelDelege : public ZTSearchCheckDelegate
{
    Q_OBJECT
public:
    explicit ZTHVObjectModelDelege(QObject* owner = nullptr) : ZTSearchCheckDelegate(370, owner) {}
};
