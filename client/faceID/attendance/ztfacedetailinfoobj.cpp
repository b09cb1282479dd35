/*
 * Shows one person's details as a read-only form in a modal dialog. A constant table describes the
 * rows; the constructor makes a label and a line edit for each, lays them out in two grids one
 * above the other, sets the label texts and then copies the person's values in by row index.
 * Nothing is written back to the person. A host object registered during static initialisation
 * opens the dialog, so the code asking for it needs only the host interface.
 */
#include "ztfacedetailinfoobj.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "model_servicelocator.h"
#include "ztattendancedetailhost.h"
#include "ztequipmentmodel.h"
#include "ztpersondata.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// One row of the form: the object names of its label and its line edit, and the language text of
// the label. The edit's name is also the key that field() searches for.
struct DetailRowSpec {
    const char* label;
    const char* edit;
    int text;
    QSize minimum; // of the label; 0 for none
};

// gridLayout_3's rows, then gridLayout_4's.
const DetailRowSpec kDetailRows[] = {
    {"m_labMname", "m_pLineName", 761, {0, 25}},
    {"m_labGroupName", "m_pLineGroupName", 489, {0, 0}},
    {"m_labMsex", "m_pComboSexEditPage", 1035, {0, 25}},
    {"m_labMage", "m_pLineAge", 1036, {0, 25}},
    {"m_labMcountry", "m_pLineCountry", 1037, {0, 25}},
    {"m_labMnation", "m_pLineNation", 1038, {0, 25}},
    {"m_labMnative", "m_pLineNative", 1039, {100, 25}},
    {"m_labMidcode", "m_pLineIDcode", 1041, {100, 25}},
    {"m_labMoccupation", "m_pLineOccupation", 1042, {0, 25}},
    {"m_labMphone", "m_pLinePhone", 1040, {0, 25}},
    {"m_labMemail", "m_pLineEmail", 907, {0, 25}},
    {"m_labMresidence", "m_pLineResidence", 1346, {0, 25}},
    {"m_labMremark", "m_pTextRemark", 1044, {0, 0}},
};
// Rows 0 to 6 go into m_pGrid3 and the rest into m_pGrid4, where numbering starts again: row 8 of
// the table becomes row 1 there. A row inserted among the first seven needs this count raised too.
constexpr int kDetailFirstGridRows = 7;
constexpr int kDetailTitleText = 1011;

} // namespace

// CreateWidget has to run first, because the layout, the translation and fill all walk the m_rows
// it builds. Without a person the form is still built, with its edits empty.
ZTFaceDetailinfoObj::ZTFaceDetailinfoObj(ZTPersonData* person, QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("ZTFaceDetailinfoObj"));
    resize(425, 493);
    setWindowTitle(tr("Form"));
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
    if (person)
        fill(person);
}

ZTFaceDetailinfoObj::~ZTFaceDetailinfoObj() = default;

// Searches by object name and returns null when no row has that name.
QLineEdit* ZTFaceDetailinfoObj::field(const QString& name) const
{
    for (const Row& r : m_rows)
        if (r.edit->objectName() == name)
            return r.edit;
    return nullptr;
}

void ZTFaceDetailinfoObj::CreateWidget()
{
    for (const DetailRowSpec& spec : kDetailRows) {
        Row r;
        r.label = new QLabel(this);
        r.label->setObjectName(QLatin1String(spec.label));
        if (spec.minimum.height() > 0)
            r.label->setMinimumSize(spec.minimum);
        r.edit = new QLineEdit(this);
        r.edit->setObjectName(QLatin1String(spec.edit));
        r.edit->setReadOnly(true);
        r.text = spec.text;
        m_rows.append(r);
    }
}

void ZTFaceDetailinfoObj::CreateConnection() {}

void ZTFaceDetailinfoObj::CreateLayout()
{
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    m_pGrid3 = new QGridLayout;
    m_pGrid3->setObjectName(QStringLiteral("gridLayout_3"));
    m_pGrid4 = new QGridLayout;
    m_pGrid4->setObjectName(QStringLiteral("gridLayout_4"));
    m_pGrid4->setVerticalSpacing(5);
    for (int i = 0; i < m_rows.size(); ++i) {
        QGridLayout* g = i < kDetailFirstGridRows ? m_pGrid3 : m_pGrid4;
        const int row = i < kDetailFirstGridRows ? i : i - kDetailFirstGridRows;
        g->addWidget(m_rows[i].label, row, 0);
        g->addWidget(m_rows[i].edit, row, 1);
    }
    column->addLayout(m_pGrid3);
    column->addLayout(m_pGrid4);
    grid->addLayout(column, 0, 0);
}

void ZTFaceDetailinfoObj::SetStyle() {}

void ZTFaceDetailinfoObj::translateLanguage()
{
    for (const Row& r : m_rows)
        r.label->setText(LoadStringFromID(r.text));
}

void ZTFaceDetailinfoObj::fill(ZTPersonData* p)
{
    // The sex texts of this dialog: female only for code 1.
    const QString sex = LoadStringFromID(p->sex == 1 ? 1018 : 1017);
    // Stays empty when the device model, the person's device or the group on that device is not
    // found; the form then shows a blank group.
    QString group;
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        if (DeviceIteminfo* d = devices->getDevItemByID(p->deviceId)) {
            auto it = d->m_FaceGroups.constFind(qint64(p->groupId));
            if (it != d->m_FaceGroups.constEnd())
                group = it.value().value(QStringLiteral("Name")).toString();
        }
    // Matched to kDetailRows by position alone, so both lists need the same order and length:
    // entry 7, idCode, lands in m_pLineIDcode.
    const QString values[] = {p->name,    group,  sex,    QString::number(p->age), p->country, p->nation, p->nativePlace,
                              p->idCode,  p->job, p->phone, p->email,              p->domicile, p->remark};
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i].edit->setText(values[i]);
}

namespace {

// The attendance models' way to the dialog.
class PersonDetailHost : public ZTAttendanceDetailHost
{
public:
    void showPersonDetail(ZTPersonData* person) override
    {
        if (!person)
            return;
        // The person is read completely in this constructor, before exec starts its own event loop
        // and holds the caller until the dialog closes.
        auto* content = new ZTFaceDetailinfoObj(person, nullptr);
        Dialog_Base dialog(content, LoadStringFromID(kDetailTitleText), nullptr, true, 0);
        dialog.raise();
        dialog.activateWindow();
        dialog.exec();
    }
};

// Never destroyed: a model may ask while the program's statics go.
struct PersonDetailInstall {
    PersonDetailInstall() { ZTAttendanceDetailHost::install(new PersonDetailHost); }
} s_install;

} // namespace
