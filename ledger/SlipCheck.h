#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>
#include <QtGlobal>

class TDataModule6;

// Typing slips caught before a record is saved (80 pieces for 8, 80 hours
// for 8): a record far from what its operation and its worker usually
// give. A warning the user may pass, never a refusal.
namespace SlipCheck {

// The history looked at: the days before the record's day.
inline constexpr int kDays = 90;
// Fewer records of an operation (days of a worker) than this give no usual figure.
inline constexpr int kMinRecords = 10;
// Pieces per hour above this many times the operation's median are suspect.
inline constexpr double kRateFactor = 3.0;
// Hours above this many times the worker's usual day are suspect.
inline constexpr double kHoursFactor = 2.0;

// What is usual before a day: the median pieces per hour of each operation
// (over its records with hours) and the median hours of each worker's
// working day (all his shift records of a day summed), each only where
// there are at least kMinRecords of them in the kDays days before.
struct History {
    QDate day;
    QHash<int, double> rate;    // operation -> median pieces per hour
    QHash<int, double> hours;   // worker -> usual day hours
    QVector<int> operationsRead;
    QVector<int> workersRead;
};

// Reads what is usual for these operations and workers before `day`
// (two statements, whatever the number of them).
History read(TDataModule6& dm, const QDate& day, const QVector<int>& operations, const QVector<int>& workers);
// Reads into `history` what it lacks of these operations and workers.
void complete(TDataModule6& dm, History& history, const QVector<int>& operations, const QVector<int>& workers);

// The warnings of one record (empty when nothing is unusual), each a
// sentence such as "Кол-во 80 шт. за 1 ч — в 10 раз больше обычного для
// этой операции."
QStringList warnings(const History& history, int operation, int worker, qlonglong quantity, int hours);

// The question asked before such a record is saved.
QString question(const QStringList& warnings);

// "в 10 раз", "в 3,5 раза": how many times, in a sentence.
QString timesText(double times);

} // namespace SlipCheck
