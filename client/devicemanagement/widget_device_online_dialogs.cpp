#include "widget_device_online_dialogs.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "ztequipment.h"

#include <QGridLayout>
#include <QHostAddress>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QLabel* label(QWidget* parent, const char* name, int text)
{
    auto* l = new QLabel(LoadStringFromID(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QPushButton* button(QWidget* parent, int text)
{
    auto* b = new QPushButton(LoadStringFromID(text), parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    b->setMinimumSize(75, 25);
    return b;
}

} // namespace

bool Widget_Device_Online_NetFilter::acceptableRange(const QString& start, const QString& end)
{
    QHostAddress a, b;
    if (!a.setAddress(start) || !b.setAddress(end) || a.protocol() != QAbstractSocket::IPv4Protocol
        || b.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const quint32 first = a.toIPv4Address(), last = b.toIPv4Address();
    return last >= first && quint64(last) - first + 1 <= kMaxAddresses;
}

Widget_Device_Online_Add::Widget_Device_Online_Add(QWidget* parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    resize(315, 148);
    QLabel* user = label(this, "label_user", 785);
    QLabel* passwd = label(this, "label_passwd", 786);
    user->setMinimumWidth(75);
    passwd->setMinimumWidth(75);
    m_pUser = edit(this, "lineEdit_user");
    m_pPasswd = edit(this, "lineEdit_passwd");
    m_pPasswd->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {m_pUser, m_pPasswd})
        e->setMinimumSize(175, 23);
    m_pBtnAdd = button(this, 767);
    auto* grid = new QGridLayout(this);
    grid->addWidget(user, 0, 0);
    grid->addWidget(m_pUser, 0, 1);
    grid->addWidget(passwd, 1, 0);
    grid->addWidget(m_pPasswd, 1, 1);
    grid->addWidget(m_pBtnAdd, 2, 1, Qt::AlignRight);
    connect(m_pBtnAdd, &QPushButton::clicked, this, &Widget_Device_Online_Add::onAdd);
}

void Widget_Device_Online_Add::onAdd()
{
    if (m_pUser->text().isEmpty())
        return;
    if (m_pRow) {
        m_pRow->m_User = m_pUser->text();
        m_pRow->m_Password = m_pPasswd->text();
        m_pRow->m_LoginKind = 0;
        emit doneRequest(ResultType_Done, nullptr);
        return;
    }
    emit doneRequest(ResultType_Done, new ztTextPair(m_pUser->text(), m_pPasswd->text()));
}

Widget_Device_Online_NetFilter::Widget_Device_Online_NetFilter(QWidget* parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    resize(425, 110);
    QLabel* start = label(this, "label_start", 789);
    QLabel* end = label(this, "label_end", 790);
    m_pStart = edit(this, "lineEdit_start");
    m_pEnd = edit(this, "lineEdit_end");
    const QRegularExpression address(QStringLiteral(
        "((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])[\\.]){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])"));
    for (QLineEdit* e : {m_pStart, m_pEnd}) {
        e->setMinimumSize(125, 23);
        e->setValidator(new QRegularExpressionValidator(address, e));
    }
    start->setMinimumSize(125, 23);
    end->setMinimumSize(125, 23);
    m_pBtnSearch = button(this, 764);
    auto* grid = new QGridLayout(this);
    grid->addWidget(start, 0, 0);
    grid->addWidget(m_pStart, 0, 1);
    grid->addWidget(end, 1, 0);
    grid->addWidget(m_pEnd, 1, 1);
    grid->addWidget(m_pBtnSearch, 2, 1, Qt::AlignRight);
    connect(m_pBtnSearch, &QPushButton::clicked, this, &Widget_Device_Online_NetFilter::onSearch);
}

void Widget_Device_Online_NetFilter::onSearch()
{
    if (m_pStart->text().isEmpty() || m_pEnd->text().isEmpty())
        return;
    if (!acceptableRange(m_pStart->text(), m_pEnd->text())) {
        // A mistyped range would ask for millions of addresses.
        Msg().error(LoadStringFromID(7906).arg(kMaxAddresses));
        return;
    }
    emit doneRequest(ResultType_Done, new ztTextPair(m_pStart->text(), m_pEnd->text()));
}
