// The common part of the scene tables' headers: titles drawn by the header
// itself, a drop-down arrow beside the titles of some sections, and a
// checkable two-entry menu per arrow that applies one value to every row.
#pragma once

#include <QHeaderView>
#include <functional>
#include <QMap>
#include <QRect>
#include <QStringList>

class QAction;
class ztPopMenuWidget;

class ztSceneArrowHeader : public QHeaderView
{
    Q_OBJECT
public:
    ztSceneArrowHeader(Qt::Orientation orientation, QWidget* parent, const QList<int>& titles);

    QVariant headerData(int section, Qt::Orientation orientation, int role) const;
    QRect arrowRect(int section) const { return m_arrows.value(section); }
    ztPopMenuWidget* menuOf(int section) const { return m_menus.value(section); }

    QStringList titleList;

protected:
    // An arrow with its menu of two exclusive entries over the section;
    // `picked` runs with the entry chosen (0 first, 1 second).
    void addArrow(int section, ztPopMenuWidget* menu, QAction* first, QAction* second,
                  std::function<void(int)> picked);
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    mutable QMap<int, QRect> m_arrows;
    QMap<int, ztPopMenuWidget*> m_menus;
};
