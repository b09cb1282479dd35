/*
 * Builds and drives the page that sets where local recordings go and that starts or stops
 * scheduled recording. The constructor lays out the widgets, InitWidget fills them and attaches
 * the two models, and CreatConnect wires up the headers and the delegate that InitWidget created,
 * so this order is fixed. A folder picked for a row goes into the shared disk model first;
 * SaveDiskChange later applies the rows and stores the overwrite choice in one step. The static
 * helpers keep no page state, so another dialog can call them on its own widgets.
 */
#include "ztlocalrecmanger.h"

#include "cxmllanguage.h"
#include "localrecoperatmodel.h"
#include "model_msghelper.h"
#include "ztappsettings.h"
#include "ztcheckboxheaderview.h"
#include "ztfiledialog.h"
#include "ztlocaldiskdelegate.h"
#include "ztlocaldiskmng.h"
#include "ztlocalrecdiskmodel.h"
#include "ztxpcombobox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>

// While this is empty, modifyVideoPath opens the real dialog; a function set here replaces the
// dialog for the whole process.
std::function<QString(const QString& start)> ztLocalRecManger::s_pickFolder;

ztLocalRecManger::ztLocalRecManger(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ztLocalRecManger"));
    resize(666, 453);
    auto* v = new QVBoxLayout(this);
    v->setObjectName(QStringLiteral("verticalLayout"));
    v->setSpacing(2);
    v->setContentsMargins(2, 2, 2, 2);
    auto* top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("horizontalLayout"));
    // The expanding spacer takes the spare width and so keeps the overwrite controls at the right
    // edge.
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pLabOverWrite = new QLabel(this);
    m_pLabOverWrite->setObjectName(QStringLiteral("m_pLabOverWrite"));
    m_pComOverWrite = new ZTXPComboBox(this);
    m_pComOverWrite->setObjectName(QStringLiteral("m_pComOverWrite"));
    m_btnSaveDiskInfo = new QPushButton(this);
    top->addWidget(m_pLabOverWrite);
    top->addWidget(m_pComOverWrite);
    top->addWidget(m_btnSaveDiskInfo);
    v->addLayout(top);
    m_pTableDisk = new QTableView(this);
    m_pTableDisk->setObjectName(QStringLiteral("m_pTableDisk"));
    v->addWidget(m_pTableDisk);
    m_pTableRecord = new QTableView(this);
    m_pTableRecord->setObjectName(QStringLiteral("m_pTableRecord"));
    v->addWidget(m_pTableRecord);
    auto* bottom = new QHBoxLayout();
    bottom->setObjectName(QStringLiteral("horizontalLayout_2"));
    bottom->setSpacing(30);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pStartRecord = new QPushButton(this);
    m_pStopRecord = new QPushButton(this);
    bottom->addWidget(m_pStartRecord);
    bottom->addWidget(m_pStopRecord);
    v->addLayout(bottom);
    InitWidget();
    CreatConnect();
}

// Each entry carries its value as item data, and the stored setting is looked up in that data
// instead of being used as an index, because the list can be one entry shorter. The clear() lets
// the method run again on a filled combo.
void ztLocalRecManger::fillOverwrite(ZTXPComboBox* combo)
{
    struct Choice {
        int text, value;
    };
    combo->clear();
    for (const Choice& c : {Choice{1098, -1}, Choice{1099, 0}, Choice{1100, 1}, Choice{1376, 2}, Choice{1101, 3},
                            Choice{1102, 7}, Choice{1103, 14}, Choice{1104, 30}, Choice{1105, 90}, Choice{1106, 180},
                            Choice{1107, 365}}) {
        // With the flag off and 2 still stored, findData returns -1 and the combo shows no choice;
        // storeOverwrite then leaves the stored value alone.
        if (c.value == 2 && !ZTAppSettings::instance()->m_bTwoDayOverwrite)
            continue;
        combo->addItem(LoadStringFromID(c.text), c.value);
    }
    combo->setCurrentIndex(combo->findData(ZTAppSettings::instance()->overwriteIndex.value()));
}

// The view replaces its own horizontal header with the one given, so the section settings have to
// go to `header`.
void ztLocalRecManger::setupTable(QTableView* table, ZtCheckBoxHeaderView* header)
{
    table->verticalHeader()->hide();
    table->setFocusPolicy(Qt::NoFocus);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->setMouseTracking(true);
    table->setHorizontalHeader(header);
    header->setMouseTracking(true);
    // sizeColumns asks for a first column of 20 pixels; a larger minimum would override that
    // width.
    header->setMinimumSectionSize(20);
    header->setStretchLastSection(true);
}

