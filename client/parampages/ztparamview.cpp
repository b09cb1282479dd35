/*
 * Shows one parameter page of a device at a time as a form built from a table of keys, and sends
 * the edited records back as JSON. A page choice leads to a query; the answer arrives as an event,
 * fills the records and builds the editors for one channel, and a save first collects the editors
 * into the records. One tag holds the request in flight: its last digit tells the event handler
 * what was asked, and further requests are refused until it is cleared. Editors carry their key's
 * details as dynamic properties, which the collecting step reads. A background check with its own
 * receiver and tag asks which pages the device has and hides the others.
 */
#include "ztparamview.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "ztdevbase.h"
#include "ztipcchannelform.h"
#include "ztparamrects.h"
#include "ztdevlogform.h"
#include "ztptztourform.h"
#include "ztrecstatusform.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztdevwrap.h"
#include "waitingdialog.h"
#include "ztpolygoneditor.h"
#include "ztrectareaeditor.h"
#include "ztweekschedule.h"
#include "ztruleeditor.h"
#include "weekschedule.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QLineEdit>
#include <QSet>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QThreadPool>
#include <QTabBar>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace paramform;

namespace {

// These go into a request's "type" member. A request for one channel, as restoreColours() sends,
// puts the channel index in that same member.
constexpr int kQueryAll = 1000, kQueryDefaults = 1200, kSaveAll = 2000;
// Kinds of the request in flight (the tag's last digit).
enum { kKindQuery = 1, kKindDefaults = 2, kKindSave = 3, kKindRestoreRead = 4, kKindRestore = 5, kKindExport = 6,
       // A tag is a counter times ten plus the kind: counter 12 with a save gives 123, and 123 %
       // 10 is 3 again. Kinds therefore have to stay within 0 to 9.
       kKindImport = 7, kKindIntellCheck = 8, kKindFaceDefaults = 9, kKindPirSensors = 0 };
// The group of the smart analysis forms.
constexpr int kSmartGroup = 6301;

// The PTZ tables of the newer alarm inputs, per channel.
const char* const kPtzTables[3] = {"LinkagePtzPresetIndex", "LinkagePtzPatrolIndex", "LinkagePtzPatternIndex"};

// The detection area: MbRow by MbCol cells, one bit each.
class AreaGrid : public QWidget
{
public:
    AreaGrid(int rows, int cols, QJsonArray bytes, QWidget* parent)
        : QWidget(parent), m_rows(rows), m_cols(cols), m_bytes(std::move(bytes))
    {
        setObjectName(QStringLiteral("paramAreaGrid"));
        setMinimumSize(cols * 12, rows * 12);
    }
    QJsonArray bytes() const { return m_bytes; }
    bool cell(int r, int c) const
    {
        // Bits run row by row, lowest bit first. With 22 columns, row 1, column 3 is bit 25, which
        // is bit 1 of byte 3. A byte the array lacks reads as 0.
        const int bit = r * m_cols + c;
        return (m_bytes.at(bit / 8).toInt() >> (bit % 8)) & 1;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const double w = double(width()) / m_cols, h = double(height()) / m_rows;
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c) {
                const QRectF cellRect(c * w, r * h, w, h);
                p.fillRect(cellRect, cell(r, c) ? QColor(220, 60, 60) : QColor(60, 60, 60));
                p.setPen(QColor(30, 30, 30));
                p.drawRect(cellRect);
            }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Multiplying before dividing keeps whole-number precision: x = 130 in a grid of 22
        // columns and 264 pixels is 2860 / 264, column 10. qMax guards the division against a
        // width of zero.
        const int c = int(e->pos().x() * m_cols / qMax(1, width()));
        const int r = int(e->pos().y() * m_rows / qMax(1, height()));
        const int bit = r * m_cols + c;
        // A press outside the grid, or on a cell whose byte the device did not send, changes
        // nothing, so the array keeps its length.
        if (r < 0 || c < 0 || r >= m_rows || c >= m_cols || bit / 8 >= m_bytes.size())
            return;
        m_bytes[bit / 8] = m_bytes.at(bit / 8).toInt() ^ (1 << (bit % 8));
        update();
    }

private:
    int m_rows, m_cols;
    QJsonArray m_bytes;
};

// What an editor shows: a value only shown and never changed is not written
// back (a number outside its editor's range would come back clamped).
QVariant shownState(QWidget* w)
{
    // showRecord() stores this state once the editor is filled, and takeEdits() compares it later.
    // Editors without a case here, such as text fields and grids, give an invalid value, which
    // tells takeEdits() to decide by other means.
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->isChecked();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentData();
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->value();
    if (auto* s = qobject_cast<QDoubleSpinBox*>(w))
        return s->value();
    if (auto* t = qobject_cast<QTimeEdit*>(w))
        return t->time();
    return w->property("paramColour");
}

// Masking keeps each component within 0 to 255, where QColor is valid; components missing from the
// array count as 0.
QColor colourOf(const QJsonArray& a) { return QColor(a.at(0).toInt() & 255, a.at(1).toInt() & 255, a.at(2).toInt() & 255); }

// The property is the button's value, read by shownState() and takeEdits(); the text and style
// merely show it. Black text goes on colours lighter than 128, white on the rest.
void showColour(QPushButton* b, const QColor& c)
{
    b->setProperty("paramColour", c);
    b->setText(c.name());
    b->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(c.name(), c.lightness() > 128 ? "black" : "white"));
}

// Takes the answers of the background check of the pages.
class AnswerProbe : public QObject
{
public:
    explicit AnswerProbe(QObject* parent) : QObject(parent) {}
    // The receiver is taken out of the wrapper before it is destroyed, as the view does for
    // itself. existing() can give null, and then there is nothing to leave.
    ~AnswerProbe() override
    {
        if (ztDevWrap* w = ztDevWrap::existing())
            w->RemoveWebRemoteMap(this);
    }
    std::function<void(int tag, int result, const QByteArray& data)> done;

protected:
    bool event(QEvent* e) override
    {
        // Answers to queries are handled here; everything else goes on to QObject.
        if (int(e->type()) != DevEvent_QueryParam)
            return QObject::event(e);
        auto* d = static_cast<QDevDataEvent*>(e);
        // The event carries the tag first and the result second. Null data becomes an empty byte
        // array, so the callback needs no null check.
        if (done)
            done(d->GetFirst(), d->GetSecond(), QByteArray(d->GetData() ? d->GetData() : ""));
        return true;
    }
};

// A plain form gives its page number, the type asked for and empty data. A non-zero page replaces
// the form's own number, which is how a fallback page is asked with the same form.
QString requestOf(const Form& f, int type, int page = 0)
{
    QJsonObject req{{QStringLiteral("message"), page ? page : f.page}, {QStringLiteral("type"), type},
                    {QStringLiteral("data"), QString()}};
    // The fixed query data describes a normal read, so a query for defaults does not use it; that
    // one goes to the next branch if the form is asked with data, and otherwise stays plain.
    if (!f.queryData.isEmpty() && type != kQueryDefaults) {
        req[QStringLiteral("type")] = 900;
        req[QStringLiteral("data")] = f.queryData;
    } else if (f.askedWithData) {
        req[QStringLiteral("type")] = 900;
        req[QStringLiteral("data")] = QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("isDefault"), type == kQueryDefaults}}).toJson(QJsonDocument::Compact));
    }
    return QString::fromUtf8(QJsonDocument(req).toJson(QJsonDocument::Compact));
}

// The records with each week kind as its two keys' arrays of seven day
// numbers (day 0 first), the form the camera's record schedule is saved in.
QJsonArray dayArrays(const Form& f, const QJsonArray& records)
{
    QJsonArray out;
    for (const QJsonValue& r : records) {
        QJsonObject rec = r.toObject();
        for (const Key& k : f.keys)
            for (const WeekKind& wk : k.kinds) {
                // take() removes the nested member, so the two flat arrays replace it. Two days
                // {lo: 1, hi: 2} and {lo: 3, hi: 4} become lo: [1, 3] and hi: [2, 4].
                const QJsonArray days = rec.take(wk.key).toArray();
                QJsonArray lo, hi;
                for (int d = 0; d < days.size(); ++d) {
                    lo.append(days.at(d).toObject().value(wk.lo));
                    hi.append(days.at(d).toObject().value(wk.hi));
                }
                rec[wk.lo] = lo;
                rec[wk.hi] = hi;
            }
        out.append(rec);
    }
    return out;
}

} // namespace

// When set, these answer in place of the modal dialogs; left empty, the Qt dialogs are shown. They
// are static, so one setting serves all views.
std::function<bool(QWidget*)> ZtParamView::s_askLeave;
std::function<bool(QWidget*, int)> ZtParamView::s_askQuestion;
std::function<QString(QWidget*, bool)> ZtParamView::s_chooseFile;

ZtParamView::ZtParamView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paramView"));
    // The widgets have to exist before they are connected and laid out, and translateLanguage()
    // needs the row table that CreateWidget() fills.
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

ZtParamView::~ZtParamView()
{
    if (ztDevWrap* w = ztDevWrap::existing())
        w->RemoveWebRemoteMap(this);
    // The probe is created without a parent, so no QObject tree deletes it. Its destructor also
    // takes it out of the wrapper.
    delete m_pProbe;
}

void ZtParamView::CreateWidget()
{
    m_pNav = new QListWidget(this);
    m_pNav->setObjectName(QStringLiteral("paramNav"));
    // The pages of a group follow its heading, after the pages of no group.
    int group = 0;
    // m_rowForm runs parallel to the list: a form index for a page, -1 for a heading. Forms of
    // groups 0, 0, 6301, 6301 give the rows 0, 1, -1, 2, 3.
    for (int i = 0; i < forms().size(); ++i) {
        if (forms().at(i).tabOf)
            continue; // a tab of another page's form
        const int g = forms().at(i).group;
        // A heading is added wherever a new non-zero group begins, so the forms of one group have
        // to stand together in forms(), or its heading would appear twice.
        if (g && g != group) {
            auto* heading = new QListWidgetItem(m_pNav);
            // Without flags the heading can be neither selected nor enabled, so a click does not
            // make it the current row.
            heading->setFlags(Qt::NoItemFlags);
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            m_rowForm << -1;
        }
        group = g;
        m_pNav->addItem(QString());
        m_rowForm << i;
        // Shown once the background check finds the device answers it.
        if (forms().at(i).replaces)
            m_pNav->setRowHidden(m_rowForm.size() - 1, true);
    }
    m_pChannel = new QComboBox(this);
    m_pChannel->setObjectName(QStringLiteral("paramChannel"));
    m_pTitle = new QLabel(this);
    m_pTitle->setObjectName(QStringLiteral("paramTitle"));
    m_pMessage = new QLabel(this);
    m_pMessage->setObjectName(QStringLiteral("paramMessage"));
    m_pTabs = new QTabBar(this);
    m_pTabs->setObjectName(QStringLiteral("paramTabs"));
    m_pTabs->hide();
    m_pForm = new QWidget(this);
    m_pForm->setObjectName(QStringLiteral("paramForm"));
    m_pFormLayout = new QFormLayout(m_pForm);
    m_pRefresh = new QPushButton(this);
    m_pRefresh->setObjectName(QStringLiteral("paramRefresh"));
    m_pDefaults = new QPushButton(this);
    m_pDefaults->setObjectName(QStringLiteral("paramDefaults"));
    m_pSave = new QPushButton(this);
    m_pSave->setObjectName(QStringLiteral("paramSave"));
}

void ZtParamView::CreateConnection()
{
    // This signal also comes from setCurrentRow() in code. openPage() relies on that; navChanged()
    // blocks it when it only puts the selection back.
    connect(m_pNav, &QListWidget::currentRowChanged, this, &ZtParamView::navChanged);
    // Clearing and filling the combo box emits this too, which is why the places that refill it
    // block its signals first.
    connect(m_pChannel, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ZtParamView::channelChanged);
    connect(m_pRefresh, &QPushButton::clicked, this, &ZtParamView::refresh);
    connect(m_pDefaults, &QPushButton::clicked, this, &ZtParamView::defaults);
    connect(m_pSave, &QPushButton::clicked, this, &ZtParamView::save);
    connect(m_pTabs, &QTabBar::currentChanged, this, &ZtParamView::tabChanged);
}

void ZtParamView::CreateLayout()
{
    auto* right = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(m_pTitle, 1);
    top->addWidget(m_pChannel);
    right->addLayout(top);
    right->addWidget(m_pTabs);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // setWidget() makes the scroll area the form's parent. The form widget lives as long as the
    // view; only its rows are replaced.
    scroll->setWidget(m_pForm);
    right->addWidget(scroll, 1);
    right->addWidget(m_pMessage);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pRefresh);
    buttons->addWidget(m_pDefaults);
    buttons->addWidget(m_pSave);
    right->addLayout(buttons);
    auto* all = new QHBoxLayout(this);
    all->addWidget(m_pNav);
    all->addLayout(right, 1);
    m_pNav->setFixedWidth(180);
}

