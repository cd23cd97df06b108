/*
 * A dialog that runs the month check for the month picked in the two combo boxes, lists its
 * findings by kind in Tree1, shows whether the month is closed and, for a month opened again after
 * a closing, what changed since the first closing. Button1Click is the hub: it stores
 * MonthCheck::run in m_result and calls showResult, which rebuilds the tree and then calls
 * showState and showChanges. Combo changes, prepare, re-posting, closing and a visit to a
 * maintenance record all pass through it. Closing and opening go through mayChangeMonth and
 * changeMonth, which redraw only the state and the changes. Activating a finding explains where a
 * hidden record is kept, stores pendingJournal and accepts the dialog, or calls openMaintenance
 * and checks again.
 */
#include "timesheets/MonthCheckWindow.h"
#include "widgets/DialogService.h"
#include "db/TDataModule6.h"
#include "widgets/WindowUtil.h"
#include "ledger/MonthClosing.h"
#include "ledger/MonthCheckText.h"
#include "widgets/MonthClosingView.h"
#include "widgets/MonthControls.h"
#include "widgets/ChangeHistoryView.h"
#include "ledger/ChangeHistory.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item role on column 0 that holds an index into m_result.findings; group rows hold -1, so
// Tree1DblClick ignores them.
constexpr int kFindingRole = Qt::UserRole + 1;
// Tooltip of Button2 while the month is open; showState swaps it for the refusal text while the
// month is closed.
const QString kMendTip = QStringLiteral("Перепровести дни табеля, которые расходятся с записями");

} // namespace

MonthCheckWindow::MonthCheckWindow(const AppContext& context, TDataModule6& dm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_ctx(context),
      m_dm(dm)
{
    setObjectName(QStringLiteral("MonthCheckWindow"));
    setWindowTitle(QStringLiteral("Проверка месяца"));

    auto* layout = new QVBoxLayout(this);
    const auto choice = MonthControls::addMonthChoice(this, layout, "ComboBox1", "ComboBox2");
    ComboBox1 = choice.month;
    ComboBox2 = choice.year;
    LabelClosed = choice.closed;
    // today is called during construction, so a replacement set after the constructor returns does
    // not change this first year list.
    MonthControls::fillYears(ComboBox2, today().year(), today().year());

    auto* summaryRow = new QHBoxLayout;
    LabelSummary = new QLabel(this);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    summaryRow->addWidget(LabelSummary, 1);
    Button1 = WindowUtil::addButton(this, summaryRow, "Button1", QStringLiteral("Проверить"));
    layout->addLayout(summaryRow);

    Tree1 = new QTreeWidget(this);
    Tree1->setObjectName(QStringLiteral("Tree1"));
    Tree1->setAccessibleName(QStringLiteral("Замечания"));
    Tree1->setHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Где"), QStringLiteral("Работник"),
                            QStringLiteral("Замечание")});
    Tree1->setColumnWidth(0, 150);
    Tree1->setColumnWidth(1, 110);
    Tree1->setColumnWidth(2, 210);
    Tree1->header()->setStretchLastSection(true);
    Tree1->setUniformRowHeights(true);
    Tree1->setAlternatingRowColors(true);
    layout->addWidget(Tree1, 1);

    // Stays hidden until showChanges finds that the month was opened again after a closing.
    GroupChanges = new QGroupBox(QStringLiteral("Изменения после закрытия"), this);
    GroupChanges->setObjectName(QStringLiteral("GroupChanges"));
    auto* changes = new QVBoxLayout(GroupChanges);
    LabelChanges = new QLabel(GroupChanges);
    LabelChanges->setObjectName(QStringLiteral("LabelChanges"));
    LabelChanges->setWordWrap(true);
    changes->addWidget(LabelChanges);
    auto* lists = new QHBoxLayout;
    Tree2 = ChangeHistoryView::makeList(GroupChanges, "Tree2");
    Tree2->setAccessibleName(QStringLiteral("Изменения после закрытия"));
    lists->addWidget(Tree2, 3);
    Tree3 = new QTreeWidget(GroupChanges);
    Tree3->setObjectName(QStringLiteral("Tree3"));
    Tree3->setAccessibleName(QStringLiteral("Оплата при закрытии и сейчас"));
    Tree3->setRootIsDecorated(false);
    Tree3->setHeaderLabels({QStringLiteral("Работник"), QStringLiteral("При закрытии"), QStringLiteral("Сейчас"),
                            QStringLiteral("Разница")});
    Tree3->setColumnWidth(0, 170);
    // Columns 1 to 3 hold amounts, so their headers are right-aligned like the cells that
    // showChanges adds.
    for (int c = 1; c <= 3; ++c)
        Tree3->headerItem()->setTextAlignment(c, Qt::AlignRight);
    lists->addWidget(Tree3, 2);
    changes->addLayout(lists, 1);
    GroupChanges->hide();
    layout->addWidget(GroupChanges, 1);

    auto* bottom = new QHBoxLayout;
    Button2 = WindowUtil::addButton(this, bottom, "Button2", QStringLiteral("Исправить табель"));
    Button2->setToolTip(kMendTip);
    bottom->addSpacing(16);
    Button3 = WindowUtil::addButton(this, bottom, "Button3", QStringLiteral("Закрыть месяц"));
    Button4 = WindowUtil::addButton(this, bottom, "Button4", QStringLiteral("Открыть месяц"));
    bottom->addStretch(1);
    Button5 = WindowUtil::addButton(this, bottom, "Button5", QStringLiteral("Выход"));
    layout->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
    // Every index change of the month or the year reruns the whole check, so the findings always
    // belong to the month on screen.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { Button1Click(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { Button1Click(); });
    // A double click or Enter on a finding.
    connect(Tree1, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { Tree1DblClick(item); });

    resize(1000, 620);
}

