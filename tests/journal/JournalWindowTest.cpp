/*
 * Drives the timesheet journal window against a test database. Each test seeds records through
 * fixture helpers, works the journal form's radio buttons, date picker, buttons and double click,
 * then checks the grid's shown text and the database rows. The fixture starts the window owner on
 * its own database, pins the form's idea of today to a Monday, and hands out the form and data
 * module the owner holds. Message boxes and modal dialogs are scripted before the click that
 * raises them, so each test queues the expected answer first. Grid rows are compared as
 * pipe-joined strings of four fields.
 */
#include "widgets/DBGrid.h"
#include "db/TDataModule6.h"
#include "app/TForm23.h"
#include "app/WindowOwner.h"
#include "ledger/DayPosting.h"
#include "journal/JournalGrid.h"
#include "journal/TForm1.h"
#include "journal/TForm11.h"
#include "catalogs/TForm4.h"
#include "widgets/ChangeHistoryView.h"
#include <QKeySequence>
#include <QLabel>
#include <QTreeWidget>
#include <QLineEdit>
#include "tests/journal/JournalFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fixed days of one week: the Monday is injected as today in SetUp, and the Saturday drives the
// day-off cases.
const QDate kMonday(2026, 3, 2);
const QDate kSaturday(2026, 3, 7);

class JournalWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addSmallWorkshop(t.database);
        // A failed ASSERT in SetUp is fatal, so gtest skips the test body instead of running it
        // without a started form.
        ASSERT_TRUE(owner.start(t.database.arguments()));
        // Replacing today makes every activation resolve to the fixed Monday rather than the
        // machine clock, which keeps the expected dates stable.
        j().today = [] { return kMonday; };
        // Each of shifts 1 to 4 has its own dataset, so the parameter is set on each; the first
        // test shows that records carrying this mark never reach the grid.
        for (int shift = 1; shift <= 4; ++shift)
            dm().Smena(shift).setParam("ok", "ta");   // as every login sets it
    }

    TForm1& j() { return owner.form1(); }
    TDataModule6& dm() { return owner.dataModule(); }

    // The grid's rows as "fio|marka|summa|ok".
    QStringList gridRows()
    {
        // Columns are looked up by field name for every cell, so the result does not depend on the
        // grid's column order; a field that is absent gives index -1.
        QStringList out;
        DBGrid* grid = j().DBGrid2;
        auto column = [&](const char* field) {
            const auto& cols = grid->datasetModel()->columns();
            for (int c = 0; c < cols.size(); ++c)
                if (cols.at(c).field == QLatin1String(field))
                    return c;
            return -1;
        };
        // One string per model row, in the model's row order.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << QStringList{grid->cellText(r, column("fio")), grid->cellText(r, column("marka")),
                               grid->cellText(r, column("summa")), grid->cellText(r, column("ok"))}
                       .join('|');
        return out;
    }

    // Reads the model's value for the given role in the "ok" column, which is how the tests see
    // colour and font; an invalid QVariant comes back when no such column exists.
    QVariant okCell(int row, int role)
    {
        DatasetModel* m = j().DBGrid2->datasetModel();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->columns().at(c).field == "ok")
                return m->data(m->index(row, c), role);
        return {};
    }

    // t is declared before owner, so it is built first and owner can be constructed from its
    // context; swapping the two members would pass owner a context that does not exist yet.
    TestContext t;
    WindowOwner owner{t.context()};
};

} // namespace

