/*
 * Shows the maps of the e-map model as tiles and carries out adding, changing and deleting them.
 * m_tiles ties each map tile to its map, and clicks and button signals find their map through it;
 * the add tile is not in it. Changes go to the model first, and tiles, picture files and map
 * objects follow only when the model has accepted them. Mouse input comes through one event filter
 * installed on the tiles, and the dialogs run modally, so the code after them sees their result.
 */
#include "ztselmapwidget.h"

#include "model_msghelper.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "widget_confirmbox.h"
#include "ztaddemapwidget.h"
#include "ztboundedpicture.h"
#include "ztcruisetaskwidget.h"
#include "ztemap.h"
#include "ztemappicture.h"
#include "ztemapsmodel.h"
#include "ztflowlayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace {
constexpr QSize kTileSize{235, 210};

// Runs the content in its frame; true when it ended with result 1 or 0 as asked.
constexpr int kNotDeletedText = 10280;
// The database refused to keep a new map.
constexpr int kNotAddedText = 10480;

int runFrame(QWidget* content, int title)
{
    Dialog_Base dialog(content, LoadStringFromID(title), nullptr, true, 0);
    dialog.activateWindow();
    return dialog.exec();
}
} // namespace

ZTSelMapWidget::ZTSelMapWidget(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ZTSelMapWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pLayout = new ZTFlowlayout(this, 27, 20, 27);
    m_pAddTile = new ZTCruiseTaskWidget(ResFun::GetPngResUrlByName(QStringLiteral("emap/AddMap"), true), false, this);
    m_pAddTile->setObjectName(QStringLiteral("m_pAddMapTile"));
    m_pAddTile->picture()->setFixedSize(kTileSize);
    m_pAddTile->picture()->setAlignment(Qt::AlignCenter);
    m_pAddTile->installEventFilter(this);
    m_pLayout->addWidget(m_pAddTile);
    // The connection is queued because a tile is removed from within its own ModifyOrDelReq
    // signal. Deleting it directly would destroy the sender while its code is still on the stack.
    connect(this, &ZTSelMapWidget::removeMapWidget, this, [](QWidget* tile) {
        tile->setParent(nullptr);
        delete tile;
    }, Qt::QueuedConnection);
    Init();
}

// Gives a null pixmap for an empty path, an empty size or a file the decoder refuses, so the tile
// then has no picture. The picture is stretched to the size, without regard to its proportions.
QPixmap ZTSelMapWidget::tilePicture(const QString& path, const QSize& size)
{
    QImage image;
    const zt::PictureBound bound{ZTEmapPicture::kMaxSide, ZTEmapPicture::kMaxSide, ZTEmapPicture::kMaxPixels,
                                 ZTEmapPicture::kMaxBytes};
    if (path.isEmpty() || !zt::decodeBoundedPictureFile(path, zt::PictureJpeg | zt::PicturePng, bound, &image)
        || image.isNull() || size.isEmpty())
        return QPixmap();
    return QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Rebuilds the map tiles from the model's list; the add tile and the map objects stay. The old
// tiles are deleted at once, not queued as in removeMap, so this must not run from a tile's own
// signal.
void ZTSelMapWidget::Init()
{
    for (auto it = m_tiles.begin(); it != m_tiles.end(); ++it) {
        m_pLayout->removeWidget(it.key());
        it.key()->setParent(nullptr);
        delete it.key();
    }
    m_tiles.clear();
    if (ZTEMapsModel* model = Model_ServiceLocator::getEmapmodel())
        for (ZTEmap* map : model->toList())
            makeTile(map);
}

ZTCruiseTaskWidget* ZTSelMapWidget::makeTile(ZTEmap* map)
{
    auto* tile = new ZTCruiseTaskWidget(QString(), true, this);
    tile->setFixedSize(kTileSize);
    connect(tile, &ZTCruiseTaskWidget::ModifyOrDelReq, this, &ZTSelMapWidget::ModifyOrDelRsp);
    tile->installEventFilter(this);
    m_pLayout->addWidget(tile);
    m_tiles.insert(tile, map);
    showTile(tile, map);
    return tile;
}

void ZTSelMapWidget::showTile(ZTCruiseTaskWidget* tile, ZTEmap* map)
{
    tile->setNameText(map->Name);
    // Leaves 4 pixels each way and the height of the button bar: with a bar of 30 the picture gets
    // 231 by 176.
    const QSize area(kTileSize.width() - 4, kTileSize.height() - 4 - tile->bottomBar()->minimumHeight());
    tile->picture()->setPixmap(tilePicture(map->Path, area));
}

QWidget* ZTSelMapWidget::addTile() const
{
    return m_pAddTile;
}

QWidget* ZTSelMapWidget::tileOf(const ZTEmap* map) const
{
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        if (it.value() == map)
            return it.key();
    return nullptr;
}

// The order is that of the map's keys, which are widget addresses, not the order on the screen.
QList<QWidget*> ZTSelMapWidget::tiles() const
{
    return m_tiles.keys();
}

// Handled clicks are still passed to the base class, so the tile gets them as well. A double click
// on the add tile finds no map in m_tiles and opens nothing.
bool ZTSelMapWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return QFrame::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return QFrame::eventFilter(watched, event);
    if (watched == m_pAddTile && type == QEvent::MouseButtonPress) {
        addMaps();
    } else if (type == QEvent::MouseButtonDblClick) {
        if (ZTEmap* map = m_tiles.value(qobject_cast<QWidget*>(watched), nullptr))
            emit openEmapEdit(map, nullptr);
    }
    return QFrame::eventFilter(watched, event);
}

