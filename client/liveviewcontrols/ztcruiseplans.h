// The collection of all tours, loaded from TCruisePlan with every tour's
// steps after login and the only writer of that table. The live page
// follows its change signal.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class ZTCruisePlan;

class ZTCruisePlans : public QObject
{
    Q_OBJECT
public:
    // Loads every tour; with none stored, stores the default tour.
    explicit ZTCruisePlans(QObject* parent = nullptr);
    ~ZTCruisePlans() override;

    // Stores the plan and lists it (the list owns it then); false when the
    // insert failed, the caller keeps the plan.
    bool addPlan(ZTCruisePlan* plan);
    // Writes the name the caller set; the change is announced either way.
    bool modPlan(ZTCruisePlan* plan);
    // Queues the plan's row and its steps' rows for deletion and unlists
    // it; the object stays valid until the collection goes.
    void delPlan(qint64 id);

    // In collection order.
    QList<ZTCruisePlan*> m_CruisePlans;

signals:
    // op 0 added, 1 renamed (name is the new name), 2 deleted (name empty).
    void planOPReq(qint64 id, QString name, int op);

private:
    // Unlisted plans and their steps, freed with the collection.
    QList<ZTCruisePlan*> m_deleted;
};
