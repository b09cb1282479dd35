// The AI search page: a column of three buttons switching between the face
// search, the human and vehicle search and the repeat visitors, each page
// made the first time it is shown and kept while the host lives.
#pragma once

#include <QWidget>

class QGridLayout;
class QPushButton;
class QStackedWidget;
class ZTFaceID;
class ZTFaceIDEx;
class ZTRepeatVisitors;

class ztFaceSearch : public QWidget
{
    Q_OBJECT
public:
    explicit ztFaceSearch(QWidget* parent);
    ~ztFaceSearch() override;

    static void setbuttonUpdata(QWidget* button, bool selected);

    ZTFaceID* m_pFaceSearch = nullptr;
    ZTFaceID* m_pHumanVehicle = nullptr;
    ZTRepeatVisitors* m_pRepeatVisitors = nullptr;
    // The face device tiles, made when first shown.
    ZTFaceIDEx* m_pFaceDevices = nullptr;
    QPushButton* faceButton() const { return m_pBtnFace; }
    QPushButton* humanVehicleButton() const { return m_pBtnHumanVehicle; }
    QPushButton* repeatVisitorsButton() const { return m_pBtnRepeatVisitors; }
    QPushButton* faceDevicesButton() const { return m_pBtnFaceDevices; }
    QStackedWidget* stack() const { return stackedWidget; }

public slots:
    void stackedWidgetChange(int index);

private:
    void init();
    void CreateConnect();
    void setLooks(int shown);

    // Hands the face hubs' replies to the one search page shown (0 face,
    // 1 humans and vehicles, 3 the face device page's search).
    void holdReplies(int shown);

    QPushButton *m_pBtnFace = nullptr, *m_pBtnHumanVehicle = nullptr, *m_pBtnRepeatVisitors = nullptr,
                *m_pBtnFaceDevices = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QGridLayout *gridLayout_3 = nullptr, *gridLayout_5 = nullptr, *gridLayout_7 = nullptr, *m_pFaceDevicesGrid = nullptr;
};
