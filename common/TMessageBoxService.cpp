#include "common/TMessageBoxService.h"

#include "common/TFrmError.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

QMessageBox::Icon IconOf(TDialogService::TIcon icon)
{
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
    window.setWindowModality(Qt::ApplicationModal);
    window.exec();
}

QString TMessageBoxService::QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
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
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!initialPath.isEmpty())
        dialog.selectFile(initialPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool TMessageBoxService::OpenDocument(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
