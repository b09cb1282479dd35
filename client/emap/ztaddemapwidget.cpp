/*
 * Runs the dialog that makes maps from picked pictures or edits one existing map; the map given at
 * construction decides which of the two the confirm button starts. An add checks every name and
 * picture, then copies the files and keeps the new maps in m_newMaps until takeNewMaps hands them
 * over. An edit writes the row through the maps model before it touches the stored file, and
 * writes the old row back when the file step fails. Both report success through doneRequest; a
 * refused input leaves the dialog open with a tip or message.
 */
#include "ztaddemapwidget.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztappsettings.h"
#include "ztboundedpicture.h"
#include "ztemap.h"
#include "ztemappicture.h"
#include "ztemapsmodel.h"
#include "ztitemdelegate.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QUuid>
#include <QVBoxLayout>

#include <cstdio>

namespace {
constexpr int kBadNameText = 9050;
constexpr int kMapNotSavedText = 10279;
constexpr int kFileTakenText = 10281;
constexpr int kPictureNotMovedText = 10282;
constexpr int kBadPictureText = 9051;
// Set explicitly on each copy, so its rights do not depend on those of the picked file.
constexpr QFile::Permissions kCopyPermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadOther;

// Keeps the picture's last extension, case included: name "Hall" with "/tmp/a.b.PNG" gives
// "Hall.PNG" in the map folder. The picture's own base name plays no part, so two maps of one name
// and type would share a file; callers run nameTakenByOther first.
QString storedPath(const QString& name, const QString& picture)
{
    return ZTAddEmapWidget::mapFolder() + name + QLatin1Char('.') + QFileInfo(picture).suffix();
}

// Compares the paths as text, made absolute and with "." and ".." resolved, so neither file has to
// exist. "/m/x/../Hall.png" matches "/m/Hall.png"; a symbolic link does not match its target.
bool samePath(const QString& a, const QString& b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}
} // namespace

ZTAddEmapWidget::ZTAddEmapWidget(QWidget* parent, ZTEmap* map) : Widget_DialogBase(parent), m_map(map)
{
    // The order matters: Init fills the widgets made here, and CreateConnect needs the buttons.
    // The map is kept as a bare pointer and has to outlive the dialog.
    CreateWidget();
    Init();
    CreateConnect();
}

ZTAddEmapWidget::~ZTAddEmapWidget() = default;

