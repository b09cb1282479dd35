#include "ztremoteparametersettingmotion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

ztRemoteParameterSettingMotion::ztRemoteParameterSettingMotion(QWidget* parent) : QWidget(parent)
{
    resize(741, 441);
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto* labChannel = named(new QLabel(QStringLiteral("Channel"), this), "m_pLabChannel");
    auto* comChannel = named(new QComboBox(this), "m_pComChannel");
    labChannel->setMinimumSize(180, 24);
    comChannel->setMinimumSize(180, 24);
    auto* group = static_cast<QGroupBox*>(named(new QGroupBox(this), "groupBox"));
    auto* labSensitive = named(new QLabel(QStringLiteral("Sensitive"), group), "m_pLabSensitive");
    auto* comSensitive = named(new QComboBox(group), "m_pComSensitive");
    auto* chkMail = named(new QCheckBox(QStringLiteral("Send Email"), group), "m_pChkSendEmail");
    auto* area = named(new QWidget(group), "widget");
    auto* checkAll = named(new QPushButton(QStringLiteral("Check All"), group), "m_pBtnCheckAll");
    auto* clear = named(new QPushButton(QStringLiteral("Clear"), group), "m_pBtnClear");
    for (QWidget* w : {labSensitive, comSensitive, chkMail})
        w->setMinimumSize(180, 24);
    area->setMinimumSize(350, 260);
    checkAll->setMinimumSize(150, 24);
    clear->setMinimumSize(150, 24);
    auto* info = named(new QLabel(QStringLiteral("Motion:Configure motion detection settings(e.g.motion detect areas)"), this),
                       "m_pLabInformation");
    auto* g = new QGridLayout(group);
    g->addWidget(labSensitive, 0, 0);
    g->addWidget(comSensitive, 0, 1);
    g->addWidget(chkMail, 1, 0);
    g->addWidget(area, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(checkAll);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    g->addLayout(buttons, 3, 0, 1, 3);
    auto* top = new QHBoxLayout;
    top->addWidget(labChannel);
    top->addWidget(comChannel);
    top->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(group);
    outer->addWidget(info);
    checkAll->setObjectName(QStringLiteral("tablebtn"));
    clear->setObjectName(QStringLiteral("tablebtn"));
}
