#include "ztremoteparametersettingusers.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

ztRemoteParameterSettingUsers::ztRemoteParameterSettingUsers(QWidget* parent) : QWidget(parent)
{
    resize(562, 409);
    const struct {
        const char* label;
        const char* text;
        const char* line;
        bool secret;
    } rows[3] = {{"m_pLabUserName", "User Name", "m_pLineUserName", false},
                 {"m_pLabPassword", "Password", "m_pLinePassword", true},
                 {"m_pLabConfirmPassword", "Confirm Password", "m_pLineConfirmPassword", true}};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromLatin1(rows[i].text), this);
        l->setObjectName(QLatin1String(rows[i].label));
        l->setMinimumSize(180, 24);
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(rows[i].line));
        e->setMinimumSize(200, 24);
        if (rows[i].secret)
            e->setEchoMode(QLineEdit::Password);
        grid->addWidget(l, i, 0);
        grid->addWidget(e, i, 1);
    }
    grid->setColumnStretch(2, 1);
    auto* info = new QLabel(QStringLiteral("Users:Configure user accounts and passwords for the DVR"), this);
    info->setObjectName(QStringLiteral("m_pLabInformation"));
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addWidget(info);
    outer->addStretch(1);
}
