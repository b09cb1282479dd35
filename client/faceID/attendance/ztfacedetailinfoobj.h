// The details of one person of the attendance personnel list, read-only, as
// the content of a Dialog_Base: the library face's fields and the name of
// the person's face group on its device. The person is read once.
#pragma once

#include "widget_dialogbase.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class ZTPersonData;

class ZTFaceDetailinfoObj : public Widget_DialogBase
{
    Q_OBJECT
public:
    ZTFaceDetailinfoObj(ZTPersonData* person, QWidget* parent = nullptr);
    ~ZTFaceDetailinfoObj() override;

    // The line edit of a row by its object name ("m_pLineName" ...).
    QLineEdit* field(const QString& name) const;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void fill(ZTPersonData* person);

    struct Row {
        QLabel* label = nullptr;
        QLineEdit* edit = nullptr;
        int text = 0;
    };
    QList<Row> m_rows;
    QGridLayout* m_pGrid3 = nullptr;
    QGridLayout* m_pGrid4 = nullptr;
};
