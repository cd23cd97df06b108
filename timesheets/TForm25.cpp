/*
 * Shows one day's maintenance records from the `fatigue` query, whose :d_date parameter follows
 * the date picker, and lets the user add, change, delete and average-rate them. A caller hands
 * over the date, the login role and optionally a record through prepareOpen before showing, and
 * showing re-reads the day. The role's rights and the month-closing check decide which actions
 * run. Adding and changing go through the editor set with setEditor and are followed by a re-read.
 * Deleting and the average-rate calculation happen here.
 */
#include "timesheets/TForm25.h"
#include "widgets/ChangeHistoryView.h"
#include "widgets/DBGrid.h"
#include "widgets/DialogService.h"
#include "db/TDataModule6.h"
#include "widgets/WindowUtil.h"
#include "widgets/EditorParts.h"
#include "widgets/MonthClosingView.h"
#include "ledger/MaintenanceJournal.h"
#include "timesheets/TForm24.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm25::TForm25(const AppContext& context, TDataModule6& dm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fatigue(dm.ADO_DB, QStringLiteral("fatigue")),
      m_ctx(context),
      m_dm(dm)
{
    setObjectName(QStringLiteral("Form25"));
    setWindowTitle(QStringLiteral("Хоз. работы (25)"));
    fatigue.setSql(MaintenanceJournal::fatigueSql());

    auto* layout = new QVBoxLayout(this);
    // Above the list, where the fixed width leaves it room; hidden while the
    // month is open.
    LabelClosed = MonthClosingView::makeLabel(this);
    layout->addWidget(LabelClosed);
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Хоз. работы"));
    DBGrid1->setDataset(&fatigue);
    DBGrid1->setColumns(MaintenanceJournal::columns());
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    auto button = [this, bottom](const char* name, const QString& text) {
        return WindowUtil::addButton(this, bottom, name, text);
    };
    Button5 = button("Button5", QStringLiteral("Добавить"));
    Button6 = button("Button6", QStringLiteral("Изменить"));
    Button7 = button("Button7", QStringLiteral("Удалить"));
    bottom->addSpacing(16);
    DTPcker1 = new QDateEdit(QDate::currentDate(), this);
    DTPcker1->setObjectName(QStringLiteral("DTPcker1"));
    DTPcker1->setAccessibleName(QStringLiteral("Дата"));
    DTPcker1->setCalendarPopup(true);
    DTPcker1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DTPcker1->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    bottom->addWidget(DTPcker1);
    Button1 = button("Button1", QStringLiteral("Расчитать ср.сд."));
    CBox1 = new QCheckBox(QStringLiteral("Выходной"), this);
    CBox1->setObjectName(QStringLiteral("CBox1"));
    bottom->addWidget(CBox1);
    // Who changed the current record and from what (Ctrl+H).
    ButtonHistory = ChangeHistoryView::makeButton(this, m_ctx.dialogs, [this]() -> std::optional<std::pair<QString, QVector<ChangeHistory::Entry>>> {
        // No history when the day's list is closed, is empty, or the current row has a blank id.
        if (!fatigue.isOpen() || fatigue.isEmpty() || fatigue.field(QStringLiteral("id")).asString().isEmpty())
            return std::nullopt;
        const qlonglong id = fatigue.field(QStringLiteral("id")).asLongLong();
        return std::make_pair(QStringLiteral("Запись хоз. работ № %1 (%2)").arg(id).arg(fatigue.field(QStringLiteral("fio")).asTrimmed()),
                              ChangeHistory::forMaintenanceRecord(m_dm, id));
    });
    bottom->addWidget(ButtonHistory);
    bottom->addStretch(1);
    Button8 = button("Button8", QStringLiteral("Выход"));
    layout->addLayout(bottom);

    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button8, &QPushButton::clicked, this, &QDialog::reject);
    // Double-click goes through Button6Click, which re-checks the button's enabled state, so a
    // role without change rights cannot reach the editor this way.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Button6Click(); });
    connect(DTPcker1, &QDateEdit::dateChanged, this, [this] { DTPcker1Change(); });
    connect(CBox1, &QCheckBox::toggled, this, [this] { CBox1Click(); });

    // Nothing may be changed until a role is handed over.
    prepareOpen(QDate::currentDate(), LoginRole::None);
    setFixedSize(860, 520);
}

void TForm25::prepareOpen(const QDate& date, LoginRole role, qlonglong record)
{
    // One-shot: the next reread locates this record and then clears it; 0 means no record to
    // focus.
    m_focusRecord = record;
    {
        // The blocker keeps dateChanged from firing DTPcker1Change, so the weekend box is not
        // reset from the date and the day is not read before the dialog is shown.
        const QSignalBlocker quiet(DTPcker1);
        DTPcker1->setDate(date);
    }
    // Button enabling follows the role's rights; the constructor passes LoginRole::None, so these
    // four buttons stay as that role's rights set them until a caller hands over another role.
    const MaintenanceJournal::Rights rights = MaintenanceJournal::rightsFor(role);
    Button5->setEnabled(rights.add);
    Button6->setEnabled(rights.change);
    Button7->setEnabled(rights.remove);
    Button1->setEnabled(rights.calculate);
}

