/*
 * Builds and drives the month and year lists, the rebuild progress bar and a guard that disables
 * controls for a scope. addMonthChoice lays out the lists; showMonth sets them without signals,
 * refilling the years through fillYears; runRebuild shows the bar, runs the rebuild inside
 * dialogs.guarded and hides the bar afterwards; DisabledWhile enables again, on destruction, only
 * what it disabled.
 */
#include "widgets/MonthControls.h"
#include "widgets/DialogService.h"
#include "widgets/WindowUtil.h"
#include "widgets/MonthClosingView.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <algorithm>

namespace MonthControls {

MonthChoice addMonthChoice(QWidget* owner, QBoxLayout* layout, const char* monthName, const char* yearName)
{
    auto* row = new QHBoxLayout;
    auto* monthLabel = new QLabel(QStringLiteral("Месяц:"), owner);
    auto* month = new QComboBox(owner);
    month->setObjectName(QLatin1String(monthName));
    month->addItems(MonthRange::monthNames());
    WindowUtil::setBuddy(monthLabel, month);
    auto* yearLabel = new QLabel(QStringLiteral("Год:"), owner);
    auto* year = new QComboBox(owner);
    year->setObjectName(QLatin1String(yearName));
    year->setMinimumWidth(80);
    WindowUtil::setBuddy(yearLabel, year);
    row->addWidget(monthLabel);
    row->addWidget(month);
    row->addSpacing(12);
    row->addWidget(yearLabel);
    row->addWidget(year);
    row->addSpacing(12);
    QLabel* closed = MonthClosingView::makeLabel(owner);
    row->addWidget(closed);
    row->addStretch();
    layout->addLayout(row);
    return {month, year, closed};
}

void fillYears(QComboBox* years, int year, int thisYear)
{
    constexpr int kFirstYear = 2007;
    // The range always includes the given year: year 2005 with thisYear 2024 gives 2005..2025, and
    // year 2030 gives 2007..2030.
    const int last = std::max(thisYear + 1, year);
    const int first = std::min(kFirstYear, year);
    // Blocking the list's signals keeps clearing and refilling from announcing a change of year.
    const QSignalBlocker block(years);
    years->clear();
    for (int y = first; y <= last; ++y)
        years->addItem(QString::number(y));
}

void showMonth(QComboBox* months, QComboBox* years, const QDate& date, int thisYear)
{
    const QSignalBlocker blockMonth(months);
    const QSignalBlocker blockYear(years);
    // The month list starts at January, so month 3 is index 2.
    months->setCurrentIndex(date.month() - 1);
    fillYears(years, date.year(), thisYear);
    // fillYears always includes date.year(), so findText finds it.
    years->setCurrentIndex(years->findText(QString::number(date.year())));
}

QProgressBar* addRebuildProgress(QWidget* owner, QBoxLayout* row)
{
    auto* bar = new QProgressBar(owner);
    bar->setObjectName(QStringLiteral("PB"));
    bar->setMinimum(1);
    bar->setValue(1);
    bar->hide();
    row->addWidget(bar, 1);
    return bar;
}

bool runRebuild(Rebuild rebuild, TDataModule6& dm, const MonthRange& month, QProgressBar* bar, DialogService& dialogs,
                QWidget* parent)
{
    bar->setMaximum(month.days());
    bar->setValue(1);
    bar->show();
    bool done = false;
    {
        WindowUtil::WaitCursor wait;
        done = dialogs.guarded(parent, [&] {
            rebuild(dm, month, [&](int step, int steps) {
                // The position follows the rebuild's steps across the month's days: with 30 days
                // at step 5 of 10 it is 15, and step 0 is kept at the minimum 1.
                bar->setValue(std::max(1, month.days() * step / steps));
                // repaint draws at once instead of waiting for a paint event while the rebuild
                // runs.
                bar->repaint();
            });
        });
    }
    bar->hide();
    return done;
}

DisabledWhile::DisabledWhile(std::initializer_list<QWidget*> controls)
{
    for (QWidget* w : controls)
        if (w && w->isEnabled()) {
            w->setEnabled(false);
            m_controls.append(w);
        }
}

DisabledWhile::~DisabledWhile()
{
    // A QPointer turns null when its widget is deleted in the meantime, so a destroyed control is
    // skipped.
    for (const QPointer<QWidget>& w : m_controls)
        if (w)
            w->setEnabled(true);
}

} // namespace MonthControls
