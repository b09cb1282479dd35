#include "ztrulechannel.h"

#include "ztrulegeometry.h"

#include <QPoint>

namespace ZtRuleChannel {

QMap<QString, QVariant> read(const QJsonObject& ch, const ztRulePageBase::Members& members)
{
    QMap<QString, QVariant> inner;
    for (auto m = ch.begin(); m != ch.end(); ++m) {
        const QString& k = m.key();
        const QJsonValue v = m.value();
        if (members.bools.contains(k))
            inner.insert(k, v.isBool() && v.toBool());
        else if (members.ints.contains(k))
            inner.insert(k, v.isDouble() ? v.toInt() : 0);
        else if (members.texts.contains(k))
            inner.insert(k, v.isString() ? v.toString() : QString());
        else if (k == QLatin1String("rule_info"))
            inner.insert(k, v.toObject().value("rule_number1").toObject());
    }
    return inner;
}

QJsonObject body(const QMap<QString, QVariant>& values, const ztRulePageBase::Members& members)
{
    QJsonObject ch;
    for (auto m = values.begin(); m != values.end(); ++m) {
        const QString& k = m.key();
        if (members.bools.contains(k))
            ch.insert(k, m.value().toBool());
        else if (members.ints.contains(k))
            ch.insert(k, m.value().toInt());
        else if (members.texts.contains(k))
            ch.insert(k, m.value().toString());
        else if (k == QLatin1String("rule_info"))
            ch.insert(k, QJsonObject{{"rule_number1", ruleForSet(m.value().toJsonObject())}});
    }
    return ch;
}

QJsonObject ruleForSet(QJsonObject rule)
{
    QJsonObject rect = rule.value(QStringLiteral("rule_rect")).toObject();
    QPoint c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = QPoint(rect.value(QStringLiteral("x%1").arg(k + 1)).toInt(), rect.value(QStringLiteral("y%1").arg(k + 1)).toInt());
    if (!ZtRuleGeometry::judgeRuleRect(c[0], c[1], c[2], c[3])) {
        for (int k = 1; k <= 4; ++k) {
            rect.insert(QStringLiteral("x%1").arg(k), 0);
            rect.insert(QStringLiteral("y%1").arg(k), 0);
        }
        rule.insert(QStringLiteral("rule_rect"), rect);
    }
    return rule;
}

} // namespace ZtRuleChannel
