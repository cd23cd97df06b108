/*
 * The journal window: a menu of catalogs, timesheets and reports, radio buttons for the four
 * shifts, a date picker with a day-off box, and a grid over the chosen shift's query, with buttons
 * to add, change, delete and accept records. The constructor only builds controls; FormCreate must
 * run next to open the connection, bind the grid and start the version-check timer. Each date
 * change or activation closes and reopens all four shift queries with the date as their "data"
 * parameter, while a radio button only swaps which query the grid shows. Child windows arrive
 * later through the set methods, which enable their items, and are shown by showChild, which
 * re-activates the journal afterwards.
 */
#include "journal/TForm1.h"
#include "widgets/ChangeHistoryView.h"
#include "widgets/AppLifetime.h"
#include "widgets/DBGrid.h"
#include "widgets/DialogService.h"
#include "db/TDataModule6.h"
#include "widgets/VersionCheck.h"
#include "widgets/WindowUtil.h"
#include "catalogs/TForm26.h"
#include "catalogs/TForm3.h"
#include "catalogs/TForm5.h"
#include "catalogs/TForm8.h"
#include "db/Command.h"
#include "db/ConnectionText.h"
#include "journal/JournalGrid.h"
#include "widgets/MonthClosingView.h"
#include "ledger/RecordEntry.h"
#include "journal/TForm11.h"
#include "journal/ShiftEntryWindow.h"
#include "migration/LegacyImportHost.h"
#include "catalogs/TForm4.h"
#include "reports/TForm18.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Enter in the date picker applies the date, as closing its calendar does.
class EnterFilter : public QObject {
public:
    // The callback is held by value and runs on each Return or Enter key press that reaches the
    // watched object.
    EnterFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), m_onEnter(std::move(onEnter)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses are examined; every other event goes on to the base filter unchanged.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                // Returning true consumes the key, so the date edit never handles this Enter
                // itself.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

} // namespace

// No database work happens here; the connection, the grid's dataset and the timer all wait for
// FormCreate.
TForm1::TForm1(const AppContext& context, QWidget* parent)
    : QDialog(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Табель"));
    buildControls();
}

TForm1::~TForm1() = default;

