#include "ztfacedetailinfoobj.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "ztattendancedetailhost.h"
#include "ztpersondata.h"

#include <QFormLayout>
#include <QLabel>

namespace {
enum Text {
    TextName = 9501,
    TextFaceGroup = 9532,
    TextSex = 9533,
    TextAge = 9534,
    TextIdCode = 9535,
    TextPhone = 9536,
    TextMale = 9538,
    TextFemale = 9539,
    TextTitle = 9540,
    TextFaceId = 9541
};
} // namespace

ZTFaceDetailinfoObj::ZTFaceDetailinfoObj(ZTPersonData* person, QWidget* parent)
    : Widget_DialogBase(parent)
    , m_person(person)
{
    setObjectName(QStringLiteral("ZTFaceDetailinfoObj"));
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

void ZTFaceDetailinfoObj::CreateWidget()
{
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    m_name = label("detailName");
    m_faceId = label("detailFaceId");
    m_group = label("detailGroup");
    m_sex = label("detailSex");
    m_age = label("detailAge");
    m_idCode = label("detailIdCode");
    m_phone = label("detailPhone");
}

void ZTFaceDetailinfoObj::CreateConnection() {}

void ZTFaceDetailinfoObj::CreateLayout()
{
    m_form = new QFormLayout(this);
    m_form->setContentsMargins(20, 16, 20, 20);
    m_form->setHorizontalSpacing(16);
    m_form->setVerticalSpacing(8);
    for (QLabel* value : {m_name, m_faceId, m_group, m_sex, m_age, m_idCode, m_phone})
        m_form->addRow(new QLabel(this), value);
    setMinimumWidth(320);
}

void ZTFaceDetailinfoObj::SetStyle() {}

void ZTFaceDetailinfoObj::translateLanguage()
{
    const int titles[] = {TextName, TextFaceId, TextFaceGroup, TextSex, TextAge, TextIdCode, TextPhone};
    for (int row = 0; row < m_form->rowCount(); ++row)
        if (auto* title = qobject_cast<QLabel*>(m_form->itemAt(row, QFormLayout::LabelRole)->widget()))
            title->setText(LoadStringFromID(titles[row]));
    if (!m_person)
        return;
    m_name->setText(m_person->name);
    m_faceId->setText(QString::number(m_person->faceId));
    m_group->setText(QString::number(m_person->groupId));
    m_sex->setText(LoadStringFromID(m_person->sex != 0 ? TextFemale : TextMale));
    m_age->setText(QString::number(m_person->age));
    m_idCode->setText(m_person->idCode);
    m_phone->setText(m_person->phone);
}

namespace {

// The attendance models' way to the dialog.
class DetailHost : public ZTAttendanceDetailHost
{
public:
    void showPersonDetail(ZTPersonData* person) override
    {
        auto* content = new ZTFaceDetailinfoObj(person, nullptr);
        Dialog_Base dialog(content, LoadStringFromID(TextTitle), nullptr, true, 0);
        dialog.raise();
        dialog.activateWindow();
        dialog.exec();
    }
};

// Never destroyed: a model may ask while the program's statics go.
struct Install {
    Install() { ZTAttendanceDetailHost::install(new DetailHost); }
} s_install;

} // namespace
