// TUserPwdSecurity in "base": the administrator's answers to the two
// security questions, in the order of the questions, each as a salted hash
// (ZTPasswordHash). Every operation is one blocking job on the "base"
// worker. An object is made for one task: getSecurityAnswer appends to its
// list without clearing it.
#pragma once

#include "securityanswer.h"

#include <QList>
#include <QObject>

class ZTUserPwdTable : public QObject
{
public:
    explicit ZTUserPwdTable(QObject* parent = nullptr) : QObject(parent) {}

    // Inserts each answer in list order, in one transaction; a failing
    // insert is logged and the others still go in.
    void setSecurityAnswer(const QList<SecurityAnswer>& answers);
    // Appends every row to the object's list and returns a copy of it.
    QList<SecurityAnswer> getSecurityAnswer();
    void clearData();

private:
    QList<SecurityAnswer> m_answers;
};
