// The stack page that shows one opened map: the map view above a control
// strip with the back button, the object buttons, clear-alarm and the
// preview switch.
#pragma once

#include <QWidget>

class QFrame;
class QPushButton;
class SSToolButton;
class ZTEditEmapWidget;
class ZTEmap;

class ZTConfigEmapWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZTConfigEmapWidget(QWidget* parent);

    // width and height are those of the whole page, strip included. A null map leaves the view as
    // it was.
    void initEditEmapWidget(ZTEmap* map, int width, int height);
    // Makes this page's map the current one in the maps model; without a model nothing happens.
    void SetEmapID();
    // The target is not used by the page itself, only handed back through onBackReq.
    void setBackTarget(QWidget* target) { m_pBackTarget = target; }
    QWidget* backTarget() const { return m_pBackTarget; }
    ZTEmap* map() const { return m_pMap; }
    ZTEditEmapWidget* mapView() const { return m_pPaintMapWidget; }
    SSToolButton* backButton() const { return m_pBtnBack; }
    QPushButton* previewButton() const { return m_pBtnPreview; }

public slots:
    void OnPreviewBtnClick(bool checked);
    // type is the object's Type: 0 for a channel, 1 for a linked region. Another value means that
    // no object is selected.
    void showEditEmapObjectButtonResp(bool show, int type);
    void onTreeChannelClicked(quint64 channel);

signals:
    void onBackReq(QWidget* target);
    // map is the linked map to open, from is this page.
    void openRegionReq(ZTEmap* map, QWidget* from);
    void pressEmapObjSig(quint64 channel);
    void saveData();

private:
    void Init();
    void CreateConnect();
    SSToolButton* makeButton(const char* name);

    QWidget* m_pBackTarget = nullptr;
    ZTEmap* m_pMap = nullptr;
    // Survives a later initEditEmapWidget call with a null map.
    quint64 m_mapId = 0;
    ZTEditEmapWidget* m_pPaintMapWidget = nullptr;
    QFrame* m_pCtrFrame = nullptr;
    SSToolButton* m_pBtnBack = nullptr;
    SSToolButton* m_pBtnAddMap = nullptr;
    SSToolButton* m_pBtnEditMap = nullptr;
    SSToolButton* m_pBtnDelMap = nullptr;
    SSToolButton* m_pBtnEditCh = nullptr;
    SSToolButton* m_pBtnDelCh = nullptr;
    SSToolButton* m_pBtnClearAlarm = nullptr;
    QPushButton* m_pBtnPreview = nullptr;
};
