/*
 * Plays local record files in one video widget through devBase, with a playlist, speed steps,
 * snapshots, zoom and fisheye. Files from dialogs, drops and openFile() all pass through
 * setFileName(), which fills m_pList, m_fileList and m_itemMap together and calls play() when no
 * session is open. m_playID is the session, null when there is none; stop() clears it after
 * undoing sound, zoom and fisheye. A timer polls the position for the slider, and a "file play
 * end" event stops playback. The player draws on its own thread, so drawCallback() reads a
 * snapshot that publishZoom() left in m_drawState.
 */
#include "widget_menu_openvideo.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "filesearch.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_video.h"
#include "ztappsettings.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztfisheyemodewidget.h"
#include "ztitemdelegate.h"
#include "ztplayerlistitem.h"
#include "zttimescale.h"
#include "ztvolumewidget.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QSlider>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtDebug>

#include <cmath>

namespace {

const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

QString image(const QString& name)
{
    return ResFun::GetPngResUrlByName(name, true, QStringLiteral("svg"));
}

QString json(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Positions are whole pixels, halves rounded upward.
QPoint whole(const QPointF& p)
{
    // 2.5 becomes 3 and -2.5 becomes -2; a plain int cast would cut toward zero and give 2 and -2.
    return QPoint(int(std::floor(p.x() + 0.5)), int(std::floor(p.y() + 0.5)));
}

// One speed: the text sent to the player as its operation type, and the label shown beside the
// buttons.
struct Step {
    const char* mode;
    const char* label;
};
// Indexed by m_speed, which runs from 1 to 9 with 5 as normal speed. Entry 0 is a filler that
// keeps index and speed equal; updateSpeedStatus() clamps so that it is never sent.
const Step kSteps[10] = {{"", ""},
                         {"16 times slower", "1/16"},
                         {"8 times slower", "1/8"},
                         {"4 times slower", "1/4"},
                         {"2 times slower", "1/2"},
                         {"normal", ""},
                         {"2 times faster", "x2"},
                         {"4 times faster", "x4"},
                         {"8 times faster", "x8"},
                         {"16 times faster", "x16"}};

} // namespace

Widget_Menu_OpenVideo::Widget_Menu_OpenVideo(QObject* owner, QWidget* parent) : Widget_DialogBase(owner, parent)
{
    // The order matters: the layouts need the widgets, InitWindows() sets properties on them and
    // publishes the video widget's size, and the signals are connected last so that the set-up
    // does not run the slots.
    CreateWidget();
    CreateLayout();
    InitWindows();
    CreatConnection();
}

Widget_Menu_OpenVideo::~Widget_Menu_OpenVideo()
{
    // The session holds this object as its user and draws into its video widget, so it has to end
    // while the members are still alive.
    stop();
}

// --- form ----------------------------------------------------------------------

SSToolButton* Widget_Menu_OpenVideo::makeButton(const QString& name, int size, int icon)
{
    // Created as a child of the dialog; CreateLayout() puts the buttons into layouts of
    // m_pButtonPanel, which makes them children of that panel.
    auto* b = new SSToolButton(this, false);
    b->setObjectName(name);
    b->setMinimumSize(size, size);
    b->setIconSize(QSize(icon, icon));
    return b;
}

void Widget_Menu_OpenVideo::setButton(SSToolButton* b, int tip, const QString& name, int slice, int kind)
{
    // A tip of 0 leaves the present tooltip alone. setSoundResp() relies on this when it changes
    // only the icon, and InitWindows() gives the open-folder button its own text instead.
    if (tip > 0)
        b->setToolTip(LoadStringFromID(tip));
    b->setProperty("zt_name", b->objectName());
    b->setObjectName(QStringLiteral("previewCtrBtn"));
    b->setBorderImage(image(name), 3, slice, kind, 0);
}

void Widget_Menu_OpenVideo::CreateWidget()
{
    setObjectName(QStringLiteral("Widget_Menu_OpenVideo"));
    resize(1138, 598);
    m_pFisheye = new ZTFisheyeModeWidget(this);
    m_pFisheye->setObjectName(QStringLiteral("fisheyeCtrlPanel"));
    m_pFisheye->setMinimumSize(160, 200);
    m_pFisheye->setMaximumWidth(200);
    m_pVideo = new Widget_Video(this);
    m_pVideo->setObjectName(QStringLiteral("widget"));
    m_pVideo->setMinimumSize(704, 470);
    m_pVideo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pFilter = new QLineEdit(this);
    m_pFilter->setObjectName(QStringLiteral("lineEdit"));
    m_pFilter->setPlaceholderText(QStringLiteral("Please enter the searched file name"));
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("listWidget"));
    m_pList->setFixedWidth(250);
    m_pList->setAlternatingRowColors(true);
    m_pList->setSpacing(3);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pButtonPanel = new QFrame(this);
    m_pButtonPanel->setObjectName(QStringLiteral("buttonPanel"));
    m_pButtonPanel->setFrameShape(QFrame::StyledPanel);
    m_pButtonPanel->setFrameShadow(QFrame::Raised);
    m_pSlider = new QSlider(Qt::Horizontal, m_pButtonPanel);
    m_pSlider->setObjectName(QStringLiteral("videoSlider"));
    m_pSlider->setMinimumWidth(710);
    m_pSlider->setMaximumWidth(730);
    // The slider counts percent of the file's length; showProgress() and videoSliderReleased()
    // both compute with 100 as the full length.
    m_pSlider->setRange(0, 100);
    m_pSlider->setPageStep(1);
    // Without tracking, a drag does not change value(), and sliderReleased arrives before the
    // value is updated. The position is therefore taken from sliderMoved into m_sliderPos.
    m_pSlider->setTracking(false);
    m_pAddRecFile = makeButton(QStringLiteral("addRecFile"), 20, 20);
    m_pOpenRecDir = makeButton(QStringLiteral("openRecDir"), 20, 20);
    m_pClearRecFiles = makeButton(QStringLiteral("ClearRecFiles"), 20, 20);
    m_pShowOrHide = makeButton(QStringLiteral("showOrHideBtn"), 20, 20);
    m_pSlow = makeButton(QStringLiteral("slowBtn"), 32, 24);
    m_pPlay = makeButton(QStringLiteral("playBtn"), 32, 24);
    m_pStop = makeButton(QStringLiteral("stopBtn"), 32, 24);
    m_pFast = makeButton(QStringLiteral("fastBtn"), 32, 24);
    m_pSingle = makeButton(QStringLiteral("single_stepBtn"), 32, 24);
    m_pFish = makeButton(QStringLiteral("fishBtn"), 32, 24);
    m_pFish->setCheckable(true);
    m_pSpeed = new QLabel(m_pButtonPanel);
    m_pSpeed->setObjectName(QStringLiteral("Speed"));
    m_pSpeed->setFixedWidth(40);
    m_pVolume = new ZtVolumeWidget(m_pButtonPanel);
    m_pVolume->setObjectName(QStringLiteral("m_volWid"));
    m_pSound = makeButton(QStringLiteral("soundBtn"), 32, 24);
    m_pZoom = makeButton(QStringLiteral("zoomBtn"), 32, 24);
    m_pZoom->setCheckable(true);
    m_pCapture = makeButton(QStringLiteral("captureBtn"), 32, 24);
    m_pTime = new QLabel(m_pButtonPanel);
    m_pTime->setObjectName(QStringLiteral("label"));
}

