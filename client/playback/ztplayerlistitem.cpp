/*
 * Shows one recording file as a row and finds its maker code, size and duration from the file
 * itself. setFilePath drives this: it has getFileFactory probe the file header, which also fills
 * the size label, then asks the device library for the recorded span as JSON and writes the
 * difference as the duration. The name label is set separately through setFileName. The button
 * announces the row through remoteCurItem and leaves the removal to the receiver.
 */
#include "ztplayerlistitem.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztdevbase.h"

#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

ztPlayerListItem::ztPlayerListItem(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ztPlayerListItem"));
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

void ztPlayerListItem::CreateWidget()
{
    resize(244, 77);
    m_pLabPic = new QLabel(this);
    m_pLabPic->setObjectName(QStringLiteral("m_pLabPic"));
    m_pLabPic->setMinimumSize(66, 66);
    m_pLabPic->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("playback/playeritem"), true)));
    m_pLabName = new QLabel(this);
    m_pLabName->setObjectName(QStringLiteral("m_pLabName"));
    m_pLabName->setMinimumSize(100, 21);
    m_pLabName->setMaximumWidth(125);
    m_pLabTime = new QLabel(this);
    m_pLabTime->setObjectName(QStringLiteral("m_pLabTime"));
    m_pLabTime->setMinimumHeight(21);
    m_pLabSize = new QLabel(this);
    m_pLabSize->setObjectName(QStringLiteral("m_pLabSize"));
    m_pLabSize->setMinimumHeight(21);
    for (QLabel* l : {m_pLabName, m_pLabTime, m_pLabSize})
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pLabBtnRemote = new SSToolButton(this, false);
    m_pLabBtnRemote->setObjectName(QStringLiteral("m_pLabBtnRemote"));
    m_pLabBtnRemote->setMinimumSize(40, 40);
    m_pLabBtnRemote->setIconSize(QSize(40, 40));
    m_pLabBtnRemote->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("login/Close"), true), 3, 40, 6, 0);
    m_pLabBtnRemote->hide();
}

void ztPlayerListItem::CreateConnection()
{
    // The row passes itself, so that a slot shared by several rows can tell which one asked.
    connect(m_pLabBtnRemote, &QToolButton::clicked, this, [this] { emit remoteCurItem(this); });
}

void ztPlayerListItem::CreateLayout()
{
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(4);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    // The picture and the button span the three text rows; the expanding spacer in column 2 takes
    // spare width, keeping the button at the right edge.
    grid->addWidget(m_pLabPic, 0, 0, 3, 1);
    grid->addWidget(m_pLabName, 0, 1, 1, 2);
    grid->addWidget(m_pLabTime, 1, 1, 1, 1);
    grid->addWidget(m_pLabSize, 2, 1, 1, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2, 1, 1);
    grid->addWidget(m_pLabBtnRemote, 0, 3, 3, 1);
    outer->addLayout(grid, 0, 0);
}

void ztPlayerListItem::SetStyle() {}

void ztPlayerListItem::translateLanguage() {}

int ztPlayerListItem::getFileFactory(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 5;
    // The size is set before the header is read, so a file shorter than 8 bytes still shows its
    // size. A file that fails to open leaves the size label as it was.
    setFileSize(f.size());
    const QByteArray head = f.read(8);
    if (head.size() < 8)
        return 0;
    // This mark must fill all 8 bytes, while the two below are compared with the first 4 only.
    if (head == "ALZTFile")
        return 0;
    if (head.startsWith("IMKH"))
        return 1;
    if (head.startsWith("DHAV"))
        return 2;
    return 0;
}

void ztPlayerListItem::setFileName(const QString& name)
{
    m_pLabName->setText(name);
}

QString ztPlayerListItem::getFileName() const
{
    return m_pLabName->text();
}

// Units step by 1024 and the number keeps up to six significant digits: 1536 bytes give 1536 /
// 1024 = 1.5, shown as 1.5K, and 1000 bytes stay 1000B.
void ztPlayerListItem::setFileSize(qint64 bytes)
{
    const char* unit = "B";
    double value = double(bytes);
    if (bytes >= 1073741824) {
        value = bytes / 1073741824.0;
        unit = "G";
    } else if (bytes >= 1048576) {
        value = bytes / 1048576.0;
        unit = "M";
    } else if (bytes >= 1024) {
        value = bytes / 1024.0;
        unit = "K";
    }
    m_pLabSize->setText(QString::number(value, 'g', 6) + QLatin1String(unit));
}

QString ztPlayerListItem::lengthText(qint64 seconds)
{
    // A recording of a day or more shows its whole hours, never its length
    // modulo a day; an end before the begin wraps back from midnight.
    if (seconds >= 86400)
        return QString::asprintf("%lld:%02d:%02d", seconds / 3600, int((seconds / 60) % 60), int(seconds % 60));
    // At 90061 seconds the branch above gives 25:01:01; here 3661 gives 01:01:01 and -60 gives
    // 23:59:00.
    return QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("hh:mm:ss"));
}

void ztPlayerListItem::setFilePath(const QString& path)
{
    m_factory = getFileFactory(path);
    char reply[512] = {};
    const QByteArray utf8 = path.toUtf8();
    // A nonzero result shows string 5900 in place of a duration; the maker code and size found
    // above stay.
    if (devBase::getLocalPlayTime(0, utf8.constData(), reply, int(sizeof reply)) != 0) {
        m_pLabTime->setText(LoadStringFromID(5900));
        return;
    }
    // reply is zero-filled and the length is bounded by its size, so parsing stops at the
    // terminator or at the end of the buffer.
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(reply, int(qstrnlen(reply, sizeof reply)))).object();
    if (o.isEmpty())
        return;
    const QJsonValue end = o.value(QStringLiteral("end time"));
    if (end.isUndefined() || end.isNull()) {
        m_pLabTime->setText(LoadStringFromID(5900));
        return;
    }
    m_endText = end.toString();
    m_beginText = o.value(QStringLiteral("begin time")).toString();
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const QDateTime b = QDateTime::fromString(m_beginText, format);
    const QDateTime e = QDateTime::fromString(m_endText, format);
    m_pLabTime->setText(lengthText(b.secsTo(e)));
}

void ztPlayerListItem::enterEvent(QEvent* event)
{
    m_pLabBtnRemote->show();
    QWidget::enterEvent(event);
}

void ztPlayerListItem::leaveEvent(QEvent* event)
{
    m_pLabBtnRemote->hide();
    QWidget::leaveEvent(event);
}