void TForm1::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    layout->setMenuBar(MainMenu);
    // Each action gets an object name besides its text, so it can be found by name as well as by
    // its pointer.
    auto action = [this](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    MenuCatalogs = MainMenu->addMenu(QStringLiteral("Справочники"));
    MenuCatalogs->setObjectName(QStringLiteral("MenuCatalogs"));
    ActWorkers = action(MenuCatalogs, "ActWorkers", QStringLiteral("Рабочие"));
    ActProducts = action(MenuCatalogs, "ActProducts", QStringLiteral("Изделия"));
    ActPrices = action(MenuCatalogs, "ActPrices", QStringLiteral("Цены"));
    ActOperations = action(MenuCatalogs, "ActOperations", QStringLiteral("Операции"));
    ActGroups = action(MenuCatalogs, "ActGroups", QStringLiteral("Ном. группы"));
    MenuTimesheets = MainMenu->addMenu(QStringLiteral("Табель"));
    MenuTimesheets->setObjectName(QStringLiteral("MenuTimesheets"));
    ActPieceTimesheet = action(MenuTimesheets, "ActPieceTimesheet", QStringLiteral("Табель сделка"));
    ActShiftTimesheet = action(MenuTimesheets, "ActShiftTimesheet", QStringLiteral("Табель по сменам"));
    ActMaintenanceTimesheet = action(MenuTimesheets, "ActMaintenanceTimesheet", QStringLiteral("Табель хоз. работ"));
    ActAvgTimesheet = action(MenuTimesheets, "ActAvgTimesheet", QStringLiteral("Табель ср. сдельная"));
    ActTotalTimesheet = action(MenuTimesheets, "ActTotalTimesheet", QStringLiteral("Общий табель"));
    MenuTimesheets->addSeparator();
    ActMonthCheck = action(MenuTimesheets, "ActMonthCheck", QStringLiteral("Проверка месяца"));
    ActPayStatement = action(MenuTimesheets, "ActPayStatement", QStringLiteral("Расчётный лист"));
    MenuReports = MainMenu->addMenu(QStringLiteral("Отчеты"));
    MenuReports->setObjectName(QStringLiteral("MenuReports"));
    ActSummaryReports = action(MenuReports, "ActSummaryReports", QStringLiteral("Сводные отчеты"));
    ActMonthOverview = action(MenuReports, "ActMonthOverview", QStringLiteral("Обзор месяца"));
    ActExit = MainMenu->addAction(QStringLiteral("Выход"));
    ActExit->setObjectName(QStringLiteral("ActExit"));
    ActImport = MainMenu->addAction(QStringLiteral("Импорт"));
    ActImport->setObjectName(QStringLiteral("ActImport"));
    ActImport->setVisible(false);
    ActDbStructure = MainMenu->addAction(QStringLiteral("Структура БД"));
    ActDbStructure->setObjectName(QStringLiteral("ActDbStructure"));
    ActDbStructure->setVisible(false);
    // Windows of later stages are wired when they exist; until then their
    // items stay disabled.
    for (QAction* a : {ActWorkers, ActProducts, ActPrices, ActOperations, ActGroups, ActPieceTimesheet,
                       ActShiftTimesheet, ActMaintenanceTimesheet, ActAvgTimesheet, ActTotalTimesheet, ActMonthCheck, ActPayStatement, ActSummaryReports,
                       ActMonthOverview})
        a->setEnabled(false);
    // Exit rejects the dialog, the same as the Выход button at the bottom.
    connect(ActExit, &QAction::triggered, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    RadioButton1 = new QRadioButton(QStringLiteral("Смена №1"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("Смена №2"), this);
    RadioButton3 = new QRadioButton(QStringLiteral("Смена №3"), this);
    RadioButton4 = new QRadioButton(QStringLiteral("Переработка"), this);
    QRadioButton* radios[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    // Radio button i stands for shift i + 1, so the four buttons map to shifts 1 to 4, the fourth
    // being overtime.
    for (int i = 0; i < 4; ++i) {
        radios[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        top->addWidget(radios[i]);
        const int shift = i + 1;
        // Only the button turning on switches the shift; the toggled(false) of the one turning off
        // is ignored, so a click runs RadioButtonClick once.
        connect(radios[i], &QRadioButton::toggled, this, [this, shift](bool on) {
            if (on)
                RadioButtonClick(shift);
        });
    }
    top->addSpacing(16);
    // Starts on today's date; FormActivate sets today again each time the journal is activated.
    DateT = new QDateEdit(QDate::currentDate(), this);
    DateT->setObjectName(QStringLiteral("DateT"));
    DateT->setAccessibleName(QStringLiteral("Дата"));
    DateT->setCalendarPopup(true);
    DateT->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DateT->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    top->addWidget(DateT);
    CBox1 = new QCheckBox(QStringLiteral("Выходной"), this);
    CBox1->setObjectName(QStringLiteral("CBox1"));
    top->addWidget(CBox1);
    top->addSpacing(12);
    // The label is filled by showMonthState with the closing state of the shown month.
    LabelClosed = MonthClosingView::makeLabel(this);
    top->addWidget(LabelClosed);
    top->addStretch(1);
    layout->addLayout(top);

    DBGrid2 = new DBGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setAccessibleName(QStringLiteral("Смены"));
    layout->addWidget(DBGrid2, 1);

    auto* bottom = new QHBoxLayout;
    // Buttons are added left to right in call order, so Выход, added after the stretch, sits at
    // the right end.
    auto button = [this, bottom](const char* name, const QString& text) {
        return WindowUtil::addButton(this, bottom, name, text);
    };
    Button1 = button("Button1", QStringLiteral("Добавить"));
    ButtonShift = button("ButtonShift", QStringLiteral("Ввод смены"));
    Button2 = button("Button2", QStringLiteral("Изменить"));
    Button3 = button("Button3", QStringLiteral("Удалить"));
    Button8 = button("Button8", QStringLiteral("Обновить"));
    Button5 = button("Button5", QStringLiteral("Ср.сд./хоз. работы"));
    // Who changed the current record and from what (Ctrl+H).
    ButtonHistory = ChangeHistoryView::makeButton(this, m_ctx.dialogs, [this] { return currentRecordHistory(); });
    bottom->addWidget(ButtonHistory);
    bottom->addStretch(1);
    Button4 = button("Button4", QStringLiteral("Выход"));
    layout->addLayout(bottom);
    // The record editor and the maintenance journal are wired when they exist.
    Button1->setEnabled(false);
    ButtonShift->setEnabled(false);
    Button2->setEnabled(false);
    Button5->setEnabled(false);

    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, [this] { DBGrid2DblClick(); });
    connect(CBox1, &QCheckBox::toggled, this, [this] { CBox1Click(); });
    // Clicking a day, activating one in the calendar, or Enter in the edit re-reads the shifts;
    // typing digits alone changes the date without re-reading.
    connect(DateT->calendarWidget(), &QCalendarWidget::clicked, this, [this] { DateTChange(); });
    connect(DateT->calendarWidget(), &QCalendarWidget::activated, this, [this] { DateTChange(); });
    DateT->installEventFilter(new EnterFilter(this, [this] { DateTChange(); }));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // 30000 ms: the version check runs every 30 seconds once FormCreate starts the timer.
    Timer1->setInterval(30000);
    connect(Timer1, &QTimer::timeout, this, [this] { VersionCheck(); });

    resize(1100, 620);
}

// Argument 0 is the database and 1 the server; value() answers an empty string for a missing one.
// On a failed connection it shows an error, asks the application to terminate, closes and answers
// false.
bool TForm1::FormCreate(const QStringList& arguments)
{
    m_dm = new TDataModule6(m_ctx.dialogs, this);
    const QString database = arguments.value(0);
    const QString server = arguments.value(1);
    try {
        m_dm->openConnection(connectionTextForArguments(database, server));
    } catch (const std::exception&) {
        m_ctx.dialogs.error(this, QStringLiteral("Подключение к БД отсутсвует!!!"), QStringLiteral("Ошибка!"));
        m_ctx.lifetime.requestTerminate();
        close();
        return false;
    }
    DBGrid2->setDataset(&m_dm->Smena1);
    DBGrid2->setColumns(JournalGrid::columns());
    // The rule touches only the "ok" column: bold green for an accepted mark, bold red for any
    // other value.
    DBGrid2->setCellRule([this](int row, const GridColumn& column, CellStyle& style) {
        if (column.field != QLatin1String("ok"))
            return;
        const QString mark = DBGrid2->dataset()->valueAt(row, QStringLiteral("ok")).toString();
        style.foreground = RecordEntry::isAccepted(mark) ? JournalGrid::kGreen : JournalGrid::kRed;
        style.bold = true;
    });
    // Checking the first radio emits toggled only if it was unchecked; the explicit call makes the
    // grid and the highlight follow shift 1 either way.
    RadioButton1->setChecked(true);
    RadioButtonClick(1);
    currentShiftQuery = &m_dm->Smena1;
    // The import host is made once, so a repeated FormCreate reuses it; UniqueConnection keeps the
    // menu items from being connected twice.
    if (!LegacyImport)
        LegacyImport = new LegacyImportHost(m_dm->ADO_DB, m_ctx.dialogs, this);
    connect(ActImport, &QAction::triggered, this, &TForm1::N12Click, Qt::UniqueConnection);
    connect(ActDbStructure, &QAction::triggered, this, &TForm1::N16Click, Qt::UniqueConnection);
    Timer1->start();
    return true;
}

void TForm1::N12Click()
{
    // No version check (and its box) while the import's transaction is open.
    const bool checking = Timer1->isActive();
    Timer1->stop();
    LegacyImport->N12Click();
    if (checking)
        Timer1->start();
}

void TForm1::N16Click()
{
    LegacyImport->N16Click();
}

// Shifts 2, 3 and 4 keep their own query; any other number, such as 0 or 5, falls back to shift 1.
Dataset& TForm1::shiftQuery(int shift) const
{
    return m_dm->Smena(shift == 2 || shift == 3 || shift == 4 ? shift : 1);
}

void TForm1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The journal becomes active when the login shows it. The window
    // system's own show (a restore from the task bar) is no activation: it
    // would take the journal back to today and re-read it.
    if (event->spontaneous())
        return;
    // The zero-delay timer runs FormActivate after the show has finished; if the window was hidden
    // in between, nothing is re-read.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            m_ctx.dialogs.guarded(this, [this] { FormActivate(); });
    });
}

