// The shift entry grid opened from the journal and typed into with key
// events only: lookups, moving on with Enter, the save of all rows or
// none, copying a shift, the brigade split and the slip question.
#include "app/WindowOwner.h"
#include "db/TDataModule6.h"
#include "journal/ShiftEntryWindow.h"
#include "journal/TForm1.h"
#include "journal/TForm11.h"
#include "ledger/RecordEntry.h"
#include "tests/journal/JournalFixture.h"
#include "widgets/DBGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDate kMonday(2026, 3, 2);
const QDate kSaturday(2026, 3, 7);
constexpr int kWorkers = 30;   // codes 201 to 230

class ShiftEntryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addSmallWorkshop(t.database);
        t.database.exec("insert into accounts_dep.person (id, fio) select 200 + n, 'Рабочий ' || (200 + n) "
                        "from generate_series(1, 30) n");
        ASSERT_TRUE(owner.start(t.database.arguments()));
        j().today = [] { return kMonday; };
        for (int shift = 1; shift <= 4; ++shift)
            dm().Smena(shift).setParam("ok", "ta");
        j().FormActivate();
    }

    TForm1& j() { return owner.form1(); }
    ShiftEntryWindow& w() { return owner.shiftEntryWindow(); }
    TDataModule6& dm() { return owner.dataModule(); }

    // Types text into whatever has the focus in the window, key by key (the
    // focus moves from the grid to the cell's editor on the first key).
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* target = w().focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = w().focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, modifiers);
    }
    void enter() { key(Qt::Key_Return); }
    // One record typed: worker by code, product and operation by the start
    // of their names, hours and quantity; the rejects cell keeps its 0.
    void typeRow(const QString& worker, const QString& hours, const QString& quantity)
    {
        type(worker);
        enter();
        type("ст");
        enter();
        type("Рез");
        enter();
        type(hours);
        enter();
        type(quantity);
        enter();
        enter();
    }
    // The grid's column of each row as one text.
    QString column(int c)
    {
        QStringList out;
        for (int r = 0; r < w().Grid->rowCount(); ++r)
            out << w().Grid->item(r, c)->text();
        return out.join('|');
    }
    QVariant dayHours(int worker, int shift, const QDate& day)
    {
        return t.database.scalar(QStringLiteral("select d%1 from accounts_dep.h_tabel where w_id=%2 and smena=%3 and "
                                                "month=%4 and year=%5")
                                     .arg(day.day())
                                     .arg(worker)
                                     .arg(shift)
                                     .arg(day.month())
                                     .arg(day.year()));
    }
    int records() { return t.database.count("select count(*) from accounts_dep.smena"); }
    // Opens the grid from the journal and runs `work` in it.
    void inGrid(std::function<void(QDialog&)> work)
    {
        ASSERT_TRUE(j().ButtonShift->isEnabled());
        t.dialogs.onModal("ShiftEntryWindow", [work](QDialog& d) {
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            work(d);
            return d.result();
        });
        j().ButtonShift->click();
    }
    // Thirty rows, worker 201 to 230, 8 hours, 10 + i pieces.
    void typeThirtyRows()
    {
        for (int i = 1; i <= kWorkers; ++i)
            typeRow(QString::number(200 + i), "8", QString::number(10 + i));
    }

    TestContext t;
    WindowOwner owner{t.context()};
};

} // namespace

