/*
 * Spells out the copying because QObject cannot be copied: the plan's data and step pointers go
 * across, while parent and connections stay behind.
 */
#include "ztcruiseplan.h"

ZTCruisePlan::ZTCruisePlan(QObject* parent)
    : QObject(parent)
{
}

ZTCruisePlan::ZTCruisePlan(const ZTCruisePlan& other)
    : QObject(nullptr)
    , ID(other.ID)
    , Name(other.Name)
    , bDefault(other.bDefault)
    , Views(other.Views)
{
}

ZTCruisePlan& ZTCruisePlan::operator=(const ZTCruisePlan& other)
{
    ID = other.ID;
    Name = other.Name;
    bDefault = other.bDefault;
    Views = other.Views;
    return *this;
}

ZTCruisePlan::~ZTCruisePlan() = default;