void Widget_Menu_OpenVideo::CreateLayout()
{
    // Three columns: the fisheye panel, the video and the playlist with its filter. The button
    // panel lies below them and spans all three, so hiding a side column leaves the controls where
    // they are.
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout_2"));
    left->setContentsMargins(0, 3, 0, 0);
    left->addWidget(m_pFisheye);
    left->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(left, 0, 0);
    grid->addWidget(m_pVideo, 0, 1);
    auto* right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout_3"));
    right->addWidget(m_pFilter);
    right->addWidget(m_pList);
    grid->addLayout(right, 0, 2);
    grid->addWidget(m_pButtonPanel, 1, 0, 1, 3);

    auto* rows = new QVBoxLayout(m_pButtonPanel);
    rows->setObjectName(QStringLiteral("verticalLayout"));
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* row1 = new QHBoxLayout;
    row1->setObjectName(QStringLiteral("horizontalLayout_5"));
    row1->setSpacing(20);
    row1->addWidget(m_pSlider);
    auto* listButtons = new QHBoxLayout;
    listButtons->setObjectName(QStringLiteral("horizontalLayout_3"));
    listButtons->setSpacing(3);
    const QMargins d = listButtons->contentsMargins();
    listButtons->setContentsMargins(0, 3, 6, d.bottom());
    listButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (SSToolButton* b : {m_pAddRecFile, m_pOpenRecDir, m_pClearRecFiles, m_pShowOrHide})
        listButtons->addWidget(b);
    row1->addLayout(listButtons);
    rows->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    row2->setObjectName(QStringLiteral("horizontalLayout"));
    row2->setSpacing(8);
    row2->setContentsMargins(0, row2->contentsMargins().top(), 20, row2->contentsMargins().bottom());
    row2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (SSToolButton* b : {m_pSlow, m_pPlay, m_pStop, m_pFast, m_pSingle, m_pFish})
        row2->addWidget(b);
    row2->addWidget(m_pSpeed);
    row2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row2->addWidget(m_pVolume);
    for (SSToolButton* b : {m_pSound, m_pZoom, m_pCapture})
        row2->addWidget(b);
    rows->addLayout(row2);
    auto* row3 = new QHBoxLayout;
    row3->setObjectName(QStringLiteral("horizontalLayout_2"));
    row3->setSpacing(0);
    row3->setContentsMargins(5, row3->contentsMargins().top(), row3->contentsMargins().right(),
                             row3->contentsMargins().bottom());
    row3->addWidget(m_pTime);
    row3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    rows->addLayout(row3);
}

void Widget_Menu_OpenVideo::InitWindows()
{
    // The play timer repeats and polls the position during playback. The search timer fires once:
    // textChanged restarts it, so the filter runs only after typing has paused for the whole
    // interval.
    m_playTimer.setInterval(int(ZtTimeScale::ms(1000)));
    m_searchTimer.setInterval(int(ZtTimeScale::ms(2000)));
    m_searchTimer.setSingleShot(true);
    setButton(m_pPlay, 193, QStringLiteral("playback/Controlbar_play"), 32);
    setButton(m_pStop, 269, QStringLiteral("playback/Controlbar_stop"), 32);
    setButton(m_pSlow, 249, QStringLiteral("playback/Controlbar_Backward"), 32);
    setButton(m_pFast, 82, QStringLiteral("playback/Controlbar_forward"), 32);
    setButton(m_pSingle, 247, QStringLiteral("playback/Controlbar_single"), 32);
    setButton(m_pZoom, 318, QStringLiteral("preview/CtrBar_zoom"), 32, 7);
    setButton(m_pCapture, 30, QStringLiteral("preview/CtrBar_snap"), 32);
    setButton(m_pSound, 256, QStringLiteral("playback/Controlbar_mute"), 32);
    setButton(m_pFish, 88, QStringLiteral("preview/CtrBar_fisheye"), 32);
    setButton(m_pAddRecFile, 1139, QStringLiteral("playback/Zoom+Timeline"), 20);
    setButton(m_pShowOrHide, 1140, QStringLiteral("playback/RightTimeline"), 20);
    setButton(m_pOpenRecDir, 0, QStringLiteral("playback/openfile"), 20);
    m_pOpenRecDir->setToolTip(QStringLiteral("Open Dir"));
    setButton(m_pClearRecFiles, 1068, QStringLiteral("Equipmentmanagement/delete"), 20);
    // Nothing here can work without a session. Even play stays off until changeBtnStatus() enables
    // it, which first happens when a file has started.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pPlay, m_pStop, m_pFast, m_pSlow, m_pSingle, m_pZoom, m_pCapture,
                                                      m_pSound, m_pSlider})
        w->setEnabled(false);
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    // Without a settings object the fisheye button stays visible.
    m_pFish->setVisible(!settings || settings->m_bFisheyeEnabled);
    // The list, its filter and the clear button start hidden together, as hideListWidget() later
    // switches the three as one.
    m_pFisheye->hide();
    m_pFilter->hide();
    m_pList->hide();
    m_pClearRecFiles->hide();
    m_pVolume->hide();
    m_pTime->setText(LoadStringFromID(675));
    setAcceptDrops(true);
    // The mouse events of zoom and fisheye belong to the video widget, so they are picked up
    // through eventFilter(). Mouse tracking delivers moves without a pressed button as well:
    // fisheye forwards those, zoom ignores them until a press.
    m_pVideo->installEventFilter(this);
    m_pVideo->setMouseTracking(true);
    publishZoom();
}

