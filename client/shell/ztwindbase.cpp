#include "ztwindbase.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "mainwindow.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "titlebar.h"
#include "widget_account_lock.h"
#include "widget_confirmbox.h"
#include "widget_localplayback.h"
#include "widget_playback.h"
#include "widget_statusbar.h"
#include "ztaccounttablemodel.h"
#include "faceID/counting/ztaiscene.h"
#include "faceID/attendance/ztaisceneattendance.h"
#include "ztdockwidget.h"
#include "ztequipmentmanagement.h"
#include "widget_device_online.h"
#include "ztemappage.h"
#include "faceID/ztfaceconfig.h"
#include "ztpreview.h"
#include "ztscrollarea.h"
#include "ztwebpage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDataStream>
#include <QDrag>
#include <QResizeEvent>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

MainWindow* ZTWindBase::s_mainwindow = nullptr;
QVector<ZTWindBase::WndIndex> ZTWindBase::s_preWnds;
QList<QWidget*> ZTWindBase::m_pPages;
Dialog_Alarm* ZTWindBase::Alarmdialog = nullptr;
std::function<Qt::DropAction(QDrag*)> ZTWindBase::s_dragExec;

namespace {
const char* const kMimeType = "tab-drag-data";

// The drag records of the living windows: a drop names one of them or is
// not taken.
QSet<const ZTWindBase::ZTTabDragData*>& liveRecords()
{
    static QSet<const ZTWindBase::ZTTabDragData*> records;
    return records;
}

bool isLivePage(QWidget* page)
{
    return page && page->objectName() == QLatin1String("Mainview") && Model_ServiceLocator::zt_nLoginType == 0;
}

QVariant pageData(QWidget* page)
{
    return QVariant::fromValue(static_cast<void*>(page));
}

QWidget* pageOf(const QVariant& data)
{
    return data.canConvert<void*>() ? static_cast<QWidget*>(data.value<void*>()) : nullptr;
}

QScreen* screenOf(const QWidget* w)
{
    QScreen* s = w->screen();
    return s ? s : QGuiApplication::primaryScreen();
}
} // namespace

ZTWindBase::ZTWindBase(QWidget* parent, bool isSubWindow) : QFrame(parent), m_bIsSubWindow(isSubWindow)
{
    // Pages, video grids and overlays are made native one by one; a native
    // widget must not turn its siblings (and through them the window's
    // chrome) native too.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    liveRecords().insert(&m_dragData);
    ZTWindBase::CreateWidget();
    ZTWindBase::CreateLayout();
    ZTWindBase::CreateConnection();
    ZTWindBase::SetStyle();
    ZTWindBase::InitWindows();
}

ZTWindBase::~ZTWindBase()
{
    liveRecords().remove(&m_dragData);
    if (s_mainwindow && static_cast<ZTWindBase*>(s_mainwindow) != this)
        removeFromMain();
}

QList<ZTWindBase*>& ZTWindBase::detachedWindows()
{
    return s_mainwindow ? static_cast<ZTWindBase*>(s_mainwindow)->m_subWindows : m_subWindows;
}

void ZTWindBase::removeFromMain()
{
    if (s_mainwindow)
        static_cast<ZTWindBase*>(s_mainwindow)->m_subWindows.removeAll(this);
}

// --- build steps ---------------------------------------------------------------------

void ZTWindBase::CreateWidget()
{
    m_pHeaderStack = new QStackedWidget(this);
    m_pTitleBar = new TitleBar(this);
    m_pLockPanel = new Widget_Account_Lock(this);
    m_pHeaderStack->addWidget(m_pTitleBar);
    m_pHeaderStack->addWidget(m_pLockPanel);
    m_pHeaderStack->setCurrentWidget(m_pTitleBar);
    m_pStackedWidget = new QStackedWidget(this);
    m_pStackedWidget->setObjectName(QStringLiteral("PageStack"));
}

