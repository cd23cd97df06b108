/*
 * Builds the "История" dialog and list, the button that opens them, and a dialog that asks for a
 * required reason. A click on makeButton's button reads the history through read inside
 * dialogs.guarded; show then builds a ChangeHistoryDialog, whose setEntries fills the label and,
 * through fill, the tree made by makeList, and runs it modally. ReasonDialog keeps its action
 * button enabled only while the trimmed reason is not empty, and ask answers the text only when
 * the dialog was accepted.
 */
#include "widgets/ChangeHistoryView.h"
#include "widgets/DialogService.h"
#include "widgets/WindowUtil.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

ChangeHistoryDialog::ChangeHistoryDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangeHistory"));
    setWindowTitle(QStringLiteral("История"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    Tree1 = ChangeHistoryView::makeList(this, "Tree1");
    layout->addWidget(Tree1, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    Button1 = WindowUtil::addButton(this, row, "Button1", QStringLiteral("Закрыть"));
    Button1->setDefault(true);
    layout->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 420);
}

void ChangeHistoryDialog::setEntries(const QString& subject, const QVector<ChangeHistory::Entry>& entries)
{
    // The label speaks of the newest first, but the rows keep the order the caller passes; fill
    // does not sort them.
    Label1->setText(entries.isEmpty() ? QStringLiteral("%1: изменений не записано.").arg(subject)
                                      : QStringLiteral("%1: изменений %2, последние сверху.").arg(subject).arg(entries.size()));
    ChangeHistoryView::fill(Tree1, entries);
    Tree1->setFocus();
}

namespace ChangeHistoryView {

QKeySequence key()
{
    return QKeySequence(Qt::CTRL | Qt::Key_H);
}

QTreeWidget* makeList(QWidget* owner, const char* objectName)
{
    auto* tree = new QTreeWidget(owner);
    tree->setObjectName(QLatin1String(objectName));
    tree->setRootIsDecorated(false);
    tree->setAlternatingRowColors(true);
    tree->setWordWrap(true);
    tree->setHeaderLabels({QStringLiteral("Когда"), QStringLiteral("Кто"), QStringLiteral("Что"), QStringLiteral("Изменения")});
    tree->setColumnWidth(0, 125);
    tree->setColumnWidth(1, 170);
    tree->setColumnWidth(2, 190);
    tree->header()->setStretchLastSection(true);
    tree->setAccessibleName(QStringLiteral("История"));
    return tree;
}

void fill(QTreeWidget* tree, const QVector<ChangeHistory::Entry>& entries)
{
    // Clearing first makes a refill replace the rows rather than append to them.
    tree->clear();
    for (const ChangeHistory::Entry& e : entries) {
        auto* item = new QTreeWidgetItem(tree, {e.when, e.who, e.what, e.change});
        // The tooltip shows the whole change text, which the stretched last column may still cut.
        item->setToolTip(3, e.change);
    }
    // The first row is selected so the keyboard starts on it; an empty list leaves no current
    // item.
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
}

void show(DialogService& dialogs, QWidget* parent, const QString& subject, const QVector<ChangeHistory::Entry>& entries)
{
    ChangeHistoryDialog dialog(parent);
    dialog.setEntries(subject, entries);
    dialogs.showModal(dialog);
}

QPushButton* makeButton(QWidget* owner, DialogService& dialogs,
                        std::function<std::optional<std::pair<QString, QVector<ChangeHistory::Entry>>>()> read)
{
    auto* button = new QPushButton(QStringLiteral("История"), owner);
    button->setObjectName(QStringLiteral("ButtonHistory"));
    // Not auto-default, so Enter in the owner window does not press this button.
    button->setAutoDefault(false);
    button->setShortcut(key());
    button->setToolTip(QStringLiteral("Кто и когда менял (Ctrl+H)"));
    button->setAccessibleName(QStringLiteral("История"));
    // dialogs is captured by reference, so it must outlive the button.
    QObject::connect(button, &QPushButton::clicked, owner, [owner, &dialogs, read] {
        std::optional<std::pair<QString, QVector<ChangeHistory::Entry>>> found;
        // Nothing is shown when guarded answers false or when read answers no current thing.
        if (!dialogs.guarded(owner, [&] { found = read(); }) || !found)
            return;
        show(dialogs, owner, found->first, found->second);
    });
    return button;
}

} // namespace ChangeHistoryView

ReasonDialog::ReasonDialog(const QString& caption, const QString& question, const QString& buttonText, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReasonDialog"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(question, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    Label2 = new QLabel(QStringLiteral("Причина"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Label2);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(500);
    WindowUtil::setBuddy(Label2, Edit1);
    layout->addWidget(Edit1);
    auto [ok, cancel] = WindowUtil::addDialogButtons(this, layout, "Button1", buttonText, "Button2", QStringLiteral("Отмена"));
    Button1 = ok;
    Button2 = cancel;
    // The button starts disabled because the edit starts empty.
    Button1->setEnabled(false);
    // reason() trims, so text made only of spaces keeps the button disabled.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Button1->setEnabled(!reason().isEmpty()); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        // The click is checked again, so the dialog is accepted only with a non-blank reason.
        if (!reason().isEmpty())
            accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, sizeHint().height());
}

QString ReasonDialog::reason() const
{
    return Edit1->text().trimmed();
}

std::optional<QString> ReasonDialog::ask(DialogService& dialogs, QWidget* parent, const QString& caption,
                                         const QString& question, const QString& buttonText)
{
    ReasonDialog dialog(caption, question, buttonText, parent);
    // A rejected dialog or a blank reason both answer nullopt; an accepted reason is answered
    // trimmed.
    if (dialogs.showModal(dialog) != QDialog::Accepted || dialog.reason().isEmpty())
        return std::nullopt;
    return dialog.reason();
}