void Widget_Menu_OpenVideo::CreatConnection()
{
    connect(&m_searchTimer, &QTimer::timeout, this, &Widget_Menu_OpenVideo::SearchItem);
    connect(&m_playTimer, &QTimer::timeout, this, &Widget_Menu_OpenVideo::OnTimer);
    connect(m_pShowOrHide, &QToolButton::clicked, this, &Widget_Menu_OpenVideo::hideListWidget);
    connect(m_pSlider, &QSlider::sliderReleased, this, &Widget_Menu_OpenVideo::videoSliderReleased);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &Widget_Menu_OpenVideo::itemDoubleClicked);
    connect(m_pPlay, &QToolButton::clicked, this, &Widget_Menu_OpenVideo::play);
    connect(m_pStop, &QToolButton::clicked, this, &Widget_Menu_OpenVideo::stop);
    connect(m_pSlow, &QToolButton::clicked, this, &Widget_Menu_OpenVideo::slow);
    connect(m_pFast, &QToolButton::clicked, this, &Widget_Menu_OpenVideo::fast);
    connect(m_pSingle, &QToolButton::clicked, this, &Widget_Menu_OpenVideo::single_step);
    connect(m_pCapture, &QToolButton::clicked, this, &Widget_Menu_OpenVideo::capture);
    connect(m_pOpenRecDir, &QToolButton::clicked, this, &Widget_Menu_OpenVideo::SelectFileDir);
    connect(m_pClearRecFiles, &QToolButton::clicked, this, &Widget_Menu_OpenVideo::clearAllItems);
    connect(m_pSound, &QToolButton::clicked, this, &Widget_Menu_OpenVideo::sound);
    connect(m_pZoom, &QToolButton::clicked, this, &Widget_Menu_OpenVideo::zoom);
    connect(m_pAddRecFile, &QToolButton::clicked, this, &Widget_Menu_OpenVideo::addNewFile);
    connect(m_pFish, &QToolButton::clicked, this, &Widget_Menu_OpenVideo::hideOrShowFishDlg);
    connect(m_pFisheye, &ZTFisheyeModeWidget::setFisheyeModeReq, this, &Widget_Menu_OpenVideo::setFisheyeModeRsp);
    // Remembers the dragged position in percent for videoSliderReleased(), since the slider's own
    // value is still the old one at that moment.
    connect(m_pSlider, &QSlider::sliderMoved, this, [this](int v) { m_sliderPos = v; });
    connect(m_pVolume, &ZtVolumeWidget::setVolumeReq, this, &Widget_Menu_OpenVideo::setVolumeResp);
    connect(m_pVolume, &ZtVolumeWidget::SoundControlReq, this, &Widget_Menu_OpenVideo::setSoundResp);
    connect(m_pFilter, &QLineEdit::textChanged, this, [this] { m_searchTimer.start(); });
}

// --- playback control -------------------------------------------------------------

int Widget_Menu_OpenVideo::getFileFactory(const QString& path)
{
    // Tells the player type by the first bytes, not by the suffix: 1 or 2 for the two known
    // headers, 0 for other content, including files shorter than 8 bytes, and 5 when the file
    // cannot be opened. play() keeps the result in m_fileFactory, and the session calls pass it
    // along with m_playID, so the two must stay a pair as long as the session lives.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 5;
    const QByteArray head = f.read(8);
    if (head.size() == 8 && head.startsWith("IMKH"))
        return 1;
    if (head.size() == 8 && head.startsWith("DHAV"))
        return 2;
    return 0;
}

void Widget_Menu_OpenVideo::changeBtnStatus(int kind)
{
    // The kinds are 0 for playing, 1 for stopped, 2 for paused and 3 for another speed or single
    // steps. Play is enabled in all of them, stop in all but 1, and the other controls only in 0
    // and 3: while paused, neither the slider nor a speed button can be used.
    m_playStatus = kind;
    const bool playing = kind == 0;
    const bool others = kind == 0 || kind == 3;
    m_pPlay->setEnabled(true);
    m_pStop->setEnabled(kind != 1);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pSlow, m_pFast, m_pSingle, m_pZoom, m_pCapture, m_pSound, m_pFish,
                                                      m_pSlider})
        w->setEnabled(others);
    // The speed label stays for kind 3, where it tells the step, and for a pause.
    if (kind == 0 || kind == 1)
        m_pSpeed->clear();
    // The fisheye panel's own modes keep these two off while it is shown.
    if (m_fisheyeOn) {
        m_pZoom->setEnabled(false);
        m_pSingle->setEnabled(false);
    } else if (m_zoomOn) {
        m_pFish->setEnabled(false);
    }
    if (!m_pFish->isVisible() && kind == 1)
        m_pFish->setEnabled(true);
    // Only kind 0 shows the pause icon. At another speed the button offers play, because play()
    // then returns to normal speed instead of pausing.
    setButton(m_pPlay, playing ? 178 : 193,
              playing ? QStringLiteral("playback/Controlbar_pause") : QStringLiteral("playback/Controlbar_play"), 32);
    m_pPlay->setIconSize(QSize(24, 24));
}

int Widget_Menu_OpenVideo::sendMode(const char* mode)
{
    // Sends for example {"operation type":"pause"}. The callers treat 0 as success. The UTF-8 copy
    // is a temporary that lives until the call returns, so its pointer is good for this call only.
    QJsonObject o;
    o.insert(QStringLiteral("operation type"), QString::fromLatin1(mode));
    return devBase::setLocalPlayMode(unsigned(m_fileFactory), m_playID, json(o).toUtf8().constData());
}

int Widget_Menu_OpenVideo::updateSpeedStatus()
{
    // Maps the speed to its table entry: m_speed 7 shows "x4" and sends "4 times faster", 5 shows
    // no label and sends "normal". m_speed itself is not changed, so a caller that raised or
    // lowered it has to restore it on failure.
    const int step = qBound(1, m_speed, 9);
    m_pSpeed->setText(QString::fromLatin1(kSteps[step].label));
    const int result = sendMode(kSteps[step].mode);
    if (result == 0)
        m_pPlay->setEnabled(true);
    return result;
}

