#include "ztupgradestatus.h"

#include <QJsonValue>

UpgradeStatus readUpgradeStatus(const QJsonObject& report)
{
    const QJsonValue v = report.value(QStringLiteral("UpgradeStatus"));
    int code = 0;
    if (!v.isUndefined()) {
        // A text, a fraction or a number past int is no stage: before, each
        // read as 0, "Upgrade finished".
        const double d = v.isDouble() ? v.toDouble() : -1;
        if (!(d >= 0 && d <= 3 && d == double(int(d))))
            return {};
        code = int(d);
    }
    switch (code) {
    case 0: return {UpgradeStatus::Done, 520};
    case 1: return {UpgradeStatus::Writing, 1025};
    case 2: return {UpgradeStatus::Failed, 519};
    default: return {UpgradeStatus::WrongFile, 518};
    }
}