// After the child closes the journal is re-activated, which moves it to today; a record asked for
// meanwhile is then shown on its own date and shift. The pending place is cleared before
// showRecord so it is used once.
int TForm1::showChild(QDialog& child)
{
    const int result = m_ctx.dialogs.showModal(child);
    m_ctx.dialogs.guarded(this, [this] { FormActivate(); });
    if (const auto place = pendingRecord) {
        pendingRecord.reset();
        showRecord(place->date, place->shift, place->record);
    }
    return result;
}

// A Saturday or Sunday always ticks the box; a workday unticks it only when untickOnWorkday is
// true, which every caller here passes.
void TForm1::tickWeekend(const QDate& date, bool untickOnWorkday)
{
    if (WindowUtil::isWeekend(date))
        CBox1->setChecked(true);
    else if (untickOnWorkday)
        CBox1->setChecked(false);
}

void TForm1::FormActivate()
{
    const QDate day = today();
    // Moved to another day (or shown for the first time), the day-off box
    // follows the day; on the same day it keeps what the user set.
    const bool moved = !m_activated || DateT->date() != day;
    m_activated = true;
    DateT->setDate(day);
    if (moved)
        tickWeekend(day, true);
    // All four queries are closed and unfiltered before any is reopened, so none opens with a
    // leftover filter.
    for (int shift = 1; shift <= 4; ++shift) {
        m_dm->Smena(shift).close();
        m_dm->Smena(shift).setFiltered(false);
    }
    for (int shift = 1; shift <= 4; ++shift) {
        m_dm->Smena(shift).setParam(QStringLiteral("data"), day);
        m_dm->Smena(shift).open();
    }
    showMonthState();
}