// Binds a table to the one shared disk model, so tables set up here show the same rows. A view
// does not take ownership of its delegate; the caller has to give it a parent or delete it.
void ztLocalRecManger::setupDiskTable(QTableView* table, ZtCheckBoxHeaderView* header, ztlocaldiskdelegate* delegate)
{
    ztLocalRecDiskModel* model = ztLocalRecDiskModel::getInstance();
    setupTable(table, header);
    table->setModel(model);
    QObject::connect(header, &ZtCheckBoxHeaderView::checkStateChange, model, &ztLocalRecDiskModel::onCheckStateChange);
    QObject::connect(model, &ztLocalRecDiskModel::checkStateToHeaderView, header,
                     &ZtCheckBoxHeaderView::setCheckState);
    // Runs after both connections, so a check state the model emits here reaches this header too.
    model->updataCheck();
    table->setItemDelegate(delegate);
}

// Lets the user choose another folder for a row, but only on the same drive, judged by the first
// character: a row at D:/rec takes D:/video, while E:/rec only brings the warning. An unknown row
// number or a cancelled dialog changes nothing.
void ztLocalRecManger::modifyVideoPath(int row)
{
    ztLocalRecDiskModel* model = ztLocalRecDiskModel::getInstance();
    ZTSavePathRow* r = model->row(row);
    if (!r)
        return;
    QString start = r->path;
    // A folder that no longer exists is cut to its drive, so D:/rec/a starts the picker at D:/.
    if (!QFileInfo::exists(start))
        start = start.left(3);
    QString chosen;
    if (s_pickFolder) {
        chosen = s_pickFolder(start);
    } else {
        ZTFileDialog dialog;
        dialog.m_fileMode = QFileDialog::Directory;
        dialog.m_bUseOption = true;
        dialog.m_option = QFileDialog::ShowDirsOnly;
        dialog.m_acceptMode = QFileDialog::AcceptOpen;
        dialog.m_directory = start;
        dialog.showDialog();
        chosen = dialog.m_selectedFile;
    }
    if (chosen.isEmpty())
        return;
    if (chosen.left(1) == r->path.left(1))
        model->setRowPath(row, chosen);
    else
        Msg().warning(LoadStringFromID(1123));
}

// With nothing selected the setting keeps its value. Without the check the missing item data would
// convert to 0, which is one of the real choices.
void ztLocalRecManger::storeOverwrite(ZTXPComboBox* combo)
{
    if (combo->currentIndex() >= 0)
        ZTAppSettingItemBase::settings()->setValue(ZTAppSettings::instance()->overwriteIndex.key(),
                                                   combo->currentData().toInt());
}

void ztLocalRecManger::sizeColumns(QTableView* table)
{
    QAbstractItemModel* m = table->model();
    // Without a model n is 0 and no column is touched.
    const int n = m ? m->columnCount() : 0;
    if (qobject_cast<ztLocalRecDiskModel*>(m)) {
        // The folder column takes what the others leave: a whole path did
        // not fit its 150 pixels while the edit button had as many.
        const int widths[] = {20, 40, 0, 60, 90, 90, 90, 90};
        // The 0 in the list only holds the place of column 2, which gets its width from the
        // stretch mode below.
        for (int i = 0; i < n && i < 8; ++i)
            if (i != 2)
                table->setColumnWidth(i, widths[i]);
        // setupTable switched this on; left on, the last column would grow too and take width from
        // the folder column.
        table->horizontalHeader()->setStretchLastSection(false);
        if (n > 2)
            table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        return;
    }
    // The fixed widths add up to 360. With 7 columns and a table 960 wide, columns 4 to 6 get (960
    // - 360) / 4 = 150 each, and the stretched last section takes what is left. The division is
    // reached only for i >= 4, so n - 3 is at least 2.
    const int widths[] = {20, 40, 150, 150};
    for (int i = 0; i < n; ++i)
        table->setColumnWidth(i, i < 4 ? widths[i] : (table->width() - 360) / (n - 3));
}

void ztLocalRecManger::InitWidget()
{
    m_pLabOverWrite->setText(LoadStringFromID(1097));
    fillOverwrite(m_pComOverWrite);
    m_btnSaveDiskInfo->setText(LoadStringFromID(224));
    // The three buttons share this object name, so a look-up by name cannot tell them apart.
    m_btnSaveDiskInfo->setObjectName(QStringLiteral("tablebtn"));
    m_btnSaveDiskInfo->setMinimumWidth(80);
    m_pStartRecord->setText(LoadStringFromID(1070));
    m_pStartRecord->setObjectName(QStringLiteral("tablebtn"));
    m_pStartRecord->setMinimumWidth(90);
    m_pStopRecord->setText(LoadStringFromID(1069));
    m_pStopRecord->setObjectName(QStringLiteral("tablebtn"));
    m_pStopRecord->setMinimumWidth(90);

    // Headers and delegates get their table as parent and are destroyed with it.
    m_pRecordHeader = new ZtCheckBoxHeaderView(0, Qt::Horizontal, m_pTableRecord);
    setupTable(m_pTableRecord, m_pRecordHeader);
    m_pTableRecord->setModel(LocalRecOperatModel::getLocalReModel());
    m_pTableRecord->setItemDelegate(new LocalRecDelegate(m_pTableRecord));

    m_pDiskHeader = new ZtCheckBoxHeaderView(0, Qt::Horizontal, m_pTableDisk);
    m_pDiskDelegate = new ztlocaldiskdelegate(m_pTableDisk);
    setupDiskTable(m_pTableDisk, m_pDiskHeader, m_pDiskDelegate);
}

