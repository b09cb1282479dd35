// One stored answer to a security question of the administrator.
#pragma once

#include <QString>

struct SecurityAnswer {
    qint32 questionId = 0; // 0 to 4 for question 1, 5 to 9 for question 2
    QString answer;        // stored form (ZTPasswordHash)
};