void ZTWindBase::CreateLayout()
{
    m_pContentFrame = new QFrame();
    m_pContentFrame->setObjectName(QStringLiteral("BaseContentFrame"));
    m_pContentLayout = new QVBoxLayout(m_pContentFrame);
    m_pContentLayout->setSpacing(0);
    m_pContentLayout->setContentsMargins(0, 0, 0, 0);
    m_pContentLayout->addWidget(m_pHeaderStack);
    m_pContentLayout->addSpacing(2);
    m_pContentLayout->addWidget(m_pStackedWidget);

    auto* scroll = new ZtScrollArea();
    scroll->setWidget(m_pContentFrame);
    scroll->setVerticalScrollBarPolicy(m_bIsSubWindow ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    scroll->setStyleSheet(QStringLiteral(".ZtScrollArea { border: none; }"));

    m_pMainLayout = new QVBoxLayout(this);
    m_pMainLayout->setContentsMargins(1, 1, 1, 1);
    m_pMainLayout->setSpacing(0);
    m_pMainLayout->addWidget(scroll, 1);
}

void ZTWindBase::CreateConnection()
{
    TitleBar* t = m_pTitleBar;
    connect(t, &TitleBar::minRequest, this, &ZTWindBase::minWindBase);
    connect(t, &TitleBar::closeRequest, this, &ZTWindBase::closeWindBase);
    connect(t, &TitleBar::showMinRequest, this, &ZTWindBase::showMinResponse);
    connect(t, &TitleBar::showMaxRequest, this, &ZTWindBase::showMaxResponse);
    connect(t, &TitleBar::show1024768, this, &ZTWindBase::show1024768Response);
    connect(t, &TitleBar::show1280800, this, &ZTWindBase::show1280800Response);
    connect(t, &TitleBar::show19201080, this, &ZTWindBase::show19201280Response);
    connect(t, &TitleBar::moveWindowRequest, this, &ZTWindBase::MoveWindow);
    connect(m_pLockPanel, &Widget_Account_Lock::moveWindowRequest, this, &ZTWindBase::MoveWindow);
    connect(t, &TitleBar::currentChanged, this, &ZTWindBase::setWidget);
    connect(t, &TitleBar::tabCloseRequested, this, qOverload<int>(&ZTWindBase::removeTab));
    // After the mouse handling that let the tab leave the bar.
    connect(t, &TitleBar::tabLeave, this, &ZTWindBase::dragWidget, Qt::QueuedConnection);
    connect(t, &TitleBar::dragIn, this, &ZTWindBase::dragInWindow);
    connect(t, &TitleBar::lockApp, this, &ZTWindBase::LockResponseBase);
    connect(m_pLockPanel, &Widget_Account_Lock::UnlockApp, this, &ZTWindBase::UnlockResponseBase);
    connect(this, &ZTWindBase::widgetRemoved, this, &ZTWindBase::tabClosed);
    if (ztAccountTableModel* users = Model_ServiceLocator::getUsers())
        connect(users, &ztAccountTableModel::curUserChangeSingal, this, &ZTWindBase::CheckCuruserRights);
    connect(this, &ZTWindBase::maxWindowRequest, this, &ZTWindBase::maxWindowRespone);
    connect(this, &ZTWindBase::MAXWindowHotKeyReq, this, [this] {
        if (!m_pTitleBar->isMaximised()) {
            m_pTitleBar->showMinBtn();
            emit m_pTitleBar->showMaxRequest();
        }
    });
}

void ZTWindBase::SetStyle()
{
    m_subWindows.clear();
    setWindowFlags(Qt::Window);
    setObjectName(QStringLiteral("BaseWindow"));
    setWindowIcon(ResFun::GetWindowIcon(QStringLiteral("app.png")));
    setMinimumSize(1062, 720);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pTitleBar->loadBkPixmap(ResFun::GetPngResUrlByName(QStringLiteral("home/Header/TitleBar_bk"), true,
                                                         QStringLiteral("png")),
                              QString(), QString());
    m_pLockPanel->setFixedHeight(m_pTitleBar->height());
    m_pHeaderStack->setFixedHeight(m_pTitleBar->height());
    m_pTitleBar->SetTitlePixmap(ResFun::GetImageFromFile(QStringLiteral("app_name.png")));
}

void ZTWindBase::InitWindows()
{
    if (!s_preWnds.isEmpty())
        return;
    for (const char* n : {"1", "2", "3", "4"})
        s_preWnds.append(WndIndex{QString::fromLatin1(n), false});
}

void ZTWindBase::selPage(QWidget*, int) {}

bool ZTWindBase::isCtrBarShow(int, int, int)
{
    return false;
}

// --- pages -----------------------------------------------------------------------------

void ZTWindBase::addTab(QWidget* page, const QString& text)
{
    insertTab(0, page, QString(), QString(), text, true);
}

void ZTWindBase::addTab(QWidget* page, const QString& icon, const QString& hoverIcon, const QString& text)
{
    insertTab(0, page, icon, hoverIcon, text, true);
}

void ZTWindBase::insertTab(int index, QWidget* page, const QString& icon, const QString& hoverIcon,
                           const QString& text, bool limitPreview)
{
    if (!page)
        return;
    bool preview = false;
    QString indexName;
    if (s_mainwindow) {
        preview = isLivePage(page);
        int n = 0;
        const QString name = page->objectName();
        for (ZTWindBase* w : detachedWindows()) {
            QStackedWidget* stack = w->m_pStackedWidget;
            for (int i = 0; i < stack->count(); ++i) {
                QWidget* p = stack->widget(i);
                if (p == page || p->objectName() != name)
                    continue;
                if (!preview) {
                    w->raise();
                    w->activateWindow();
                    w->m_pTitleBar->setCurrentByData(pageData(p));
                    stack->setCurrentWidget(p);
                    return;
                }
                ++n;
            }
        }
        const bool own = !(m_bIsSubWindow && detachedWindows().contains(this));
        if (own) {
            for (int i = 0; i < m_pStackedWidget->count(); ++i) {
                QWidget* p = m_pStackedWidget->widget(i);
                if (p == page || p->objectName() != name)
                    continue;
                if (!preview) {
                    m_pTitleBar->setCurrentByData(pageData(p));
                    m_pStackedWidget->setCurrentWidget(p);
                    return;
                }
                ++n;
            }
        }
        if (n >= 4 && limitPreview) {
            Msg().warning(LoadStringFromID(295));
            return;
        }
        if (preview)
            indexName = getWndIndexName();
    }
    makeNativePage(page);
    m_pStackedWidget->addWidget(page);
    QVariant data = pageData(page);
    m_pTitleBar->insertTab(index, icon, hoverIcon, text, data, preview, indexName);
    m_pStackedWidget->setCurrentWidget(page);
}

void ZTWindBase::makeNativePage(QWidget* page)
{
    // A page is a native window of its own: the native windows inside it
    // (the video surfaces) move with it into another window. Qt does not
    // carry native windows below an ordinary widget along, and they die with
    // the window the page left.
    if (!page || page->testAttribute(Qt::WA_NativeWindow))
        return;
    page->setAttribute(Qt::WA_DontCreateNativeAncestors);
    page->setAttribute(Qt::WA_NativeWindow);
}

QString ZTWindBase::getWndIndexName()
{
    for (WndIndex& w : s_preWnds) {
        if (!w.used) {
            w.used = true;
            return w.name;
        }
    }
    return QString();
}

void ZTWindBase::clearWndIndexName(const QString& name)
{
    for (WndIndex& w : s_preWnds) {
        if (w.name == name) {
            w.used = false;
            return;
        }
    }
}

bool ZTWindBase::isBeyondPreViewNum()
{
    if (!s_mainwindow)
        return false;
    int n = 0;
    auto count = [&n](QStackedWidget* stack) {
        for (int i = 0; i < stack->count(); ++i)
            if (isLivePage(stack->widget(i)))
                ++n;
    };
    count(m_pStackedWidget);
    for (ZTWindBase* w : detachedWindows())
        if (w != this)
            count(w->m_pStackedWidget);
    return n >= 4;
}

QWidget* ZTWindBase::getCurrentWidget() const
{
    return m_pStackedWidget->currentWidget();
}

void ZTWindBase::setWidget(int index)
{
    if (index < 0)
        return;
    if (QWidget* leaving = m_pStackedWidget->currentWidget()) {
        openOrCloseSound(leaving, true);
        openOrClosePreview(leaving, true);
    }
    QWidget* selected = pageOf(m_pTitleBar->getData(index));
    for (int i = 0; i < m_pStackedWidget->count(); ++i) {
        QWidget* p = m_pStackedWidget->widget(i);
        const QString name = p->objectName();
        if (name == QLatin1String("AI_Scene")) {
            if (auto* scene = qobject_cast<ztAIScene*>(p))
                scene->setDisplaybar(p == selected);
        } else if (name == QLatin1String("Face_Attendance")) {
            if (auto* board = qobject_cast<ztAISceneAttendance*>(p))
                board->setDisplaybar(p == selected);
        }
        if (p == selected) {
            m_pStackedWidget->setCurrentIndex(i);
            selPage(selected, index);
        }
    }
    if (!selected || selected->objectName() != QLatin1String("Remote_PlayBack")) {
        for (int i = 0; i < m_pStackedWidget->count(); ++i)
            if (auto* pb = qobject_cast<Widget_Playback*>(m_pStackedWidget->widget(i)))
                pb->updateSmartWidgetSate();
    }
    if (QWidget* current = m_pStackedWidget->currentWidget()) {
        openOrClosePreview(current, false);
        openOrCloseSound(current, false);
    }
}

void ZTWindBase::openOrCloseSound(QWidget* page, bool leaving)
{
    if (!page)
        return;
    const QString name = page->objectName();
    if (name == QLatin1String("Mainview")) {
        if (auto* p = qobject_cast<ZTPreview*>(page))
            p->openOrCloseSoundForPageChange(leaving);
    } else if (name == QLatin1String("Remote_PlayBack")) {
        if (auto* p = qobject_cast<Widget_Playback*>(page))
            p->openOrCloseSoundForPageChange(true);
    } else if (name == QLatin1String("Local_PlayBack")) {
        if (auto* p = qobject_cast<Widget_LocalPlayback*>(page))
            p->openOrCloseVideoForPageChange(true);
    }
}

void ZTWindBase::openOrClosePreview(QWidget* page, bool leaving)
{
    if (!page)
        return;
    const QString name = page->objectName();
    if (name == QLatin1String("Mainview")) {
        if (auto* p = qobject_cast<ZTPreview*>(page))
            p->openOrClosePreviewForPageChange(leaving);
    } else if (name == QLatin1String("Remote_Setting")) {
        if (auto* p = qobject_cast<ztWebPage*>(page))
            p->startOrstopStream(leaving);
    }
}

void ZTWindBase::removeTab(int index)
{
    removeTab(index, true);
}

void ZTWindBase::removeTab(int index, bool emitRemoved)
{
    QWidget* page = pageOf(m_pTitleBar->getData(index));
    if (!page)
        return;
    if (page->objectName() == QLatin1String("Device_Management")) {
        auto* dm = qobject_cast<ZTEquipmentmanagement*>(page);
        if (dm && dm->onlineDevice() && !dm->onlineDevice()->canBeCloseOrNot()) {
            Msg().warning(LoadStringFromID(1869));
            return;
        }
    }
    if (m_pStackedWidget->indexOf(page) < 0)
        return;
    m_pStackedWidget->removeWidget(page);
    m_pTitleBar->removeTab(index, false);
    if (emitRemoved)
        emit widgetRemoved(page);
}

void ZTWindBase::removeDragTab(int index, bool emitRemoved)
{
    QWidget* page = pageOf(m_pTitleBar->getData(index));
    if (!page)
        return;
    if (page->objectName() == QLatin1String("Device_Management")) {
        auto* dm = qobject_cast<ZTEquipmentmanagement*>(page);
        if (dm && dm->onlineDevice() && !dm->onlineDevice()->canBeCloseOrNot()) {
            Msg().warning(QStringLiteral("Searhing device and can not be close now!"));
            return;
        }
    }
    if (m_pStackedWidget->indexOf(page) < 0)
        return;
    m_pStackedWidget->removeWidget(page);
    m_pTitleBar->removeTab(index, true);
    if (emitRemoved)
        emit widgetRemoved(page);
}

void ZTWindBase::tabClosed(QWidget* page)
{
    if (!page)
        return;
    if (page->objectName() == QLatin1String("alarm")) {
        auto* dock = qobject_cast<ZtDockWidget*>(page);
        if (!dock)
            return;
        dock->setParent(this);
        auto* bar = qobject_cast<Widget_StatusBar*>(dock->titleBarWidget());
        if (bar) {
            bar->setButtonVisiable(true);
            bar->m_bMaximised = false;
        }
        const int w = width();
        const int h = height();
        const bool hidden = bar && bar->isHide();
        if (hidden) {
            dock->setGeometry(0, h - 31, w, 30);
            if (dock->widget())
                dock->widget()->hide();
        } else {
            dock->setGeometry(0, h - 230, w, 230);
            if (dock->widget())
                dock->widget()->show();
        }
        dock->show();
        dock->raise();
        emit moveAlarmBar();
        return;
    }
    const QString name = page->objectName();
    if (name == QLatin1String("Remote_PlayBack")) {
        if (auto* p = qobject_cast<Widget_Playback*>(page))
            p->stopAllPlayBack(true);
    } else if (name == QLatin1String("Mainview")) {
        if (auto* p = qobject_cast<ZTPreview*>(page))
            p->doStopAllClicked();
    } else if (name == QLatin1String("Face_Config")) {
        if (auto* p = qobject_cast<ZTFaceConfig*>(page))
            p->savedata();
    } else if (name == QLatin1String("Emap_Config")) {
        if (auto* p = qobject_cast<ZTEmapPage*>(page))
            p->savedata();
    }
    m_pPages.removeOne(page);
    page->setParent(nullptr);
    delete page;
    if (m_bIsSubWindow && m_pTitleBar->count() == 0) {
        removeFromMain();
        m_bClosing = true;
        close();
    }
}

// --- dragging tabs -----------------------------------------------------------------------

ZTWindBase::ZTTabDragData* ZTWindBase::dragRecordOf(const QMimeData* mime, QObject* source)
{
    // Only a drag of this process has a source object.
    if (!mime || !source || !mime->hasFormat(QLatin1String(kMimeType)))
        return nullptr;
    const QByteArray bytes = mime->data(QLatin1String(kMimeType));
    if (bytes.size() != int(sizeof(ZTTabDragData*)))
        return nullptr;
    ZTTabDragData* record = nullptr;
    QDataStream in(bytes);
    in.readRawData(reinterpret_cast<char*>(&record), int(sizeof(record)));
    if (!liveRecords().contains(record))
        return nullptr;
    return record;
}

void ZTWindBase::dragWidget(int index)
{
    m_dragData.icon = m_pTitleBar->getIconStr(index);
    m_dragData.text = m_pTitleBar->getText(index);
    m_dragData.hoverIcon = m_pTitleBar->getIcon_hoverStr(index);
    QWidget* page = pageOf(m_pTitleBar->getData(index));
    if (!page)
        return;
    const QString name = page->objectName();
    if (name == QLatin1String("Mainview")) {
        if (auto* p = qobject_cast<ZTPreview*>(page))
            p->setWindStick(true);
    } else if (name == QLatin1String("Remote_PlayBack")) {
        auto* p = qobject_cast<Widget_Playback*>(page);
        if (p && p->m_bSmartSearch) {
            Msg().warning(LoadStringFromID(1380));
            return;
        }
    } else if (name == QLatin1String("Device_Management")) {
        auto* dm = qobject_cast<ZTEquipmentmanagement*>(page);
        if (dm && dm->onlineDevice() && !dm->onlineDevice()->canBeCloseOrNot()) {
            Msg().warning(QStringLiteral("Searhing device and can not be close now!"));
            return;
        }
    }
    m_dragData.page = page;
    m_pTitleBar->setMimeType(QLatin1String(kMimeType));

    auto* drag = new QDrag(this);
    const QPixmap shot = page->grab();
    drag->setPixmap(shot.isNull() ? shot : shot.scaledToHeight(400, Qt::SmoothTransformation));
    auto* mime = new MimeData<ZTTabDragData*>();
    QByteArray bytes;
    {
        ZTTabDragData* address = &m_dragData;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.writeRawData(reinterpret_cast<const char*>(&address), int(sizeof(address)));
    }
    mime->setData(QLatin1String(kMimeType), bytes);
    drag->setMimeData(mime);

    removeDragTab(index, false);
    if (m_bIsSubWindow && m_pTitleBar->count() == 0) {
        removeFromMain();
        // Deleted only back in the event loop: the record stays readable.
        m_bClosing = true;
        close();
    }

    Qt::DropAction action = Qt::IgnoreAction;
    if (!s_dragExec && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        // The button came up before the drag could begin (a slow grab of the
        // page): a drag loop would wait for a release that never comes. The
        // drop is where the cursor is: on a title bar, or a window of its own.
        action = dropWithoutDrag(mime);
    } else {
        action = s_dragExec ? s_dragExec(drag) : drag->exec(Qt::MoveAction);
    }
    drag->deleteLater();
    if (action == Qt::MoveAction)
        return;

    auto* window = new ZTWindBase(nullptr, true);
    window->setSubWindowFlag();
    detachedWindows().append(window);
    // Created before the page comes in, so that the page's native window
    // moves into it at once and does not stay with the window it left.
    window->winId();
    window->insertTab(0, page, m_dragData.icon, m_dragData.hoverIcon, m_dragData.text, true);
    if (name == QLatin1String("Remote_PlayBack") && s_mainwindow) {
        if (auto* p = qobject_cast<Widget_Playback*>(page)) {
            disconnect(static_cast<ZTWindBase*>(s_mainwindow), &ZTWindBase::windowBaseMove, p,
                       &Widget_Playback::windowBaseMoveRes);
            connect(window, &ZTWindBase::windowBaseMove, p, &Widget_Playback::windowBaseMoveRes);
        }
    }
    const QRect placed = fittedOnScreen(window->geometry(), QCursor::pos());
    window->m_normalRect = placed;
    window->setGeometry(placed);
    if (!s_mainwindow || static_cast<QWidget*>(s_mainwindow)->isVisible())
        window->show();
}

Qt::DropAction ZTWindBase::dropWithoutDrag(const QMimeData* mime)
{
    const QPoint at = QCursor::pos();
    for (QWidget* w = QApplication::widgetAt(at); w; w = w->parentWidget()) {
        auto* bar = qobject_cast<TitleBar*>(w);
        auto* window = bar ? qobject_cast<ZTWindBase*>(bar->window()) : nullptr;
        if (!window || window->m_bClosing)
            continue;
        window->dragInWindow(bar->dropIndexAt(bar->mapFromGlobal(at).x()), mime);
        return Qt::MoveAction;
    }
    return Qt::IgnoreAction;
}

void ZTWindBase::dragInWindow(int index, const QMimeData* mime)
{
    // The bar checked the drop's origin; the record must still be alive here.
    if (!mime || !mime->hasFormat(QLatin1String(kMimeType)))
        return;
    const QByteArray bytes = mime->data(QLatin1String(kMimeType));
    if (bytes.size() != int(sizeof(ZTTabDragData*)))
        return;
    ZTTabDragData* record = nullptr;
    QDataStream in(bytes);
    in.readRawData(reinterpret_cast<char*>(&record), int(sizeof(record)));
    if (!liveRecords().contains(record) || !record->page)
        return;
    QWidget* page = record->page;
    const QString name = page->objectName();
    if (name == QLatin1String("Mainview")) {
        if (auto* p = qobject_cast<ZTPreview*>(page))
            p->setWindStick(false);
    } else if (name == QLatin1String("Remote_PlayBack")) {
        auto* p = qobject_cast<Widget_Playback*>(page);
        if (p && p->m_bSmartSearch) {
            Msg().warning(LoadStringFromID(1380));
            return;
        }
        if (p)
            connect(this, &ZTWindBase::windowBaseMove, p, &Widget_Playback::windowBaseMoveRes, Qt::UniqueConnection);
    } else if (name == QLatin1String("Face_Attendance")) {
        QCoreApplication::postEvent(page, new QResizeEvent(QSize(-1, -1), QSize(-1, -1)));
    }
    page->setParent(this);
    insertTab(index, page, record->icon, record->hoverIcon, record->text, false);
}

QRect ZTWindBase::fittedOnScreen(const QRect& wanted, const QPoint& dropPoint)
{
    // The whole window on the screen that holds the drop point, as close to
    // the wanted place as it fits.
    QScreen* screen = QGuiApplication::screenAt(dropPoint);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    const QRect a = screen->availableGeometry();
    QRect r = wanted;
    r.setWidth(qMin(r.width(), a.width()));
    r.setHeight(qMin(r.height(), a.height()));
    r.moveLeft(qBound(a.left(), r.left(), a.right() - r.width() + 1));
    r.moveTop(qBound(a.top(), r.top(), a.bottom() - r.height() + 1));
    return r;
}

void ZTWindBase::setSubWindowFlag()
{
    // A detached window opens at 800 x 600: below the main window's minimum.
    setMinimumSize(800, 600);
    m_normalRect = QRect(QCursor::pos(), QSize(800, 600));
    setGeometry(m_normalRect);
    setAttribute(Qt::WA_DeleteOnClose);
    // Frameless, but managed: the window manager lists, stacks and moves it
    // like any other window, and it stays below the windows put over it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_pTitleBar->fixFirstTab(false);
    m_pTitleBar->hideUserToolMenu();
    m_pLockPanel->ShowPicOnly();
    if (s_mainwindow) {
        auto* main = static_cast<ZTWindBase*>(s_mainwindow);
        connect(main, &ZTWindBase::mApplock, this, &ZTWindBase::LockResponseBase);
        connect(main, &ZTWindBase::mAppUnlock, this, &ZTWindBase::UnlockResponseBase);
    }
}

// --- closing, geometry, lock ----------------------------------------------------------------

void ZTWindBase::closeEvent(QCloseEvent* event)
{
    closeWindBase();
    event->accept();
}

void ZTWindBase::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // A torn-off page takes the keyboard when it appears, as the window the
    // user just made (windows that bypass a window manager get it only so).
    if (m_bIsSubWindow || (windowFlags() & Qt::BypassWindowManagerHint))
        activateWindow();
}