void ZtParamView::SetStyle()
{
    m_pMessage->setStyleSheet(QStringLiteral("color: #d04040;"));
}

void ZtParamView::translateLanguage()
{
    const QList<Form>& f = forms();
    for (int row = 0; row < m_rowForm.size(); ++row) {
        // CreateWidget() adds a page directly after each heading, so row + 1 exists wherever the
        // index is -1.
        const int i = m_rowForm.at(row);
        // A heading names the group of the page below it.
        const int text = i >= 0 ? f.at(i).nav : f.at(m_rowForm.value(row + 1)).group;
        m_pNav->item(row)->setText(LoadStringFromID(text));
    }
    m_pRefresh->setText(LoadStringFromID(6005));
    m_pDefaults->setText(LoadStringFromID(6006));
    m_pSave->setText(LoadStringFromID(6007));
}

// A tab's page has no row of its own and gives -1 here; callers that hide rows check tabOf first.
int ZtParamView::rowOfForm(int form) const { return m_rowForm.indexOf(form); }

// Headings, rows out of range and "no row" all give -1, which navChanged() refuses as a page.
int ZtParamView::formOfRow(int row) const { return m_rowForm.value(row, -1); }

bool ZtParamView::ask(int text)
{
    if (s_askQuestion)
        return s_askQuestion(this, text);
    // Anything but Yes counts as declined, closing the box included.
    return QMessageBox::question(this, LoadStringFromID(6000), LoadStringFromID(text)) == QMessageBox::Yes;
}

bool ZtParamView::askLeave()
{
    if (!m_dirty)
        return true;
    if (s_askLeave)
        return s_askLeave(this);
    return QMessageBox::question(this, LoadStringFromID(6000), LoadStringFromID(6091)) == QMessageBox::Yes;
}

void ZtParamView::openPage(int index)
{
    if (index < 0 || index >= forms().size())
        return;
    // For another row navChanged() does all the work, with its questions and its clearing of the
    // old page. A row already current emits no signal, so the page is read again right here.
    if (m_pNav->currentRow() != rowOfForm(index)) {
        m_pNav->setCurrentRow(rowOfForm(index)); // navChanged reads it
        return;
    }
    // While a write is under way the call is ignored and the page stays.
    if (!giveUpRead())
        return;
    m_page = index;
    m_pTitle->setText(LoadStringFromID(forms().at(index).title));
    if (forms().at(index).own) {
        showOwn(forms().at(index));
        return;
    }
    query(kQueryAll);
}

// A read still under way is given up when the operator moves on, so its late
// answer is never taken for the next page's records (and saved under that
// page); a write under way keeps the page until the device has answered it.
bool ZtParamView::giveUpRead()
{
    if (!m_pending)
        return true;
    // The last digit is the kind. The kinds listed change nothing on the device, so their answers
    // can be dropped; save, restore, export and import fall to the default and hold the page.
    switch (m_pending % 10) {
    case kKindQuery:
    case kKindDefaults:
    case kKindRestoreRead:
    case kKindIntellCheck:
    case kKindFaceDefaults:
    case kKindPirSensors:
        // With the tag at 0 the late answer no longer matches in event() and is thrown away. The
        // records waiting for the smart analysis check go too, so that save is never sent.
        m_pending = 0;
        m_toSave = QJsonArray();
        busy(false);
        return true;
    default:
        return false;
    }
}

void ZtParamView::navChanged(int row)
{
    const int form = formOfRow(row);
    if (form == m_page)
        return;
    // The order matters: the question comes before the read is given up, so declining leaves a
    // running read alone. The selection then returns to the page shown, with signals blocked so
    // that this method is not entered again.
    if (form < 0 || (m_page >= 0 && !askLeave()) || !giveUpRead()) {
        const QSignalBlocker b(m_pNav);
        m_pNav->setCurrentRow(rowOfForm(m_page));
        return;
    }
    m_dirty = false;
    m_page = form;
    // The other page's records are never saved to this one, also when its read fails.
    m_records = QJsonArray();
    // Channel -1 empties the form and leaves no record shown, so a later takeEdits() has nothing
    // to write to.
    showRecord(-1);
    const Form& f = forms().at(form);
    m_pTitle->setText(LoadStringFromID(f.title));
    m_pSave->setVisible(!f.readOnly && !f.backup && !f.own);
    m_pDefaults->setVisible(!f.readOnly && !f.backup && !f.saveOnly && !f.own);
    m_pRefresh->setVisible(!f.backup && !f.saveOnly && !f.own);
    updateTabs();
    // These kinds of page build their content without a common query, so they return before the
    // one at the end.
    if (f.backup) {
        showBackup();
        return;
    }
    if (f.saveOnly) {
        showSaveOnly();
        return;
    }
    if (f.own) {
        showOwn(f);
        return;
    }
    query(kQueryAll);
}

void ZtParamView::updateTabs()
{
    // Removing, adding and selecting tabs would each emit currentChanged and start tabChanged()
    // halfway through the rebuild.
    const QSignalBlocker b(m_pTabs);
    while (m_pTabs->count())
        m_pTabs->removeTab(0);
    if (m_page < 0)
        return;
    // The bar is the same whichever of its pages is open. If the open page is itself a tab, the
    // page it belongs to is found by number among the forms that are no tab.
    int main = m_page;
    if (const int of = forms().at(m_page).tabOf)
        for (int i = 0; i < forms().size(); ++i)
            if (forms().at(i).page == of && !forms().at(i).tabOf)
                main = i;
    // The tab's data is the form index, which tabChanged() reads; tab positions shift with what
    // the device answered.
    m_pTabs->setTabData(m_pTabs->addTab(LoadStringFromID(forms().at(main).tab ? forms().at(main).tab : forms().at(main).nav)),
                        main);
    // A tab only where the device answered its records.
    for (int i = 0; i < forms().size(); ++i)
        if (forms().at(i).tabOf == forms().at(main).page && (m_answered.contains(i) || i == m_page))
            m_pTabs->setTabData(m_pTabs->addTab(LoadStringFromID(forms().at(i).tab)), i);
    // The bar was rebuilt from nothing, so the tab of the open page has to be selected again.
    // tabChanged() uses this to undo a switch that was refused.
    for (int t = 0; t < m_pTabs->count(); ++t)
        if (m_pTabs->tabData(t).toInt() == m_page)
            m_pTabs->setCurrentIndex(t);
    m_pTabs->setVisible(m_pTabs->count() > 1);
}

void ZtParamView::tabChanged(int tab)
{
    const int form = m_pTabs->tabData(tab).toInt();
    if (form == m_page)
        return;
    // Unlike navChanged(), a tab switch does not give up a read; while a request runs the bar
    // jumps back to the page shown.
    if (m_pending || !askLeave()) {
        updateTabs();
        return;
    }
    m_dirty = false;
    m_page = form;
    m_records = QJsonArray();
    showRecord(-1);
    m_pTitle->setText(LoadStringFromID(forms().at(form).title));
    query(kQueryAll);
}

// Drives the background check one page at a time. The loop passes over pages that need no
// question, then one page is asked; probed() files the answer and calls this again for the next,
// until the index runs past the table.
void ZtParamView::probeNext()
{
    while (m_probeNext >= 0 && m_probeNext < forms().size()) {
        const Form& f = forms().at(m_probeNext);
        if (!offeredHere(m_probeNext)) {
            // A page of another kind of device (the record schedule of cameras or of recorders).
            m_unanswered.insert(m_probeNext);
            if (!f.tabOf)
                m_pNav->setRowHidden(rowOfForm(m_probeNext), true);
        } else if (f.group || f.replaces) {
            // Only pages of a group, and pages that replace an older one, are asked. The others
            // this kind of device offers stay in the list unchecked.
            break;
        }
        ++m_probeNext;
    }
    // The check ends after the last page, and also when the device has gone. The index -1 marks
    // that no check is running.
    if (m_probeNext < 0 || m_probeNext >= forms().size() || !m_pDevice || !m_pDevice->facade()) {
        m_probeNext = -1;
        // A heading goes when none of its pages is left.
        for (int row = 0; row < m_rowForm.size(); ++row) {
            if (m_rowForm.at(row) >= 0)
                continue;
            bool any = false;
            // A heading's pages reach to the next heading or the end of the list; one visible page
            // is enough to keep it.
            for (int r = row + 1; r < m_rowForm.size() && m_rowForm.at(r) >= 0; ++r)
                any = any || !m_pNav->isRowHidden(r);
            m_pNav->setRowHidden(row, !any);
        }
        return;
    }
    // saveOnly holds the number of the page this one goes with. That page has to stand earlier in
    // forms(), as only pages already checked are in m_answered.
    if (const int with = forms().at(m_probeNext).saveOnly) {
        // Nothing to ask: shown where the device answered the page it goes with.
        bool answered = false;
        for (int i = 0; i < forms().size(); ++i)
            answered = answered || (forms().at(i).page == with && m_answered.contains(i));
        probed(m_probeNext, answered ? 0 : -1);
        return;
    }
    if (!m_pProbe) {
        auto* probe = new AnswerProbe(nullptr);
        probe->done = [this](int tag, int result, const QByteArray& data) {
            // An answer with another tag is ignored. An empty array counts as "no such page" and
            // is turned into -1, the result that makes probed() try the fallback and otherwise
            // hide the row.
            if (tag == m_probeTag)
                probed(m_probeNext, result == 0 ? (data.trimmed() == "[]" ? -1 : 0) : result);
        };
        m_pProbe = probe;
    }
    // The counter is shared with the view's own requests, so the two never use the same tag. The
    // answer goes to the probe and leaves m_pending alone, which lets the operator work during the
    // check.
    m_probeTag = m_nextTag++ * 10 + kKindQuery;
    m_pDevice->facade()->queryParam(requestOf(forms().at(m_probeNext), kQueryAll, pageIdOf(m_probeNext)), m_probeTag,
                                    m_pProbe);
}

// Reads, saves and the background check take the page number from here, so once a form has moved
// to its fallback, its save goes to the page that answered. An index out of range gives 0.
int ZtParamView::pageIdOf(int form) const
{
    if (form < 0 || form >= forms().size())
        return 0;
    const Form& f = forms().at(form);
    return f.fallback && m_fallback.contains(form) ? f.fallback : f.page;
}

void ZtParamView::probed(int form, int result)
{
    // A device without the page may have its older one.
    if (result == -1 && forms().at(form).fallback && !m_fallback.contains(form)) {
        // The form is noted as using its fallback and m_probeNext stays put, so the same form is
        // asked again under the older number. A second -1 finds the note and is taken as final.
        m_fallback.insert(form);
        probeNext();
        return;
    }
    // A refused right keeps the page: the device has it.
    if (result == 0 || result == -18)
        m_answered.insert(form);
    else
        m_unanswered.insert(form);
    if (m_unanswered.contains(form) && !forms().at(form).tabOf)
        m_pNav->setRowHidden(rowOfForm(form), true);
    // A page that replaces an older one starts hidden. Once it has answered, it is shown and the
    // row of the older page goes, so the list never offers both.
    if (const int older = forms().at(form).replaces; older && m_answered.contains(form)) {
        m_pNav->setRowHidden(rowOfForm(form), false);
        for (int i = 0; i < forms().size(); ++i)
            if (forms().at(i).page == older && !forms().at(i).tabOf)
                m_pNav->setRowHidden(rowOfForm(i), true);
    }
    if (m_page >= 0)
        updateTabs();
    // Continues behind the form just filed. A page that needed no request comes through here as
    // well, so the check goes on without an event in between.
    m_probeNext = form + 1;
    probeNext();
}