void TForm1::showMonthState()
{
    const QDate date = DateT->date();
    // Uses the year and month of the shown date, handing over the add, shift-entry, change and
    // delete buttons.
    MonthClosingView::show(*m_dm, date.year(), date.month(), LabelClosed, {Button1, ButtonShift, Button2, Button3});
}

bool TForm1::refuseClosedMonth()
{
    const QDate date = DateT->date();
    // True means the month is closed and the caller must stop; every caller here returns at once
    // on true.
    return MonthClosingView::refuse(*m_dm, date.year(), date.month(), m_ctx.dialogs, this);
}

void TForm1::showRecord(const QDate& date, int shift, qlonglong id)
{
    DateT->setDate(date);
    DateTChange();
    QRadioButton* radios[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    // An out-of-range shift shows shift 1, matching shiftQuery's fallback.
    const int chosen = shift >= 1 && shift <= 4 ? shift : 1;
    radios[chosen - 1]->setChecked(true);
    // Called directly as well because setChecked emits no toggled when that radio is already
    // checked.
    RadioButtonClick(chosen);
    currentShiftQuery = &shiftQuery(chosen);
    // An id of zero or less only moves the journal to the date and shift.
    if (id <= 0)
        return;
    bool found = false;
    // When the guarded lookup does not succeed, no message is shown.
    if (!m_ctx.dialogs.guarded(this, [&] { found = currentShiftQuery->locate(QStringLiteral("id"), id); }))
        return;
    // Changed or deleted since it was found: say so rather than leave
    // another record current without a word.
    if (!found)
        m_ctx.dialogs.message(this, MessageKind::Information, windowTitle(),
                              QStringLiteral("Записи № %1 в журнале за %2 (%3) нет: её изменили или удалили.")
                                  .arg(id)
                                  .arg(date.toString(QStringLiteral("dd.MM.yyyy")),
                                       chosen == 4 ? QStringLiteral("переработка")
                                                   : QStringLiteral("смена %1").arg(chosen)));
}

void TForm1::DateTChange()
{
    // The wait cursor lives in the inner block, so it is gone before the focus moves to the grid.
    m_ctx.dialogs.guarded(this, [this] {
        {
            WindowUtil::WaitCursor wait;
            for (int shift = 1; shift <= 4; ++shift)
                m_dm->Smena(shift).close();
            for (int shift = 1; shift <= 4; ++shift) {
                m_dm->Smena(shift).setParam(QStringLiteral("data"), DateT->date());
                m_dm->Smena(shift).open();
            }
            tickWeekend(DateT->date(), true);
            showMonthState();
        }
        DBGrid2->setFocus();
    });
}

// Only the grid's dataset changes; nothing is re-read, and currentShiftQuery is left as is, since
// each handler re-derives it from currentShift.
void TForm1::RadioButtonClick(int shift)
{
    QRadioButton* radios[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    DBGrid2->setDataset(&shiftQuery(shift));
    for (int i = 0; i < 4; ++i) {
        const bool chosen = i + 1 == shift;
        WindowUtil::setBackground(radios[i], chosen ? JournalGrid::kGreen : QColor());
        WindowUtil::setBold(radios[i], chosen);
    }
    currentShift = shift;
}

void TForm1::CBox1Click()
{
    WindowUtil::showDayOff(CBox1, CBox1->isChecked());
}

// Reopens the four queries with the parameters they already hold, so a date typed but not applied
// is not used.
void TForm1::Button8Click()
{
    m_ctx.dialogs.guarded(this, [this] {
        WindowUtil::WaitCursor wait;
        for (int shift = 1; shift <= 4; ++shift)
            m_dm->Smena(shift).close();
        for (int shift = 1; shift <= 4; ++shift)
            m_dm->Smena(shift).open();
        showMonthState();
    });
}

// The shift master's role cannot toggle acceptance; for others a double click flips the ok mark of
// the current record.
void TForm1::DBGrid2DblClick()
{
    if (role == LoginRole::ShiftMaster)
        return;
    m_ctx.dialogs.guarded(this, [this] {
        currentShiftQuery = &shiftQuery(currentShift);
        Dataset& query = *currentShiftQuery;
        if (query.isEmpty())
            return;
        const QString mark = RecordEntry::toggledMark(query.field(QStringLiteral("ok")).asString());
        RecordEntry::setAcceptance(*m_dm, query.field(QStringLiteral("id")).asInt(), mark);
        const int row = query.recNo();
        query.close();
        query.open();
        // The position is restored by row number after the reopen, so when rows changed another
        // record may become current.
        query.setRecNo(row);
    });
}

// No history when the query is closed or empty or the current id is blank; otherwise the subject
// names the id, worker and operation, trimmed.
std::optional<std::pair<QString, QVector<ChangeHistory::Entry>>> TForm1::currentRecordHistory()
{
    Dataset& query = shiftQuery(currentShift);
    if (!query.isOpen() || query.isEmpty() || query.field(QStringLiteral("id")).asString().isEmpty())
        return std::nullopt;
    const qlonglong id = query.field(QStringLiteral("id")).asLongLong();
    const QString subject = QStringLiteral("Запись № %1 (%2, %3)")
                                .arg(id)
                                .arg(query.field(QStringLiteral("fio")).asTrimmed(), query.field(QStringLiteral("vid")).asTrimmed());
    return std::make_pair(subject, ChangeHistory::forShiftRecord(*m_dm, id));
}

void TForm1::Button3Click()
{
    m_ctx.dialogs.guarded(this, [this] {
        currentShiftQuery = &shiftQuery(currentShift);
        Dataset& query = *currentShiftQuery;
        // With no current record nothing happens, not even the closed-month check.
        if (query.field(QStringLiteral("id")).asString().isEmpty())
            return;
        if (refuseClosedMonth())
            return;
        const bool yes = m_ctx.dialogs.askYesNo(this, QStringLiteral("Удаление"), QStringLiteral("Удалить позицию из списка?"));
        // The delete and the re-posting of the day the record stood on (not
        // the date shown, which may have been changed since the grid was
        // read) commit together.
        if (yes)
            RecordEntry::deleteRecord(*m_dm, query.field(QStringLiteral("id")).asInt());
        // The query is reopened whether or not the user agreed to delete.
        query.close();
        query.open();
    });
}

void TForm1::VersionCheck()
{
    // The build date and time are copied into members before each check.
    buildDate = m_ctx.build.date;
    buildTime = m_ctx.build.time;
    runVersionCheck(*m_dm, m_ctx, this, m_loginTimer);
}

// A null window disables its item; the connection is still made once, and openCatalog then returns
// on the null pointer.
void TForm1::setCatalogWindows(TForm5* workers, TForm3* products, TForm8* kinds, TForm26* groups)
{
    m_workers = workers;
    m_products = products;
    m_kinds = kinds;
    m_groups = groups;
    const struct {
        QAction* action;
        bool wired;
        // Each entry ties a menu action to whether its window exists and to the handler that opens
        // it.
        void (TForm1::*handler)();
    } items[] = {
        {ActWorkers, workers != nullptr, &TForm1::ActWorkersExecute},
        {ActProducts, products != nullptr, &TForm1::ActProductsExecute},
        {ActOperations, kinds != nullptr, &TForm1::ActOperationsExecute},
        {ActGroups, groups != nullptr, &TForm1::ActGroupsExecute},
    };
    for (const auto& item : items) {
        item.action->setEnabled(item.wired);
        connect(item.action, &QAction::triggered, this, item.handler, Qt::UniqueConnection);
    }
}

namespace {

// A catalog opened from the menu: prepared as its menu item says, shown,
// and its query closed afterwards.
template <class List>
void openCatalog(TForm1& journal, DialogService& dialogs, List* list)
{
    // A missing window or a failed prepareCatalog shows nothing; finishCatalog runs only after the
    // window was shown.
    if (!list || !dialogs.guarded(&journal, [list] { list->prepareCatalog(); }))
        return;
    journal.showChild(*list);
    dialogs.guarded(&journal, [list] { list->finishCatalog(); });
}

} // namespace

void TForm1::ActWorkersExecute()
{
    openCatalog(*this, m_ctx.dialogs, m_workers);
}

void TForm1::ActProductsExecute()
{
    openCatalog(*this, m_ctx.dialogs, m_products);
}

void TForm1::ActOperationsExecute()
{
    openCatalog(*this, m_ctx.dialogs, m_kinds);
}

void TForm1::ActGroupsExecute()
{
    openCatalog(*this, m_ctx.dialogs, m_groups);
}

void TForm1::setReportsWindow(TForm18* reports)
{
    m_reports = reports;
    // UniqueConnection lets this be called again with another window without doubling the handler.
    ActSummaryReports->setEnabled(reports != nullptr);
    connect(ActSummaryReports, &QAction::triggered, this, &TForm1::ActSummaryReportsExecute, Qt::UniqueConnection);
}

void TForm1::ActSummaryReportsExecute()
{
    if (!m_reports)
        return;
    // Passing today lets the reports window start on the month before it.
    m_reports->setPreviousMonth(today());
    showChild(*m_reports);
}

void TForm1::setRecordEditor(TForm11* editor)
{
    m_editor = editor;
    Button1->setEnabled(editor != nullptr);
    Button2->setEnabled(editor != nullptr);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click, Qt::UniqueConnection);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click, Qt::UniqueConnection);
}