TEST_F(ShiftEntryWindowTest, AShiftTypedByKeyboardIsSavedWithEveryDayRight)
{
    addRecord(t.database, 205, 1, kMonday, 2, "ok", 5, 0, 3, 101);   // worker 205 already has 2 hours that day
    inGrid([&](QDialog&) {
        EXPECT_EQ(w().Caption->text(), "02.03.2026, смена №1");
        // The lookup narrows as one types; Enter takes the first found.
        type("Си");
        ASSERT_TRUE(w().Choices->isVisible());
        EXPECT_EQ(w().Choices->count(), 1);
        EXPECT_EQ(w().Choices->item(0)->text(), "Сидоров С.С.   [3]");
        key(Qt::Key_Backspace);
        EXPECT_EQ(w().Choices->count(), 1);   // "С": Сидоров alone again
        type("идоров");
        enter();
        EXPECT_EQ(w().Grid->item(0, ShiftEntryWindow::Worker)->text(), "Сидоров С.С.");
        EXPECT_FALSE(w().Choices->isVisible());
        // A product found by its code, an operation by its name; the colour
        // is skipped for an operation that is no painting.
        type("10");
        enter();
        type("ре");
        enter();
        EXPECT_EQ(w().Grid->currentColumn(), int(ShiftEntryWindow::Hours));
        type("8");
        enter();
        type("12");
        enter();
        enter();
        EXPECT_EQ(w().Grid->currentRow(), 1);
        EXPECT_EQ(w().Grid->currentColumn(), int(ShiftEntryWindow::Worker));
        EXPECT_EQ(w().Grid->item(0, ShiftEntryWindow::Price)->text(), "2,5");
        EXPECT_EQ(w().Grid->item(0, ShiftEntryWindow::Amount)->text(), "30");
        // Nothing found keeps the cell to be typed again.
        type("щщ");
        enter();
        EXPECT_EQ(w().Grid->currentColumn(), int(ShiftEntryWindow::Worker));
        EXPECT_EQ(w().Status->text(), "Не найдено: «щщ».");
        key(Qt::Key_Backspace);
        key(Qt::Key_Backspace);
        key(Qt::Key_Escape);
        // Thirty more, by code.
        typeThirtyRows();
        EXPECT_EQ(w().rows().size(), 31);
        key(Qt::Key_S, Qt::ControlModifier);
    });
    EXPECT_EQ(records(), 32);
    for (int i = 1; i <= kWorkers; ++i)
        EXPECT_EQ(dayHours(200 + i, 1, kMonday).toInt(), i == 5 ? 10 : 8) << 200 + i;
    EXPECT_EQ(dayHours(3, 1, kMonday).toInt(), 8);
    EXPECT_EQ(t.database.scalar("select sum(kol_vo) from accounts_dep.smena where ok='no'").toInt(),
              12 + (11 + 40) * 30 / 2);
    // The journal shows them at once.
    EXPECT_EQ(j().DBGrid2->dataset()->recordCount(), 32);
}

