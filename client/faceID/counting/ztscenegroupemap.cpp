/*
 * Shows a group's map under a row of three buttons and moves the whole page between its stacked
 * widget and a full-screen window of its own. InitEmapWidget hands the map to the editor and
 * switches the buttons on; while m_bEnabled is false, clicks and Escape change nothing. A newly
 * loaded picture and the end of edit mode both finish with SendSetEmapSig, which leaves storing
 * the map to the receiver.
 */
#include "ztscenegroupemap.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztboundedpicture.h"
#include "zteditscenegroupemapwidget.h"
#include "ztfiledialog.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStandardPaths>

// Also run by the destructor, while QObject has not yet deleted its children; each hotspot deleted
// here leaves its parent, so it is not deleted twice. The view goes back to the full 320 by 180
// frame at zoom 1, and isImageSet() is false until the next setImage.
void ztSceneSingleEmap::ClearData()
{
    m_cameras.clear();
    qDeleteAll(m_listObject);
    m_listObject.clear();
    m_byteImage.clear();
    m_bImageSet = false;
    m_bImageChanged = false;
    m_dZoomRate = 1.0;
    m_dViewX = m_dViewY = 0;
    m_dViewWidth = 320;
    m_dViewHeight = 180;
    m_dRefWidth = m_dRefHeight = 0;
}

namespace {

const QString kAddLook = QStringLiteral("emap/emap-hot-region-add");
const QString kEditLook = QStringLiteral("emap/emap-hot-region-modify");

void setLook(SSToolButton* b, const QString& name, int kind)
{
    b->setBorderImage(ResFun::GetPngResUrlByName(name, true), 3, 48, kind, 0);
}

} // namespace

ztSceneGroupEmap::ztSceneGroupEmap(QWidget* parent) : QWidget(parent)
{
    resize(400, 300);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(245, 247, 248));
    setPalette(pal);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addItem(new QSpacerItem(217, 20, QSizePolicy::Expanding, QSizePolicy::Fixed), 0, 0);
    // The buttons share row 0 with the expanding spacer in column 0, which pushes them to the
    // right. They start disabled and wait for InitEmapWidget.
    auto button = [this, grid](const char* name, const QString& look, int column) {
        auto* b = new SSToolButton(this, false);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(48, 48);
        setLook(b, look, 6);
        b->setEnabled(false);
        grid->addWidget(b, 0, column);
        return b;
    };
    m_BtnAddEmap = button("m_BtnAddEmap", kAddLook, 1);
    m_BtnEditEmap = button("m_BtnEditEmap", kEditLook, 2);
    m_BtnFullScreen = button("m_BtnFullScreen", QStringLiteral("preview/Full"), 3);
    m_pEditor = new ztEditSceneGroupEmapWidget(this);
    m_pEditor->setObjectName(QStringLiteral("m_pEditEmapWidget"));
    grid->addWidget(m_pEditor, 1, 0, 1, 4);
    connect(m_BtnAddEmap, &QToolButton::clicked, this, &ztSceneGroupEmap::onAddEmapClicked);
    connect(m_BtnEditEmap, &QToolButton::clicked, this, &ztSceneGroupEmap::onEditEmapClicked);
    connect(m_BtnFullScreen, &QToolButton::clicked, this, &ztSceneGroupEmap::dofullOrRestoreScreen);
}

void ztSceneGroupEmap::InitEmapWidget(ztSceneSingleEmap* map, bool enabled)
{
    m_bEnabled = enabled;
    for (SSToolButton* b : {m_BtnAddEmap, m_BtnEditEmap, m_BtnFullScreen})
        b->setEnabled(enabled);
    m_pEditor->init(map);
}

void ztSceneGroupEmap::onAddEmapClicked()
{
    if (!m_bEnabled)
        return;
    QString filter;
    for (const char* ext : {"png", "jpg", "bmp"})
        filter += QStringLiteral("*.%1 ").arg(QLatin1String(ext));
    ZTFileDialog dialog;
    dialog.m_fileMode = 1;
    dialog.m_directory = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    dialog.m_nameFilter = filter;
    dialog.showDialog();
    if (dialog.m_selectedFile.isEmpty())
        return;
    QFile file(dialog.m_selectedFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The device would keep a file the map cannot draw: refused here.
    const QByteArray bytes = file.readAll();
    // Judged by the bytes alone: the file's extension plays no part.
    if (!zt::boundedPictureSize(bytes, zt::PictureJpeg | zt::PicturePng | zt::PictureBmp).isValid()) {
        Msg().error(LoadStringFromID(10500));
        return;
    }
    m_pEditor->AddEmapImage(bytes);
    emit SendSetEmapSig();
}

// Toggles edit mode. Only leaving it emits the signal, after m_bEditMode is cleared, so a receiver
// already sees the editor out of edit mode.
void ztSceneGroupEmap::onEditEmapClicked()
{
    if (!m_bEnabled)
        return;
    if (m_pEditor->m_bEditMode) {
        setLook(m_BtnEditEmap, kEditLook, 6);
        m_pEditor->m_bEditMode = false;
        emit SendSetEmapSig();
    } else {
        setLook(m_BtnEditEmap, kEditLook, 10);
        m_pEditor->m_bEditMode = true;
    }
}

void ztSceneGroupEmap::dofullOrRestoreScreen()
{
    if (!m_bEnabled)
        return;
    // Looked up once, on the first use, because the page has no parent while it is full screen. If
    // that first parent is not a QStackedWidget, the function does nothing from then on.
    if (!m_bStackedLooked) {
        m_bStackedLooked = true;
        m_pStacked = qobject_cast<QStackedWidget*>(parentWidget());
    }
    if (!m_pStacked)
        return;
    // Taken from the stack, since the page's own window() is the page itself once it is full
    // screen.
    QWidget* mainWindow = m_pStacked->window();
    if (!m_bFullScreen) {
        // removeWidget() takes the page out of the stack's list but does not make it a window;
        // setParent(nullptr) does that.
        m_pStacked->removeWidget(this);
        setParent(nullptr);
        setWindowFlags(Qt::Window);
        QScreen* primary = QGuiApplication::primaryScreen();
        const QRect area = primary ? primary->availableGeometry() : QRect(0, 0, 1280, 800);
        setGeometry(0, 0, area.width(), area.height());
        if (mainWindow)
            mainWindow->hide();
        // With two or more screens the page opens where the main window was, not on the primary
        // one. With a primary screen 1920 wide and a second to its right, a main window centred at
        // x 2500 selects the second. A centre outside every screen keeps the primary area set
        // above.
        if (QGuiApplication::screens().size() >= 2 && mainWindow) {
            QScreen* shown = QGuiApplication::screenAt(mainWindow->geometry().center());
            if (shown)
                setGeometry(shown->geometry());
        }
        showMaximized();
        // Changing window flags hides a visible widget, so show() has to follow.
        setWindowFlags(windowFlags() | Qt::BypassWindowManagerHint);
        show();
        activateWindow();
        raise();
        setFocus();
        m_bFullScreen = true;
    } else {
        // The way back: the page rejoins the stack first, then loses its window flags. That change
        // hides it again, hence the show() at the end.
        setParent(m_pStacked);
        m_pStacked->addWidget(this);
        showNormal();
        setWindowFlags(Qt::SubWindow);
        if (mainWindow)
            mainWindow->show();
        m_pStacked->setCurrentWidget(this);
        show();
        m_bFullScreen = false;
    }
}

void ztSceneGroupEmap::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dofullOrRestoreScreen();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