void Widget_Menu_OpenVideo::play()
{
    // With a session open the button is a switch: playing pauses, paused resumes at normal speed,
    // and another speed returns to normal. The function starts a file only when there is no
    // session, which is why a caller that wants a different file calls stop() first.
    if (m_playID) {
        if (m_playStatus == 0) {
            if (sendMode("pause") == 0) {
                m_speed = 5;
                changeBtnStatus(2);
            }
        } else if (m_playStatus == 2) {
            if (sendMode("normal") == 0) {
                m_speed = 5;
                changeBtnStatus(0);
            }
        } else if (m_playStatus == 3) {
            if (updateSpeedStatus() != 0)
                return;
            const int previous = m_speed;
            m_speed = 5;
            if (updateSpeedStatus() == -1)
                m_speed = previous;
            changeBtnStatus(0);
        }
        return;
    }
    // Row i of m_pList is entry i of m_fileList. With no current row currentRow() is -1 and there
    // is nothing to play.
    const int row = m_pList->currentRow();
    if (row < 0 || row >= m_pList->count() || row >= m_fileList.size())
        return;
    const QString path = m_fileList.at(row);
    m_fileFactory = getFileFactory(path);
    if (m_fileFactory == 5) {
        Msg().error(LoadStringFromID(1230));
        return;
    }
    m_pZoom->show();
    // Zoom is not offered for the two player types recognised by their header; the button is shown
    // first because the file before may have hidden it.
    if (m_fileFactory == 1 || m_fileFactory == 2)
        m_pZoom->hide();
    QJsonObject o;
    o.insert(QStringLiteral("file name"), path);
    // Kept in a named variable because params.json only points into it: the bytes must outlive
    // startLocalPlay().
    const QByteArray request = json(o).toUtf8();
    _Stream_Params_ params;
    // Events of the type DevEvent_LocalPlayback are handled in customEvent(). drawCallback() casts
    // the session's user back to this class, so user has to be this very object.
    params.receiver = this;
    params.user = this;
    params.json = request.constData();
    // The player draws straight into the native window of the video widget.
    params.view = reinterpret_cast<void*>(m_pVideo->winId());
    params.draw_callback = &Widget_Menu_OpenVideo::drawCallback;
    params.status_callback = &Widget_Menu_OpenVideo::messageCallback;
    m_playID = devBase::startLocalPlay(unsigned(m_fileFactory), DevEvent_LocalPlayback, params);
    qCDebug(ztDebugLog) << "localplay:" << request;
    qCDebug(ztDebugLog) << "m_playID:" << m_playID;
    if (m_playID) {
        // The begin and end time arrive as JSON text. The last byte is set to 0 after the call, so
        // parsing stops inside the buffer whatever was written.
        char buffer[512] = {0};
        const QByteArray file = path.toUtf8();
        const int result = devBase::getLocalPlayTime(unsigned(m_fileFactory), file.constData(), buffer, sizeof buffer);
        buffer[sizeof buffer - 1] = 0;
        const QJsonObject times = QJsonDocument::fromJson(QByteArray(buffer)).object();
        if (result == 0 && !times.isEmpty()) {
            // Both times have to be stored before showProgress(), which reads them to work out the
            // length.
            m_endTime = times.value(QStringLiteral("end time")).toString();
            m_beginTime = times.value(QStringLiteral("begin time")).toString();
            showProgress(m_beginTime);
            m_playTimer.start();
            m_pVideo->setRender(true);
            changeBtnStatus(0);
            publishZoom();
            return;
        }
        // A session whose times are unknown cannot drive the slider, so it is closed again and
        // treated like one that never started. m_playID goes back to null, which lets the next
        // play() try anew.
        devBase::stopLocalPlay(unsigned(m_fileFactory), m_playID);
        m_playID = nullptr;
    }
    // Reached when the session did not start and when its times could not be read. The message
    // depends on the suffix, ignoring case: "clip.AVI" takes 678.
    Msg().error(LoadStringFromID(path.right(3).toLower() == QLatin1String("avi") ? 678 : 679));
    m_pVideo->setRender(false);
}

void Widget_Menu_OpenVideo::stop()
{
    // Harmless without a session, so the destructor, the list functions and openFile() can call it
    // without asking first.
    if (!m_playID)
        return;
    m_pVolume->Reset(false, 25, 0, 100);
    m_pVolume->hide();
    // Sound, zoom and fisheye are undone first, because their commands need the session that is
    // closed further down.
    if (m_soundOn)
        setSoundResp(false);
    if (m_zoomOn) {
        m_pZoom->setChecked(false);
        closeZoom();
    }
    if (m_fisheyeOn) {
        m_pFisheye->resetFishBtn();
        m_pFisheye->hide();
        m_pFish->setChecked(false);
        // The same mode that hideOrShowFishDlg() sends when the panel is closed.
        devBase::setLocalFisheyeMode(unsigned(m_fileFactory), m_playID, ztFISHEYE_COMB_TYPE_E(41));
    }
    m_playTimer.stop();
    m_pVideo->setRender(false);
    // The player's drawing stops using the session before it closes.
    m_drawState.clearHandle();
    devBase::stopLocalPlay(unsigned(m_fileFactory), m_playID);
    m_playID = nullptr;
    // The flags are cleared before changeBtnStatus(), which reads m_fisheyeOn and m_zoomOn to
    // decide about the buttons. publishZoom() comes after m_playID is null, so the snapshot the
    // drawing sees has no session either.
    m_zoomOn = false;
    m_singleStep = false;
    m_fisheyeOn = false;
    publishZoom();
    m_speed = 5;
    m_pSlider->setValue(0);
    m_pTime->setText(LoadStringFromID(675));
    changeBtnStatus(1);
}

void Widget_Menu_OpenVideo::slow()
{
    if (!m_playID)
        return;
    const int previous = m_speed;
    // Single steps have no speed of their own, so slowing down from them starts one step below
    // normal, at 4 or "1/2". Otherwise the speed drops by one, from 5 to 4 for instance, and stays
    // at 1 as the slowest.
    if (m_singleStep) {
        m_speed = 4;
        m_singleStep = false;
    } else {
        if (m_speed <= 1)
            return;
        --m_speed;
    }
    // A refused command puts the old speed back, so that m_speed keeps to what the player does and
    // the next click counts from there.
    if (updateSpeedStatus() == -1)
        m_speed = previous;
    else
        changeBtnStatus(3);
}

void Widget_Menu_OpenVideo::fast()
{
    if (!m_playID)
        return;
    const int previous = m_speed;
    // The mirror of slow(): from single steps it starts at 6, or "x2", and 9 is the fastest.
    if (m_singleStep) {
        m_speed = 6;
        m_singleStep = false;
    } else {
        if (m_speed >= 9)
            return;
        ++m_speed;
    }
    if (updateSpeedStatus() == -1)
        m_speed = previous;
    else
        changeBtnStatus(3);
}

void Widget_Menu_OpenVideo::single_step()
{
    if (!m_playID)
        return;
    // Cleared before the command and set only after it has succeeded, so a refused step leaves
    // slow() and fast() counting from m_speed.
    m_singleStep = false;
    if (sendMode("single frame") != 0)
        return;
    m_singleStep = true;
    changeBtnStatus(3);
    // These follow changeBtnStatus(3) on purpose: it enables the fisheye button along with the
    // others, and the button has to be off while stepping frame by frame.
    m_pSpeed->setText(LoadStringFromID(247));
    m_pFish->setEnabled(false);
    m_pPlay->setEnabled(true);
}

void Widget_Menu_OpenVideo::videoSliderReleased()
{
    if (!m_playID)
        return;
    // The player's times are UTC texts: as moments, whatever the zone did.
    const QDateTime begin = FileSearch::playTimeToLocal(m_beginTime);
    const QDateTime end = FileSearch::playTimeToLocal(m_endTime);
    // The percent becomes a time within the file: for a file of 3600 seconds, a release at 25
    // gives begin plus 900 seconds. The target is turned back into the player's own time text for
    // the call.
    const qint64 length = begin.secsTo(end);
    const QDateTime target = begin.addSecs(qint64(double(length) * (m_sliderPos / 100.0)));
    devBase::switchLocalPlayTime(unsigned(m_fileFactory), m_playID, FileSearch::localToPlayTime(target).toUtf8().constData());
}

