/*
 * Hands each event to QObject's filter unchanged, so watching a tile consumes nothing.
 */
#include "videocontrolbarmanager.h"

#include <QWidget>

VideoControlBarManager::VideoControlBarManager(QWidget* parent) : QObject(parent) {}

bool VideoControlBarManager::eventFilter(QObject* watched, QEvent* event)
{
    return QObject::eventFilter(watched, event);
}