TEST_F(JournalWindowTest, EachShiftShowsItsRecordsOfTheDay)
{
    addRecord(t.database, 1, 1, kMonday, 8, "ok", 10, 1, 1.23456);   // (10-1)*1.23456 = 11.11104
    addRecord(t.database, 2, 1, kMonday, 8, "ta");                   // never shown
    addRecord(t.database, 2, 1, kMonday, 8, QString());              // NULL mark: not shown either
    addRecord(t.database, 3, 1, kMonday, 8, "no", 3, 0, 0.005);      // 0.015 rounds to 0.02
    addRecord(t.database, 1, 1, kMonday.addDays(1), 8);              // another day
    addRecord(t.database, 2, 2, kMonday, 8, "OK", 4, 0, 2.5);
    addRecord(t.database, 1, 4, kMonday, 2, "да", 2, 0, 3.75);
    // A record whose worker is no person of the enterprise system stays hidden.
    t.database.exec("insert into accounts_dep.person (id, fio) values (50, 'Без персоны')");
    t.database.exec("delete from cmn_contractor.person where id=50");
    addRecord(t.database, 50, 1, kMonday, 8);

    // Activation sets the picker to the injected today and reads shift 1. Only the Monday's
    // records with a shown mark remain, and they come out in the order expected below.
    j().FormActivate();
    EXPECT_EQ(j().DateT->date(), kMonday);
    // Worker 2's "ta" and NULL records and the Tuesday record are absent; the sum is shown with a
    // comma and two decimals.
    EXPECT_EQ(gridRows(), (QStringList{"Иванов И.И.|СТ-100|11,11|ok", "Сидоров С.С.|СТ-100|0,02|no"}));
    j().RadioButton2->setChecked(true);
    // Checking a radio button is enough to switch the shift the grid filters on.
    EXPECT_EQ(j().currentShift, 2);
    // Traced: (4 - 0) * 2.5 = 10, shown as "10,00".
    EXPECT_EQ(gridRows(), QStringList{"Петров П.П.|СТ-100|10,00|OK"});
    j().RadioButton3->setChecked(true);
    // Shift 3 has no records that day.
    EXPECT_TRUE(gridRows().isEmpty());
    j().RadioButton4->setChecked(true);
    EXPECT_EQ(j().currentShift, 4);
    // Traced: (2 - 0) * 3.75 = 7.5, shown as "7,50".
    EXPECT_EQ(gridRows(), QStringList{"Иванов И.И.|СТ-100|7,50|да"});

    // The chosen shift is green and bold; the others are not.
    EXPECT_TRUE(j().RadioButton4->font().bold());
    // The chosen shift gets green, QColor(0, 128, 0), as its button colour.
    EXPECT_EQ(j().RadioButton4->palette().color(QPalette::Button), QColor(0, 128, 0));
    EXPECT_FALSE(j().RadioButton1->font().bold());

    // Choosing a shift does not re-read: a new record shows after "Обновить".
    addRecord(t.database, 3, 4, kMonday, 1, "ok");
    j().RadioButton1->setChecked(true);
    j().RadioButton4->setChecked(true);
    EXPECT_EQ(gridRows().size(), 1);
    j().Button8->click();
    EXPECT_EQ(gridRows().size(), 2);
}

TEST_F(JournalWindowTest, AcceptanceMarkColouringIsExactAndCaseSensitive)
{
    // Parallel arrays: only the exact strings "ok" and "да" are green. The upper-case variants,
    // "no" and the empty mark are red.
    const char* marks[] = {"ok", "да", "OK", "no", "", "Да"};
    const bool green[] = {true, true, false, false, false, false};
    int worker = 1;
    for (const char* m : marks) {
        // Each mark gets a fresh person, so the six rows are separate records; the new id is read
        // back as max(id).
        t.database.exec(QStringLiteral("insert into accounts_dep.person (fio) values ('Работник %1')").arg(worker++));
        const int id = t.database.scalar("select max(id) from accounts_dep.person").toInt();
        addRecord(t.database, id, 2, kMonday, 8, QString::fromUtf8(m));
    }
    j().FormActivate();
    j().RadioButton2->setChecked(true);
    // All six rows are shown, including the empty mark; an empty string is not the NULL mark that
    // the first test hides.
    ASSERT_EQ(j().DBGrid2->model()->rowCount(), 6);
    for (int r = 0; r < 6; ++r) {
        const QString mark = j().DBGrid2->dataset()->valueAt(r, "ok").toString();
        // The expected colour is looked up by the row's mark rather than by row number, so the
        // test does not rely on the grid's row order.
        const int index = int(std::find_if(std::begin(marks), std::end(marks), [&](const char* m) { return mark == QString::fromUtf8(m); })
                              - std::begin(marks));
        EXPECT_EQ(okCell(r, Qt::ForegroundRole).value<QColor>(), green[index] ? QColor(0, 128, 0) : QColor(255, 0, 0))
            << mark.toStdString();
        // The mark is bold whatever its value.
        EXPECT_TRUE(okCell(r, Qt::FontRole).value<QFont>().bold());
    }
}

