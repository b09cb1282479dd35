/*
 * Builds the About content once, in the constructor: the layout and translated captions come
 * first, then the values are read from the application settings, the executable path and a picture
 * file. Nothing refreshes them later, so a settings change shows only in a newly created widget.
 */
#include "widget_about.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztappsettings.h"
#include "ztfacepicwidget.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QSpacerItem>

// With no slash in the path lastIndexOf gives -1, so mid(0) keeps the whole string.
// "/opt/app/viewer.exe" becomes "viewer"; the match is case-sensitive, so "viewer.EXE" stays as it
// is.
QString Widget_About::programName(const QString& applicationFilePath)
{
    QString name = applicationFilePath.mid(applicationFilePath.lastIndexOf(QLatin1Char('/')) + 1);
    name.remove(QStringLiteral(".exe"), Qt::CaseSensitive);
    return name;
}

Widget_About::Widget_About(QWidget* parent) : Widget_DialogBase(parent)
{
    resize(281, 134);
    auto* outer = new QGridLayout(this);
    // Expanding spacers in rows 0 and 2 and columns 0 and 2 keep the content centred in cell (1,
    // 1) when the dialog grows.
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    outer->addItem(new QSpacerItem(69, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    auto* content = new QHBoxLayout;
    m_LabIcon = new ZTFacePicWidget(this);
    m_LabIcon->setObjectName(QStringLiteral("m_LabIcon"));
    m_LabIcon->setFixedSize(48, 48);
    content->addWidget(m_LabIcon);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(9);
    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QLatin1String(caption), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_NameLab = label("m_NameLab", "Name");
    m_LabName = label("m_LabName", "");
    m_VersionLab = label("m_VersionLab", "Version");
    m_LabVersion = label("m_LabVersion", "");
    m_EmailLab = label("m_EmailLab", "Email");
    m_LabEmail = label("m_LabEmail", "");
    grid->addWidget(m_NameLab, 0, 0);
    grid->addWidget(m_LabName, 0, 1);
    grid->addWidget(m_VersionLab, 1, 0);
    grid->addWidget(m_LabVersion, 1, 1);
    grid->addWidget(m_EmailLab, 2, 0);
    grid->addWidget(m_LabEmail, 2, 1);
    content->addLayout(grid);
    outer->addLayout(content, 1, 1);
    outer->addItem(new QSpacerItem(69, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);

    setObjectName(QStringLiteral("Mydialogwidget"));
    m_NameLab->setText(LoadStringFromID(761));
    m_VersionLab->setText(LoadStringFromID(906));
    m_EmailLab->setText(LoadStringFromID(907));

    // Without settings the translated captions stay, but the icon, name and version remain blank.
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    if (!s)
        return;
    const QString name = programName(QCoreApplication::applicationFilePath());
    // A non-empty versionText() takes precedence over the stored version item.
    const QString version = s->versionText().isEmpty() ? s->versionItem.value() : s->versionText();
    m_LabVersion->setText(QStringLiteral(":  ") + version);
    m_LabName->setText(s->editionAboutProductName ? s->aboutProductName : QStringLiteral(":  ") + name);

    const QString picture = ResFun::GetImageFromFile(QStringLiteral("app.png"));
    QImage image(picture);
    if (!image.isNull()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The format name is the path's last three characters, so "app.png" is encoded as "PNG"; a
        // four-letter extension such as "jpeg" would give "PEG", which is no format.
        image.save(&buffer, picture.right(3).toUpper().toLatin1().constData());
        m_LabIcon->setPicData(bytes);
        m_LabIcon->update();
    }

    // Caption and value are shown or hidden together, so no lone caption is left behind.
    if (s->editionAboutContact) {
        m_LabEmail->setText(QStringLiteral(":  ") + s->aboutContactEmail);
        m_EmailLab->show();
        m_LabEmail->show();
    } else {
        m_EmailLab->hide();
        m_LabEmail->hide();
    }
}
