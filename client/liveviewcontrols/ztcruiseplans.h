// The collection of all tours (least form until the tour page is built: the
// plans in collection order and the change signal the live page follows;
// loading and storing come with the tour page).
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class ZTCruisePlan;

class ZTCruisePlans : public QObject
{
    Q_OBJECT
public:
    explicit ZTCruisePlans(QObject* parent = nullptr) : QObject(parent) {}

    // In collection order; not owned here.
    QList<ZTCruisePlan*> m_CruisePlans;

signals:
    // op 0 added, 1 renamed (name is the new name), 2 deleted (name empty).
    void planOPReq(qint64 id, QString name, int op);
};
