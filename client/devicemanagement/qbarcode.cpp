#include "qbarcode.h"

#include <qrencode.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
QRcode* code(void* p)
{
    return static_cast<QRcode*>(p);
}
} // namespace

QBarcode::QBarcode(QWidget* parent)
    : QWidget(parent)
{
    m_pArea = new QWidget(this);
    m_pArea->setFixedSize(90, 90);
    auto* l = new QHBoxLayout(this);
    l->addStretch();
    l->addWidget(m_pArea);
    l->addStretch();
}

QBarcode::~QBarcode()
{
    if (m_pCode)
        QRcode_free(code(m_pCode));
}

void QBarcode::setString(const QString& text)
{
    m_text = text;
    if (m_pCode) {
        QRcode_free(code(m_pCode));
        m_pCode = nullptr;
    }
    const QByteArray bytes = text.toUtf8();
    if (!bytes.isEmpty())
        m_pCode = QRcode_encodeString(bytes.constData(), 2, QR_ECLEVEL_H, QR_MODE_8, 1);
    update();
}

int QBarcode::modules() const
{
    return m_pCode ? code(m_pCode)->width : 0;
}

QSize QBarcode::sizeHint() const
{
    if (!m_pCode)
        return QSize(50, 50);
    const int n = code(m_pCode)->width > 0 ? code(m_pCode)->width : 1;
    return QSize(4 * n, 4 * n);
}

QSize QBarcode::minimumSizeHint() const
{
    if (!m_pCode)
        return QSize(50, 50);
    const int n = code(m_pCode)->width > 0 ? code(m_pCode)->width : 1;
    return QSize(n, n);
}

void QBarcode::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF area = m_pArea->geometry();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(area);
    if (!m_pCode)
        return;
    const int n = code(m_pCode)->width > 0 ? code(m_pCode)->width : 1;
    const qreal w = area.width() / n;
    const qreal h = area.height() / n;
    p.setBrush(Qt::black);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (code(m_pCode)->data[r * n + c] & 1)
                p.drawRect(QRectF(area.x() + c * w, area.y() + r * h, w, h));
}

Widget_QBarcode::Widget_QBarcode(QWidget* parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    setMinimumSize(300, 200);
    resize(300, 200);
    auto* label = new QLabel(QStringLiteral("P2PID:"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedWidth(40);
    m_pP2PShowEdit = new QLineEdit(this);
    m_pP2PShowEdit->setObjectName(QStringLiteral("m_pP2PShowEdit"));
    m_pP2PShowEdit->setReadOnly(true);
    m_pP2PShowEdit->setMinimumSize(165, 23);
    m_pQBarcode = new QBarcode(this);
    m_pQBarcode->setObjectName(QStringLiteral("m_pQBarcode"));
    m_pQBarcode->setMinimumSize(100, 100);
    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_pP2PShowEdit);
    auto* grid = new QGridLayout;
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    grid->addWidget(m_pQBarcode, 1, 1, Qt::AlignCenter);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(grid);
}

void Widget_QBarcode::InitWindows(const QString& id)
{
    m_pP2PShowEdit->setText(id);
    m_pQBarcode->setString(id);
}