void TForm1::setShiftEntry(ShiftEntryWindow* entry)
{
    m_shiftEntry = entry;
    ButtonShift->setEnabled(entry != nullptr);
    connect(ButtonShift, &QPushButton::clicked, this, &TForm1::ButtonShiftClick, Qt::UniqueConnection);
    if (!entry)
        return;
    // The saved records show in the journal at once; the timesheets read
    // the posted hours when next opened.
    entry->saved = [this] {
        m_dm->H_Tabel_1.close();
        m_dm->H_Tabel_2.close();
        m_dm->H_Tabel_3.close();
        Dataset& query = shiftQuery(m_shiftEntry->day().shift);
        query.close();
        query.open();
    };
}

void TForm1::ButtonShiftClick()
{
    if (!m_shiftEntry)
        return;
    bool ready = false;
    m_ctx.dialogs.guarded(this, [&] {
        if (refuseClosedMonth())
            return;
        currentShiftQuery = &shiftQuery(currentShift);
        // The day handed over is built from the shown date, the current shift, the day-off box and
        // today.
        m_shiftEntry->prepare({DateT->date(), currentShift, CBox1->isChecked(), today()});
        ready = true;
    });
    if (ready)
        showChild(*m_shiftEntry);
}

void TForm1::setPriceList(TForm4* prices)
{
    m_prices = prices;
    ActPrices->setEnabled(prices != nullptr);
    connect(ActPrices, &QAction::triggered, this, &TForm1::ActPricesExecute, Qt::UniqueConnection);
}

