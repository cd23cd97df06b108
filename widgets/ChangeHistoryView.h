#pragma once
#include "ledger/ChangeHistory.h"

#include <QDialog>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

class DialogService;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The "История" list: the changes of one thing (a record, a timesheet row,
// an operation's norms), newest first, as a person reads them.
class ChangeHistoryDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangeHistoryDialog(QWidget* parent = nullptr);
    void setEntries(const QString& subject, const QVector<ChangeHistory::Entry>& entries);

    QLabel* Label1;        // what the history is of, or that nothing was recorded
    QTreeWidget* Tree1;    // "Когда", "Кто", "Что", "Изменения"
    QPushButton* Button1;  // "Закрыть"
};

namespace ChangeHistoryView {

// The key that opens "История" in every window that has it.
QKeySequence key();

// A button "История" of `owner` (its key: Ctrl+H) that reads a history and
// shows it when pressed; `read` answers the subject's title and entries, or
// nothing when there is no current thing (then nothing is shown).
QPushButton* makeButton(QWidget* owner, DialogService& dialogs,
                        std::function<std::optional<std::pair<QString, QVector<ChangeHistory::Entry>>>()> read);

// Shows the list modally; an error in reading is shown instead.
void show(DialogService& dialogs, QWidget* parent, const QString& subject, const QVector<ChangeHistory::Entry>& entries);

// Fills a list with entries (the month check's list of changes).
void fill(QTreeWidget* tree, const QVector<ChangeHistory::Entry>& entries);
QTreeWidget* makeList(QWidget* owner, const char* objectName);

} // namespace ChangeHistoryView

// Asks for a required reason ("Открытие месяца"): the text, or nothing when
// the user declined. The button stays disabled while the reason is blank.
class ReasonDialog : public QDialog {
    Q_OBJECT
public:
    ReasonDialog(const QString& caption, const QString& question, const QString& buttonText, QWidget* parent = nullptr);
    QString reason() const;

    QLabel* Label1;        // the question
    QLabel* Label2;        // "Причина"
    QLineEdit* Edit1;
    QPushButton* Button1;  // the action
    QPushButton* Button2;  // "Отмена"

    static std::optional<QString> ask(DialogService& dialogs, QWidget* parent, const QString& caption,
                                      const QString& question, const QString& buttonText);
};