void TForm25::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    EditorParts::centreOnOpener(*this);
    // FormActivate re-reads the day inside the guarded call, so the dialog shows the database's
    // current rows for the picked date each time it opens.
    m_ctx.dialogs.guarded(this, [this] { FormActivate(); });
    DBGrid1->setFocus();
}

void TForm25::FormActivate()
{
    // New records always get shift 1 (the editor writes it).
    reread();
}

void TForm25::reread()
{
    // The row number is taken before closing. After reopening it is restored only when no focus
    // record was requested and the new list is non-empty, e.g. row 5 of 8 stays row 5 after an
    // edit. The row > 0 test skips the restore when there was no current row.
    const int row = fatigue.recNo();
    fatigue.close();
    fatigue.setParam(QStringLiteral("d_date"), DTPcker1->date());
    fatigue.open();
    if (m_focusRecord > 0) {
        fatigue.locate(QStringLiteral("id"), m_focusRecord);
        m_focusRecord = 0;
    } else if (!fatigue.isEmpty() && row > 0) {
        fatigue.setRecNo(row);
    }
    showMonthState();
}

void TForm25::showMonthState()
{
    const QDate date = DTPcker1->date();
    // Shows the closed-month label for the picked date's month and hands it the four editing
    // buttons; the history button is not among them.
    MonthClosingView::show(m_dm, date.year(), date.month(), LabelClosed, {Button5, Button6, Button7, Button1});
}

bool TForm25::refuseClosedMonth()
{
    const QDate date = DTPcker1->date();
    // True when the picked month is closed; every editing action returns early on true.
    return MonthClosingView::refuse(m_dm, date.year(), date.month(), m_ctx.dialogs, this);
}

void TForm25::DTPcker1Change()
{
    // The weekend box follows the new date before the read; unlike reread, this keeps no row
    // position and locates no focus record.
    CBox1->setChecked(WindowUtil::isWeekend(DTPcker1->date()));
    m_ctx.dialogs.guarded(this, [this] {
        fatigue.close();
        fatigue.setParam(QStringLiteral("d_date"), DTPcker1->date());
        fatigue.open();
        showMonthState();
    });
}

void TForm25::CBox1Click()
{
    WindowUtil::showDayOff(CBox1, CBox1->isChecked());
}

void TForm25::runEditor(const std::function<void()>& prepare)
{
    // Without an editor, or when preparing it fails inside the guarded call, nothing is shown.
    if (!m_editor || !m_ctx.dialogs.guarded(this, prepare))
        return;
    m_ctx.dialogs.showModal(*m_editor);
    // After the editor closes, finish runs and the day is re-read, so added or changed rows appear
    // while the row number is kept.
    m_ctx.dialogs.guarded(this, [this] {
        m_editor->finish();
        // The journal is active again.
        FormActivate();
    });
}

void TForm25::Button5Click()
{
    // Each handler re-checks isEnabled because it can also be reached without clicking the button,
    // as with the grid's double-click.
    if (!Button5->isEnabled() || refuseClosedMonth())
        return;
    runEditor([this] { m_editor->prepareNew(); });
}

void TForm25::Button6Click()
{
    // Changing and deleting need an open, non-empty list, since they act on the current record.
    if (!Button6->isEnabled() || !fatigue.isOpen() || fatigue.isEmpty() || refuseClosedMonth())
        return;
    runEditor([this] { m_editor->prepareChange(fatigue); });
}

void TForm25::Button7Click()
{
    if (!Button7->isEnabled() || !fatigue.isOpen() || fatigue.isEmpty() || refuseClosedMonth())
        return;
    if (!m_ctx.dialogs.askYesNo(this, QStringLiteral("Удаление"), QStringLiteral("Удалить позицию из списка?")))
        return;
    // The delete and the re-read share one guarded call, so a failed delete skips the re-read.
    m_ctx.dialogs.guarded(this, [this] {
        // One that another copy deleted meanwhile is gone from the list below.
        MaintenanceJournal::remove(m_dm, fatigue.field(QStringLiteral("id")).asInt());
        reread();
    });
}

void TForm25::Button1Click()
{
    if (!Button1->isEnabled() || refuseClosedMonth())
        return;
    // `outcome` is filled by reference inside the lambda and reported only when `done` says the
    // guarded body ran to the end; the wait cursor lasts only for the calculation and the re-read.
    MaintenanceJournal::RateOutcome outcome;
    const QDate date = DTPcker1->date();
    const bool done = m_ctx.dialogs.guarded(this, [&] {
        WindowUtil::WaitCursor wait;
        outcome = MaintenanceJournal::calculateAverageRates(m_dm, date);
        reread();
    });
    if (done)
        m_ctx.dialogs.message(this, MessageKind::Information, QStringLiteral("Расчет ср.сд."),
                              MaintenanceJournal::outcomeMessage(outcome, date));
}
