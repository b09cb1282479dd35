// The panel in which the operator picks how a fisheye picture is dewarped:
// the mounting first, then one display combination of that mounting. It
// only emits the chosen value; the window that embeds it applies it.
#pragma once

#include "ZTPlay.h" // ztFISHEYE_COMB_TYPE_E

#include <QList>
#include <QMetaType>
#include <QWidget>

class QAbstractButton;
class ZTFisheyeModeForm;

// The embedding windows connect by the signature text, which names this alias.
typedef ztFISHEYE_COMB_TYPE_E FISHEYE_COMB_TYPE_E;
Q_DECLARE_METATYPE(ztFISHEYE_COMB_TYPE_E)

class ZTFisheyeModeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZTFisheyeModeWidget(QWidget* parent = nullptr);
    ~ZTFisheyeModeWidget() override;

    // Back to the starting checks without emitting; the ceiling page is
    // brought to the front with its button.
    void restoreFishMode();
    // Back to the defaults, ending with exactly one setFisheyeModeReq(0).
    void resetFishBtn();

    // Saved and clicked by index by the live fisheye dialog: keep the orders.
    QList<QAbstractButton*> m_mountBtnList; // ceiling, wall, desktop, tilt
    QList<QAbstractButton*> m_ceilBtnList;
    QList<QAbstractButton*> m_wallBtnList;
    QList<QAbstractButton*> m_desktopBtnList;
    QList<QAbstractButton*> m_tiltBtnList;

signals:
    void setFisheyeModeReq(FISHEYE_COMB_TYPE_E mode);

private:
    void Init();
    void createConncet();
    void onMounting(int mounting);

    ZTFisheyeModeForm* ui = nullptr;
};
