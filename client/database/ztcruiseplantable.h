// Data access of TCruisePlan in "base" (tours). Insert, rename and load are
// blocking jobs, the delete is queued; the plan's steps are TView rows kept
// by ZTViewTable.
#pragma once

#include <QList>
#include <QObject>

class ZTCruisePlan;

class ZTCruisePlanTable : public QObject
{
public:
    explicit ZTCruisePlanTable(QObject* parent = nullptr);
    ~ZTCruisePlanTable() override;

    // Stores the plan and gives it its id; true when the insert succeeded.
    bool addCruisePlan(ZTCruisePlan& plan);
    // Writes the name only; the default flag stays as stored.
    bool modCruisePlan(ZTCruisePlan& plan);
    void delCruisePlan(qint64 id);
    // Appends every plan in ascending id; the new plans belong to the caller
    // and to the caller's thread.
    void getCruisePlans(QList<ZTCruisePlan*>& plans);
};