void ZTSelMapWidget::addMaps()
{
    auto* content = new ZTAddEmapWidget(nullptr, nullptr);
    Dialog_Base dialog(content, LoadStringFromID(1203), nullptr, true, 0);
    dialog.activateWindow();
    if (dialog.exec() != ResultType_Done)
        return;
    ZTEMapsModel* model = Model_ServiceLocator::getEmapmodel();
    // The maps are taken while the dialog is still in scope, which is why runFrame, whose dialog
    // is gone on return, is not used here. From here on this method must hand each map to the
    // model or delete it.
    QList<ZTEmap*> maps = content->takeNewMaps();
    // Maps are added one by one and those already accepted stay. With A, B and C and B refused, A
    // has its tile, the files and objects of B and C are removed, and the message names "B, C".
    // Without a model all three go this way.
    while (!maps.isEmpty()) {
        ZTEmap* map = maps.takeFirst();
        if (!model || !model->addEmap(map)) {
            // The refused map and the rest are not kept, nor their copies;
            // the operator hears which were not added.
            maps.prepend(map);
            QStringList names;
            for (ZTEmap* left : maps) {
                names << left->Name;
                QFile::remove(left->Path);
                delete left;
            }
            Msg().error(LoadStringFromID(kNotAddedText).arg(names.join(QStringLiteral(", "))));
            return;
        }
        makeTile(map);
    }
}

// The tile is known only through sender(), so this works as a slot of a tile's signal; called
// directly it finds no map and returns.
void ZTSelMapWidget::ModifyOrDelRsp(bool modify)
{
    auto* tile = qobject_cast<ZTCruiseTaskWidget*>(sender());
    ZTEmap* map = m_tiles.value(tile, nullptr);
    ZTEMapsModel* model = Model_ServiceLocator::getEmapmodel();
    if (!map || !model)
        return;
    if (modify) {
        auto* content = new ZTAddEmapWidget(nullptr, map);
        // The dialog writes the row and then the files, and says what failed.
        if (runFrame(content, 1204) == ResultType_Done)
            showTile(tile, map);
        return;
    }
    auto* box = new Widget_ConfirmBox(LoadStringFromID(1205), nullptr, false, QString());
    if (runFrame(box, 312) != ResultType_Confirm)
        return;
    removeMap(tile, map);
}

// Needs a model, which ModifyOrDelRsp has checked. When the model refuses, the map, its file and
// its tile stay as they were.
void ZTSelMapWidget::removeMap(QWidget* tile, ZTEmap* map)
{
    ZTEMapsModel* model = Model_ServiceLocator::getEmapmodel();
    const QString picture = map->Path;
    if (!model->removeEMap(map)) {
        Msg().error(LoadStringFromID(kNotDeletedText).arg(map->Name));
        return;
    }
    // Only a copy in the map folder is the map's own.
    if (QDir::cleanPath(QFileInfo(picture).absolutePath()) == QDir::cleanPath(ZTAddEmapWidget::mapFolder()))
        QFile::remove(picture);
    delete map;
    m_tiles.remove(tile);
    m_pLayout->removeWidget(tile);
    // The tile is hidden now, as its deletion waits for the event loop.
    tile->hide();
    emit removeMapWidget(tile);
}