void ZTWindBase::mousePressEvent(QMouseEvent* event)
{
    if (windowFlags() & Qt::BypassWindowManagerHint)
        activateWindow();
    QFrame::mousePressEvent(event);
}

void ZTWindBase::closeWindBase()
{
    if (m_bIsSubWindow) {
        while (m_pStackedWidget->count() > 0) {
            QWidget* page = m_pStackedWidget->widget(0);
            if (!page)
                page = m_pStackedWidget->currentWidget();
            m_pPages.removeOne(page);
            m_pStackedWidget->removeWidget(page);
            page->setParent(nullptr);
            delete page;
        }
        removeFromMain();
        // close() comes back here through closeEvent.
        if (!m_bClosing) {
            m_bClosing = true;
            close();
        }
        return;
    }
    auto* box = new Widget_ConfirmBox(LoadStringFromID(206), nullptr, false, QString());
    Dialog_Base dialog(box, LoadStringFromID(108), nullptr, true, 0);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.activateWindow();
    if (dialog.exec() == ResultType_Confirm)
        emit closeWindowRequest();
}

void ZTWindBase::minWindBase()
{
    showMinimized();
}

void ZTWindBase::MoveWindow(QPoint delta)
{
    emit windowBaseMove();
    if (!m_pTitleBar->isMaximised())
        move(pos() + delta);
}