void TForm1::setTimesheetOpeners(const TimesheetOpeners& openers)
{
    const std::pair<QAction*, std::function<void()>> items[] = {
        {ActPieceTimesheet, openers.piece},
        {ActShiftTimesheet, openers.shifts},
        {ActMaintenanceTimesheet, openers.maintenance},
        {ActAvgTimesheet, openers.average},
        {ActTotalTimesheet, openers.total},
        {ActMonthCheck, openers.monthCheck},
        {ActPayStatement, openers.payStatement},
    };
    for (const auto& [action, open] : items) {
        action->setEnabled(bool(open));
        // Every earlier connection of the action to this window is removed first, so a repeated
        // call replaces the opener instead of adding one; an empty opener leaves the item disabled
        // and unconnected.
        disconnect(action, nullptr, this, nullptr);
        if (open)
            connect(action, &QAction::triggered, this, [open] { open(); });
    }
}

void TForm1::setMonthOverviewOpener(std::function<void()> open)
{
    ActMonthOverview->setEnabled(bool(open));
    // Same replace-on-repeat rule as the timesheet openers: old connections dropped, empty opener
    // disables.
    disconnect(ActMonthOverview, nullptr, this, nullptr);
    if (open)
        connect(ActMonthOverview, &QAction::triggered, this, [open] { open(); });
}

