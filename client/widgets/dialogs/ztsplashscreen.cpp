/*
 * Builds the splash in two steps, first the layout with animation and progress text, then the
 * picture. Showing and hiding the window start and stop the movie. Progress comes in two calls
 * that share m_nTotal: updateRepairLocalRecFiles() sets the total and reveals the label, then
 * updateCurRepairLocalRecFile() changes the row.
 */
#include "ztsplashscreen.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "ztappsettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QSvgWidget>
#include <QVBoxLayout>

ZtSplashScreen::ZtSplashScreen(QWidget* parent) : QSplashScreen(parent ? parent->screen() : nullptr, QPixmap())
{
    if (parent)
        setParent(parent, windowFlags());
    CreateLayout();
    InitWindows();
}

ZtSplashScreen::~ZtSplashScreen()
{
    // The movie has no parent, and a QLabel does not own its movie.
    delete m_pMovie;
}

void ZtSplashScreen::CreateLayout()
{
    m_pMovie = new QMovie(ResFun::GetGifResUrlByName(QStringLiteral("splash/splash_load"), true), QByteArray());
    m_pAnimationLabel = new QLabel();
    m_pAnimationLabel->setObjectName(QStringLiteral("SplashAnimation"));
    m_pAnimationLabel->setMovie(m_pMovie);
    m_pProgress = new QLabel(this);
    m_pProgress->setObjectName(QStringLiteral("SplashProgress"));
    m_pProgress->hide();
    m_template = LoadStringFromID(1163);
    // No edition of this build carries a logo on the splash.
    m_pLogo = nullptr;

    auto centred = [](QWidget* w) {
        auto* row = new QHBoxLayout();
        row->addStretch();
        // A null widget leaves a row of stretches only, so the missing logo needs no special case.
        if (w)
            row->addWidget(w);
        row->addStretch();
        return row;
    };
    auto* box = new QVBoxLayout(this);
    box->addStretch(0);
    box->setContentsMargins(0, 100, 0, 0);
    box->addLayout(centred(m_pLogo));
    box->addStretch(100);
    box->addLayout(centred(m_pProgress));
    box->addSpacing(2);
    box->addLayout(centred(m_pAnimationLabel));
    box->addSpacing(6);
}

void ZtSplashScreen::InitWindows()
{
    const char* name = ZTAppSettings::instance()->isVanticEdition() ? "splash/splash_vantic" : "splash/splash";
    setPixmap(QPixmap(ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("png"))));
}

// The animation runs only while the splash is up: once the main window has
// taken over, a hidden splash decoded a frame of it on every tick for the
// rest of the program's life.
void ZtSplashScreen::showEvent(QShowEvent* event)
{
    m_pMovie->start();
    QSplashScreen::showEvent(event);
}

void ZtSplashScreen::hideEvent(QHideEvent* event)
{
    m_pMovie->stop();
    QSplashScreen::hideEvent(event);
}

void ZtSplashScreen::updateRepairLocalRecFiles(int count)
{
    m_nTotal = count;
    // With nothing to repair the label stays as it is, hidden at first.
    if (count <= 0)
        return;
    // A count of 12 fills the template with 1 and 12 before the first row is reported.
    m_pProgress->setText(m_template.arg(QStringLiteral("1"), QString::number(count)));
    m_pProgress->show();
}

void ZtSplashScreen::updateCurRepairLocalRecFile(int row)
{
    // isHidden() tells whether the label itself was hidden, so updates also work while the splash
    // is not on screen.
    if (m_pProgress->isHidden())
        return;
    m_pProgress->setText(m_template.arg(QString::number(row), QString::number(m_nTotal)));
}
