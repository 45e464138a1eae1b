/*
 * Implements the dialog service with Qt widgets: message boxes, the error window, open and save
 * file dialogs, a radio-button choice and a password prompt, each run modally over the active
 * window. Results are mapped back to the service's own types: a TDialogResult for message boxes,
 * an empty string for a cancelled file or password dialog, and -1 for a cancelled choice. File
 * filters arrive in the pipe-separated form and go through QtFilter before any dialog sees them.
 */
#include "common/TMessageBoxService.h"

#include "common/TFrmError.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QMessageBox::Icon IconOf(TDialogService::TIcon icon)
{
    // Stop, and any value not listed, falls through to the critical icon.
    switch (icon) {
    case TDialogService::TIcon::Information:
        return QMessageBox::Information;
    case TDialogService::TIcon::Warning:
        return QMessageBox::Warning;
    case TDialogService::TIcon::Question:
        return QMessageBox::Question;
    case TDialogService::TIcon::Stop:
        break;
    }
    return QMessageBox::Critical;
}

} // namespace

TDialogResult TMessageBoxService::MessageBox(const QString& caption, const QString& text, TIcon icon, TButtons buttons)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The box is parented to the active window, which is null when no window is active. Its
    // buttons are set by the switch below.
    QMessageBox box(IconOf(icon), caption, shown, QMessageBox::NoButton, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    switch (buttons) {
    case TButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case TButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    case TButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    // Czech captions, whatever translations are installed.
    if (QAbstractButton* b = box.button(QMessageBox::Yes))
        b->setText(QStringLiteral("&Ano"));
    if (QAbstractButton* b = box.button(QMessageBox::No))
        b->setText(QStringLiteral("&Ne"));
    if (QAbstractButton* b = box.button(QMessageBox::Cancel))
        b->setText(QStringLiteral("Storno"));
    box.exec();
    // Any click that maps to neither Yes, No nor Ok, Cancel included, lands in the default branch:
    // No for a yes/no question, Cancel otherwise.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return TDialogResult::Yes;
    case QMessageBox::No:
        return TDialogResult::No;
    case QMessageBox::Ok:
        return TDialogResult::Ok;
    default:
        return buttons == TButtons::YesNo ? TDialogResult::No : TDialogResult::Cancel;
    }
}

void TMessageBoxService::ErrorWindow(const QString& message, const QString& details)
{
    TFrmError window(message, details);
    // Application-modal, so no other window takes input while the error is shown; exec blocks
    // until the window closes.
    window.setWindowModality(Qt::ApplicationModal);
    window.exec();
}

QString TMessageBoxService::QtFilter(const QString& filter)
{
    // The flat list alternates description and patterns, and a trailing description without
    // patterns is ignored.
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // A description that already holds a parenthesis is cut before it, so its patterns are not
        // shown twice: "Text (*.txt)|*.txt" becomes "Text (*.txt)".
        filters << (parts[i].contains(u'(') ? parts[i].section(u'(', 0, 0).trimmed() : parts[i]) + QStringLiteral(" (")
                + patterns + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

QString TMessageBoxService::AskOpenFileName(const QString& filter, const QString& defaultSuffix)
{
    return AskOpenFileNameIn(QString(), filter, defaultSuffix);
}

QString TMessageBoxService::AskOpenFileNameIn(const QString& folder, const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Otevřít"), folder, QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // When the dialog is cancelled or nothing is selected, the caller gets an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString TMessageBoxService::AskSaveFileName(const QString& initialPath, const QString& filter,
                                            const QString& defaultSuffix)
{
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Uložit jako"), QString(), QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // A name typed without a suffix takes the one of the type chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, defaultSuffix](const QString& chosen) {
        const qsizetype open = chosen.lastIndexOf(u'(');
        const QString glob = open < 0 || !chosen.endsWith(u')') ? QString() : chosen.mid(open + 1).chopped(1);
        // Only a single pattern sets its own suffix. "CSV (*.csv)" gives "csv", while "All (*.*)"
        // has a second star and "Text (*.txt *.log)" has a space, so both fall back to
        // defaultSuffix.
        const bool single = glob.startsWith(QStringLiteral("*.")) && glob.indexOf(u'*', 1) < 0 && !glob.contains(u' ');
        dialog.setDefaultSuffix(single ? glob.mid(2) : defaultSuffix);
    });
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!initialPath.isEmpty()) {
        // The folder shown and the bare name typed over: a whole path in the
        // name field would be read against the folder the dialog shows.
        const QFileInfo initial(initialPath);
        dialog.setDirectory(initial.absolutePath());
        // Only the bare file name goes into the name field; the folder is set separately just
        // above.
        dialog.selectFile(initial.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

namespace {

/// "OK" (the default) and "Storno" below a question of our own.
void PridejOkStorno(QDialog& dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(&dialog);
    // OK is the default button, so Enter accepts the dialog.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace

int TMessageBoxService::AskChoice(const QString& caption, const QString& text, const QStringList& choices,
                                  int preselected)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(text, &dialog));
    auto* group = new QButtonGroup(&dialog);
    for (int i = 0; i < choices.size(); ++i) {
        auto* radio = new QRadioButton(choices[i], &dialog);
        // A preselected index out of range checks the first line; for example, 5 with three
        // choices checks index 0.
        radio->setChecked(i == preselected || (i == 0 && (preselected < 0 || preselected >= choices.size())));
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    PridejOkStorno(dialog, layout);
    // With an empty choice list no button is checked, so even an accepted dialog returns -1.
    return dialog.exec() == QDialog::Accepted ? group->checkedId() : -1;
}

QString TMessageBoxService::AskPassword(const QString& caption, const QString& text)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(text, &dialog));
    auto* heslo = new QLineEdit(&dialog);
    heslo->setEchoMode(QLineEdit::Password);
    layout->addWidget(heslo);
    PridejOkStorno(dialog, layout);
    // A cancelled prompt and an accepted empty field both give an empty string.
    return dialog.exec() == QDialog::Accepted ? heslo->text() : QString();
}

bool TMessageBoxService::RunDialog(QDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

bool TMessageBoxService::OpenDocument(const QString& path)
{
    // The result is whether the desktop could open the file's URL with some program.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
