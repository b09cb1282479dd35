// The start splash of account-login mode, shown between the login and the
// main window while the services start and the local record index is
// repaired: the splash picture, a loading animation, and while index rows
// are repaired the row being repaired out of how many.
#pragma once

#include <QSplashScreen>

class QLabel;
class QMovie;
class QSvgWidget;

class ZtSplashScreen : public QSplashScreen
{
    Q_OBJECT
public:
    explicit ZtSplashScreen(QWidget* parent = nullptr);
    ~ZtSplashScreen() override;

    QLabel* progressLabel() const { return m_pProgress; }
    QLabel* animationLabel() const { return m_pAnimationLabel; }
    QMovie* animation() const { return m_pMovie; }
    int total() const { return m_nTotal; }

public slots:
    void updateRepairLocalRecFiles(int count);
    void updateCurRepairLocalRecFile(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateLayout();
    void InitWindows();

    int m_nTotal = 0;
    QString m_template;
    QMovie* m_pMovie = nullptr;
    QLabel* m_pProgress = nullptr;
    QLabel* m_pAnimationLabel = nullptr;
    QSvgWidget* m_pLogo = nullptr;
};