namespace {

QString localText(const QString& playTime)
{
    // A text that does not parse as a play time is returned unchanged, so the caller still has
    // something to show.
    const QDateTime t = FileSearch::playTimeToLocal(playTime);
    return t.isValid() ? t.toString(QLatin1String(kTimeFormat)) : playTime;
}

} // namespace

QString Widget_Menu_OpenVideo::beginTime() const
{
    return localText(m_beginTime);
}

QString Widget_Menu_OpenVideo::endTime() const
{
    return localText(m_endTime);
}

void Widget_Menu_OpenVideo::showProgress(const QString& time)
{
    const QDateTime begin = FileSearch::playTimeToLocal(m_beginTime);
    const QDateTime end = FileSearch::playTimeToLocal(m_endTime);
    const QDateTime now = FileSearch::playTimeToLocal(time);
    // With 600 seconds of length and a position of 150 the slider goes to 25 and the label reads
    // 00:02:30/00:10:00. A length of 0 skips the division.
    const qint64 length = begin.secsTo(end);
    const qint64 position = begin.secsTo(now);
    int value = length != 0 ? int(double(position) / double(length) * 100) : 0;
    // The slider stays at 1 or more while a file is open; stop() puts it to 0.
    if (value <= 1)
        value = 1;
    m_pSlider->setValue(value);
    // The durations are formatted as a time of day, so they wrap after 24 hours: 90000 seconds
    // read 01:00:00.
    const QTime zero(0, 0, 0);
    m_pTime->setText(QStringLiteral("%1/%2").arg(zero.addSecs(int(position % 86400)).toString(QStringLiteral("hh:mm:ss")),
                                                  zero.addSecs(int(length % 86400)).toString(QStringLiteral("hh:mm:ss"))));
}

void Widget_Menu_OpenVideo::OnTimer()
{
    if (!m_playID)
        return;
    char buffer[64] = {0};
    // A failed query keeps the last shown position and m_curTime; the timer simply asks again.
    if (devBase::getLocalCurTime(unsigned(m_fileFactory), m_playID, buffer, sizeof buffer) < 0)
        return;
    // The length is searched within the buffer only, so a text that fills all 64 bytes without a
    // terminator is not read past its end.
    const QString text = QString::fromUtf8(buffer, int(qstrnlen(buffer, sizeof buffer)));
    showProgress(text);
    // The player's time is UTC; what is shown and a snapshot's name are local.
    m_curTime = localText(text);
}

void Widget_Menu_OpenVideo::sound()
{
    if (!m_playID)
        return;
    // The button only shows or hides the volume panel. Sound itself is switched by the panel's
    // signals, through setSoundResp() and setVolumeResp().
    const bool show = m_pVolume->isHidden();
    m_pVolume->setVisible(show);
    m_pVolume->setShownMark(show);
}

void Widget_Menu_OpenVideo::setSoundResp(bool on)
{
    if (on) {
        // The volume is sent right after the sound is switched on, so playback starts with the
        // value the panel shows.
        devBase::setLocalPlaySound(unsigned(m_fileFactory), m_playID, true);
        devBase::setLocalPlayVolume(unsigned(m_fileFactory), m_playID, m_pVolume->volume());
        m_soundOn = true;
        setButton(m_pSound, 256, QStringLiteral("playback/Controlbar_volume"), 32);
    } else {
        devBase::setLocalPlaySound(unsigned(m_fileFactory), m_playID, false);
        m_soundOn = false;
        setButton(m_pSound, 0, QStringLiteral("playback/Controlbar_mute"), 32);
    }
}

void Widget_Menu_OpenVideo::setVolumeResp(int volume)
{
    devBase::setLocalPlayVolume(unsigned(m_fileFactory), m_playID, volume);
}

void Widget_Menu_OpenVideo::capture()
{
    const int row = m_pList->currentRow();
    if (row < 0 || row >= m_fileList.size())
        return;
    // The name is made from the record's path and m_curTime, the local time of the last poll. An
    // empty name means there is nowhere to save and ends in the same message as a failed capture.
    const QString name = FileSearch::getLocalCaptureFileName(m_fileList.at(row), m_curTime);
    if (name.isEmpty()) {
        Msg().error(LoadStringFromID(682));
        return;
    }
    QJsonObject o;
    o.insert(QStringLiteral("picture name"), name);
    if (devBase::getLocalPlayCapture(unsigned(m_fileFactory), m_playID, json(o).toUtf8().constData()) != 0) {
        // A failed capture may have begun the file; it is removed so that no partial picture stays
        // behind.
        if (QFile::exists(name))
            QFile::remove(name);
        Msg().error(LoadStringFromID(682));
        return;
    }
    Msg().Popup(name, 1, true, false, 3000, true);
}

void Widget_Menu_OpenVideo::customEvent(QEvent* event)
{
    // Only {"status":"file play end"} has an effect, and it ends the session without going on to
    // the next row. Events of another type, without data or with text that is no JSON object are
    // dropped.
    if (int(event->type()) != DevEvent_LocalPlayback)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    const char* data = e->GetData();
    if (!data)
        return;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(data)).object();
    if (!o.isEmpty() && o.value(QStringLiteral("status")).toString() == QLatin1String("file play end"))
        stop();
}

void Widget_Menu_OpenVideo::messageCallback(const char* text, void* context)
{
    devBase::localSessionStatus(text, context);
}

// --- playlist and intake --------------------------------------------------------------

bool Widget_Menu_OpenVideo::isRecordFile(const QString& path)
{
    // Asks for an existing regular file whose last suffix is one of the record suffixes, ignoring
    // case: "a.b.MP4" is looked up as "mp4". A name without a dot is refused.
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return FileSearch::recordSuffixs().contains(name.mid(dot + 1).toLower());
}

void Widget_Menu_OpenVideo::setFileName(QString path)
{
    // Callers hand plain paths or file: URLs; anything else is not a local file.
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        // A file: URL that names no local path, such as one with a remote host on some platforms,
        // is dropped without a message.
        const QUrl url(path);
        if (!url.isLocalFile())
            return;
        path = url.toLocalFile();
    }
    // The same path is listed once. The comparison is on the exact text, so callers should hand
    // the same spelling for the same file.
    if (path.isEmpty() || m_fileList.contains(path) || !isRecordFile(path))
        return;
    const QFileInfo info(path);
    auto* item = new QListWidgetItem;
    item->setToolTip(info.absoluteFilePath());
    item->setSizeHint(QSize(250, 66));
    m_pList->addItem(item);
    auto* row = new ztPlayerListItem(this);
    row->setFilePath(path);
    row->setFileName(info.fileName());
    connect(row, &ztPlayerListItem::remoteCurItem, this, &Widget_Menu_OpenVideo::remoteCurItemWidget);
    m_pList->setItemWidget(item, row);
    // While a file plays, the current row stays put and the new file is just appended. With no
    // session the new row becomes current, as play() starts the current row.
    if (!m_playID)
        m_pList->setCurrentItem(item);
    // Appended in the order of the rows, and before play(), which refuses a row that m_fileList
    // does not reach yet. When several files are added in a row, the first one that starts is
    // played and the rest only join the list.
    m_fileList.append(path);
    m_itemMap.insert(item, row);
    if (!m_playID)
        play();
}

