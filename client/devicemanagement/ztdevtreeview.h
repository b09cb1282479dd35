// The group tab's tree: groups only, through a filter proxy of the shared
// tree; a click lists every channel below the clicked group. Dragging and
// dropping are off.
#pragma once

#include <QList>
#include <QTreeView>

class QSortFilterProxyModel;
#include "ztchanneldata.h"

class ztDevTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ztDevTreeView(QWidget* parent = nullptr);
    void setProxyModel(QSortFilterProxyModel* proxy) { m_pProxy = proxy; }
    const QList<ztChannelData*>& shownChannels() const { return m_channels; }

signals:
    void showAllchannel(QList<ztChannelData*> channels);

public slots:
    void clickTreeitem(const QModelIndex& index = QModelIndex());

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QSortFilterProxyModel* m_pProxy = nullptr;
    QList<ztChannelData*> m_channels;
    bool m_bPressed = false;
};
