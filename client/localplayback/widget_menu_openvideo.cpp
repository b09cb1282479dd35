#include "widget_menu_openvideo.h"

#include "cxmllanguage.h"

#include <QLabel>
#include <QVBoxLayout>

Widget_Menu_OpenVideo::Widget_Menu_OpenVideo(QObject* owner, QWidget* parent) : Widget_DialogBase(owner, parent)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    setMinimumSize(640, 400);
    m_pTitle = new QLabel(LoadStringFromID(1231), this);
    m_pTitle->setAlignment(Qt::AlignCenter);
    auto* box = new QVBoxLayout(this);
    box->addWidget(m_pTitle);
}

void Widget_Menu_OpenVideo::setFileName(const QString& file)
{
    if (!file.isEmpty())
        m_files.append(file);
}