void Widget_Menu_OpenVideo::openFile(QString path)
{
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(path).isLocalFile() ? QUrl(path).toLocalFile() : QString();
    if (path.isEmpty() || !isRecordFile(path)) {
        Msg().error(LoadStringFromID(1230));
        return;
    }
    // Both are noted before setFileName(), which can change them: it may add the path and may open
    // a session.
    const bool known = m_fileList.contains(path);
    const bool idle = !m_playID;
    setFileName(path);
    // A new file while nothing plays: setFileName played it or said why not.
    const int row = m_fileList.indexOf(path);
    // A row below 0 means the file was not added. A known file is played even when idle, because
    // setFileName() ignores a path that is already listed.
    if (row < 0 || (idle && !known))
        return;
    // Another file asked for while one plays: it becomes the one played.
    m_pList->setCurrentRow(row);
    // play() alone would pause or resume the running file; stopping first makes it start the row
    // just chosen.
    stop();
    play();
}

void Widget_Menu_OpenVideo::scanFolder(const QString& folder)
{
    const QDir dir(folder);
    // Takes the files of this folder only, not of its subfolders, sorted by name without regard to
    // case. That is also the order in which they enter the playlist.
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (isRecordFile(path))
            setFileName(path);
    }
}

void Widget_Menu_OpenVideo::addNewFile()
{
    // Builds one pattern list: for the suffixes avi and mp4 it would be "*.avi *.mp4 *.AVI *.MP4
    // ".
    QString filter;
    for (const QString& s : FileSearch::recordSuffixs())
        filter += QStringLiteral("*.") + s + QLatin1Char(' ');
    // Upper-case suffixes count too.
    for (const QString& s : FileSearch::recordSuffixs())
        filter += QStringLiteral("*.") + s.toUpper() + QLatin1Char(' ');
    // The configured folder is read only while m_addDir is empty; after that the stored one is
    // used.
    if (m_addDir.isEmpty())
        if (ZTAppSettings* s = Model_ServiceLocator::getSettings())
            m_addDir = s->videoPath.value();
    QFileDialog dialog(nullptr, QString(), m_addDir, filter);
    dialog.setObjectName(QStringLiteral("addRecFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The dialog does not own its delegate, so the delegate has to live in this scope until exec()
    // has returned.
    ZtItemDelegate delegate;
    dialog.setItemDelegate(&delegate);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (const QString& path : dialog.selectedFiles()) {
        if (QFileInfo(path).isDir())
            scanFolder(path);
        else if (isRecordFile(path))
            setFileName(path);
    }
}

void Widget_Menu_OpenVideo::SelectFileDir()
{
    if (m_openDir.isEmpty())
        if (ZTAppSettings* s = Model_ServiceLocator::getSettings())
            m_openDir = s->videoPath.value();
    QFileDialog dialog(nullptr, QString(), m_openDir);
    dialog.setObjectName(QStringLiteral("openRecDirDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    ZtItemDelegate delegate;
    dialog.setItemDelegate(&delegate);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The chosen folder is scanned just as in addNewFile(), so its files join the list and may
    // start to play.
    for (const QString& path : dialog.selectedFiles())
        if (QFileInfo(path).isDir())
            scanFolder(path);
}

QString Widget_Menu_OpenVideo::droppedRecord(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    // An empty result stands for "not usable"; both drag handlers test for that.
    const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
    return isRecordFile(path) ? path : QString();
}

bool Widget_Menu_OpenVideo::overVideo(const QPoint& pos) const
{
    // The position is relative to the dialog, as is the widget's geometry. QRect::right() and
    // bottom() are the last pixels inside, hence the <= on those sides.
    const QRect g = m_pVideo->geometry();
    return pos.x() >= g.left() && pos.x() <= g.right() && pos.y() >= g.top() && pos.y() <= g.bottom();
}

void Widget_Menu_OpenVideo::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepted anywhere on the dialog as long as there are URLs: refusing the enter would keep the
    // move events away, and those make the real check by place and file.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void Widget_Menu_OpenVideo::dragMoveEvent(QDragMoveEvent* event)
{
    bool ok = overVideo(event->pos()) && event->mimeData()->hasUrls();
    // One usable record among the dragged files is enough; once it is found the others are no
    // longer looked up.
    if (ok) {
        ok = false;
        for (const QUrl& url : event->mimeData()->urls())
            ok = ok || !droppedRecord(url).isEmpty();
    }
    if (ok)
        event->acceptProposedAction();
    else
        event->ignore();
}

void Widget_Menu_OpenVideo::dropEvent(QDropEvent* event)
{
    if (overVideo(event->pos()) && event->mimeData()->hasUrls()) {
        // The first usable record is taken and the rest of the drop is ignored. It goes through
        // setFileName(), so during playback it is only added to the list.
        for (const QUrl& url : event->mimeData()->urls()) {
            const QString path = droppedRecord(url);
            if (path.isEmpty())
                continue;
            setFileName(path);
            event->acceptProposedAction();
            return;
        }
    }
    event->ignore();
}

void Widget_Menu_OpenVideo::itemDoubleClicked()
{
    // The double click has made its row current. Without the stop, play() would pause or resume
    // the old file.
    stop();
    play();
}

void Widget_Menu_OpenVideo::remoteCurItemWidget(QWidget* row)
{
    // The signal brings only the row widget while m_itemMap is keyed by the list item, so the item
    // is found by its value.
    QListWidgetItem* item = nullptr;
    for (auto it = m_itemMap.cbegin(); it != m_itemMap.cend(); ++it)
        if (it.value() == row)
            item = it.key();
    if (!item)
        return;
    // Taken while the item is still in the list: the same index removes the path from m_fileList,
    // which keeps both lists in step.
    const int index = m_pList->row(item);
    if (item == m_pList->currentItem())
        stop();
    m_itemMap.remove(item);
    if (index >= 0 && index < m_fileList.size())
        m_fileList.removeAt(index);
    // takeItem() hands the item over, so it is deleted here. The row widget sent the signal being
    // handled and must outlive this call, so it goes through deleteLater().
    delete m_pList->takeItem(index);
    // The row widget is the player's child: it goes with its row.
    row->deleteLater();
}

void Widget_Menu_OpenVideo::clearAllItems()
{
    // Stops first, while the list still holds the file being played; then list, paths and map are
    // emptied together, since an index into one has to be valid in the others.
    stop();
    for (ztPlayerListItem* row : m_itemMap)
        row->deleteLater();
    m_pList->clear();
    m_fileList.clear();
    m_itemMap.clear();
}

void Widget_Menu_OpenVideo::closeRsp()
{
    // Closing leaves neither a session nor a playlist, so the next opening starts empty.
    stop();
    m_fileList.clear();
    for (ztPlayerListItem* row : m_itemMap)
        row->deleteLater();
    m_pList->clear();
    m_itemMap.clear();
}

void Widget_Menu_OpenVideo::hideListWidget()
{
    // The old state doubles as the new visibility: what was hidden is now shown. The button's icon
    // follows it.
    const bool wasHidden = m_listHidden;
    m_listHidden = !m_listHidden;
    m_pClearRecFiles->setVisible(wasHidden);
    m_pList->setVisible(wasHidden);
    m_pFilter->setVisible(wasHidden);
    setButton(m_pShowOrHide, 819, wasHidden ? QStringLiteral("playback/LeftTimeline") : QStringLiteral("playback/RightTimeline"),
              20);
    m_pShowOrHide->setIconSize(QSize(20, 20));
}

void Widget_Menu_OpenVideo::SearchItem()
{
    m_searchTimer.stop();
    const QString text = m_pFilter->text();
    // Rows are hidden, not removed, so their numbers still match m_fileList while a filter is set.
    // The match is case-sensitive and may lie anywhere in the file name; an empty filter shows all
    // rows.
    for (int i = 0; i < m_pList->count(); ++i) {
        QListWidgetItem* item = m_pList->item(i);
        if (text.isEmpty()) {
            item->setHidden(false);
            continue;
        }
        ztPlayerListItem* row = m_itemMap.value(item, nullptr);
        item->setHidden(!(row && row->getFileName().contains(text)));
    }
}

// --- zoom and fisheye ----------------------------------------------------------------

void Widget_Menu_OpenVideo::publishZoom()
{
    // Copies what the drawing needs into one snapshot. It has to be called after a change to the
    // zoom or fisheye flag, the session, the dragged rectangle or the size of the video widget, or
    // the player's thread goes on with old values.
    ZtVideoDrawState::Snapshot s;
    s.zoom = m_zoomOn;
    s.fisheye = m_fisheyeOn;
    s.handle = m_playID;
    s.factory = m_fileFactory;
    // The rubber band being dragged, not m_zoomRect, which is the area already zoomed to.
    s.zoomRect = m_dragRect;
    s.area = m_pVideo ? m_pVideo->size() : QSize();
    m_drawState.publish(s);
}

// The player's thread, on every drawn picture: the zoom mode's rubber band.
void Widget_Menu_OpenVideo::drawCallback(void* context, void*)
{
    if (!context)
        return;
    // The mutex is held from the lookup to the end of the drawing. The context is read only after
    // it was found among the live sessions, so a late callback for a closed session returns
    // without touching it.
    std::lock_guard<std::mutex> lock(devBase::s_devMutex);
    auto* ctx = static_cast<_Session_Context_*>(context);
    auto it = devBase::m_preview_local.find(ctx);
    if (it == devBase::m_preview_local.end() || !it->second)
        return;
    auto* self = static_cast<Widget_Menu_OpenVideo*>(ctx->user);
    if (!self)
        return;
    const ZtVideoDrawState::Snapshot s = self->m_drawState.snapshot();
    zt_rect r{};
    // False means there is no rectangle to draw; otherwise r receives its sides as fractions of
    // the video area.
    if (!s.fractions(r.left, r.top, r.right, r.bottom))
        return;
    devBase::drawLoaclPlayZoomRect(unsigned(s.factory), it->second, zt_color{1, 0, 0}, &r, 1);
}

void Widget_Menu_OpenVideo::zoom()
{
    if (m_zoomOn) {
        m_pZoom->setChecked(false);
        closeZoom();
    } else {
        m_zoomOn = true;
        m_pZoom->setChecked(true);
        publishZoom();
    }
    // Zoom and fisheye exclude each other, as both use the mouse on the video widget.
    m_pFish->setEnabled(!m_zoomOn);
}

void Widget_Menu_OpenVideo::closeZoom()
{
    m_zoomOn = false;
    // QRect(0, 0, 0, 0) has right and bottom at -1. This empty rectangle is the mark for "not
    // zoomed" that sendZoomRect() and the release in zoomEvent() test for.
    m_dragRect = QRect(0, 0, 0, 0);
    m_zoomRect = QRect(0, 0, 0, 0);
    m_pressPoint = m_curPoint = QPoint(0, 0);
    publishZoom();
    const zt_rect whole{0, 0, 1, 1};
    devBase::setLoaclPlayZoomRect(unsigned(m_fileFactory), m_playID, &whole);
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    QApplication::restoreOverrideCursor();
}

bool Widget_Menu_OpenVideo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pVideo) {
        // The snapshot carries the widget's size, to which the dragged rectangle is related, so a
        // resize has to publish it again. The events are only observed here and still go on to the
        // base class.
        if (event->type() == QEvent::Resize)
            publishZoom();
        if (m_zoomOn)
            zoomEvent(event);
        else if (m_fisheyeOn)
            fisheyeEvent(event);
    }
    return Widget_DialogBase::eventFilter(watched, event);
}

void Widget_Menu_OpenVideo::sendZoomRect()
{
    // Pixels become fractions of the widget: at a width of 800, a left of 200 gives 0.25. The -1
    // of an empty rectangle is sent as 1.0, which makes it the whole picture.
    const float w = float(m_pVideo->width()), h = float(m_pVideo->height());
    const zt_rect r{float(m_zoomRect.left()) / w, float(m_zoomRect.top()) / h,
                    m_zoomRect.right() == -1 ? 1.0f : float(m_zoomRect.right()) / w,
                    m_zoomRect.bottom() == -1 ? 1.0f : float(m_zoomRect.bottom()) / h};
    devBase::setLoaclPlayZoomRect(unsigned(m_fileFactory), m_playID, &r);
}

void Widget_Menu_OpenVideo::zoomEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter: {
        const QPixmap cursor(image(QStringLiteral("preview/zoom_mouse_icon")));
        QApplication::setOverrideCursor(QCursor(cursor));
        break;
    }
    case QEvent::Leave:
        // Takes back all override cursors, since more than one may have been set by the time the
        // mouse leaves.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        break;
    case QEvent::MouseButtonPress: {
        const QPoint p = whole(static_cast<QMouseEvent*>(event)->localPos());
        m_pressPoint = m_curPoint = p;
        m_mousePressed = true;
        break;
    }
    case QEvent::MouseMove: {
        if (!m_mousePressed)
            break;
        const QPoint p = whole(static_cast<QMouseEvent*>(event)->localPos());
        // A drag counts once it reaches 4 pixels in both directions. Until then m_curPoint stays
        // equal to m_pressPoint, which is how the release recognises a click.
        if (qAbs(p.x() - m_pressPoint.x()) < 4 || qAbs(p.y() - m_pressPoint.y()) < 4)
            break;
        // Tiny moves of up to 2 pixels since the last point are skipped, to spare a new snapshot
        // for each.
        if (qAbs(p.x() - m_curPoint.x()) <= 2 && qAbs(p.y() - m_curPoint.y()) <= 2)
            break;
        m_curPoint = p;
        // The smaller coordinates become the corner, so dragging up or to the left works too. From
        // (100, 100) to (150, 130) the corners are (100, 100) and (149, 129), that is 50 x 30
        // pixels.
        const int left = qMin(p.x(), m_pressPoint.x()), top = qMin(p.y(), m_pressPoint.y());
        m_dragRect = QRect(QPoint(left, top), QPoint(left + qAbs(p.x() - m_pressPoint.x()) - 1,
                                                     top + qAbs(p.y() - m_pressPoint.y()) - 1));
        publishZoom();
        break;
    }
    case QEvent::MouseButtonRelease: {
        // A click without a drag ends the magnification: both rectangles become empty and the
        // whole picture is sent. Zoom mode itself stays on.
        if (m_pressPoint == m_curPoint) {
            m_dragRect = QRect(0, 0, 0, 0);
            m_zoomRect = QRect(0, 0, 0, 0);
            publishZoom();
            const zt_rect all{0, 0, 1, 1};
            devBase::setLoaclPlayZoomRect(unsigned(m_fileFactory), m_playID, &all);
            break;
        }
        m_mousePressed = false;
        const int dw = m_dragRect.right() - m_dragRect.left() + 1;
        const int dh = m_dragRect.bottom() - m_dragRect.top() + 1;
        const int W = m_pVideo->width(), H = m_pVideo->height();
        if (dw == 0 && dh == 0) {
            m_zoomRect = QRect(0, 0, 0, 0);
        } else if (m_zoomRect.right() == -1 && m_zoomRect.bottom() == -1 && m_zoomRect.left() == 0 &&
                   m_zoomRect.top() == 0) {
            // Nothing was zoomed yet, so the pixels of the widget are those of the full picture
            // and the dragged rectangle can be taken as it is.
            m_zoomRect = m_dragRect;
        } else {
            // The drag was made on an already magnified picture and is scaled back. With a widget
            // of 800 x 600 and a zoom of 400 x 300 at (200, 150), both factors are 0.5; a drag of
            // 200 x 120 at (100, 60) becomes 100 x 60 at (250, 180).
            const float sx = float(m_zoomRect.width()) / float(W);
            const float sy = float(m_zoomRect.height()) / float(H);
            const int ox = int(float(m_dragRect.left()) * sx), oy = int(float(m_dragRect.top()) * sy);
            const int nw = int(float(dw) * sx), nh = int(float(dh) * sy);
            // A result under 10 pixels either way is not used: the present zoom is kept and sent
            // again.
            if (nw >= 10 && nh >= 10) {
                const int left = m_zoomRect.left() + ox, top = m_zoomRect.top() + oy;
                m_zoomRect = QRect(QPoint(left, top), QPoint(left + nw - 1, top + nh - 1));
            }
        }
        sendZoomRect();
        // The rubber band has done its work; publishing the empty rectangle takes it off the
        // picture.
        m_dragRect = QRect(0, 0, 0, 0);
        publishZoom();
        break;
    }
    default:
        break;
    }
}

