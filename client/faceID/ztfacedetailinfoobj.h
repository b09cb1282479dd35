// The details of one person of the attendance personnel list, as the
// content of a Dialog_Base: the name and the library fields the personnel
// store keeps.
#pragma once

#include "widget_dialogbase.h"

class QFormLayout;
class QLabel;
class ZTPersonData;

class ZTFaceDetailinfoObj : public Widget_DialogBase
{
    Q_OBJECT
public:
    ZTFaceDetailinfoObj(ZTPersonData* person, QWidget* parent = nullptr);

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();

    ZTPersonData* m_person;
    QLabel* m_name = nullptr;
    QLabel* m_faceId = nullptr;
    QLabel* m_group = nullptr;
    QLabel* m_sex = nullptr;
    QLabel* m_age = nullptr;
    QLabel* m_idCode = nullptr;
    QLabel* m_phone = nullptr;
    QFormLayout* m_form = nullptr;
};