void TForm1::Button1Click()
{
    if (!m_editor)
        return;
    bool ready = false;
    m_ctx.dialogs.guarded(this, [&] {
        if (refuseClosedMonth())
            return;
        // A new record is prepared for the shown date; the window opens only when preparing got
        // through and the month is open.
        currentShiftQuery = &shiftQuery(currentShift);
        m_editor->prepareNew(DateT->date());
        ready = true;
    });
    if (ready)
        showChild(*m_editor);
}

void TForm1::Button2Click()
{
    if (!m_editor)
        return;
    int row = 0;
    bool ready = false;
    m_ctx.dialogs.guarded(this, [&] {
        currentShiftQuery = &shiftQuery(currentShift);
        Dataset& query = *currentShiftQuery;
        // The row is taken before the empty check so it can be restored after the editor closes.
        row = query.recNo();
        if (query.isEmpty())
            return;
        if (refuseClosedMonth())
            return;
        m_editor->prepareChange(query);
        ready = true;
    });
    if (!ready)
        return;
    showChild(*m_editor);
    // Returns to the row number held before editing, which after a re-read may be another record.
    m_ctx.dialogs.guarded(this, [&] { currentShiftQuery->setRecNo(row); });
}

void TForm1::ActPricesExecute()
{
    openCatalog(*this, m_ctx.dialogs, m_prices);
}

void TForm1::setMaintenanceJournal(QDialog* journal, std::function<void(const QDate&)> prepare)
{
    m_maintenance = journal;
    m_prepareMaintenance = std::move(prepare);
    // The button is enabled only when a journal window is supplied; the prepare callback may be
    // empty.
    Button5->setEnabled(journal != nullptr);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click, Qt::UniqueConnection);
}

void TForm1::Button5Click()
{
    if (!m_maintenance)
        return;
    // The maintenance journal is shown only when the guarded preparation succeeds, and prepared
    // with the shown date when a callback exists.
    if (m_ctx.dialogs.guarded(this, [this] {
            if (m_prepareMaintenance)
                m_prepareMaintenance(DateT->date());
        }))
        showChild(*m_maintenance);
}