QString ZTAddEmapWidget::mapFolder()
{
    QString settings;
    if (ZTAppSettings* s = Model_ServiceLocator::getSettings())
        settings = s->fileName();
    return settings.left(settings.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/E-Map/");
}

bool ZTAddEmapWidget::isSafeMapName(const QString& name)
{
    // A leading dot covers "." and ".." as well as hidden files. A dot further in, as in "v1.2",
    // is accepted.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    // Both kinds of slash are refused on every platform, because storedPath puts the name into a
    // path unchanged.
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// Goes from cheap to costly: file and byte size, then the declared dimensions, then a full decode.
// The decoded image is thrown away; it only proves that the pixels can be read.
int ZTAddEmapWidget::checkPicture(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > ZTEmapPicture::kMaxBytes)
        return kBadPictureText;
    const zt::PictureBound bound{ZTEmapPicture::kMaxSide, ZTEmapPicture::kMaxSide, ZTEmapPicture::kMaxPixels,
                                 ZTEmapPicture::kMaxBytes};
    const QSize declared = zt::boundedPictureFileSize(path, zt::PictureJpeg | zt::PicturePng);
    // isEmpty() catches a zero side. The product is formed in 64 bits, since two int sides can
    // exceed what an int holds.
    if (!declared.isValid() || declared.isEmpty() || declared.width() > bound.maxWidth
        || declared.height() > bound.maxHeight || qint64(declared.width()) * declared.height() > bound.maxPixels)
        return kBadPictureText;
    QImage image;
    if (!zt::decodeBoundedPictureFile(path, zt::PictureJpeg | zt::PicturePng, bound, &image) || image.isNull())
        return kBadPictureText;
    return 0;
}

void ZTAddEmapWidget::CreateWidget()
{
    setObjectName(QStringLiteral("ZTAddEmapWidget"));
    resize(771, 183);
    m_pLabMapName = new QLabel(this);
    m_pLabMapName->setObjectName(QStringLiteral("m_pLabMapName"));
    m_pEditMapName = new QLineEdit(this);
    m_pEditMapName->setObjectName(QStringLiteral("m_pEditMapName"));
    m_pLabPath = new QLabel(this);
    m_pLabPath->setObjectName(QStringLiteral("m_pLabPath"));
    m_pEmapPath = new QLineEdit(this);
    m_pEmapPath->setObjectName(QStringLiteral("m_pEmapPath"));
    // Not typed into: the path comes from Init or from setChosenPictures.
    m_pEmapPath->setReadOnly(true);
    m_pBtnSel = new QToolButton(this);
    m_pBtnSel->setObjectName(QStringLiteral("m_pBtnSel"));
    m_pAddEmap = new QPushButton(this);
    m_pAddEmap->setObjectName(QStringLiteral("m_pAddEmap"));
    m_pAddEmap->setMinimumSize(75, 25);
    m_pCancel = new QPushButton(this);
    m_pCancel->setObjectName(QStringLiteral("m_pCancel"));
    m_pCancel->setMinimumSize(75, 25);

    auto* form = new QFormLayout;
    form->addRow(m_pLabMapName, m_pEditMapName);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_pEmapPath);
    pathRow->addWidget(m_pBtnSel);
    form->addRow(m_pLabPath, pathRow);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addLayout(form, 4);
    row->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pAddEmap);
    buttons->addWidget(m_pCancel);
    auto* main = new QVBoxLayout(this);
    main->addStretch();
    main->addLayout(row);
    main->addStretch();
    main->addLayout(buttons);
}

void ZTAddEmapWidget::Init()
{
    m_pLabMapName->setText(LoadStringFromID(1193));
    m_pLabPath->setText(LoadStringFromID(1194));
    // Replaces the name given in CreateWidget, as the two lines for the push buttons do below.
    // Style rules and findChild see the new names, and both push buttons then share one.
    m_pBtnSel->setObjectName(QStringLiteral("emapButton"));
    m_pBtnSel->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/folderEmap"), true)));
    m_pBtnSel->setText(QStringLiteral("..."));
    m_pAddEmap->setObjectName(QStringLiteral("tablebtn"));
    m_pCancel->setObjectName(QStringLiteral("tablebtn"));
    m_pAddEmap->setText(LoadStringFromID(315));
    m_pCancel->setText(LoadStringFromID(28));
    // An edit starts from the map's own path. If that text is left alone, modifyEmap recognises it
    // and keeps the picture.
    if (m_map) {
        m_pEditMapName->setText(m_map->Name);
        m_pEmapPath->setText(m_map->Path);
    }
}

void ZTAddEmapWidget::CreateConnect()
{
    if (m_map)
        connect(m_pAddEmap, &QPushButton::clicked, this, &ZTAddEmapWidget::modifyEmap);
    else
        connect(m_pAddEmap, &QPushButton::clicked, this, &ZTAddEmapWidget::addEmap);
    connect(m_pBtnSel, &QToolButton::clicked, this, &ZTAddEmapWidget::choosePictures);
    connect(m_pCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Cancel, nullptr); });
}

void ZTAddEmapWidget::choosePictures()
{
    QFileDialog dialog;
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QStringLiteral("*.jpg *.jpeg *.png"));
    // setItemDelegate does not take ownership, so the delegate is made a child of the dialog and
    // goes with it.
    auto* delegate = new ZtItemDelegate;
    delegate->setParent(&dialog);
    dialog.setItemDelegate(delegate);
    // A cancelled file dialog leaves the earlier choice as it was.
    if (dialog.exec() == QDialog::Accepted)
        setChosenPictures(dialog.selectedFiles());
}

void ZTAddEmapWidget::setChosenPictures(const QStringList& files)
{
    m_chosen = files;
    // Only the first path is shown. modifyEmap reads that text and so uses one file, while addEmap
    // works through the whole list.
    if (!m_chosen.isEmpty())
        m_pEmapPath->setText(m_chosen.first());
}

