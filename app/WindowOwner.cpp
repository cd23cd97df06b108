/*
 * Builds every window of the program and wires them to each other. start() first creates the
 * journal and lets it open the connection from the command-line arguments. Only when that succeeds
 * are the other windows built, each over the journal's data module, and then handed references to
 * the peers they call. Routes that cross several windows (pay statement, maintenance journal,
 * month check, month overview) are lambdas capturing this or references into the unique_ptr
 * members, so they stay valid only while the WindowOwner lives.
 */
#include "app/WindowOwner.h"
#include "widgets/DialogService.h"
#include "app/TForm23.h"
#include "db/TDataModule6.h"
#include "catalogs/TForm2.h"
#include "catalogs/TForm26.h"
#include "catalogs/TForm29.h"
#include "catalogs/TForm3.h"
#include "catalogs/TForm4.h"
#include "catalogs/TForm10.h"
#include "catalogs/TForm22.h"
#include "catalogs/TForm5.h"
#include "catalogs/TForm7.h"
#include "catalogs/TForm8.h"
#include "catalogs/TForm9.h"
#include "journal/TForm1.h"
#include "journal/TForm11.h"
#include "journal/ShiftEntryWindow.h"
#include "reports/TForm18.h"
#include "reports/MonthOverviewWindow.h"
#include "timesheets/TForm24.h"
#include "timesheets/TForm25.h"
#include "timesheets/TForm19.h"
#include "timesheets/TForm27.h"
#include "timesheets/MonthCheckWindow.h"
#include "reports/PayStatementWindow.h"
#include "db/Dataset.h"

#include <QDateEdit>

WindowOwner::WindowOwner(const AppContext& context) : m_ctx(context) {}

// Each window is reset by hand in the body, before any member is destroyed, so the order does not
// depend on the member order in the header; m_ctx, a plain member, is destroyed only after this
// body and outlives every window.
WindowOwner::~WindowOwner()
{
    // Windows go before the journal, which owns the data module.
    m_form23.reset();
    m_monthOverviewWindow.reset();
    m_payStatementWindow.reset();
    m_monthCheckWindow.reset();
    m_form25.reset();
    m_form24.reset();
    m_form27.reset();
    m_form19.reset();
    m_form18.reset();
    m_form22.reset();
    m_shiftEntryWindow.reset();
    m_form11.reset();
    m_form10.reset();
    m_form4.reset();
    m_form29.reset();
    m_form26.reset();
    m_form9.reset();
    m_form8.reset();
    m_form7.reset();
    m_form5.reset();
    m_form3.reset();
    m_form2.reset();
    m_form1.reset();
}