void ZtParamView::showBackup()
{
    // takeAt() only detaches the layout item, so the item and its widget are both deleted here.
    // For a row with a label, label and field are separate items.
    while (QLayoutItem* item = m_pFormLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The map's pointers are dead once the rows are deleted; takeEdits() must not find them.
    m_editors.clear();
    m_records = QJsonArray();
    m_shownChannel = -1;
    {
        // Clearing the list unblocked would call channelChanged(), which rebuilds the form for a
        // record that no longer exists.
        const QSignalBlocker b(m_pChannel);
        m_pChannel->clear();
    }
    m_pMessage->clear();
    // The file is the device's own blob: its accounts travel as the device wrote them.
    auto* note = new QLabel(LoadStringFromID(6127), m_pForm);
    note->setWordWrap(true);
    auto* ex = new QPushButton(LoadStringFromID(6121), m_pForm);
    ex->setObjectName(QStringLiteral("paramExport"));
    auto* im = new QPushButton(LoadStringFromID(6122), m_pForm);
    im->setObjectName(QStringLiteral("paramImport"));
    connect(ex, &QPushButton::clicked, this, &ZtParamView::exportConfig);
    connect(im, &QPushButton::clicked, this, &ZtParamView::importConfig);
    m_pFormLayout->addRow(note);
    m_pFormLayout->addRow(ex);
    m_pFormLayout->addRow(im);
}

void ZtParamView::showSaveOnly()
{
    // The record starts zeroed: every key of the form at 0, nothing chosen.
    QJsonObject rec;
    // Files start as empty texts, because save() counts the non-empty texts of files that go
    // together; every other key starts as the number 0.
    for (const Key& k : forms().at(m_page).keys)
        setValue(rec, k.key, k.editor == Editor::File ? QJsonValue(QString()) : QJsonValue(0));
    // The last page's answer is dropped so that none of its members get into this page's save.
    m_answer = QJsonObject();
    m_records = QJsonArray{rec};
    m_dirty = false;
    {
        const QSignalBlocker b(m_pChannel);
        m_pChannel->clear();
        // A single entry makes the current channel 0, the index of the only record.
        m_pChannel->addItem(LoadStringFromID(forms().at(m_page).title));
    }
    m_pMessage->clear();
    m_shownChannel = -1;
    showRecord(0);
}

// These pages are separate widgets that talk to the device by themselves. m_records stays empty,
// so save() has nothing to send, and their requestFinished signal is passed on as the view's own.
void ZtParamView::showOwn(const Form& f)
{
    while (QLayoutItem* item = m_pFormLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_editors.clear();
    m_records = QJsonArray();
    m_shownChannel = -1;
    {
        const QSignalBlocker b(m_pChannel);
        m_pChannel->clear();
    }
    m_pMessage->clear();
    if (f.own == 1) {
        auto* ipc = new ZtIpcChannelForm(m_pDevice, m_pForm);
        connect(ipc, &ZtIpcChannelForm::requestFinished, this, &ZtParamView::requestFinished);
        m_pFormLayout->addRow(ipc);
        ipc->reload();
    } else if (f.own == 3) {
        auto* log = new ZtDevLogForm(m_pDevice, m_pForm);
        connect(log, &ZtDevLogForm::requestFinished, this, &ZtParamView::requestFinished);
        m_pFormLayout->addRow(log);
    } else if (f.own == 4) {
        auto* tours = new ZtPtzTourForm(m_pDevice, m_pForm);
        connect(tours, &ZtPtzTourForm::requestFinished, this, &ZtParamView::requestFinished);
        m_pFormLayout->addRow(tours);
        tours->reload();
    } else if (f.own == 2) {
        auto* status = new ZtRecStatusForm(m_pDevice, m_pForm);
        connect(status, &ZtRecStatusForm::requestFinished, this, &ZtParamView::requestFinished);
        m_pFormLayout->addRow(status);
        status->reload();
    }
    // An own page never reaches the end of event(), where the check is started otherwise. Without
    // this, a view opened on such a page would not learn which pages the device has.
    if (!m_probed) {
        // Which pages of the groups the device has: asked once, one at a time.
        m_probed = true;
        m_probeNext = 0;
        probeNext();
    }
}

void ZtParamView::exportConfig()
{
    if (m_pending)
        return;
    // The flag tells the chooser whether a file is to be written (true) or read (false). An empty
    // name means cancelled, and nothing is sent.
    const QString file = s_chooseFile ? s_chooseFile(this, true)
                                      : QFileDialog::getSaveFileName(this, LoadStringFromID(6121), QString());
    if (!file.isEmpty())
        backupRequest(true, file);
}

void ZtParamView::importConfig()
{
    if (m_pending)
        return;
    const QString file = s_chooseFile ? s_chooseFile(this, false)
                                      : QFileDialog::getOpenFileName(this, LoadStringFromID(6122), QString());
    if (!file.isEmpty())
        backupRequest(false, file);
}

// For /tmp/a/cfg.bin an export sends the path /tmp/a and the name cfg.bin, an import the path
// /tmp/a/cfg.bin and the same name.
void ZtParamView::backupRequest(bool save, const QString& file)
{
    if (m_page < 0 || m_pending || !m_pDevice || !m_pDevice->facade())
        return;
    const QFileInfo info(file);
    // An export names the folder and the file; an import the file and the name it carries.
    const QJsonObject data{{QStringLiteral("filePath"), save ? info.absolutePath() : info.absoluteFilePath()},
                           {QStringLiteral("fileName"), info.fileName()}};
    const QString text = QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
    const int page = forms().at(m_page).page;
    // The direction goes into the tag, because event() has to choose between the texts for export
    // and import and the answer does not say which it was.
    m_pending = m_nextTag++ * 10 + (save ? kKindExport : kKindImport);
    m_pMessage->clear();
    busy(true);
    // An export is a query with the file text inside the request; an import is a write with the
    // file text as the separate data argument.
    if (save) {
        const QJsonObject req{{QStringLiteral("message"), page}, {QStringLiteral("type"), 900}, {QStringLiteral("data"), text}};
        m_pDevice->facade()->queryParam(QString::fromUtf8(QJsonDocument(req).toJson(QJsonDocument::Compact)), m_pending, this);
    } else {
        const QJsonObject req{{QStringLiteral("message"), page}, {QStringLiteral("type"), kSaveAll}, {QStringLiteral("data"), QString()}};
        m_pDevice->facade()->setParam(QString::fromUtf8(QJsonDocument(req).toJson(QJsonDocument::Compact)), text, m_pending, this);
    }
}

void ZtParamView::refresh()
{
    if (!askLeave())
        return;
    m_dirty = false;
    query(kQueryAll);
}

void ZtParamView::defaults()
{
    // The defaults fill the form; nothing is saved until Save.
    query(kQueryDefaults);
}

void ZtParamView::query(int type)
{
    // One request at a time: while another is pending the call does nothing, and that one's answer
    // will not start this query.
    if (m_page < 0 || m_pending || !m_pDevice || !m_pDevice->facade())
        return;
    // The digits 2 and 1 are kKindDefaults and kKindQuery; event() compares against 2 as well when
    // it fills the form.
    m_pending = m_nextTag++ * 10 + (type == kQueryDefaults ? 2 : 1);
    m_pMessage->clear();
    busy(true);
    m_pDevice->facade()->queryParam(requestOf(forms().at(m_page), type, pageIdOf(m_page)), m_pending, this);
}

void ZtParamView::save()
{
    // Empty records mean the page was never read with success, so there is nothing that could be
    // written back.
    if (m_page < 0 || m_pending || !m_pDevice || !m_pDevice->facade() || m_records.isEmpty())
        return;
    const Form& f = forms().at(m_page);
    if (f.readOnly)
        return;
    // The editors on screen are collected first. Every check below works on this copy, and a
    // refusal leaves the edits in the form.
    QJsonArray all = editedRecords();
    if (!f.channelKey.isEmpty())
        for (int i = 0; i < all.size(); ++i) {
            // Every record is stamped with the channel chosen in the combo box, the way this
            // page's save names its channel.
            QJsonObject rec = all.at(i).toObject();
            rec[f.channelKey] = currentChannel();
            all[i] = rec;
        }
    // One save writes the PPPoE texts or the mobile and Wi-Fi ones, never both.
    if (m_editedGroups.contains(1) && (m_editedGroups.contains(2) || m_editedGroups.contains(3))) {
        // editedRecords() has just filled the set of edited groups. Groups 2 and 3 may go
        // together; group 1 with either of them is refused before anything is sent.
        showMessage(9953);
        return;
    }
    // Two enabled linkage rows moving one PTZ channel to different presets.
    bool rows = false;
    for (const Key& k : f.keys)
        rows = rows || k.editor == Editor::PtzRows;
    if (rows && ptzRowsClash(all) >= 0) {
        showMessage(9951);
        return;
    }
    // Files that go together: some chosen without the others sends nothing.
    if (!f.together.isEmpty()) {
        // With three files that belong together, none or all three may go; one or two are refused
        // with the form's own message.
        int chosen = 0;
        for (const QString& key : f.together)
            if (!valueOf(all.at(0).toObject(), key).toString().isEmpty())
                ++chosen;
        if (chosen && chosen < f.together.size()) {
            showMessage(f.togetherText);
            return;
        }
    }
    // A question the operator declines sends nothing.
    if (f.confirmSave && !ask(f.confirmSave))
        return;
    // For these forms the save has two steps: the records wait in m_toSave while page 708 is read,
    // and event() sends them once the overview is there and no warning is declined.
    if (f.group == kSmartGroup) {
        // What the device has switched on is read first: the save may go over its limits.
        m_toSave = all;
        const QJsonObject req{{QStringLiteral("message"), 708}, {QStringLiteral("type"), kQueryAll},
                              {QStringLiteral("data"), QString()}};
        m_pending = m_nextTag++ * 10 + kKindIntellCheck;
        m_pMessage->clear();
        busy(true);
        m_pDevice->facade()->queryParam(QString::fromUtf8(QJsonDocument(req).toJson(QJsonDocument::Compact)), m_pending, this);
        return;
    }
    send(all);
}

void ZtParamView::send(const QJsonArray& all)
{
    const Form& f = forms().at(m_page);
    const QJsonObject req{{QStringLiteral("message"), pageIdOf(m_page)},
                          {QStringLiteral("type"), kSaveAll},
                          {QStringLiteral("data"), QString()}};
    m_pending = m_nextTag++ * 10 + kKindSave;
    m_pMessage->clear();
    busy(true);
    // For pages saved as an object the answer as read is the base and only its list is replaced,
    // so the other members go back as they came. On other pages this value is not used.
    QJsonObject whole = m_answer;
    whole[f.listKey] = all;
    // The first match decides: flat day arrays, then the single record as an object, then the
    // whole answer with its list, and otherwise the plain array of records.
    const QJsonDocument data = f.saveDayArrays  ? QJsonDocument(dayArrays(f, all))
                               : f.single         ? QJsonDocument(all.at(0).toObject())
                               : f.saveAsObject ? QJsonDocument(whole)
                                                : QJsonDocument(all);
    m_pDevice->facade()->setParam(QString::fromUtf8(QJsonDocument(req).toJson(QJsonDocument::Compact)),
                                  QString::fromUtf8(data.toJson(QJsonDocument::Compact)), m_pending, this);
}

void ZtParamView::restoreColours()
{
    // The question stands last, so it is not asked when the request could not be sent anyway.
    if (m_page < 0 || m_pending || !m_pDevice || !m_pDevice->facade() || !ask(8060))
        return;
    // The one-channel save changes the record its own query read: read it first.
    const QJsonObject req{{QStringLiteral("message"), forms().at(m_page).page},
                          {QStringLiteral("type"), currentChannel()},
                          {QStringLiteral("data"), QString()}};
    m_pending = m_nextTag++ * 10 + kKindRestoreRead;
    m_pMessage->clear();
    busy(true);
    m_pDevice->facade()->queryParam(QString::fromUtf8(QJsonDocument(req).toJson(QJsonDocument::Compact)), m_pending, this);
}

// Pairs with m_pending: each request sets the tag and turns this on, and event() or giveUpRead()
// turns it off.
void ZtParamView::busy(bool on)
{
    if (on) {
        // The dialog is made on first use and then only shown and hidden; it is a child of the
        // view and goes with it.
        if (!m_pWait) {
            m_pWait = new WaitingDialog(this, 1);
            m_pWait->setObjectName(QStringLiteral("paramBusy"));
        }
        m_pWait->Start();
        m_pWait->show();
    } else if (m_pWait) {
        m_pWait->Stop();
        m_pWait->hide();
    }
    // Save may be disabled again by showRecord(), which locks channels that do not hold the
    // analysis engine.
    m_pSave->setEnabled(!on);
    m_pRefresh->setEnabled(!on);
    m_pDefaults->setEnabled(!on);
}

void ZtParamView::showMessage(int text)
{
    m_pMessage->setText(LoadStringFromID(text));
}

// Takes the device's answers. The last digit of the tag selects the branch; branches that start a
// follow-up request return without requestFinished, so the signal comes once the whole chain has
// ended.
bool ZtParamView::event(QEvent* e)
{
    const int t = int(e->type());
    if (t != DevEvent_QueryParam && t != DevEvent_SetParam)
        return QWidget::event(e);
    auto* d = static_cast<QDevDataEvent*>(e);
    if (d->GetFirst() != m_pending)
        return true; // an answer of a request this view gave up
    const int kind = m_pending % 10;
    // Cleared before the answer is handled, because the branches below start new requests, and
    // those are refused while a tag is set.
    m_pending = 0;
    busy(false);
    const int result = d->GetSecond();
    if (kind == kKindIntellCheck) {
        // The waiting records are moved out first, so a declined warning leaves nothing behind for
        // a later answer to send.
        const QJsonArray all = m_toSave;
        m_toSave = QJsonArray();
        // Without the overview the save goes as before; a warning declined sends nothing.
        const int warning = result == 0 ? intellWarning(QJsonDocument::fromJson(QByteArray(d->GetData() ? d->GetData() : "")).array(), all) : 0;
        if (warning && !ask(warning)) {
            emit requestFinished();
            return true;
        }
        send(all);
        // No signal here: the answer to the save just sent will give it.
        return true;
    }
    if (kind == kKindPirSensors) {
        // Channels whose PIR record says they have a sensor; none when the device does not answer.
        m_pirRead = true;
        // The flag above is set for a failed read too, so the sensors are asked for once and not
        // again with each page.
        m_pirChannels.clear();
        const QJsonArray pir = result == 0 ? QJsonDocument::fromJson(QByteArray(d->GetData() ? d->GetData() : "")).array() : QJsonArray();
        // The position in the array is the channel number.
        for (int i = 0; i < pir.size(); ++i)
            if (pir.at(i).toObject().value(QStringLiteral("PIRFlag")).toInt() != 0)
                m_pirChannels.insert(i);
        if (m_page >= 0 && m_shownChannel >= 0) {
            // The form is rebuilt because the list of choices depends on the sensors. Edits are
            // collected first, since the rebuild deletes the editors holding them.
            takeEdits();
            const int c = m_shownChannel;
            m_shownChannel = -1;
            showRecord(c);
        }
        emit requestFinished();
        return true;
    }
    if (kind == kKindFaceDefaults) {
        const QJsonArray got = result == 0 ? QJsonDocument::fromJson(QByteArray(d->GetData() ? d->GetData() : "")).array() : QJsonArray();
        const int c = currentChannel();
        if (got.isEmpty() || c < 0 || c >= m_records.size()) {
            showMessage(6083);
        } else {
            takeEdits();
            QJsonObject rec = m_records.at(c).toObject();
            // One record per channel or a single one for all both work: for channel 3 and one
            // record, min(3, 0) takes record 0.
            const QJsonObject def = got.at(qMin(c, got.size() - 1)).toObject();
            for (const char* k : {"RollRange", "PitchRange", "YawRange", "BlurStage"})
                rec[QLatin1String(k)] = def.value(QLatin1String(k));
            m_records[c] = rec;
            m_dirty = true;
            m_shownChannel = -1;
            showRecord(c);
        }
        emit requestFinished();
        return true;
    }
    // The answer's data is not used; what counts is that the read succeeded, after which the write
    // may follow. A failed read drops to the shared branch below and shows a message.
    if (kind == kKindRestoreRead && result == 0 && m_pDevice && m_pDevice->facade()) {
        // The sun times come from the records held here and travel with the change.
        const QJsonObject rec = m_records.at(currentChannel()).toObject();
        const QJsonObject change{{QStringLiteral("key"), 6},
                                 {QStringLiteral("SunRiseTime"), rec.value(QStringLiteral("SunRiseTime"))},
                                 {QStringLiteral("SunSetTime"), rec.value(QStringLiteral("SunSetTime"))}};
        const QJsonObject req{{QStringLiteral("message"), forms().at(m_page).page},
                              {QStringLiteral("type"), currentChannel()},
                              {QStringLiteral("data"), QString()}};
        m_pending = m_nextTag++ * 10 + kKindRestore;
        busy(true);
        m_pDevice->facade()->setParam(QString::fromUtf8(QJsonDocument(req).toJson(QJsonDocument::Compact)),
                                      QString::fromUtf8(QJsonDocument(change).toJson(QJsonDocument::Compact)), m_pending,
                                      this);
        return true;
    }
    if (kind == kKindExport || kind == kKindImport) {
        const bool ok = result == 0;
        // -18 is the refused right and has its own text for reading and for writing; any other
        // failure shares one text per direction.
        showMessage(result == -18 ? (kind == kKindExport ? 6080 : 6081)
                    : kind == kKindExport ? (ok ? 6123 : 6124)
                                          : (ok ? 6125 : 6126));
        emit requestFinished();
        return true;
    }
    // Two cases arrive here: a read that failed, and the answer to the restore itself, good or
    // bad.
    if (kind == kKindRestoreRead || kind == kKindRestore) {
        if (result == 0 && kind == kKindRestore) {
            m_dirty = false;
            // Read again; the notice stays over the re-read.
            query(kQueryAll);
            // query() clears the message line when it starts, so the notice has to be set after
            // it.
            showMessage(6090);
        } else {
            showMessage(result == -18 ? 6081 : 6082);
        }
        emit requestFinished();
        return true;
    }
    // On failure m_dirty and the records stay as they are, so the operator can press Save again
    // without losing edits.
    if (kind == kKindSave) {
        if (result == 0) {
            m_dirty = false;
            // Read again; the notice stays over the re-read.
            if (forms().at(m_page).saveOnly)
                showSaveOnly();
            else
                query(kQueryAll);
            showMessage(6090);
        } else {
            showMessage(result == -18 ? 6081 : 6082);
        }
        emit requestFinished();
        return true;
    }
    // One more try under the older page number. The form is noted in m_fallback first, so a second
    // -1 ends in the error below and not in a loop. The kind is kept: a query for defaults is
    // repeated as one.
    if (result == -1 && (kind == kKindQuery || kind == kKindDefaults) && forms().at(m_page).fallback &&
        !m_fallback.contains(m_page)) {
        m_fallback.insert(m_page);
        query(kind == kKindDefaults ? kQueryDefaults : kQueryAll);
        return true;
    }
    if (result != 0) {
        // Never zeros as settings: the form stays as it was.
        showMessage(result == -18 ? 6080 : 6083);
        emit requestFinished();
        return true;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(d->GetData() ? d->GetData() : ""));
    const QString listKey = forms().at(m_page).listKey;
    const bool single = forms().at(m_page).single;
    // The answer must have the shape of the page: an object for a single record, an object with an
    // array under listKey, or a bare array. Anything else leaves the form as it was, as a failed
    // read does.
    const bool listed = single ? doc.isObject() : listKey.isEmpty() ? doc.isArray() : doc.object().value(listKey).isArray();
    if (!listed) {
        showMessage(6083);
        emit requestFinished();
        return true;
    }
    // Taken before the channel list is cleared, since clearing loses the index.
    const int keep = currentChannel();
    m_answer = listKey.isEmpty() ? QJsonObject() : doc.object();
    m_records = single ? QJsonArray{doc.object()} : listKey.isEmpty() ? doc.array() : m_answer.value(listKey).toArray();
    m_dirty = kind == 2; // defaults are shown, not saved
    // Defaults are not the device's present state, so nothing is kept from them. intellWarning()
    // then finds empty records and counts each function that is on as newly switched on.
    m_asRead = kind == 2 ? QJsonArray() : m_records;
    // The channel holding the analysis engine is remembered beyond this page. analysisHolder()
    // uses it on smart pages whose records do not name one; if several records carry it, the last
    // counts.
    for (const QJsonValue& r : m_records)
        if (r.toObject().contains(QStringLiteral("AIChannel")))
            m_engineHolder = r.toObject().value(QStringLiteral("AIChannel")).toInt();
    {
        const QSignalBlocker b(m_pChannel);
        m_pChannel->clear();
        const QList<int>& items = forms().at(m_page).items;
        // Such pages hold three blocks of equal length, so 24 records mean 8 channels. The lower
        // limit of 1 keeps inputName() from dividing by zero.
        const int perInput = forms().at(m_page).channelInputs ? qMax(1, m_records.size() / 3) : 0;
        for (int i = 0; i < m_records.size(); ++i)
            m_pChannel->addItem(perInput ? inputName(i, perInput)
                                : single               ? LoadStringFromID(forms().at(m_page).title)
                                : i < items.size()   ? LoadStringFromID(items.at(i))
                                : !forms().at(m_page).itemKeys.isEmpty() ? recordName(i)
                                : m_pDevice      ? m_pDevice->channelDisplayName(i)
                                                 : QString::number(i + 1));
        // The channel chosen before is kept if it still exists: 7 with four records becomes 3. An
        // empty answer leaves the index at -1, and showRecord() then builds no editors.
        m_pChannel->setCurrentIndex(qBound(0, keep, qMax(0, m_records.size() - 1)));
    }
    m_shownChannel = -1;
    showRecord(m_pChannel->currentIndex());
    if (kind == 2)
        showMessage(6092);
    if (!m_probed) {
        // Which pages of the groups the device has: asked once, one at a time.
        m_probed = true;
        m_probeNext = 0;
        probeNext();
    }
    // The sensor read still belongs to opening the page, so requestFinished waits for its answer.
    if (needsPirSensors()) {
        readPirSensors();
        return true;
    }
    emit requestFinished();
    return true;
}

int ZtParamView::currentChannel() const { return m_pChannel->currentIndex(); }

// The first key with a text wins, in the order of itemKeys; a record without any is named by its
// number, from 1.
QString ZtParamView::recordName(int i) const
{
    const QJsonObject rec = m_records.at(i).toObject();
    for (const QString& k : forms().at(m_page).itemKeys)
        if (!rec.value(k).toString().isEmpty())
            return rec.value(k).toString();
    return QString::number(i + 1);
}

QString ZtParamView::inputName(int i, int channels) const
{
    if (i < channels)
        return LoadStringFromID(6138).arg(i + 1);
    // With 8 channels, record 3 is in the first block and becomes input 4. Record 10 is channel 2
    // of the second block, record 20 channel 4 of the third.
    const int ch = i % channels; // the device's names count from channel 0
    return LoadStringFromID(i < 2 * channels ? 6139 : 6140)
        .arg(m_pDevice ? m_pDevice->channelDisplayName(ch) : QString::number(ch + 1));
}

void ZtParamView::channelChanged(int index)
{
    // m_shownChannel still names the old record here, so the edits go to the right place;
    // showRecord() then moves it and deletes the editors.
    takeEdits();
    showRecord(index);
}

// Copies the editors into the record they were built from. Each editor is recognised by its
// properties, class or object name, and the order of the tests matters where one class serves
// several kinds. Only a changed record is put back and marks the view dirty; device-wide values
// are then spread to the other records.
void ZtParamView::takeEdits()
{
    if (m_shownChannel < 0 || m_shownChannel >= m_records.size())
        return;
    QJsonObject rec = m_records.at(m_shownChannel).toObject();
    const QJsonObject before = rec;
    QMap<QString, QJsonValue> everyRecord; // device-wide members edited here
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        QWidget* w = it.value();
        // Labels, buttons, disabled editors and everything under the engine lock carry this mark,
        // so what they show never reaches the record.
        if (w->property("paramReadOnly").toBool())
            continue;
        // Addresses are line edits too. They have to be caught before the general text branch,
        // which would store the typed text in place of the bytes.
        if (w->property("paramAddress").isValid()) {
            // An address that does not parse leaves the device's bytes.
            auto* e = qobject_cast<QLineEdit*>(w);
            QJsonValue v = valueOf(rec, it.key());
            if (e && e->text() != w->property("paramShownText").toString() &&
                addressValue(e->text(), w->property("paramAddress").toInt(), v))
                setValue(rec, it.key(), v);
            continue;
        }
        if (w->property("paramFile").isValid()) {
            const QString path = w->property("paramFile").toString();
            if (!path.isEmpty())
                setValue(rec, it.key(), path);
            continue;
        }
        // Compared with the state noted after filling. A device value of 300 in an editor ending
        // at 255 shows 255; left alone, it is skipped here and the record keeps 300.
        const QVariant shown = w->property("paramShown");
        if (shown.isValid() && shownState(w) == shown)
            continue;
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            const int mask = c->property("paramMask").toInt();
            // Through 64 bits: a mask of 2^31 or more is no int.
            const quint32 was = quint32(qint64(valueOf(rec, it.key()).toDouble()));
            // Only the masked bit moves: 10 with mask 2 and the box off gives 8. The result is
            // stored as a double, which holds every 32-bit value exactly.
            setValue(rec, it.key(),
                     mask ? QJsonValue(double((was & ~quint32(mask)) | (c->isChecked() ? quint32(mask) : 0u)))
                          : QJsonValue(c->isChecked() ? 1 : 0));
        }
        else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // With value 0x35, mask 0x0F and choice 2 the result is 0x32: the upper bits are kept,
            // the lower four replaced.
            const int mask = c->property("paramMask").toInt();
            // With a mask only its bits change; the others stay as the device sent them.
            if (c->currentIndex() >= 0)
                setValue(rec, it.key(),
                         mask ? (valueOf(rec, it.key()).toInt() & ~mask) | (c->currentData().toInt() & mask)
                              : c->currentData().toInt());
        } else if (auto* s = qobject_cast<QSpinBox*>(w))
            setValue(rec, it.key(), s->value());
        else if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) {
            const double d = s->value();
            // Whole numbers are written as integers and the rest as fractions: 2.0 goes out as 2,
            // 2.5 as 2.5.
            setValue(rec, it.key(), d == qRound64(d) && qAbs(d) < 4294967296.0 ? QJsonValue(qint64(qRound64(d))) : QJsonValue(d));
        } else if (auto* r = qobject_cast<ZtRuleEditor*>(w))
            r->writeInto(rec);
        else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Never more than the device's field holds, cut on a whole character.
            const QString t = capUtf8(e->text(), w->property("paramBytes").toInt());
            // The capped text is compared with the record, so an untouched field writes nothing
            // and sets no flag.
            if (t != valueOf(rec, it.key()).toString()) {
                setValue(rec, it.key(), t);
                const QString flag = w->property("paramChangedFlag").toString();
                if (!flag.isEmpty())
                    setValue(rec, flag, 1);
                // One text group goes per save ("curPage"); the lowest edited wins, the mobile one holds the Wi-Fi texts too.
                const int group = w->property("paramSavePage").toInt();
                const int was = rec.value(QStringLiteral("curPage")).toInt();
                // A zero means no group yet. With 3 noted and 2 edited, 2 is stored; with 2 noted
                // and 3 edited, 2 stays.
                if (group && (!was || group < was))
                    rec[QStringLiteral("curPage")] = group;
                if (group)
                    m_editedGroups.insert(group);
            }
        } else if (auto* t = qobject_cast<QTimeEdit*>(w)) {
            // The object is changed in place, so members besides hour and minute keep what the
            // device sent.
            QJsonObject o = valueOf(rec, it.key()).toObject();
            o[QStringLiteral("Hour")] = t->time().hour();
            o[QStringLiteral("Minute")] = t->time().minute();
            setValue(rec, it.key(), o);
        } else if (auto* g = dynamic_cast<AreaGrid*>(w)) {
            // AreaGrid has no Q_OBJECT macro, so qobject_cast cannot tell it apart and
            // dynamic_cast is needed. The detection grid and the mask grid both come through here.
            rec[it.key()] = g->bytes();
        } else if (auto* r = qobject_cast<ZtRectAreaEditor*>(w)) {
            // Only rectangles drawn or moved are written.
            const QStringList names = r->property("paramRectMembers").toStringList();
            const QVector<QRect> rects = r->rects();
            const bool single = r->property("paramSingleRect").toBool();
            for (int i = 0; i < rects.size(); ++i) {
                if (!r->changed(i))
                    continue;
                // Builds the dotted path that setValue() follows: rectangle 2 of "roi" starts with
                // "roi.2.", a single rectangle has no index in between.
                const QString at = single ? it.key() + QLatin1Char('.') : it.key() + QStringLiteral(".%1.").arg(i);
                setValue(rec, at + names.value(0), rects.at(i).x());
                setValue(rec, at + names.value(1), rects.at(i).y());
                setValue(rec, at + names.value(2), rects.at(i).width());
                setValue(rec, at + names.value(3), rects.at(i).height());
            }
        } else if (w->property("paramColour").isValid()) {
            // The three components; the fourth byte stays as the device sent it.
            QJsonArray a = valueOf(rec, it.key()).toArray();
            const QColor c = w->property("paramColour").value<QColor>();
            // The array has to hold the three components before they are assigned by index. A
            // fourth byte the device did not send becomes 255.
            while (a.size() < 4)
                a.append(255);
            a[0] = c.red();
            a[1] = c.green();
            a[2] = c.blue();
            setValue(rec, it.key(), a);
        } else if (auto* r = dynamic_cast<ZtParamRectArea*>(w)) {
            rec[it.key()] = r->value();
        } else if (auto* e = qobject_cast<ZtWeekSchedule*>(w)) {
            // Only the kinds edited: each day's two keys, through the record codec's split.
            const QStringList kinds = e->property("paramWeekKinds").toStringList();
            for (int j = 0; j < kinds.size(); ++j) {
                if (!e->changed(j))
                    continue;
                // The entry was joined in showRecord() as the member's name, its low key and its
                // high key, and has to be split in that order.
                const QStringList names = kinds.at(j).split(QLatin1Char('|'));
                QJsonArray days = rec.value(names.value(0)).toArray();
                for (int d = 0; d < days.size() && d < ZtWeekSchedule::kDays; ++d) {
                    QJsonObject o = days.at(d).toObject();
                    const quint64 cells = e->week(j)[size_t(d)];
                    // A day's cells are split into two numbers. A double carries any 32-bit value
                    // exactly, where a signed int ends at 2^31 - 1.
                    o[names.value(1)] = double(parampage::dayLo(cells));
                    o[names.value(2)] = double(parampage::dayHi(cells));
                    days[d] = o;
                }
                rec[names.value(0)] = days;
                // Noted now and spread after the loop, once this record itself is finished.
                if (e->property("paramDeviceWide").toBool())
                    everyRecord.insert(names.value(0), days);
            }
        } else if (auto* p = qobject_cast<ZtPolygonEditor*>(w)) {
            // Only a moved polygon is written.
            if (p->changed())
                rec[it.key()] = p->value();
        } else if (w->objectName() == QLatin1String("paramPtzActions")) {
            // Only the channels shown change; the rest stay as the device sent them.
            for (int t = 0; t < 3; ++t) {
                QJsonArray table = rec.value(QLatin1String(kPtzTables[t])).toArray();
                // The boxes are found by the names showRecord() gave them. A channel without a box
                // gives null, and its entry stays.
                for (int c = 0; c < table.size(); ++c)
                    if (auto* sp = w->findChild<QSpinBox*>(QStringLiteral("paramPtz%1_%2").arg(t).arg(c)))
                        table[c] = sp->value();
                rec[QLatin1String(kPtzTables[t])] = table;
            }
            // An enable byte changes only where its box was turned.
            QJsonArray on = rec.value(QStringLiteral("AlarmLinkPtzEnable")).toArray();
            for (int c = 0; c < on.size(); ++c)
                if (auto* b = w->findChild<QCheckBox*>(QStringLiteral("paramPtzOn_%1").arg(c)))
                    if (b->isChecked() != (on.at(c).toInt() != 0))
                        on[c] = b->isChecked() ? 1 : 0;
            if (rec.contains(QStringLiteral("AlarmLinkPtzEnable")))
                rec[QStringLiteral("AlarmLinkPtzEnable")] = on;
        } else if (w->objectName().startsWith(QLatin1String("paramBits_")) && w->property("paramWord").toBool()) {
            // One 32-bit mask: only the boxes shown change their bits.
            quint32 m = quint32(qint64(valueOf(rec, it.key()).toDouble()));
            for (QCheckBox* b : w->findChildren<QCheckBox*>()) {
                // The unsigned 1 matters for bit 31, which a signed int cannot hold as a positive
                // number.
                const quint32 bit = 1u << b->property("paramBit").toInt();
                m = b->isChecked() ? (m | bit) : (m & ~bit);
            }
            setValue(rec, it.key(), double(m));
        } else if (w->objectName().startsWith(QLatin1String("paramBits_"))) {
            QJsonArray bytes = valueOf(rec, it.key()).toArray();
            for (QCheckBox* b : w->findChildren<QCheckBox*>()) {
                // Box 10 is bit 2 of byte 1, so it sets or clears the value 4 there. Boxes beyond
                // the bytes sent are passed over.
                const int c = b->property("paramBit").toInt();
                if (c / 8 >= bytes.size())
                    continue;
                const int was = bytes.at(c / 8).toInt();
                bytes[c / 8] = b->isChecked() ? (was | (1 << (c % 8))) : (was & ~(1 << (c % 8)));
            }
            setValue(rec, it.key(), bytes);
        }
        else if (w->objectName() == QLatin1String("paramPtzRows")) {
            // Rows shown are written back; the others keep what the device sent.
            QJsonArray en = rec.value(QStringLiteral("AlarmLinkPtzEnable")).toArray();
            QJsonArray chn = rec.value(QStringLiteral("AlarmLinkagePtzChn")).toArray();
            QJsonArray pre = rec.value(QStringLiteral("LinkagePtzPointIndex")).toArray();
            for (int row = 0; row < 4; ++row) {
                auto* e = w->findChild<QCheckBox*>(QStringLiteral("paramPtzEnable%1").arg(row));
                auto* c = w->findChild<QComboBox*>(QStringLiteral("paramPtzChannel%1").arg(row));
                auto* p = w->findChild<QComboBox*>(QStringLiteral("paramPtzPreset%1").arg(row));
                if (!e || !c || !p)
                    continue;
                en[row] = e->isChecked() ? 1 : 0;
                chn[row] = c->currentData().toInt();
                pre[row] = p->currentData().toInt();
            }
            rec[QStringLiteral("AlarmLinkPtzEnable")] = en;
            rec[QStringLiteral("AlarmLinkagePtzChn")] = chn;
            rec[QStringLiteral("LinkagePtzPointIndex")] = pre;
        } else if (w->objectName() == QLatin1String("paramOutputs")) {
            // Elements keep their form: a number, or {"item": number}.
            const QJsonArray old = rec.value(it.key()).toArray();
            QJsonArray a;
            int i = 0;
            // findChildren() gives the boxes in the order they were created, which is the order of
            // the array, so the counter i matches each box with its element.
            for (QCheckBox* b : w->findChildren<QCheckBox*>()) {
                // A box not turned keeps the device's own non-zero code.
                const QJsonValue was = old.at(i).isObject() ? old.at(i).toObject().value(QStringLiteral("item")) : old.at(i);
                // With 7 held, a box still on writes 7 and one turned off writes 0; with 0 held, a
                // box turned on writes 1.
                const int on = b->isChecked() == (was.toInt() != 0) ? was.toInt() : b->isChecked() ? 1 : 0;
                if (old.at(i).isObject()) {
                    QJsonObject o = old.at(i).toObject();
                    o[QStringLiteral("item")] = on;
                    a.append(o);
                } else {
                    a.append(on);
                }
                ++i;
            }
            rec[it.key()] = a;
        }
    }
    // The whole record is compared, so looking at a channel without changing it does not mark the
    // view as edited.
    if (rec != before) {
        m_dirty = true;
        m_records[m_shownChannel] = rec;
    }
    // A device-wide setting edited on one record is the setting of all.
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        // Schedules are left out here because their changes are already in everyRecord; the map
        // key of a schedule editor does not name the members it edits.
        if (!it.value()->property("paramDeviceWide").toBool() || qobject_cast<ZtWeekSchedule*>(it.value()))
            continue;
        const QJsonValue now = valueOf(rec, it.key());
        if (now == valueOf(before, it.key()))
            continue;
        for (int i = 0; i < m_records.size(); ++i) {
            QJsonObject r = m_records.at(i).toObject();
            // Only records that already have the key take the value; the others do not gain a
            // member the device never sent.
            if (!valueOf(r, it.key()).isUndefined()) {
                setValue(r, it.key(), now);
                m_records[i] = r;
            }
        }
    }
    // A device-wide schedule edited on one channel is the schedule of all.
    for (auto e = everyRecord.cbegin(); e != everyRecord.cend(); ++e)
        for (int i = 0; i < m_records.size(); ++i) {
            QJsonObject r = m_records.at(i).toObject();
            if (r.contains(e.key())) {
                r[e.key()] = e.value();
                m_records[i] = r;
            }
        }
}

