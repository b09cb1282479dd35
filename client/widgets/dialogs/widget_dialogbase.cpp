/*
 * Registers the result type whenever a content is built, hands the password helpers on to
 * ZTCipher, and draws the style sheet background that a QWidget subclass does not get by itself.
 */
#include "widget_dialogbase.h"

#include "ztcipher.h"

#include <QPainter>
#include <QStyleOption>

namespace {
// Results also travel through queued connections and signal spies.
void registerResultType()
{
    // The static runs its initialiser once, so later contents skip the registration.
    static const int id = qRegisterMetaType<ResultType>("ResultType");
    Q_UNUSED(id);
}
} // namespace

Widget_DialogBase::Widget_DialogBase(QWidget* parent) : QWidget(parent)
{
    registerResultType();
}

Widget_DialogBase::Widget_DialogBase(QObject* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    registerResultType();
}

QString Widget_DialogBase::MEncrypt(const QString& text)
{
    return ZTCipher::MEncrypt(text);
}

QString Widget_DialogBase::MDecrypt(const QString& text)
{
    return ZTCipher::MDecrypt(text);
}

void Widget_DialogBase::paintEvent(QPaintEvent*)
{
    QStyleOption opt;
    opt.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
}