TEST_F(ShiftEntryWindowTest, ADuplicateSavedMeanwhileInRowSeventeenSavesNothingAndKeepsTheRows)
{
    inGrid([&](QDialog&) {
        typeThirtyRows();
        // Another copy of the program saves row 17's record meanwhile.
        std::string error;
        otherCopy(t.database.db().connectionText(), error, [](TDataModule6& copy) {
            RecordEntry::Values v;
            v.key = {217, 100, 10, kMonday, 1, 0};
            v.price = 2.5;
            v.quantity = 3;
            v.hours = 1;
            v.entered = kMonday;
            Command insert(copy.ADO_DB);
            RecordEntry::saveRecord(copy, insert, v);
        }).join();
        ASSERT_EQ(error, "");
        const QString told = "Ничего не записано: строк с ошибками — 1 (первая — строка 17: "
                             "Позиция с такими параметрами уже заведена!)";
        t.dialogs.expectBox(MessageKind::Error, told);
        key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(records(), 1);
        EXPECT_EQ(t.database.count("select count(*) from accounts_dep.h_tabel"), 1);
        EXPECT_EQ(w().rows().size(), 30);
        EXPECT_EQ(w().Grid->item(16, ShiftEntryWindow::Remark)->text(), "Позиция с такими параметрами уже заведена!");
        EXPECT_EQ(w().Grid->item(15, ShiftEntryWindow::Remark)->text(), "");
        EXPECT_EQ(w().Grid->currentRow(), 16);
        EXPECT_TRUE(w().isVisible());
        // Without that row the rest is saved.
        key(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(w().rows().size(), 29);
        key(Qt::Key_S, Qt::ControlModifier);
    });
    EXPECT_EQ(records(), 30);
    EXPECT_EQ(dayHours(217, 1, kMonday).toInt(), 1);
    EXPECT_EQ(dayHours(218, 1, kMonday).toInt(), 8);
}

TEST_F(ShiftEntryWindowTest, RowsInErrorAreMarkedAndTheOthersKept)
{
    inGrid([&](QDialog& d) {
        typeRow("201", "8", "10");
        typeRow("202", "25", "10");        // too many hours
        typeRow("201", "8", "4");          // the first row again
        type("203");
        enter();                           // no product, operation, hours or quantity
        key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(column(ShiftEntryWindow::Remark),
                  "|Время больше 24 часов!|Позиция с такими параметрами уже заведена!|Все поля должны быть заполнены!");
        EXPECT_EQ(records(), 0);
        t.dialogs.expectBox(MessageKind::Question, "Строки не записаны. Закрыть окно без записи?", QMessageBox::No,
                            d.windowTitle());
        w().ButtonClose->click();
        EXPECT_TRUE(w().isVisible());
        EXPECT_EQ(w().rows().size(), 4);
        t.dialogs.expectBox(MessageKind::Question, "Строки не записаны. Закрыть окно без записи?", QMessageBox::Yes,
                            d.windowTitle());
        w().ButtonClose->click();
    });
    EXPECT_EQ(records(), 0);
}

TEST_F(ShiftEntryWindowTest, AWeekdaysShiftCopiedToADayOffIsPricedDoubleAndWrittenOnSave)
{
    addRecord(t.database, 201, 1, kMonday.addDays(-3), 8, "ok", 10);   // Friday, an earlier shift
    addRecord(t.database, 201, 1, kMonday, 8, "ok", 10);
    addRecord(t.database, 202, 1, kMonday, 7, "ok", 20, 1);
    addRecord(t.database, 203, 2, kMonday, 8, "ok", 30);               // another shift
    j().today = [] { return kSaturday; };
    j().FormActivate();
    ASSERT_TRUE(j().CBox1->isChecked());
    inGrid([&](QDialog&) {
        EXPECT_EQ(w().Caption->text(), "07.03.2026, смена №1, выходной");
        EXPECT_EQ(w().CopyDate->date(), kMonday);
        w().ButtonCopy->click();
        EXPECT_EQ(column(ShiftEntryWindow::Worker), "Рабочий 201|Рабочий 202");
        EXPECT_EQ(column(ShiftEntryWindow::Price), "5|5");
        EXPECT_EQ(column(ShiftEntryWindow::Quantity), "|");
        EXPECT_EQ(records(), 4);   // nothing written yet
        // The numbers are typed: the cursor waits in the first row's hours;
        // Enter passes over the copied cells of the next row.
        EXPECT_EQ(w().Grid->currentColumn(), int(ShiftEntryWindow::Hours));
        for (const char* numbers : {"8\r12\r0\r", "\r\r\r6\r7\r1\r"}) {
            for (const char c : QByteArray(numbers)) {
                if (c == '\r')
                    enter();
                else
                    type(QString(QChar(c)));
            }
        }
        EXPECT_EQ(column(ShiftEntryWindow::Amount), "60|30|");
        key(Qt::Key_S, Qt::ControlModifier);
    });
    EXPECT_EQ(t.database.scalar("select string_agg(concat_ws(':', w_id, cena, kol_vo, brak, time), ' ' order by w_id) "
                                "from accounts_dep.smena where data='07.03.2026'")
                  .toString(),
              "201:5:12:0:8 202:5:7:1:6");
    EXPECT_EQ(dayHours(202, 1, kSaturday).toInt(), 6);
}

TEST_F(ShiftEntryWindowTest, ABrigadesOutputIsSplitIntoRowsByCoefficients)
{
    inGrid([&](QDialog&) {
        w().ButtonBrigade->click();
        ASSERT_TRUE(w().Brigade->isVisible());
        EXPECT_EQ(w().BrigadeRule->text().left(30), "Каждому — целая часть его доли");
        w().SplitCoefficients->setChecked(true);
        w().BrigadeProduct->setFocus();
        type("СТ");
        enter();
        type("Рез");
        enter();
        type("100");
        enter();
        type("5");
        enter();
        // Workers with their hours and coefficients; the last has 0.
        for (const char* member : {"201|8|1,2", "202|8|1", "203|6|0,8", "204|8|0"}) {
            const QStringList parts = QString(member).split('|');
            for (const QString& part : parts) {
                type(part);
                enter();
            }
        }
        enter();   // an empty worker ends the list and splits
        // The split rows, and a new row to go on typing in.
        EXPECT_EQ(column(ShiftEntryWindow::Worker), "Рабочий 201|Рабочий 202|Рабочий 203|");
        EXPECT_EQ(column(ShiftEntryWindow::Quantity), "41|33|26|");
        EXPECT_EQ(column(ShiftEntryWindow::Rejects), "3|1|1|0");
        EXPECT_EQ(column(ShiftEntryWindow::Hours), "8|8|6|");
        EXPECT_EQ(w().Grid->currentRow(), 3);
        EXPECT_EQ(w().Status->text(), "Выработка бригады разделена: строк — 3. Без доли: Рабочий 204.");
        key(Qt::Key_S, Qt::ControlModifier);
    });
    EXPECT_EQ(t.database.scalar("select sum(kol_vo)::int || '/' || sum(brak) from accounts_dep.smena").toString(), "100/5");
}

TEST_F(ShiftEntryWindowTest, AnUnusualQuantityIsAskedAboutInTheGridAndInTheEditor)
{
    for (int i = 1; i <= 10; ++i)
        addRecord(t.database, 1, 1, kMonday.addDays(-i), 8, "ok", 80);   // 10 pieces an hour
    const QString question = "Строка 1: Кол-во 80 шт. за 1 ч — в 8 раз больше обычного для этой операции. Записать?";
    inGrid([&](QDialog& d) {
        typeRow("201", "1", "80");
        typeRow("202", "8", "80");
        t.dialogs.expectBox(MessageKind::Question, question, QMessageBox::No, d.windowTitle());
        key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(records(), 10);
        EXPECT_EQ(column(ShiftEntryWindow::Remark).section('|', 0, 1),
                  "Кол-во 80 шт. за 1 ч — в 8 раз больше обычного для этой операции.|");
        t.dialogs.expectBox(MessageKind::Question, question, QMessageBox::Yes, d.windowTitle());
        key(Qt::Key_S, Qt::ControlModifier);
    });
    EXPECT_EQ(records(), 12);

    // The editor asks the same before its save.
    TForm11& editor = owner.form11();
    editor.prepareNew(kMonday);
    editor.workerId = 3;
    editor.Edit1->setText("Сидоров С.С.");
    editor.operationId = 100;
    editor.productId = 10;
    editor.finalPrice = 2.5;
    editor.Edit2->setText("СТ-100; Резка; Готовая продукция");
    editor.Edit3->setText("80");
    editor.Edit6->setText("1");
    t.dialogs.expectBox(MessageKind::Question,
                        "Кол-во 80 шт. за 1 ч — в 8 раз больше обычного для этой операции. Записать?", QMessageBox::No,
                        editor.windowTitle());
    editor.Button1Click();
    EXPECT_EQ(records(), 12);
    t.dialogs.expectBox(MessageKind::Question,
                        "Кол-во 80 шт. за 1 ч — в 8 раз больше обычного для этой операции. Записать?", QMessageBox::Yes,
                        editor.windowTitle());
    editor.Button1Click();
    EXPECT_EQ(records(), 13);
}

TEST_F(ShiftEntryWindowTest, AClosedMonthIsRefusedBeforeTheGridOpens)
{
    t.database.exec("insert into accounts_dep.closed_month (year, month) values (2026, 3)");
    j().FormActivate();
    t.dialogs.expectAnyBox(MessageKind::Error);
    j().ButtonShift->click();
    EXPECT_FALSE(t.dialogs.shownWindows().contains("ShiftEntryWindow"));
}