bool WindowOwner::start(const QStringList& arguments)
{
    m_form1 = std::make_unique<TForm1>(m_ctx);
    // When FormCreate fails, nothing else is built: only m_form1 exists, the other pointers stay
    // empty and the destructor's resets of them do nothing.
    if (!m_form1->FormCreate(arguments))
        return false;
    m_form23 = std::make_unique<TForm23>(m_ctx, *m_form1);
    // The journal gets m_form23's Timer1 through setLoginTimer, so m_form23 has to be created
    // before this call.
    m_form1->setLoginTimer(m_form23->Timer1);
    TDataModule6& dm = *m_form1->dataModule();
    m_form2 = std::make_unique<TForm2>(m_ctx, dm);
    m_form3 = std::make_unique<TForm3>(m_ctx, dm);
    m_form4 = std::make_unique<TForm4>(m_ctx, dm);
    m_form5 = std::make_unique<TForm5>(m_ctx, dm);
    m_form7 = std::make_unique<TForm7>(m_ctx, dm);
    m_form8 = std::make_unique<TForm8>(m_ctx, dm);
    m_form9 = std::make_unique<TForm9>(m_ctx, dm);
    m_form10 = std::make_unique<TForm10>(m_ctx, dm);
    m_form11 = std::make_unique<TForm11>(m_ctx, dm);
    m_form22 = std::make_unique<TForm22>(m_ctx, dm);
    m_form26 = std::make_unique<TForm26>(m_ctx, dm);
    m_form29 = std::make_unique<TForm29>(m_ctx, dm);
    // The peer wiring starts once all twelve windows above exist, because each call takes a
    // reference to another window; m_form26 and m_form29 are given each other.
    m_form3->setEditor(*m_form7);
    m_form5->setEditor(*m_form2);
    m_form8->setEditor(*m_form9);
    m_form26->setEditor(*m_form29);
    m_form29->setList(*m_form26);
    m_form1->setCatalogWindows(m_form5.get(), m_form3.get(), m_form8.get(), m_form26.get());
    m_form4->setEditors(*m_form10, *m_form22);
    m_form10->setPickers(*m_form3, *m_form8);
    m_form11->setPeers(*m_form1, *m_form5, *m_form4);
    m_form1->setRecordEditor(m_form11.get());
    m_shiftEntryWindow = std::make_unique<ShiftEntryWindow>(m_ctx, dm);
    m_form1->setShiftEntry(m_shiftEntryWindow.get());
    m_form1->setPriceList(m_form4.get());
    m_form18 = std::make_unique<TForm18>(m_ctx, dm);
    m_form23->setReportsWindow(m_form18.get());
    m_form1->setReportsWindow(m_form18.get());
    m_form24 = std::make_unique<TForm24>(m_ctx, dm);
    m_form25 = std::make_unique<TForm25>(m_ctx, dm);
    m_form24->setPeers(*m_form25, *m_form5, *m_form26);
    m_form25->setEditor(*m_form24);
    // The lambda reads m_form1->role when it runs, so the journal's role at that moment is passed,
    // not the role at start-up.
    m_form1->setMaintenanceJournal(m_form25.get(), [this](const QDate& date) {
        m_form25->prepareOpen(date, m_form1->role);
    });
    m_form19 = std::make_unique<TForm19>(m_ctx, dm);
    m_form27 = std::make_unique<TForm27>(m_ctx, dm);
    m_monthCheckWindow = std::make_unique<MonthCheckWindow>(m_ctx, dm);
    TForm1& journal = *m_form1;
    TForm19& shifts = *m_form19;
    TForm27& pay = *m_form27;
    MonthCheckWindow& check = *m_monthCheckWindow;
    TForm25& maintenance = *m_form25;
    m_monthCheckWindow->openMaintenance = [this, &maintenance, &journal](const QDate& date, qlonglong record) {
        maintenance.prepareOpen(date, journal.role, record);
        m_ctx.dialogs.showModal(maintenance);
    };
    // The pay statement: from the journal's current record, a pay
    // timesheet's line and the workers list; its shift records lead to the
    // journal (the windows over the journal close first), its maintenance
    // records to the maintenance journal.
    m_payStatementWindow = std::make_unique<PayStatementWindow>(m_ctx, dm);
    PayStatementWindow& statement = *m_payStatementWindow;
    TForm5& workers = *m_form5;
    // Copied by value into m_form27->openStatement, the workers list's opener and the overview's
    // openWorker; each copy holds only this and a reference, so all of them fill and show the same
    // statement window.
    auto showStatement = [this, &statement](qlonglong worker, const MonthRange& month) {
        statement.prepare(worker, month);
        m_ctx.dialogs.showModal(statement);
    };
    statement.openMaintenance = [this, &maintenance, &journal](const QDate& date, qlonglong record) {
        maintenance.prepareOpen(date, journal.role, record);
        m_ctx.dialogs.showModal(maintenance);
    };
    // The journal shows the record when the window it opened closes (it
    // moves to today on activation): the pay timesheet or the workers list
    // closes too.
    statement.openJournal = [this, &journal, &pay, &workers](const QDate& date, int shift, qlonglong record) {
        // Read through this when the callback runs, because m_monthOverviewWindow is created only
        // further down; the loop skips the pointer while it is null.
        QDialog* overview = m_monthOverviewWindow.get();
        // Each of the pay timesheet, the workers list and the overview that is visible is closed
        // with reject(); hidden ones are left as they are.
        for (QDialog* over : {static_cast<QDialog*>(&pay), static_cast<QDialog*>(&workers), overview})
            if (over && over->isVisible())
                over->reject();
        journal.pendingRecord = TForm1::RecordPlace{date, shift, record};
    };
    m_form27->openStatement = showStatement;
    m_form5->setStatementOpener([&journal, showStatement](qlonglong worker) {
        showStatement(worker, MonthRange::of(journal.DateT->date()));
    });
    // Unlike showStatement, this opens the statement as the journal's child, for the worker of the
    // journal's current shift record; with no open query, no rows or an empty w_id, an information
    // message is shown and nothing opens.
    auto statementOfJournal = [this, &journal, &statement] {
        Dataset* records = journal.currentShiftQuery;
        if (!records || !records->isOpen() || records->isEmpty() || records->field(QStringLiteral("w_id")).isNull()) {
            m_ctx.dialogs.message(&journal, MessageKind::Information, QStringLiteral("Расчётный лист"),
                                  QStringLiteral("Выберите запись журнала: расчётный лист открывается для её работника."));
            return;
        }
        statement.prepare(records->field(QStringLiteral("w_id")).asLongLong(), MonthRange::of(journal.DateT->date()));
        journal.showChild(statement);
    };
    // Seven openers, in order: the first, third, fourth and fifth open m_form27 in its piece,
    // maintenance, average and total variants, the second m_form19, the sixth the month check and
    // the last the pay statement of the journal's record.
    m_form1->setTimesheetOpeners({
        [&pay, &journal] { pay.openVariant(TForm27::Piece, journal); },
        [&shifts, &journal] { shifts.openFrom(journal); },
        [&pay, &journal] { pay.openVariant(TForm27::Maintenance, journal); },
        [&pay, &journal] { pay.openVariant(TForm27::Average, journal); },
        [&pay, &journal] { pay.openVariant(TForm27::Total, journal); },
        [&check, &journal] {
            // pendingJournal is read after showChild returns and cleared before showRecord, so a
            // found place is shown once and not again on the next opening.
            check.prepare(journal.DateT->date(), journal.role);
            journal.showChild(check);
            // A shift record's finding leads to the journal, under the check.
            if (const auto place = check.pendingJournal) {
                check.pendingJournal.reset();
                journal.showRecord(place->date, place->shift, place->record);
            }
        },
        statementOfJournal,
    });

    // "Обзор месяца": a day or a record leads to the journal once the
    // overview has closed; a worker to his pay statement of that month,
    // over the overview. Pay statements are for full access, as the
    // timesheets are; others are told so.
    m_monthOverviewWindow = std::make_unique<MonthOverviewWindow>(m_ctx, dm);
    MonthOverviewWindow& overview = *m_monthOverviewWindow;
    overview.openWorker = [this, &journal, &overview, showStatement](const MonthRange& month, qlonglong worker) {
        if (journal.role != LoginRole::Full) {
            m_ctx.dialogs.message(&overview, MessageKind::Information, overview.windowTitle(),
                                  QStringLiteral("Расчётный лист доступен только при полном доступе."));
            return;
        }
        showStatement(worker, month);
    };
    m_form1->setMonthOverviewOpener([&overview, &journal] {
        overview.prepare(journal.DateT->date());
        journal.showChild(overview);
        if (const auto place = overview.pendingJournal) {
            overview.pendingJournal.reset();
            journal.showRecord(place->date, place->shift, place->record);
        }
    });
    return true;
}

// Dereferences m_form1, so it can be called only once start() has created the journal.
TDataModule6& WindowOwner::dataModule() const
{
    return *m_form1->dataModule();
}