void ZTWindBase::showMaxResponse()
{
    if (m_bMaximized)
        return;
    m_bMaximized = true;
    showMaximized();
}

void ZTWindBase::maxWindowRespone()
{
    m_bMaximized = true;
    setGeometry(screenOf(this)->availableGeometry());
}

void ZTWindBase::showMinResponse()
{
    if (!m_bMaximized)
        return;
    m_bMaximized = false;
    const QRect a = screenOf(this)->availableGeometry();
    QRect r = m_normalRect;
    if (!a.contains(r.topLeft())) {
        const int dx = a.width() - r.width();
        const int dy = a.height() - r.height();
        const int x = dx >= -1 ? a.x() + dx / 2 : a.x();
        const int y = dy >= -1 ? a.y() + dy / 2 : a.y();
        r.moveTopLeft(QPoint(x, y));
    }
    if (isMaximized())
        showNormal();
    setGeometry(r);
}

void ZTWindBase::applyPreset(int width, int height, int entry)
{
    const QRect a = screenOf(this)->availableGeometry();
    QRect r;
    if (qint64(a.width()) * a.height() > qint64(width) * height)
        r = QRect(a.x() + qAbs(a.width() - width) / 2, a.y() + qAbs(a.height() - height) / 2, width, height);
    else
        r = QRect(a.topLeft(), QSize(width, height));
    m_normalRect = r;
    if (isMaximized())
        showNormal();
    setGeometry(r);
    m_bMaximized = false;
    m_pTitleBar->showMaxBtn();
    const QList<QAction*> actions = m_pTitleBar->viewActions();
    for (QAction* a2 : actions)
        a2->blockSignals(true);
    for (int i = 0; i < actions.size(); ++i)
        actions.at(i)->setChecked(i == entry);
    for (QAction* a2 : actions)
        a2->blockSignals(false);
}

void ZTWindBase::show1024768Response()
{
    applyPreset(1024, 768, 0);
}

void ZTWindBase::show1280800Response()
{
    applyPreset(1280, 800, 1);
}

void ZTWindBase::show19201280Response()
{
    applyPreset(1920, 1080, 2);
}

void ZTWindBase::LockResponseBase()
{
    emit mApplock();
    m_pLockPanel->ClearPwd();
    m_pHeaderStack->setCurrentWidget(m_pLockPanel);
    if (QWidget* p = getCurrentWidget())
        p->setEnabled(false);
}

void ZTWindBase::UnlockResponseBase()
{
    emit mAppUnlock();
    m_pHeaderStack->setCurrentWidget(m_pTitleBar);
    if (QWidget* p = getCurrentWidget())
        p->setEnabled(true);
}

void ZTWindBase::CheckCuruserRights() {}