TEST_F(JournalWindowTest, DoubleClickTogglesAcceptanceAndKeepsTheRow)
{
    const int a = addRecord(t.database, 1, 1, kMonday, 8, "ok");
    const int b = addRecord(t.database, 2, 1, kMonday, 8, "да");
    const int c = addRecord(t.database, 3, 1, kMonday, 8, "OK");
    j().FormActivate();
    auto mark = [&](int id) {
        return t.database.scalar(QStringLiteral("select ok from accounts_dep.smena where id=%1").arg(id)).toString();
    };
    struct Step {
        int row, id;
        const char* after;
    };
    // Each step gives a 1-based record number, the record id and the mark expected afterwards.
    // "ok" becomes "no", and "no" goes back to "ok". "да" becomes "no". "OK", which is not an
    // accepted mark, becomes "ok".
    const Step steps[] = {{1, a, "no"}, {1, a, "ok"}, {2, b, "no"}, {3, c, "ok"}};
    for (const Step& s : steps) {
        j().DBGrid2->dataset()->setRecNo(s.row);
        j().DBGrid2DblClick();
        EXPECT_EQ(mark(s.id), QString::fromUtf8(s.after));
        // After the toggle the dataset stays on the same record, and the view's 0-based current
        // row is recNo minus one.
        EXPECT_EQ(j().DBGrid2->dataset()->recNo(), s.row);
        EXPECT_EQ(j().DBGrid2->selectionModel()->currentIndex().row(), s.row - 1);
    }
    // The shift master's double click changes nothing.
    j().role = LoginRole::ShiftMaster;
    j().DBGrid2->dataset()->setRecNo(1);
    j().DBGrid2DblClick();
    EXPECT_EQ(mark(a), "ok");
    // An empty shift: nothing happens, no message.
    j().role = LoginRole::Full;
    j().RadioButton3->setChecked(true);
    j().DBGrid2DblClick();
    EXPECT_TRUE(t.dialogs.shownBoxes().isEmpty());
}

TEST_F(JournalWindowTest, DeletionAsksAndRepostsTheDay)
{
    addRecord(t.database, 1, 1, kMonday, 8);
    const int second = addRecord(t.database, 1, 1, kMonday, 3);
    DayPosting::shiftAfterSave(dm(), 1, 1, kMonday);
    j().FormActivate();
    // d2 of worker 1's shift-1 timesheet row holds the Monday's posted hours; shiftAfterSave
    // posted 8 + 3 = 11.
    const auto day = [&] { return t.database.scalar("select d2 from accounts_dep.h_tabel where w_id=1 and smena=1"); };
    ASSERT_EQ(day().toInt(), 11);

    j().DBGrid2->dataset()->locate("id", second);
    // Answering No deletes nothing and leaves the posting at 11.
    t.dialogs.expectBox(MessageKind::Question, "Удалить позицию из списка?", QMessageBox::No, "Удаление");
    j().Button3->click();
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.smena"), 2);
    EXPECT_EQ(day().toInt(), 11);

    j().DBGrid2->dataset()->locate("id", second);
    // Answering Yes removes the 3-hour record, reposts 8 and re-reads the grid down to one row.
    t.dialogs.expectBox(MessageKind::Question, "Удалить позицию из списка?", QMessageBox::Yes, "Удаление");
    j().Button3->click();
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.smena"), 1);
    EXPECT_EQ(day().toInt(), 8);
    EXPECT_EQ(j().DBGrid2->model()->rowCount(), 1);

    // The last record of the day: the day is left without hours, the row stays.
    t.database.exec("update accounts_dep.h_tabel set d3=5 where w_id=1 and smena=1");
    t.dialogs.expectBox(MessageKind::Question, "Удалить позицию из списка?", QMessageBox::Yes, "Удаление");
    j().Button3->click();
    EXPECT_TRUE(day().isNull());
    EXPECT_EQ(t.database.scalar("select d3 from accounts_dep.h_tabel where w_id=1 and smena=1").toInt(), 5);

    // An empty shift asks nothing.
    j().Button3->click();
}