QJsonArray ZtParamView::editedRecords()
{
    // The set is filled anew by takeEdits(), for the check on groups in save().
    m_editedGroups.clear();
    takeEdits();
    return m_records;
}

// Rebuilds the form for one record. Every key that applies gets an editor filled from the record,
// marked with properties for takeEdits() and entered in m_editors; the extras of certain pages
// follow. Editors are deleted here, so callers that want to keep edits run takeEdits() first. A
// channel of -1 just empties the form.
void ZtParamView::showRecord(int channel)
{
    while (QLayoutItem* item = m_pFormLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_editors.clear();
    m_shownChannel = channel;
    if (m_page < 0 || channel < 0 || channel >= m_records.size())
        return;
    const QJsonObject rec = m_records.at(channel).toObject();
    const Form& form = forms().at(m_page);
    if (!form.presentIf.isEmpty() && valueOf(rec, form.presentIf).toInt() == 0) {
        // The channel lacks what the page sets up: say so, offer no editors.
        auto* l = new QLabel(LoadStringFromID(form.absentText), m_pForm);
        l->setObjectName(QStringLiteral("paramAbsent"));
        m_pFormLayout->addRow(l);
        return;
    }
    const int deviceChannels = m_pDevice ? m_pDevice->m_ChannelNum : 0;
    for (const Key& k : form.keys) {
        if (!shownFor(k, rec))
            continue;
        // The number of positions follows from the channel count and the chosen layout; keys for
        // positions beyond it get no row.
        if (k.position >= 0 &&
            k.position >= zeroChannelPositions(deviceChannels, rec.value(QStringLiteral("SplitMode")).toInt()))
            continue;
        // Without a known channel count (0) nothing is left out.
        if (k.channel >= 0 && deviceChannels > 0 && k.channel >= deviceChannels)
            continue;
        QWidget* w = nullptr;
        const QJsonValue v = valueOf(rec, k.key);
        switch (k.editor) {
        case Editor::Text:
        case Editor::Password: {
            auto* e = new QLineEdit(v.toString(), m_pForm);
            e->setProperty("paramBytes", k.bytes);
            if (!k.changedFlag.isEmpty())
                e->setProperty("paramChangedFlag", k.changedFlag);
            // The field's UTF-8 bytes cap the text as it is typed, too.
            connect(e, &QLineEdit::textEdited, e, [e] {
                // setText() does not emit textEdited, so putting back the shortened text does not
                // call this again.
                const QString capped = capUtf8(e->text(), e->property("paramBytes").toInt());
                if (capped != e->text())
                    e->setText(capped);
            });
            if (k.editor == Editor::Password)
                e->setEchoMode(QLineEdit::Password);
            if (k.savePage)
                e->setProperty("paramSavePage", k.savePage);
            w = e;
            break;
        }
        case Editor::Address: {
            // The text shown is stored beside the editor: takeEdits() parses an address only when
            // the text differs from this one.
            const QString shown = addressText(v, k.bytes);
            auto* e = new QLineEdit(shown, m_pForm);
            e->setProperty("paramAddress", k.bytes);
            e->setProperty("paramShownText", shown);
            w = e;
            break;
        }
        case Editor::File: {
            // Only a file the operator picks here goes into the save.
            w = new QWidget(m_pForm);
            w->setObjectName(QStringLiteral("paramFile_") + k.key);
            // An empty string is still a valid property. isValid() therefore marks the widget as a
            // file editor, while the empty text says that nothing was picked.
            w->setProperty("paramFile", QString());
            auto* l = new QHBoxLayout(w);
            l->setContentsMargins(0, 0, 0, 0);
            auto* path = new QLabel(w);
            path->setObjectName(QStringLiteral("paramFilePath"));
            auto* pick = new QPushButton(LoadStringFromID(8780), w);
            pick->setObjectName(QStringLiteral("paramFilePick_") + k.key);
            l->addWidget(path, 1);
            l->addWidget(pick);
            connect(pick, &QPushButton::clicked, w, [this, w, path, label = k.label] {
                const QString file = s_chooseFile ? s_chooseFile(this, false)
                                                  : QFileDialog::getOpenFileName(this, LoadStringFromID(label), QString());
                if (file.isEmpty())
                    return;
                w->setProperty("paramFile", file);
                path->setText(QFileInfo(file).fileName());
                m_dirty = true;
            });
            break;
        }
        case Editor::OutputBits:
        case Editor::ChannelBits: {
            // One box per channel (or local alarm output): bit c % 8 of byte c / 8; the other bits stay.
            const bool outputs = k.editor == Editor::OutputBits;
            // A number is one 32-bit mask of the device's first 32 channels.
            const bool word = v.isDouble();
            // Where the number of boxes comes from: up to 16 alarm outputs and up to 32 bits of a
            // number as the login reports them, up to 256 channels for a single record, a third of
            // the records on pages with three blocks, and otherwise one per record.
            const int channels = outputs ? qBound(0, loginValue("AlarmOutNum"), 16)
                                 : word ? qBound(0, loginValue("ChannelNum"), 32)
                                 : form.single ? qBound(0, loginValue("ChannelNum"), 256)
                                 : form.channelInputs ? m_records.size() / 3 : m_records.size();
            if (channels <= 0)
                continue; // a device without alarm outputs
            w = new QWidget(m_pForm);
            w->setObjectName(QStringLiteral("paramBits_") + k.key);
            w->setProperty("paramWord", word);
            auto* g = new QGridLayout(w);
            g->setContentsMargins(0, 0, 0, 0);
            const QJsonArray bytes = word ? QJsonArray() : v.toArray();
            const quint32 mask = quint32(qint64(v.toDouble()));
            // A byte array also limits the boxes: two bytes give at most 16, since further bits
            // would have no place to be stored.
            for (int c = 0; c < channels && (word || c / 8 < bytes.size()); ++c) {
                auto* b = new QCheckBox(outputs ? QString::number(c + 1)
                                        : m_pDevice ? m_pDevice->channelDisplayName(c) : QString::number(c + 1),
                                        w);
                b->setProperty("paramBit", c);
                b->setChecked(word ? ((mask >> c) & 1) : ((bytes.at(c / 8).toInt() >> (c % 8)) & 1));
                g->addWidget(b, c / 4, c % 4);
            }
            break;
        }
        case Editor::PtzActions: {
            // Per channel the preset, patrol and pattern the alarm calls (0 none).
            const int channels = form.channelInputs ? m_records.size() / 3 : m_records.size();
            w = new QWidget(m_pForm);
            w->setObjectName(QStringLiteral("paramPtzActions"));
            auto* g = new QGridLayout(w);
            g->setContentsMargins(0, 0, 0, 0);
            const int heads[] = {6179, 6180, 6181};
            for (int t = 0; t < 3; ++t)
                g->addWidget(new QLabel(LoadStringFromID(heads[t]), w), 0, t + 1);
            // The enable bytes, one per channel as far as the record has them.
            const QJsonArray on = rec.value(QStringLiteral("AlarmLinkPtzEnable")).toArray();
            g->addWidget(new QLabel(LoadStringFromID(6010), w), 0, 4);
            for (int c = 0; c < channels && c < 256; ++c) {
                g->addWidget(new QLabel(m_pDevice ? m_pDevice->channelDisplayName(c) : QString::number(c + 1), w), c + 1, 0);
                // The enable array may be shorter than the channel list; channels beyond it get
                // spin boxes but no enable box, and takeEdits() then has nothing to look for.
                if (c < on.size()) {
                    auto* b = new QCheckBox(w);
                    b->setObjectName(QStringLiteral("paramPtzOn_%1").arg(c));
                    b->setChecked(on.at(c).toInt() != 0);
                    g->addWidget(b, c + 1, 4);
                }
                for (int t = 0; t < 3; ++t) {
                    auto* sp = new QSpinBox(w);
                    sp->setObjectName(QStringLiteral("paramPtz%1_%2").arg(t).arg(c));
                    sp->setRange(0, 255);
                    sp->setValue(rec.value(QLatin1String(kPtzTables[t])).toArray().at(c).toInt());
                    g->addWidget(sp, c + 1, t + 1);
                }
            }
            break;
        }
        case Editor::AreaRects: {
            // Only the rectangle form of the area (rows 200 to 202) has them.
            const int rows = rec.value(QStringLiteral("MbRow")).toInt();
            if (rows < 200 || rows > 202)
                continue;
            // Of the three rectangle forms only the one marked 200 shows a sensitivity per
            // rectangle.
            w = new ZtParamRectArea(v.toObject(), rows == 200, m_pForm);
            break;
        }
        case Editor::Time: {
            const QJsonObject o = v.toObject();
            // An hour of 24 or a minute of 60 would make QTime invalid, so both are held within
            // the day: 24:60 shows as 23:59.
            auto* t = new QTimeEdit(QTime(qBound(0, o.value(QStringLiteral("Hour")).toInt(), 23),
                                          qBound(0, o.value(QStringLiteral("Minute")).toInt(), 59)),
                                    m_pForm);
            t->setDisplayFormat(QStringLiteral("HH:mm"));
            w = t;
            break;
        }
        case Editor::MaskGrid: {
            const QPair<int, int> grid = maskGridOf(rec);
            w = new AreaGrid(grid.first, grid.second, v.toArray(), m_pForm);
            w->setObjectName(QStringLiteral("paramMaskGrid"));
            // The grid covers the picture: give it the picture's shape.
            w->setMinimumSize(360, 270);
            break;
        }
        case Editor::Restore: {
            auto* b = new QPushButton(LoadStringFromID(k.label), m_pForm);
            b->setObjectName(QStringLiteral("paramRestore"));
            // The button holds no value; the mark makes takeEdits() pass it by.
            b->setProperty("paramReadOnly", true);
            connect(b, &QPushButton::clicked, this, &ZtParamView::restoreColours);
            w = b;
            break;
        }
        case Editor::Status: {
            auto* c = new QCheckBox(m_pForm);
            // The box is on for one particular value: min if it is set, else 1. With min = 2 a
            // value of 1 shows as off.
            c->setChecked(v.toInt() == (k.min ? k.min : 1));
            c->setEnabled(false);
            c->setProperty("paramReadOnly", true);
            w = c;
            break;
        }
        case Editor::Switch: {
            auto* c = new QCheckBox(m_pForm);
            if (k.valueMask) {
                // One bit of the member; its other bits stay as the device sent them.
                c->setProperty("paramMask", k.valueMask);
                // Several switches can edit bits of the same key; the mask in the object name
                // tells their boxes apart.
                c->setObjectName(QStringLiteral("param_%1_%2").arg(k.key).arg(k.valueMask));
            }
            c->setChecked(k.valueMask ? (quint32(qint64(v.toDouble())) & quint32(k.valueMask)) != 0 : v.toInt() != 0);
            w = c;
            break;
        }
        case Editor::Week: {
            // The kinds the record carries and offers ("PageBit"), on one grid.
            QStringList names, keys;
            QList<ZtWeekSchedule::Week> weeks;
            // Each kind has its bit here: 5 (binary 101) offers bits 0 and 2 and hides bit 1. A
            // record without the member offers every kind that has days and is not excluded for
            // this kind of device.
            const int offered = rec.value(QStringLiteral("PageBit")).toInt();
            const bool hinted = rec.contains(QStringLiteral("PageBit"));
            for (const WeekKind& wk : k.kinds) {
                const QJsonArray days = rec.value(wk.key).toArray();
                if (days.isEmpty() || (wk.pageBit >= 0 && hinted && !((offered >> wk.pageBit) & 1)) ||
                    (wk.exceptKind && wk.exceptKind == deviceKind()))
                    continue;
                ZtWeekSchedule::Week week{};
                for (int d = 0; d < days.size() && d < ZtWeekSchedule::kDays; ++d) {
                    const QJsonObject o = days.at(d).toObject();
                    // The low and the high number of a day are joined into one 64-bit mask for the
                    // grid; takeEdits() splits it again with dayLo() and dayHi().
                    week[size_t(d)] = parampage::dayMask(quint32(o.value(wk.lo).toDouble()), quint32(o.value(wk.hi).toDouble()));
                }
                names << LoadStringFromID(wk.label);
                // The three names travel as one text, so takeEdits() can find the members without
                // the form's table.
                keys << wk.key + QLatin1Char('|') + wk.lo + QLatin1Char('|') + wk.hi;
                weeks << week;
            }
            if (names.isEmpty())
                continue;
            auto* e = new ZtWeekSchedule(names, k.exclusive, m_pForm);
            e->setObjectName(QStringLiteral("paramWeek_") + k.key);
            e->setProperty("paramWeekKinds", keys);
            e->setProperty("paramDeviceWide", k.deviceWide);
            for (int j = 0; j < weeks.size(); ++j)
                e->setWeek(j, weeks.at(j));
            w = e;
            break;
        }
        case Editor::Rules: {
            auto* r = new ZtRuleEditor(k.shape, k.key, rec, m_pForm);
            // Only the last picture is kept, so it is used if it belongs to this channel.
            // Otherwise one is asked for in the background and set on the editor when it arrives.
            if (!m_snapshot.isNull() && m_snapshotChannel == channel)
                r->setBackground(m_snapshot);
            else
                fetchSnapshot(channel);
            w = r;
            break;
        }
        case Editor::Decimal: {
            // Tuning values: fractions and the full 32-bit range, as the device keeps them.
            auto* s = new QDoubleSpinBox(m_pForm);
            s->setDecimals(4);
            // Set before the value, because a QDoubleSpinBox ends at 99.99 by default and would
            // clamp what it is given.
            s->setRange(-2147483648.0, 4294967295.0);
            s->setValue(v.toDouble());
            w = s;
            break;
        }
        case Editor::Polygon: {
            // The polygon area of devices that announce one, on their analog channels.
            if (loginValue("PirAreaMode") == 0 || channel >= loginValue("AnalogChNum"))
                continue;
            w = new ZtPolygonEditor(v.toArray(), m_pForm);
            break;
        }
        case Editor::AreaRect: {
            // One rectangle in the frame of the picture the record names.
            const QJsonObject o = v.toObject();
            // A record that names no picture size gets 1920 x 1080 as its frame, so the editor
            // never has an empty one.
            const int fw = rec.value(QStringLiteral("res_w")).toInt(), fh = rec.value(QStringLiteral("res_h")).toInt();
            auto* area = new ZtRectAreaEditor(QSize(fw > 0 ? fw : 1920, fh > 0 ? fh : 1080), m_pForm);
            area->setObjectName(QStringLiteral("paramRectArea_") + k.key);
            area->setProperty("paramRectMembers",
                              QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"), QStringLiteral("h")});
            // Tells takeEdits() to leave the index out of the path, as the key is an object here
            // and not an array.
            area->setProperty("paramSingleRect", true);
            area->setRects({QRect(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                                  o.value(QStringLiteral("w")).toInt(), o.value(QStringLiteral("h")).toInt())});
            w = area;
            break;
        }
        case Editor::Choice: {
            auto* c = new QComboBox(m_pForm);
            // A key inside a member ("AlarmStream.Fps") takes its choices from that member.
            // An entry of an array ("resolution.1") takes them from the record.
            bool entry = false;
            // Tells the two dotted forms apart: the second part of "resolution.1" is a number and
            // sets entry, that of "AlarmStream.Fps" is not.
            k.key.section(QLatin1Char('.'), 1, 1).toInt(&entry);
            const QJsonObject scope = k.key.contains(QLatin1Char('.')) && !entry
                                          ? rec.value(k.key.section(QLatin1Char('.'), 0, 0)).toObject()
                                          : rec;
            // A channel count above 0 is only possible with a device, so m_pDevice needs no check
            // inside.
            if (k.dynamic == Dynamic::MosaicChannel && deviceChannels > 0) {
                // The device's own channels by their names; 255 is the "none" code.
                for (int ch = 0; ch < qMin(deviceChannels, 255); ++ch) {
                    const QString name = m_pDevice->channelDisplayName(ch);
                    c->addItem(name.isEmpty() ? LoadStringFromID(6841).arg(ch + 1) : name, ch);
                }
                c->addItem(LoadStringFromID(6842), 255);
            } else if (k.dynamic != Dynamic::None)
                for (const auto& o : dynamicChoices(k.dynamic, scope, k.index))
                    c->addItem(o.second, o.first);
            else
                for (const auto& o : k.choices) {
                    // The device's own value keeps its name even where the channel lacks the sensor.
                    if (o.first == k.pirValue && !hasPirSensor(channel) && v.toInt() != o.first)
                        continue;
                    c->addItem(LoadStringFromID(o.second), o.first);
                }
            // With a mask only its bits are looked up: 0x35 with mask 0x0F selects the choice 5.
            const int value = k.valueMask ? (v.toInt() & k.valueMask) : v.toInt();
            if (k.valueMask)
                c->setProperty("paramMask", k.valueMask);
            int at = c->findData(value);
            // Without an entry of its own the value would leave the box at its first choice,
            // showing a setting the device does not have.
            if (at < 0) {
                // A value the list does not offer stays as the device has it.
                c->addItem(QString::number(value), value);
                at = c->count() - 1;
            }
            c->setCurrentIndex(at);
            w = c;
            break;
        }
        case Editor::Heading: {
            auto* l = new QLabel(m_pForm);
            QFont bold = l->font();
            bold.setBold(true);
            l->setFont(bold);
            l->setProperty("paramReadOnly", true);
            w = l;
            break;
        }
        case Editor::Colour: {
            auto* b = new QPushButton(m_pForm);
            // Sets the colour as a property before paramShown is noted below, so an unopened
            // colour dialog counts as no change.
            showColour(b, colourOf(v.toArray()));
            connect(b, &QPushButton::clicked, b, [b] {
                const QColor c = QColorDialog::getColor(b->property("paramColour").value<QColor>(), b);
                if (c.isValid())
                    showColour(b, c);
            });
            w = b;
            break;
        }
        case Editor::Rects:
            // Returns a box around several editors, which rectEditor() enters in m_editors one by
            // one.
            w = rectEditor(k, rec);
            break;
        case Editor::Number: {
            auto* s = new QSpinBox(m_pForm);
            s->setRange(k.min, maxFor(k, rec));
            s->setValue(v.toInt());
            w = s;
            break;
        }
        case Editor::Grid: {
            const int rows = rec.value(QStringLiteral("MbRow")).toInt();
            const int cols = rec.value(QStringLiteral("MbCol")).toInt();
            // The rectangle form (rows 200 to 202) has no grid.
            if (rows <= 0 || cols <= 0 || rows >= 200 || rows * cols > 1600)
                continue;
            w = new AreaGrid(rows, cols, v.toArray(), m_pForm);
            break;
        }
        case Editor::Outputs: {
            w = new QWidget(m_pForm);
            w->setObjectName(QStringLiteral("paramOutputs"));
            auto* l = new QHBoxLayout(w);
            l->setContentsMargins(0, 0, 0, 0);
            const QJsonArray a = v.toArray();
            for (int i = 0; i < a.size(); ++i) {
                auto* b = new QCheckBox(QString::number(i + 1), w);
                // Elements come in two forms, a bare number or an object with "item"; takeEdits()
                // writes each back in the form it had.
                const QJsonValue e = a.at(i).isObject() ? a.at(i).toObject().value(QStringLiteral("item")) : a.at(i);
                b->setChecked(e.toInt() != 0);
                l->addWidget(b);
            }
            break;
        }
        case Editor::PtzRows: {
            // Rows 0 to 3: in use, the PTZ channel to move and one of its presets.
            w = new QWidget(m_pForm);
            w->setObjectName(QStringLiteral("paramPtzRows"));
            auto* g = new QGridLayout(w);
            g->setContentsMargins(0, 0, 0, 0);
            const QJsonArray en = rec.value(QStringLiteral("AlarmLinkPtzEnable")).toArray();
            const QJsonArray chn = rec.value(QStringLiteral("AlarmLinkagePtzChn")).toArray();
            const QJsonArray pre = rec.value(QStringLiteral("LinkagePtzPointIndex")).toArray();
            const QJsonArray table = m_answer.value(QStringLiteral("NoChData")).toArray();
            for (int row = 0; row < 4; ++row) {
                auto* e = new QCheckBox(w);
                e->setObjectName(QStringLiteral("paramPtzEnable%1").arg(row));
                e->setChecked(en.at(row).toInt() != 0);
                auto* c = new QComboBox(w);
                c->setObjectName(QStringLiteral("paramPtzChannel%1").arg(row));
                for (int ch = 0; ch < m_records.size(); ++ch)
                    c->addItem(m_pDevice ? m_pDevice->channelDisplayName(ch) : QString::number(ch + 1), ch);
                // A channel number outside the list selects the first entry.
                const int at = c->findData(chn.at(row).toInt());
                c->setCurrentIndex(at >= 0 ? at : 0);
                auto* p = new QComboBox(w);
                p->setObjectName(QStringLiteral("paramPtzPreset%1").arg(row));
                // Rebuilds the preset list for one channel. The data is the preset's number from
                // 1, with 0 for none: a table of [1, 0, 1] offers none, 1 and 3. A preset to keep
                // that is not offered falls back to none.
                auto fill = [p, table](int ch, int keep) {
                    p->clear();
                    p->addItem(LoadStringFromID(6115), 0);
                    const QJsonArray presets = table.at(ch).toArray();
                    for (int k = 0; k < 255 && k < presets.size(); ++k)
                        if (presets.at(k).toInt() != 0)
                            p->addItem(QString::number(k + 1), k + 1);
                    const int i = p->findData(keep);
                    p->setCurrentIndex(i >= 0 ? i : 0);
                };
                fill(c->currentData().toInt(), pre.at(row).toInt());
                // Connected after the first fill, so opening the form keeps the record's preset.
                // When the operator picks another channel it goes back to none, as the old number
                // may not exist there.
                connect(c, QOverload<int>::of(&QComboBox::currentIndexChanged), p,
                        [c, fill] { fill(c->currentData().toInt(), 0); });
                g->addWidget(e, row, 0);
                g->addWidget(c, row, 1);
                g->addWidget(p, row, 2);
            }
            break;
        }
        case Editor::Pem: {
            // Its length only: the text may be a private key.
            auto* l = new QLabel(QString::number(v.toString().toUtf8().size()), m_pForm);
            // The label holds a byte count, not the text. Marked read-only, it is skipped by
            // takeEdits() and the record keeps its content.
            l->setProperty("paramReadOnly", true);
            w = l;
            break;
        }
        default: {
            auto* l = new QLabel(v.toVariant().toString(), m_pForm);
            l->setProperty("paramReadOnly", true);
            w = l;
            break;
        }
        }
        w->setProperty("paramKey", k.key);
        // Noted after the editor is filled, so it is the value as shown, clamped or not, that
        // later tells an edit from a mere display.
        w->setProperty("paramShown", shownState(w));
        if (k.deviceWide)
            w->setProperty("paramDeviceWide", true);
        if (k.readOnly || (k.readOnlyInFirst && channel == 0)) {
            w->setEnabled(false);
            w->setProperty("paramReadOnly", true);
        }
        // Editors that were named above keep that name; takeEdits() recognises some of them by it.
        if (w->objectName().isEmpty())
            w->setObjectName(QStringLiteral("param_") + k.key);
        if (k.editor != Editor::Rects) // its drawing and rows are the editors
            m_editors.insert(k.key, w);
        const QString label = k.labelArg ? LoadStringFromID(k.label).arg(k.labelArg) : LoadStringFromID(k.label);
        if (auto* heading = qobject_cast<QLabel*>(w); heading && k.editor == Editor::Heading) {
            heading->setText(label);
            m_pFormLayout->addRow(heading);
        } else {
            m_pFormLayout->addRow(label, w);
        }
    }
    if (form.page == 706 && !form.readOnly) {
        // The factory limits of the two face modes: only the angle and blur limits are taken.
        auto* row = new QWidget(m_pForm);
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        const int modes[2][2] = {{873, 6491}, {874, 6492}};
        for (const auto& m : modes) {
            auto* b = new QPushButton(LoadStringFromID(m[1]), row);
            b->setObjectName(QStringLiteral("paramFaceDefaults_%1").arg(m[0]));
            // A copy for the lambda, since the loop variable is gone by the time the button is
            // pressed.
            const int kind = m[0];
            connect(b, &QPushButton::clicked, this, [this, kind] { faceDefaults(kind); });
            l->addWidget(b);
        }
        l->addStretch(1);
        m_pFormLayout->addRow(LoadStringFromID(6493), row);
    }
    // One channel holding the device's analysis engine locks the others' analysis forms.
    const int holder = form.group == kSmartGroup ? analysisHolder() : -1;
    if (holder >= 0 && holder != channel) {
        // Disabling alone is not enough: without the mark takeEdits() would still go through these
        // editors.
        for (QWidget* w : m_editors) {
            w->setEnabled(false);
            w->setProperty("paramReadOnly", true);
        }
        for (auto* b : m_pForm->findChildren<QPushButton*>())
            b->setEnabled(false);
        auto* l = new QLabel(LoadStringFromID(6494).arg(m_pDevice ? m_pDevice->channelDisplayName(holder) : QString::number(holder + 1)),
                             m_pForm);
        l->setObjectName(QStringLiteral("paramEngineLock"));
        l->setWordWrap(true);
        m_pFormLayout->insertRow(0, l);
    }
    // Save depends on two things, the engine lock and a running request. Without the second test,
    // a rebuild during a request would enable the button too early.
    m_pSave->setEnabled(!(holder >= 0 && holder != channel) && !m_pending);
    // Resolutions offered by the stream chosen now, not the one the record had.
    for (const Key& k : form.keys) {
        if (k.dynamic != Dynamic::SnapshotResolution)
            continue;
        auto* stream = qobject_cast<QComboBox*>(m_editors.value(QStringLiteral("StreamType")));
        auto* res = qobject_cast<QComboBox*>(m_editors.value(k.key));
        if (!stream || !res)
            continue;
        // The record is captured as it was when the form was built; only the stream type is
        // replaced before the choices are worked out. The resolution box is the context, so the
        // connection ends with it.
        connect(stream, QOverload<int>::of(&QComboBox::currentIndexChanged), res, [stream, res, rec] {
            QJsonObject now = rec;
            now[QStringLiteral("StreamType")] = stream->currentData().toInt();
            const int keep = res->currentData().toInt();
            res->clear();
            for (const auto& o : dynamicChoices(Dynamic::SnapshotResolution, now))
                res->addItem(o.second, o.first);
            // The chosen resolution stays if the new stream offers it too; otherwise the first one
            // is taken.
            res->setCurrentIndex(qMax(0, res->findData(keep)));
        });
    }
    // A layout chosen here shows its own windows (or mosaic positions) at once.
    QSet<QString> layouts;
    for (const Key& k : form.keys) {
        // The switch that decides whether a channel key is shown is itself a layout choice. A set
        // is used because many keys name the same one, which should be connected once.
        if (k.dynamic == Dynamic::MosaicChannel && !k.shownIf.isEmpty())
            layouts.insert(k.shownIf);
        if (k.position >= 0)
            layouts.insert(QStringLiteral("SplitMode"));
    }
    for (const QString& key : layouts) {
        auto* layout = qobject_cast<QComboBox*>(m_editors.value(key));
        if (!layout)
            continue;
        connect(layout, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, page = m_page] {
            // Not from inside the signal of an editor the new form replaces.
            QMetaObject::invokeMethod(this, [this, page] {
                // The call runs later from the event loop, and the operator may have opened
                // another page by then.
                if (m_page != page)
                    return;
                // This puts the new layout into the record first; showRecord() decides from the
                // record which keys to show.
                takeEdits();
                showRecord(m_shownChannel);
            }, Qt::QueuedConnection);
        });
    }
}

// Reads a number from the login answer; without a device, or without the key, it is 0.
int ZtParamView::loginValue(const char* key) const
{
    return m_pDevice ? m_pDevice->m_DevRsp.value(QLatin1String(key)).toInt() : 0;
}

int ZtParamView::deviceKind() const
{
    const double high = m_pDevice ? m_pDevice->m_DevRsp.value(QStringLiteral("HighType")).toDouble() : 0;
    // The kind is the four bits from bit 8 on: 0x312 shifted by 8 is 3. A double is read because
    // the number may be larger than an int; missing or not above zero gives kind 0.
    return high > 0 ? int((quint64(high) >> 8) & 0xF) : 0;
}

bool ZtParamView::offeredHere(int form) const
{
    const Form& f = forms().at(form);
    const int kind = deviceKind();
    // Zero in either member means no restriction. With onlyKind = 2 the page is offered to kind 2
    // alone, with exceptKind = 2 to every kind but 2.
    return (!f.onlyKind || f.onlyKind == kind) && (!f.exceptKind || f.exceptKind != kind);
}

// Builds the drawing area and its rows for an array of rectangles. The area is entered under the
// array's own key and each row's editors under a path such as "roi.0.ROILevel", so takeEdits()
// treats them like any other editor.
QWidget* ZtParamView::rectEditor(const Key& k, const QJsonObject& rec)
{
    const RectSet set = rectSetOf(k, rec);
    const QJsonArray list = valueOf(rec, k.key).toArray();
    auto* box = new QWidget(m_pForm);
    box->setObjectName(QStringLiteral("paramRects_") + k.key);
    box->setProperty("paramReadOnly", true);
    auto* all = new QVBoxLayout(box);
    all->setContentsMargins(0, 0, 0, 0);
    auto* area = new ZtRectAreaEditor(QSize(set.frameWidth, set.frameHeight), box);
    area->setObjectName(QStringLiteral("paramRectArea_") + k.key);
    area->setProperty("paramRectMembers", QStringList{set.x, set.y, set.w, set.h});
    QVector<QRect> rects;
    QVector<bool> on;
    // The number of rows comes from the set, not from the list; entries the list lacks are shown
    // as empty rectangles that are off.
    for (int i = 0; i < set.count; ++i) {
        const QJsonObject o = list.at(i).toObject();
        rects << QRect(o.value(set.x).toInt(), o.value(set.y).toInt(), o.value(set.w).toInt(), o.value(set.h).toInt());
        on << (o.value(set.on).toInt() != 0);
    }
    area->setRects(rects);
    area->setEnabledAreas(on);
    all->addWidget(area);
    m_editors.insert(k.key, area);
    // One row per rectangle: chosen for drawing, on or off, and for a region its quality.
    auto* rows = new QGridLayout;
    all->addLayout(rows);
    const bool roi = k.key == QLatin1String("roi");
    // A record without a usable maximum allows up to 30.
    const int maxFps = rec.value(QStringLiteral("Maxfps")).toInt() > 0 ? rec.value(QStringLiteral("Maxfps")).toInt() : 30;
    QList<QRadioButton*> picks;
    // Names the editor, notes its shown state and enters it. It has to be called after the value
    // is set, or the filling itself would look like an edit.
    auto add = [this](QWidget* e, const QString& key) {
        e->setObjectName(QStringLiteral("param_") + key);
        e->setProperty("paramShown", shownState(e));
        m_editors.insert(key, e);
    };
    for (int i = 0; i < set.count; ++i) {
        const QString at = k.key + QStringLiteral(".%1.").arg(i);
        const QJsonObject o = list.at(i).toObject();
        auto* pick = new QRadioButton(LoadStringFromID(8382).arg(i + 1), box);
        pick->setObjectName(QStringLiteral("paramRectPick_%1_%2").arg(k.key).arg(i));
        pick->setChecked(i == 0);
        // toggled also comes from the button that loses its mark, so only the one now checked
        // selects its rectangle.
        connect(pick, &QRadioButton::toggled, area, [area, i](bool checked) {
            if (checked)
                area->select(i);
        });
        picks << pick;
        rows->addWidget(pick, i, 0);
        auto* enable = new QCheckBox(LoadStringFromID(6010), box);
        enable->setChecked(o.value(set.on).toInt() != 0);
        connect(enable, &QCheckBox::toggled, area, [area, i](bool checked) { area->setArea(i, checked); });
        // The member that switches a rectangle on differs between the sets, so its name comes from
        // the set.
        add(enable, at + set.on);
        rows->addWidget(enable, i, 1);
        if (!roi)
            continue;
        auto* level = new QSpinBox(box);
        level->setRange(1, 6);
        level->setPrefix(LoadStringFromID(8379) + QStringLiteral(" "));
        level->setValue(o.value(QStringLiteral("ROILevel")).toInt());
        add(level, at + QStringLiteral("ROILevel"));
        rows->addWidget(level, i, 2);
        auto* fps = new QSpinBox(box);
        fps->setRange(1, maxFps);
        fps->setPrefix(LoadStringFromID(8380) + QStringLiteral(" "));
        fps->setValue(o.value(QStringLiteral("ROIBgFrameRate")).toInt());
        add(fps, at + QStringLiteral("ROIBgFrameRate"));
        rows->addWidget(fps, i, 3);
        auto* abs = new QCheckBox(LoadStringFromID(8381), box);
        abs->setChecked(o.value(QStringLiteral("IsAbsQp")).toInt() != 0);
        add(abs, at + QStringLiteral("IsAbsQp"));
        rows->addWidget(abs, i, 4);
    }
    // The other direction: a rectangle picked in the drawing moves the radio button. Checking a
    // button already checked emits nothing, so the two connections do not chase each other.
    connect(area, &ZtRectAreaEditor::selectedChanged, box, [picks](int i) {
        if (i >= 0 && i < picks.size())
            picks.at(i)->setChecked(true);
    });
    auto* clear = new QPushButton(LoadStringFromID(8383), box);
    clear->setObjectName(QStringLiteral("paramRectClear_") + k.key);
    connect(clear, &QPushButton::clicked, area, &ZtRectAreaEditor::clearSelected);
    rows->addWidget(clear, set.count, 0);
    rows->setColumnStretch(5, 1);
    return box;
}

// Asks for the sensors at most once per view, and only when the device supports PIR and a key of
// the open page has a choice that depends on it.
bool ZtParamView::needsPirSensors() const
{
    if (m_pirRead || m_page < 0 || !m_pDevice || !m_pDevice->m_pParamWrap || !m_pDevice->m_pParamWrap->isSupportPir())
        return false;
    for (const Key& k : forms().at(m_page).keys)
        if (k.pirValue >= 0)
            return true;
    return false;
}

void ZtParamView::readPirSensors()
{
    const Form* pir = formOf(723);
    // If the read cannot be made it counts as done, and requestFinished is sent here, because
    // event() left the signal to this read.
    if (!pir || m_pending || !m_pDevice->facade()) {
        m_pirRead = true;
        emit requestFinished();
        return;
    }
    m_pending = m_nextTag++ * 10 + kKindPirSensors;
    busy(true);
    m_pDevice->facade()->queryParam(requestOf(*pir, kQueryAll), m_pending, this);
}

// False until the sensor read has been answered. A choice hidden by that appears when event()
// rebuilds the form.
bool ZtParamView::hasPirSensor(int channel) const
{
    return m_pDevice && m_pDevice->m_pParamWrap && m_pDevice->m_pParamWrap->isSupportPir() && m_pirChannels.contains(channel);
}

int ZtParamView::analysisHolder() const
{
    // The records that say it, else what the last smart page that said it read.
    bool said = false;
    for (const QJsonValue& r : m_records) {
        const QJsonValue v = r.toObject().value(QStringLiteral("AIChannel"));
        // A number here means the device has spoken, even if it is 255 or negative; those name no
        // channel, so no one holds the engine then.
        said = said || v.isDouble();
        if (v.isDouble() && v.toInt() >= 0 && v.toInt() < 255)
            return v.toInt();
    }
    // Silent records and records that say "none" differ: the first fall back to the holder
    // remembered from an earlier page, the second give -1.
    return said ? -1 : m_engineHolder;
}

// Returns the text to ask about before saving, or 0 when the save may go without a question. Only
// the current channel is examined, in its state before and after the save.
int ZtParamView::intellWarning(const QJsonArray& overview, const QJsonArray& all) const
{
    const int channel = currentChannel();
    if (channel < 0 || channel >= all.size())
        return 0;
    const QJsonObject now = all.at(channel).toObject();
    // What the device has now: the records as last read (defaults shown are not the device's).
    const QJsonObject before = m_asRead.at(channel).toObject();
    // Cloud uploads: the channels that upload, this one as the save leaves it, against the login's limits.
    const struct { const char* used; const char* mine; const char* limit; } clouds[] = {
        {"CloudVideoIsUsed", "CloudVideoUpload", "MaxCloudVideoUploadNum"},
        {"CloudPictureIsUsed", "CloudPicUpload", "MaxCloudPictureUploadNum"}};
    for (const auto& c : clouds) {
        // The limit matters only if this save turns the upload on; a channel that already
        // uploaded, or one left off, is passed over.
        if (!now.contains(QLatin1String(c.mine)) || now.value(QLatin1String(c.mine)).toInt() == 0 ||
            before.value(QLatin1String(c.mine)).toInt() != 0)
            continue;
        // Starts at 1 for this channel and counts the others that upload. With a limit of 2 and
        // two others already uploading, 3 is over it and the warning is given.
        int users = 1;
        for (int i = 0; i < overview.size(); ++i)
            if (i != channel && overview.at(i).toObject().value(QLatin1String(c.used)).toInt() != 0)
                ++users;
        const int limit = loginValue(c.limit);
        if (users > limit)
            return 6495;
    }
    // A function switched on here while another one already runs on this channel.
    static const QMap<int, int> functionBit{{703, 0}, {566, 1}, {568, 2}, {705, 3}, {706, 4}, {707, 5}};
    const int page = forms().at(m_page).page;
    // The channel may lie beyond the overview, in which case the device's running functions are
    // unknown and no warning is given.
    if (functionBit.contains(page) && channel < overview.size() && now.value(QStringLiteral("ChnSwitch")).toInt() != 0 &&
        before.value(QStringLiteral("ChnSwitch")).toInt() == 0) {
        const quint32 on = quint32(overview.at(channel).toObject().value(QStringLiteral("FunSwitchDisplay")).toDouble());
        // The page's own bit is taken out and 0x3F keeps the six functions of the table. For page
        // 568 (bit 2) and running functions 5, bit 0 is left over, so another function is running.
        if (on & ~(1u << functionBit.value(page)) & 0x3F)
            return 6499;
    }
    return 0;
}

// Asks for the limits of one face mode, named by its number in the request's data. event() copies
// four members of the answer into the current record; nothing is written to the device until Save.
void ZtParamView::faceDefaults(int kind)
{
    if (m_page < 0 || m_pending || !m_pDevice || !m_pDevice->facade())
        return;
    const QJsonObject req{{QStringLiteral("message"), 706}, {QStringLiteral("type"), 900},
                          {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("defaultKind"), kind}})
                                                                         .toJson(QJsonDocument::Compact))}};
    m_pending = m_nextTag++ * 10 + kKindFaceDefaults;
    m_pMessage->clear();
    busy(true);
    m_pDevice->facade()->queryParam(QString::fromUtf8(QJsonDocument(req).toJson(QJsonDocument::Compact)), m_pending, this);
}