void Widget_Menu_OpenVideo::hideOrShowFishDlg()
{
    // The panel's own state decides: hidden means it is to be opened now. Opening it ends zoom
    // mode, closing it resets the panel's buttons and the player's fisheye mode.
    m_fisheyeOn = m_pFisheye->isHidden();
    if (m_fisheyeOn) {
        m_zoomOn = false;
    } else {
        m_pFisheye->resetFishBtn();
        devBase::setLocalFisheyeMode(unsigned(m_fileFactory), m_playID, ztFISHEYE_COMB_TYPE_E(41));
    }
    m_pFish->setChecked(m_fisheyeOn);
    // Zoom and single steps come back only when the panel is closed and a session exists.
    m_pZoom->setEnabled(!m_fisheyeOn && m_playID);
    m_pSingle->setEnabled(!m_fisheyeOn && m_playID);
    m_pFisheye->setVisible(m_fisheyeOn);
    publishZoom();
}

void Widget_Menu_OpenVideo::setFisheyeModeRsp(ztFISHEYE_COMB_TYPE_E mode)
{
    if (m_playID)
        devBase::setLocalFisheyeMode(unsigned(m_fileFactory), m_playID, mode);
}

void Widget_Menu_OpenVideo::fisheyeEvent(QEvent* event)
{
    QString flag;
    // Wheel, release and double click use the last known position, kept up to date by presses and
    // moves.
    QPoint pos = m_curPoint;
    int delta = 0;
    bool wheel = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        pos = whole(static_cast<QMouseEvent*>(event)->localPos());
        m_pressPoint = m_curPoint = pos;
        flag = QStringLiteral("mouse lbutton down");
        break;
    case QEvent::MouseButtonRelease:
        flag = QStringLiteral("mouse lbutton up");
        break;
    case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
        flag = b == Qt::LeftButton ? QStringLiteral("mouse lbutton dbclick")
                                   : b == Qt::RightButton ? QStringLiteral("mouse rbutton dbclick") : QString();
        break;
    }
    case QEvent::MouseMove:
        pos = whole(static_cast<QMouseEvent*>(event)->localPos());
        m_curPoint = pos;
        flag = QStringLiteral("mouse move");
        break;
    case QEvent::Wheel:
        flag = QStringLiteral("mouse wheel");
        delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        wheel = true;
        break;
    default:
        return;
    }
    // The position is sent as a fraction of the widget, so the middle is 0.5 and 0.5 at whatever
    // size. "mouse delta" is added for the wheel only, as Qt's vertical angle, commonly 120 for
    // one notch.
    const float x = float(pos.x()) / float(m_pVideo->width());
    const float y = float(pos.y()) / float(m_pVideo->height());
    QJsonObject o;
    o.insert(QStringLiteral("mouse flag"), flag);
    o.insert(QStringLiteral("mouse x"), double(x));
    o.insert(QStringLiteral("mouse y"), double(y));
    if (wheel)
        o.insert(QStringLiteral("mouse delta"), delta);
    devBase::setLocalmouseCtrFisheye(unsigned(m_fileFactory), m_playID, json(o).toUtf8().constData());
}