TEST_F(JournalWindowTest, DayOffFollowsTheChosenDateAndADateActivationMovesTo)
{
    j().FormActivate();   // shown on a Monday
    EXPECT_FALSE(j().CBox1->isChecked());
    j().DateT->setDate(kSaturday);
    // DateTChange is called by hand after setDate. For the Saturday it ticks the day-off box,
    // makes it bold with a red background, and sets Smena1's "data" parameter.
    j().DateTChange();
    EXPECT_TRUE(j().CBox1->isChecked());
    EXPECT_TRUE(j().CBox1->font().bold());
    EXPECT_EQ(j().CBox1->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(dm().Smena1.param("data").toDate(), kSaturday);

    j().DateT->setDate(kMonday.addDays(1));
    j().DateTChange();
    EXPECT_FALSE(j().CBox1->isChecked());
    EXPECT_FALSE(j().CBox1->font().bold());

    // Activation: moved to today the box follows today; on the same day it
    // keeps what the user set.
    struct Case {
        const char* what;
        QDate shown;      // the journal's date before
        bool ticked;      // the box as the user left it
        QDate today;
        bool after;
    };
    // Rule traced by the cases: when activation moves the journal to a different day, the box
    // follows whether today is a Saturday or Sunday. When the shown date already equals today, the
    // user's tick is kept. Example: shown Saturday, ticked, today Monday, so the box ends
    // unticked.
    const Case cases[] = {
        {"Saturday's records entered on a Monday", kSaturday, true, kMonday, false},
        {"a working day's records entered on a Sunday", kMonday, false, kSaturday.addDays(1), true},
        {"a Saturday worked as a working day", kSaturday, false, kSaturday, false},
        {"a Monday that is a holiday", kMonday, true, kMonday, true},
        {"from one working day to another", kMonday, true, kMonday.addDays(2), false},
    };
    for (const Case& c : cases) {
        j().DateT->setDate(c.shown);
        j().DateTChange();
        j().CBox1->setChecked(c.ticked);
        // The lambda reads the current case by reference, so the activation that follows sees that
        // case's today.
        j().today = [&c] { return c.today; };
        j().FormActivate();
        EXPECT_EQ(j().DateT->date(), c.today) << c.what;
        EXPECT_EQ(j().CBox1->isChecked(), c.after) << c.what;
    }
}

TEST_F(JournalWindowTest, ARecordOfSaturdayEnteredOnMondayLeavesTheNextRecordAtTheWorkingDayPrice)
{
    j().FormActivate();   // Monday
    j().DateT->setDate(kSaturday);
    j().DateTChange();
    ASSERT_TRUE(j().CBox1->isChecked());
    // The editor shown and closed: the journal is active again, on Monday.
    t.dialogs.onModal("Form11", [](QDialog& d) { return d.result(); });
    j().Button1->click();
    EXPECT_EQ(j().DateT->date(), kMonday);
    EXPECT_FALSE(j().CBox1->isChecked());
    // Second pass: the editor opens on the Monday. Inside it, Button4 raises the Form4 list, where
    // operation 100 is located and Button2 picks it. Edit7 then holds the list price, since the
    // journal is on a working day.
    t.dialogs.onModal("Form11", [&](QDialog& d) {
        EXPECT_EQ(owner.form11().DTimeP->date(), kMonday);
        t.dialogs.onModal("Form4", [&](QDialog& list) {
            EXPECT_TRUE(dm().Oper.locate("id", 100));
            owner.form4().Button2->click();
            return list.result();
        });
        owner.form11().Button4->click();
        EXPECT_EQ(owner.form11().Edit7->text(), "2,5");   // the list price, not doubled
        return d.result();
    });
    j().Button1->click();
}

TEST_F(JournalWindowTest, DeletingRepostsTheDayTheRecordStoodOnNotTheDateShown)
{
    const int id = addRecord(t.database, 1, 1, kMonday, 8);
    addRecord(t.database, 1, 1, kMonday.addDays(1), 5);
    DayPosting::shiftAfterSave(dm(), 1, 1, kMonday);
    DayPosting::shiftAfterSave(dm(), 1, 1, kMonday.addDays(1));
    j().FormActivate();
    // The user turns the date picker to Tuesday but the grid is not read again.
    j().DateT->setDate(kMonday.addDays(1));
    ASSERT_TRUE(j().DBGrid2->dataset()->locate("id", id));
    t.dialogs.expectBox(MessageKind::Question, "Удалить позицию из списка?", QMessageBox::Yes, "Удаление");
    j().Button3->click();
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.smena"), 1);
    // "-/5" means d2 was cleared (NULL shown as '-') while the Tuesday's d3 still holds 5. The
    // reposting used the record's own date, not the picker's.
    EXPECT_EQ(t.database.scalar("select concat_ws('/', coalesce(d2::text, '-'), d3) from accounts_dep.h_tabel "
                                "where w_id=1 and smena=1")
                  .toString(),
              "-/5");
}

TEST_F(JournalWindowTest, RestoringTheMinimisedJournalKeepsItsDayAndRows)
{
    // Shown as the login shows it: activation reads today.
    j().show();
    QCoreApplication::processEvents();
    EXPECT_EQ(j().DateT->date(), kMonday);
    j().DateT->setDate(kSaturday);
    j().DateTChange();
    // The box is unticked on a Saturday, a Saturday record is added, and Button8 re-reads, giving
    // one row.
    j().CBox1->setChecked(false);   // a Saturday worked as a working day
    addRecord(t.database, 1, 1, kSaturday, 8);
    j().Button8->click();
    ASSERT_EQ(j().DBGrid2->model()->rowCount(), 1);
    j().DBGrid2->dataset()->first();

    // Minimising and restoring deliver their events through processEvents. Restoring must keep the
    // Saturday, the unticked box, the dataset parameter and the row, even though today is the
    // Monday.
    j().showMinimized();
    QCoreApplication::processEvents();
    j().showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(j().DateT->date(), kSaturday);
    EXPECT_FALSE(j().CBox1->isChecked());
    EXPECT_EQ(dm().Smena1.param("data").toDate(), kSaturday);
    EXPECT_EQ(j().DBGrid2->model()->rowCount(), 1);
    j().hide();
}

TEST_F(JournalWindowTest, MenuAndControlsAsTheUserMeetsThem)
{
    EXPECT_EQ(j().windowTitle(), "Табель");
    EXPECT_FALSE(j().ActImport->isVisible());
    EXPECT_FALSE(j().ActDbStructure->isVisible());
    QStringList menus;
    // Only visible top-level actions are collected, so the hidden import and structure actions
    // cannot appear.
    for (QAction* a : j().MainMenu->actions())
        if (a->isVisible())
            menus << a->text();
    EXPECT_EQ(menus, (QStringList{"Справочники", "Табель", "Отчеты", "Выход"}));
    QStringList items;
    for (QAction* a : j().MenuCatalogs->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"Рабочие", "Изделия", "Цены", "Операции", "Ном. группы"}));
    items.clear();
    for (QAction* a : j().MenuTimesheets->actions())
        items << a->text();
    // The month check and the pay statement follow the timesheets, after a separator.
    EXPECT_EQ(items, (QStringList{"Табель сделка", "Табель по сменам", "Табель хоз. работ", "Табель ср. сдельная",
                                  "Общий табель", "", "Проверка месяца", "Расчётный лист"}));
    EXPECT_TRUE(j().RadioButton1->isChecked());
    EXPECT_TRUE(j().RadioButton1->font().bold());

    QStringList titles;
    // Titles come from the grid's static column list, visible ones only, in list order.
    for (const GridColumn& c : JournalGrid::columns())
        if (c.visible)
            titles << c.title;
    EXPECT_EQ(titles, (QStringList{"Фамилия И.О.", "Марка изделия", "Операция", "Вид", "Цвет", "Часы", "Кол-во", "Брак",
                                   "Итого (р.)", "OK", "Заведен"}));
}