void ZtParamView::fetchSnapshot(int channel)
{
    if (!m_pDevice || !m_pDevice->facade() || m_snapshotAsked.contains(channel))
        return;
    // Noted before the answer is there, so rebuilding the form while the picture is on its way
    // does not ask again. A picture that fails is not asked for a second time either.
    m_snapshotAsked.insert(channel);
    // The device's picture of the channel, taken off the main thread (the request waits for the device).
    devBase* dev = m_pDevice->facade();
    // The view's address and the channel are part of the name, so two views, or two channels of
    // one view, do not write to the same file.
    const QString file = QDir::temp().filePath(QStringLiteral("zt_rules_%1_%2.jpg").arg(quintptr(this)).arg(channel));
    QPointer<ZtParamView> self(this);
    QPointer<DeviceIteminfo> device(m_pDevice);
    QThreadPool::globalInstance()->start([self, device, dev, file, channel] {
        const QJsonObject req{{QStringLiteral("picture name"), file}, {QStringLiteral("channel"), channel}};
        const bool ok = device && dev->capturePictureByRemote(QJsonDocument(req).toJson(QJsonDocument::Compact).constData()) >= 0;
        // Goes back to the main thread, where widgets may be touched. qApp is the target because
        // the view may be gone by then; the temporary file is removed in that case as well.
        QMetaObject::invokeMethod(qApp, [self, file, channel, ok] {
            QImage picture;
            if (ok)
                picture.load(file);
            QFile::remove(file);
            if (!self || picture.isNull())
                return;
            // The latest picture replaces the one before, together with its channel, so
            // showRecord() can tell whether it fits.
            self->m_snapshot = picture;
            self->m_snapshotChannel = channel;
            if (self->m_shownChannel == channel)
                for (auto* r : self->m_pForm->findChildren<ZtRuleEditor*>())
                    r->setBackground(picture);
        }, Qt::QueuedConnection);
    });
}