QList<ZTEmap*> ZTAddEmapWidget::takeNewMaps()
{
    // The list is emptied so that a later dropAttempt cannot delete maps, or their files, that now
    // belong to the caller.
    QList<ZTEmap*> maps = m_newMaps;
    m_newMaps.clear();
    return maps;
}

void ZTAddEmapWidget::tip(QWidget* field, int text)
{
    // The text is also kept for lastTip(), as the tooltip itself disappears. Both confirm slots
    // clear it when they start.
    m_lastTip = LoadStringFromID(text);
    field->setFocus();
    QToolTip::showText(field->mapToGlobal(QPoint(0, 0)), m_lastTip, field);
}

bool ZTAddEmapWidget::ensureFolder()
{
    // mkpath also returns true when the folder is already there.
    if (QDir().mkpath(mapFolder()))
        return true;
    Msg().error(LoadStringFromID(1198));
    return false;
}

// An interrupted attempt leaves neither maps nor copies behind.
void ZTAddEmapWidget::dropAttempt()
{
    for (ZTEmap* map : m_newMaps) {
        QFile::remove(map->Path);
        delete map;
    }
    m_newMaps.clear();
}

// Compares exactly, case included. The map being edited is left out by pointer, so it may keep its
// name; in an add m_map is null and no map is left out.
bool ZTAddEmapWidget::nameTakenByOther(const QString& name) const
{
    ZTEMapsModel* model = Model_ServiceLocator::getEmapmodel();
    if (!model)
        return false;
    for (const ZTEmap* other : model->toList())
        if (other != m_map && other->Name == name)
            return true;
    return false;
}

void ZTAddEmapWidget::addEmap()
{
    m_lastTip.clear();
    // Maps of an earlier add that were never taken over go here, together with their copied files.
    dropAttempt();
    const QString typed = m_pEditMapName->text();
    if (typed.isEmpty())
        return tip(m_pEditMapName, 1195);
    if (m_pEmapPath->text().isEmpty())
        return tip(m_pEmapPath, 1196);
    if (!isSafeMapName(typed))
        return tip(m_pEditMapName, kBadNameText);
    if (m_chosen.isEmpty()) {
        emit doneRequest(ResultType_Done, nullptr);
        return;
    }
    // Every name and picture is checked before the first copy.
    QStringList names;
    for (int i = 0; i < m_chosen.size(); ++i) {
        // Several pictures get numbered names from 0: "Hall" with three files gives "Hall(0)",
        // "Hall(1)" and "Hall(2)". A single picture keeps the typed name. arg() applies to the
        // suffix only, so a "%1" typed by the user stays as it is.
        const QString name = m_chosen.size() > 1 ? typed + QStringLiteral("(%1)").arg(i) : typed;
        if (nameTakenByOther(name))
            return tip(m_pEditMapName, 1197);
        if (const int bad = checkPicture(m_chosen.at(i))) {
            Msg().error(LoadStringFromID(bad));
            return;
        }
        names << name;
    }
    if (!ensureFolder())
        return;
    for (int i = 0; i < m_chosen.size(); ++i) {
        const QString target = storedPath(names.at(i), m_chosen.at(i));
        if (QFile::exists(target))
            QFile::remove(target);
        // One failed copy undoes the whole batch: dropAttempt removes the copies made so far along
        // with their maps.
        if (!QFile::copy(m_chosen.at(i), target)) {
            dropAttempt();
            Msg().error(LoadStringFromID(1199));
            return;
        }
        QFile::setPermissions(target, kCopyPermissions);
        auto* map = new ZTEmap;
        map->Name = names.at(i);
        map->Path = target;
        m_newMaps.append(map);
    }
    // No row is written here. The maps and their files wait for the caller to fetch them with
    // takeNewMaps.
    emit doneRequest(ResultType_Done, nullptr);
}

