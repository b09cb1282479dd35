// The group and channel tree of the view step dialog: drags a group or a
// channel onto the dialog's editor screen, and offers over an online group
// a menu that puts all its channels on main or on sub stream.
#pragma once

#include <QPoint>
#include <QTreeView>

class QAction;
class QActionGroup;
class QSortFilterProxyModel;
class ztPopMenuWidget;

class CruiseTaskTree : public QTreeView
{
    Q_OBJECT
public:
    explicit CruiseTaskTree(QWidget* parent = nullptr);

    void setProxyModel(QSortFilterProxyModel* proxy) { m_pProxyModel = proxy; }
    ztPopMenuWidget* menu() const { return m_pMenu; }
    // Enables the entries for the node at that view index; false when the
    // node gets no menu.
    bool prepareMenu(const QModelIndex& viewIndex);

    QAction* m_pActionMain = nullptr;
    QAction* m_pActionSub = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QModelIndex sourceIndex(const QModelIndex& viewIndex) const;

    QPoint m_pressPos;
    QSortFilterProxyModel* m_pProxyModel = nullptr;
    ztPopMenuWidget* m_pMenu = nullptr;
    QActionGroup* m_pActionGroup = nullptr;
};
