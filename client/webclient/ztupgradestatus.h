// A device's firmware upgrade report as the upgrade dialog reads it: the
// stage its status names and the text that says it. Only a status that is
// a whole number of a known stage moves the dialog; a report without one
// is taken as done (firmware that sends only the progress sends its last
// report at 100 %).
#pragma once

#include <QJsonObject>

struct UpgradeStatus {
    enum Stage { Unknown, Done, Writing, Failed, WrongFile };
    Stage stage = Unknown;
    int text = 0; // the text that says the stage; 0 for Unknown
};

// {"UpgradeProcess": percent, "UpgradeStatus": status}: the status only.
UpgradeStatus readUpgradeStatus(const QJsonObject& report);
