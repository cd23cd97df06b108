#pragma once
#include "tests/timesheets/TimesheetFixture.h"

#include <QDate>

// Three months of a small workshop whose overview figures are known by
// hand: November 2026 (the month looked at), October 2026 (the previous
// month) and November 2025 (a year ago).
//
// Products: 10 "СТ-100" (group 1) cut by operation 100 (kind "Резка") and
// painted by 101 (kind "Окраска КРАСКА"); 11 "СТ-200" (group 2) cut by 110;
// 11 has no rejects in November.
//
// November 2026 (days off: Saturdays and Sundays, 1, 7, 8, ...):
//   Иванов  02.11 СТ-100 cut 100 pcs, 10 rejects, 8 h at 2.50 = 225.00
//           03.11 СТ-200 cut  50 pcs,  0 rejects, 8 h at 4.00 = 200.00
//           -> 140 good, 16 h, 425.00, 26.56 an hour (26.5625)
//   Петров  02.11 СТ-100 paint 40 pcs, 4 rejects, 8 h at 3.00 = 108.00
//           07.11 (Saturday) СТ-100 cut 20 pcs, 4 h at 2.50 = 50.00
//           05.11 maintenance 4 h at 150 = 600.00
//           -> 56 good, 16 h, 758.00, 47.38 an hour (47.375)
//   Сидоров 03.11 СТ-100 cut 10 pcs, 1 reject, 4 h = 22.50 -> 5.63 an hour
//   Кузнецов (new this month) 04.11 СТ-200 cut 30 pcs, 6 h at 4.00 = 120.00
// October 2026:
//   Иванов  05.10 СТ-100 cut 120 pcs, 8 h = 300.00; 31.10 СТ-200 10 pcs, 2 h = 40.00
//           -> 130 good, 10 h, 340.00, 34.00 an hour
//           (pay +25 %: a rise past 20 %; an hour -21.9 %: a fall past it)
//   Петров  06.10 СТ-100 paint 50 pcs, 8 h = 150.00; 08.10 maintenance 6 h = 900.00
//           -> 50 good, 14 h, 1050.00 (pay -27.8 %: a fall)
//   Сидоров 06.10 СТ-100 cut 10 pcs, 4 h = 25.00 (pay -10 %: steady)
// November 2025:
//   Иванов  10.11.2025 СТ-100 cut 80 pcs, 8 rejects, 8 h = 180.00
// Outside every month: Иванов 01.12.2026 and 30.09.2026, 1000 pcs each.
// Every worker has a timesheet row of shift 1 in each month he worked.
inline void addOverviewWorkshop(TestDatabase& db)
{
    addSmallWorkshop(db);
    db.exec("insert into accounts_dep.person (id, fio) values (4, 'Кузнецов К.К.')");
    db.exec("insert into cmn_classifier.item (id, id_classifier, id_level, s_caption) values "
            "(1, 1, 2, 'Группа А'), (2, 1, 2, 'Группа Б')");
    db.exec("update cmn_gds_and_srv.gds_and_srv set id_class_item=1 where id=10");
    db.exec("insert into cmn_gds_and_srv.gds_and_srv (id, s_caption, massa, id_class_item) values (11, 'СТ-200', 1, 2)");
    db.exec("insert into accounts_dep.oper (id, vid, i_id, naimen) values (110, 1, 11, 0)");
    db.exec("insert into accounts_dep.norm (o_id, norma, prize, price) values (110, 1, 0, 4)");

    auto work = [&db](int worker, const QDate& date, int product, int oper, int quantity, int rejects, int hours,
                      double price) {
        db.exec(QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, "
                               "color, time, ok, prize) values ('%1', 1, %2, %3, %4, %5, %6, %7, 0, %8, 'ok', 0)")
                    .arg(date.toString("dd.MM.yyyy"))
                    .arg(worker)
                    .arg(product)
                    .arg(oper)
                    .arg(price, 0, 'f', 2)
                    .arg(quantity)
                    .arg(rejects)
                    .arg(hours));
    };
    const auto nov = [](int d) { return QDate(2026, 11, d); };
    const auto oct = [](int d) { return QDate(2026, 10, d); };
    work(1, nov(2), 10, 100, 100, 10, 8, 2.5);
    work(1, nov(3), 11, 110, 50, 0, 8, 4);
    work(2, nov(2), 10, 101, 40, 4, 8, 3);
    work(2, nov(7), 10, 100, 20, 0, 4, 2.5);
    addMaintenance(db, 2, 7777, nov(5), 4, 150);
    work(3, nov(3), 10, 100, 10, 1, 4, 2.5);
    work(4, nov(4), 11, 110, 30, 0, 6, 4);

    work(1, oct(5), 10, 100, 120, 0, 8, 2.5);
    work(1, oct(31), 11, 110, 10, 0, 2, 4);
    work(2, oct(6), 10, 101, 50, 0, 8, 3);
    addMaintenance(db, 2, 7777, oct(8), 6, 150);
    work(3, oct(6), 10, 100, 10, 0, 4, 2.5);

    work(1, QDate(2025, 11, 10), 10, 100, 80, 8, 8, 2.5);

    work(1, QDate(2026, 12, 1), 10, 100, 1000, 0, 8, 2.5);
    work(1, QDate(2026, 9, 30), 10, 100, 1000, 0, 8, 2.5);

    addTimesheetRow(db, 1, 1, 0, 0, 11, 2026, {{2, 8}, {3, 8}});
    addTimesheetRow(db, 2, 1, 0, 0, 11, 2026, {{2, 8}, {7, 4}});
    addTimesheetRow(db, 2, 0, 7777, 0, 11, 2026, {{5, 4}});
    addTimesheetRow(db, 3, 1, 0, 0, 11, 2026, {{3, 4}});
    addTimesheetRow(db, 4, 1, 0, 0, 11, 2026, {{4, 6}});
    addTimesheetRow(db, 1, 1, 0, 0, 10, 2026, {{5, 8}, {31, 2}});
    addTimesheetRow(db, 2, 1, 0, 0, 10, 2026, {{6, 8}});
    addTimesheetRow(db, 2, 0, 7777, 0, 10, 2026, {{8, 6}});
    addTimesheetRow(db, 3, 1, 0, 0, 10, 2026, {{6, 4}});
    addTimesheetRow(db, 1, 1, 0, 0, 11, 2025, {{10, 8}});
}

inline const MonthRange kOverviewMonth(2026, 11);
