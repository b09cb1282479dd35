#include "alarm_tablemodel.h"

alarm_tablemodel* alarm_tablemodel::getATModel()
{
    static alarm_tablemodel model;
    return &model;
}
