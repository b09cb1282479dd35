// The holder of a page's selected playback window. Every window of the page
// gets it at construction and selects or deselects itself through it.
#pragma once

#include <QObject>
#include <QPointer>

class ZtIndexObject
{
public:
    virtual ~ZtIndexObject() = default;

    QObject* selectedObject() const { return m_pSelected; }
    void setSelectedObject(QObject* window) { m_pSelected = window; }

protected:
    // Guarded: a window destroyed before the page leaves no dangling pointer.
    QPointer<QObject> m_pSelected;
};