void ZTAddEmapWidget::modifyEmap()
{
    m_lastTip.clear();
    if (!m_map)
        return;
    const QString picture = m_pEmapPath->text();
    if (picture.isEmpty()) {
        Msg().warning(LoadStringFromID(1200));
        return;
    }
    const QString name = m_pEditMapName->text();
    if (!isSafeMapName(name))
        return tip(m_pEditMapName, kBadNameText);
    if (nameTakenByOther(name))
        return tip(m_pEditMapName, 1197);
    ZTEMapsModel* model = Model_ServiceLocator::getEmapmodel();
    if (!model)
        return;
    // before is the state to return to; edited is what goes to the model. *m_map takes the new
    // values only after both row and file have succeeded.
    const ZTEmap before(*m_map);
    ZTEmap edited(*m_map);
    edited.Name = name;

    if (samePath(picture, m_map->Path)) {
        // The map's own copy: only the name, and with it the file's name, changes.
        const QFileInfo stored(m_map->Path);
        QString renamed;
        // completeBaseName drops only the last extension, so "v1.2.png" compares as "v1.2". With
        // an equal name renamed stays empty and the file is not touched.
        if (stored.completeBaseName() != name) {
            renamed = stored.absolutePath() + QLatin1Char('/') + name + QLatin1Char('.') + stored.suffix();
            // Another file of that name would end as two maps' one picture.
            if (QFile::exists(renamed) && !samePath(renamed, m_map->Path)) {
                Msg().error(LoadStringFromID(kFileTakenText).arg(QFileInfo(renamed).fileName()));
                return;
            }
            edited.Path = renamed;
        }
        // The row goes first: if it is refused, the file still has its old name and nothing has to
        // be undone.
        if (!model->modifyEmap(&edited)) {
            Msg().error(LoadStringFromID(kMapNotSavedText));
            return;
        }
        if (!renamed.isEmpty() && !QFile::rename(before.Path, renamed)) {
            // The row already names the new path while the file kept the old one, so the row is
            // written back from the snapshot.
            ZTEmap back(before);
            model->modifyEmap(&back);
            *m_map = before;
            Msg().error(LoadStringFromID(kPictureNotMovedText));
            return;
        }
        *m_map = edited;
        emit doneRequest(ResultType_Done, m_map);
        return;
    }

    if (const int bad = checkPicture(picture)) {
        Msg().error(LoadStringFromID(bad));
        return;
    }
    if (!ensureFolder())
        return;
    const QString target = storedPath(name, picture);
    // The map's own current file may be replaced. Any other file of that name is refused, as the
    // rename below would overwrite it.
    if (!samePath(target, m_map->Path) && QFile::exists(target)) {
        Msg().error(LoadStringFromID(1199));
        return;
    }
    // Copied under a temporary name first: nothing of the map changes until
    // the row is written, and the old picture goes only once the new one is in place.
    const QString temporary = mapFolder() + QStringLiteral("copy-%1.part").arg(QUuid::createUuid().toString(QUuid::Id128));
    // The temporary file lies in the map folder, next to its target, because rename(2) cannot move
    // a file between file systems.
    if (!QFile::copy(picture, temporary)) {
        QFile::remove(temporary);
        Msg().error(LoadStringFromID(1199));
        return;
    }
    QFile::setPermissions(temporary, kCopyPermissions);
    edited.Path = target;
    if (!model->modifyEmap(&edited)) {
        QFile::remove(temporary);
        Msg().error(LoadStringFromID(kMapNotSavedText));
        return;
    }
    // rename(2) puts the new picture over an old one of the same name at once.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        // The old picture is still in place at this point, so dropping the temporary file and
        // restoring the row brings the earlier state back.
        QFile::remove(temporary);
        ZTEmap back(before);
        model->modifyEmap(&back);
        *m_map = before;
        Msg().error(LoadStringFromID(kPictureNotMovedText));
        return;
    }
    *m_map = edited;
    // With an unchanged path the rename has already replaced the old picture, and removing it
    // would delete the new one. When "Hall.png" gives way to "Hall.jpg", the old file goes here.
    if (!samePath(target, before.Path))
        QFile::remove(before.Path);
    emit doneRequest(ResultType_Done, m_map);
}