TEST_F(JournalWindowTest, HistoryOfTheCurrentRecordAfterAChangeOfQuantityAndAMoveToAnotherDay)
{
    const int id = addRecord(t.database, 1, 1, kMonday, 8);
    // Two updates after the insert give three history entries in all.
    t.database.exec(QString("update accounts_dep.smena set kol_vo=12 where id=%1").arg(id));
    t.database.exec(QString("update accounts_dep.smena set data='03.03.2026' where id=%1").arg(id));
    // Today is moved to the day the record was moved to, so activation shows the record.
    j().today = [] { return QDate(2026, 3, 3); };
    j().FormActivate();
    ASSERT_TRUE(j().DBGrid2->dataset()->locate("id", id));

    QStringList shown;
    QString title;
    // The handler casts to ChangeHistoryDialog, collects the title, the label and columns 2 and 3
    // of each top-level item, then closes the dialog with Button1.
    t.dialogs.onModal("ChangeHistory", [&](QDialog& d) {
        auto& h = static_cast<ChangeHistoryDialog&>(d);
        title = h.windowTitle() + " | " + h.Label1->text();
        for (int r = 0; r < h.Tree1->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* item = h.Tree1->topLevelItem(r);
            shown << item->text(2) + " | " + item->text(3);
        }
        h.Button1->click();
        return h.result();
    });
    EXPECT_EQ(j().ButtonHistory->shortcut(), QKeySequence("Ctrl+H"));
    EXPECT_EQ(j().ButtonHistory->text(), "История");
    j().ButtonHistory->click();
    EXPECT_EQ(title.toStdString(), QString("История | Запись № %1 (Иванов И.И., Резка): изменений 3, последние сверху.").arg(id).toStdString());
    // Newest first: the date change, then the quantity change, then the insert, which lists the
    // values addRecord filled in by default.
    EXPECT_EQ(shown, (QStringList{"Запись изменена | Дата: 02.03.2026 → 03.03.2026", "Запись изменена | Кол-во: 10 → 12",
                                  "Запись добавлена | Дата 02.03.2026; Смена 1; ФИО Иванов И.И.; Изделие СТ-100; Операция Резка; "
                                  "Часы 8; Кол-во 10; Брак 0; Цена 2,50; Премия (%) 0; Принято «ok»"}));

    // An empty shift shows nothing.
    j().RadioButtonClick(2);
    j().ButtonHistory->click();
}
