/*
 * QObject cannot be copied, so the copy constructor and the assignment list the stored fields by
 * hand; a stored field added to the class belongs in both.
 */
#include "ztview.h"

ZTView::ZTView(QObject* parent)
    : QObject(parent)
{
}

ZTView::ZTView(const ZTView& other)
    : QObject(nullptr)
    , ScreenIndex(other.ScreenIndex)
    , ID(other.ID)
    , Name(other.Name)
    , Channels(other.Channels)
    , Time(other.Time)
    , CruisePlanID(other.CruisePlanID)
{
}

ZTView& ZTView::operator=(const ZTView& other)
{
    ScreenIndex = other.ScreenIndex;
    ID = other.ID;
    Name = other.Name;
    Channels = other.Channels;
    Time = other.Time;
    CruisePlanID = other.CruisePlanID;
    return *this;
}

ZTView::~ZTView() = default;