void ztLocalRecManger::CreatConnect()
{
    LocalRecOperatModel* model = LocalRecOperatModel::getLocalReModel();
    connect(m_pRecordHeader, &ZtCheckBoxHeaderView::checkStateChange, model, &LocalRecOperatModel::onCheckStateChange);
    connect(model, &LocalRecOperatModel::checkStateToHeaderView, m_pRecordHeader,
            &ZtCheckBoxHeaderView::setCheckState);
    // Comes after the header is connected, so that a check state emitted here is not lost.
    model->analyseDataChange();
    connect(m_btnSaveDiskInfo, &QPushButton::clicked, this, &ztLocalRecManger::SaveDiskChange);
    connect(m_pDiskDelegate, &ztlocaldiskdelegate::ModifyPath, this, &ztLocalRecManger::ModifyVideoPath);
    // Both delegate signals lead to the same folder choice.
    connect(m_pDiskDelegate, &ztlocaldiskdelegate::ChangePath, this, &ztLocalRecManger::ModifyVideoPath);
    connect(m_pStartRecord, &QPushButton::clicked, this, &ztLocalRecManger::OnStartCheckedRecord);
    connect(m_pStopRecord, &QPushButton::clicked, this, &ztLocalRecManger::OnStopCheckedRecord);
    // OnStopCheckedRecord disabled both buttons, and this is the only place that enables them
    // again. With `this` as context the connection ends with the page, so the lambda cannot run on
    // destroyed buttons.
    connect(model, &LocalRecOperatModel::StopRecordComplete, this, [this] {
        m_pStartRecord->setEnabled(true);
        m_pStopRecord->setEnabled(true);
    });
}

bool ztLocalRecManger::isConfigLocalChn() const
{
    LocalRecOperatModel* m = LocalRecOperatModel::getLocalReModel();
    return m && m->rowCount() > 0;
}

// Checks the channels first (2 is Qt::Checked) and then takes the same path as the buttons. The
// signal is emitted by hand to bring the header's box in line with the rows.
void ztLocalRecManger::OpenOrCloseAllRecordChn(bool open)
{
    LocalRecOperatModel* m = LocalRecOperatModel::getLocalReModel();
    m->onCheckStateChange(2);
    emit m->checkStateToHeaderView(2);
    open ? OnStartCheckedRecord() : OnStopCheckedRecord();
}

void ztLocalRecManger::ModifyVideoPath(int row)
{
    modifyVideoPath(row);
}

void ztLocalRecManger::SaveDiskChange()
{
    // One lock covers both steps, because SaveDiskChangeState needs the mutex held by its caller.
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
    storeOverwrite(m_pComOverWrite);
    ztLocalRecDiskModel::getInstance()->SaveDiskChangeState();
}

void ztLocalRecManger::OnStartCheckedRecord()
{
    // The folder is copied out under the mutex and the lock ends with the block, so neither the
    // warning nor the start runs while it is held. An empty folder means there is nowhere to
    // record, and nothing is started.
    QString folder;
    {
        QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
        folder = ztLocalDiskMng::getInstance()->getRecrodDir();
    }
    if (folder.isEmpty()) {
        Msg().warning(LoadStringFromID(1127));
        return;
    }
    LocalRecOperatModel::getLocalReModel()->StartCheckedRecord(folder);
}

// The buttons go off before the stop is requested: if completion is signalled from within the
// call, they still end up enabled. Until then neither a start nor a second stop can be clicked.
void ztLocalRecManger::OnStopCheckedRecord()
{
    m_pStartRecord->setEnabled(false);
    m_pStopRecord->setEnabled(false);
    LocalRecOperatModel::getLocalReModel()->StopCheckedRecord(false);
}

// The record table's later columns depend on the table's width and are worked out anew at each
// resize; the disk table gets the same fixed widths again.
void ztLocalRecManger::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sizeColumns(m_pTableDisk);
    sizeColumns(m_pTableRecord);
}
