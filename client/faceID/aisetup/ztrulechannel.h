// One channel of a rule page's Get reply as the page keeps it, and a kept
// channel as a Set sends it, apart from the page widget (the codec and the
// pages share them).
#pragma once

#include "ztrulepagebase.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariant>

namespace ZtRuleChannel {

// A member of the wrong JSON type reads as false, 0 or empty; members not
// named are left out; "rule_info" keeps its rule 1.
QMap<QString, QVariant> read(const QJsonObject& channel, const ztRulePageBase::Members& members);
QJsonObject body(const QMap<QString, QVariant>& values, const ztRulePageBase::Members& members);
// An area that is not a convex quadrilateral goes out as eight zeros.
QJsonObject ruleForSet(QJsonObject rule);

} // namespace ZtRuleChannel