void MonthCheckWindow::prepare(const QDate& date, LoginRole role)
{
    // m_role decides in showState and mayChangeMonth whether closing and opening are offered.
    m_role = role;
    // Clears a place left by an earlier activation, so the caller never acts on a finding of a
    // previous run.
    pendingJournal.reset();
    MonthControls::showMonth(ComboBox1, ComboBox2, date, today().year());
    Button1Click();
}

void MonthCheckWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus goes to the findings, so the arrow keys and Enter work on them at once.
    Tree1->setFocus();
}

MonthRange MonthCheckWindow::selectedMonth() const
{
    // Month index 0 gives month 1; a year text that is not a number gives year 0, which
    // mayChangeMonth and showChanges treat as no month.
    return MonthRange(ComboBox2->currentText().toInt(), ComboBox1->currentIndex() + 1);
}

void MonthCheckWindow::Button1Click()
{
    const MonthRange month = selectedMonth();
    // If the run does not complete, m_result is not assigned and showResult redraws the previous
    // result.
    m_ctx.dialogs.guarded(this, [&] {
        WindowUtil::WaitCursor wait;
        m_result = MonthCheck::run(m_dm, month);
    });
    showResult();
}

// findings must come grouped by kind in ascending Kind order: the cursor at only moves forward,
// and each group takes the run of its kind starting where the previous group stopped. With three
// kinds and findings of kinds 0, 0 and 2, group 0 gets two rows, group 1 none (the finding at
// index 2 is of kind 2), and group 2 one.
void MonthCheckWindow::showResult()
{
    Tree1->clear();
    QList<QTreeWidgetItem*> groups;
    int at = 0;
    const int total = int(m_result.findings.size());
    // Each kind gets a group, even with no findings, so the tree always shows kKindCount groups
    // with their counts.
    for (int k = 0; k < MonthCheck::kKindCount; ++k) {
        const auto kind = MonthCheck::Kind(k);
        auto* group = new QTreeWidgetItem;
        QList<QTreeWidgetItem*> children;
        for (; at < total && m_result.findings.at(at).kind == kind; ++at) {
            const MonthCheck::Finding& f = m_result.findings.at(at);
            auto* item = new QTreeWidgetItem({f.date.toString(QStringLiteral("dd.MM.yyyy")), MonthCheck::placeText(f), f.worker, f.text});
            item->setData(0, kFindingRole, at);
            // The whole text where the column cuts it.
            item->setToolTip(3, f.text);
            children << item;
        }
        group->setText(0, QStringLiteral("%1: %2").arg(MonthCheck::title(kind)).arg(children.size()));
        QFont font = group->font(0);
        font.setBold(!children.isEmpty());
        group->setFont(0, font);
        // Empty groups are grey; groups with findings are red only for kinds that block closing,
        // and the rest keep the default colour.
        if (children.isEmpty())
            group->setForeground(0, QColor(128, 128, 128));
        else if (MonthCheck::blocksClosing(kind))
            group->setForeground(0, QColor(192, 0, 0));
        group->setData(0, kFindingRole, -1);
        group->addChildren(children);
        groups << group;
    }
    // Spanning is set through the tree widget, so it has to come after the groups are added to
    // Tree1.
    Tree1->addTopLevelItems(groups);
    for (QTreeWidgetItem* g : groups)
        g->setFirstColumnSpanned(true);
    // The first group with findings is current: Right opens it, Enter on a
    // finding leads to its record.
    for (QTreeWidgetItem* g : groups)
        if (g->childCount() > 0) {
            Tree1->setCurrentItem(g);
            break;
        }
    // With no findings at all, the first group is made current, so the tree still has a current
    // item.
    if (!Tree1->currentItem() && !groups.isEmpty())
        Tree1->setCurrentItem(groups.first());

    // showState reads m_result, so the summary and the state are redrawn only after m_result is
    // final.
    LabelSummary->setText(MonthCheck::summaryText(m_result));
    showState();
    showChanges();
}

void MonthCheckWindow::showChanges()
{
    const MonthRange month = selectedMonth();
    bool reopened = false;
    QVector<ChangeHistory::Entry> entries;
    QVector<ChangeHistory::PayDifference> pay;
    QString since;
    m_ctx.dialogs.guarded(this, [&] {
        // A year of 0 skips the history queries; reopened stays false and the group is hidden.
        reopened = month.year != 0 && ChangeHistory::everReopened(m_dm, month.year, month.month);
        if (!reopened)
            return;
        since = ChangeHistory::firstClosingText(m_dm, month.year, month.month);
        entries = ChangeHistory::forMonthSinceFirstClosing(m_dm, month.year, month.month);
        pay = ChangeHistory::payDifferenceSinceFirstClosing(m_dm, month.year, month.month);
    });
    // If the guarded queries fail, reopened stays false, so the group is hidden instead of showing
    // partial data.
    GroupChanges->setVisible(reopened);
    if (!reopened)
        return;
    LabelChanges->setText(QStringLiteral("Месяц открывали после закрытия. Изменений с первого закрытия (%1): %2. %3")
                              .arg(since)
                              .arg(entries.size())
                              .arg(pay.isEmpty() ? QStringLiteral("Оплата работников не изменилась.")
                                                 : QStringLiteral("Оплата изменилась у работников: %1.").arg(pay.size())));
    ChangeHistoryView::fill(Tree2, entries);
    Tree3->clear();
    for (const ChangeHistory::PayDifference& d : pay) {
        // Each PayDifference gives one row of name, amount at closing, amount now and difference,
        // already as text.
        auto* item = new QTreeWidgetItem(Tree3, {d.name, d.then, d.now, d.difference});
        for (int c = 1; c <= 3; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void MonthCheckWindow::showState()
{
    const MonthRange month = selectedMonth();
    std::optional<MonthClosing::Closure> closure;
    // MonthClosingView::show fills LabelClosed and returns the closure only when the month is
    // closed.
    m_ctx.dialogs.guarded(this, [&] { closure = MonthClosingView::show(m_dm, month.year, month.month, LabelClosed); });
    const bool closed = bool(closure);
    Button2->setToolTip(closed ? MonthClosing::refusalText(month.year, month.month, *closure) : kMendTip);
    const bool mayClose = MonthClosing::mayClose(m_role);
    // The button follows m_result.timesheet() even for a closed month; Button2Click refuses a
    // closed month itself, and the tooltip above tells why beforehand.
    Button2->setEnabled(m_result.timesheet() > 0);
    // Closing is offered only for an open month and opening only for a closed one, both only for a
    // role that mayClose accepts.
    Button3->setEnabled(mayClose && !closed);
    Button4->setEnabled(mayClose && closed);
}

void MonthCheckWindow::Button2Click()
{
    // The re-posting works on the month of the last check, which is the month of m_result.
    const MonthRange month = m_result.month;
    // Stops here when MonthClosingView::refuse returns true for this month.
    if (MonthClosingView::refuse(m_dm, month.year, month.month, m_ctx.dialogs, this))
        return;
    MonthCheck::Mend mend;
    const bool done = m_ctx.dialogs.guarded(this, [&] {
        WindowUtil::WaitCursor wait;
        mend = MonthCheck::repostTimesheetDays(m_dm, m_result);
    });
    // The check runs again whether the re-posting went through or not.
    Button1Click();
    // The counts go in front of the summary only after Button1Click wrote the fresh summary;
    // written earlier, they would be overwritten.
    if (done) {
        QString told = QStringLiteral("Перепроведено дней табеля: %1. ").arg(mend.days);
        if (mend.removedRows > 0)
            told += QStringLiteral("Удалено лишних строк табеля: %1. ").arg(mend.removedRows);
        LabelSummary->setText(told + LabelSummary->text());
    }
}

bool MonthCheckWindow::mayChangeMonth(const MonthRange& month)
{
    // Year 0 means no valid month is selected, so nothing is said.
    if (month.year == 0)
        return false;
    if (!MonthClosing::mayClose(m_role)) {
        m_ctx.dialogs.error(this, MonthClosing::notAllowedText());
        return false;
    }
    return true;
}

void MonthCheckWindow::changeMonth(const QString& caption,
                                   const std::function<MonthClosing::Outcome(const MonthRange&)>& change,
                                   const QString& unchanged)
{
    const MonthRange month = selectedMonth();
    // Starts as Done, so a guarded call that fails never leads to the Unchanged message.
    MonthClosing::Outcome outcome = MonthClosing::Outcome::Done;
    const bool done = m_ctx.dialogs.guarded(this, [&] { outcome = change(month); });
    // The closing state and the history are redrawn whatever the outcome; the findings are not
    // rerun here.
    showState();
    showChanges();
    if (done && outcome == MonthClosing::Outcome::Unchanged)
        m_ctx.dialogs.message(this, MessageKind::Information, caption, unchanged);
}

void MonthCheckWindow::Button3Click()
{
    const MonthRange month = selectedMonth();
    if (!mayChangeMonth(month))
        return;
    // The findings as they are now, not as they were when last looked at.
    Button1Click();
    const QString name = MonthClosing::monthText(month.year, month.month);
    QString question;
    // A positive blocking count turns the question into a warning that names that count; otherwise
    // the plain question is asked.
    if (const int blocking = m_result.blocking(); blocking > 0)
        question = QStringLiteral("В месяце %1 есть замечания по табелю и ценам (%2): оплата по ним будет неверной.\n"
                                  "Всё равно закрыть месяц?")
                       .arg(name)
                       .arg(blocking);
    else
        question = QStringLiteral("Закрыть месяц %1?\nПосле закрытия его записи, табель и цены не изменяются.").arg(name);
    if (!m_ctx.dialogs.askYesNo(this, QStringLiteral("Закрытие месяца"), question))
        return;
    changeMonth(
        QStringLiteral("Закрытие месяца"),
        [this](const MonthRange& m) { return MonthClosing::close(m_dm, m.year, m.month, m_role); },
        QStringLiteral("Месяц %1 уже закрыт.").arg(name));
}

void MonthCheckWindow::Button4Click()
{
    const MonthRange month = selectedMonth();
    if (!mayChangeMonth(month))
        return;
    const QString name = MonthClosing::monthText(month.year, month.month);
    // The reason is required: it stays in the change history with the opening.
    const std::optional<QString> reason = ReasonDialog::ask(
        m_ctx.dialogs, this, QStringLiteral("Открытие месяца"),
        QStringLiteral("Открыть месяц %1?\nЕго записи, табель и цены снова можно будет изменять, "
                       "и оплата за него может измениться. Укажите причину.")
            .arg(name),
        QStringLiteral("Открыть месяц"));
    // No reason means the dialog was cancelled, so the month stays as it is.
    if (!reason)
        return;
    changeMonth(
        QStringLiteral("Открытие месяца"),
        [this, &reason](const MonthRange& m) { return MonthClosing::open(m_dm, m.year, m.month, m_role, *reason); },
        QStringLiteral("Месяц %1 не закрыт.").arg(name));
}

void MonthCheckWindow::Tree1DblClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int index = item->data(0, kFindingRole).toInt();
    // Group rows hold -1 and are stopped here, as is any index outside the current findings.
    if (index < 0 || index >= m_result.findings.size())
        return;
    const MonthCheck::Finding& f = m_result.findings.at(index);
    if (!f.hidden.isEmpty()) {
        // The journal would open on a day without it: tell where it is.
        m_ctx.dialogs.message(this, MessageKind::Information, windowTitle(), MonthCheck::hiddenRecordText(f));
        return;
    }
    // After accept, the caller reads pendingJournal to show the shift record.
    if (f.source == MonthCheck::Source::ShiftRecord) {
        // The journal is under this window: it is shown once the check closes.
        pendingJournal = JournalPlace{f.date, f.shift, f.record};
        accept();
        return;
    }
    // Without openMaintenance nothing happens; with it, the check reruns once it returns, so the
    // list shows the records as they are after the visit.
    if (openMaintenance) {
        openMaintenance(f.date, f.record);
        Button1Click();
    }
}
