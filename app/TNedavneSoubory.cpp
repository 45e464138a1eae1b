/*
 * Keeps the recently opened files as absolute paths, newest first and at most Count of them, and
 * rebuilds the menu after every change so that its entries match the list. Each entry's action
 * emits Vybran with its path. The list reaches the settings only through Nacti and Uloz.
 */
#include "app/TNedavneSoubory.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

TNedavneSoubory::TNedavneSoubory(QObject* parent)
    : QObject(parent)
    , FMenu(new QMenu)
{
    FMenu->setObjectName(QStringLiteral("mnuNedavne"));
    // The menu is created without a parent, so it is scheduled for deletion when this object is
    // destroyed.
    connect(this, &QObject::destroyed, FMenu, &QObject::deleteLater);
    ObnovMenu();
}

void TNedavneSoubory::Pridej(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    // Removing before prepending keeps each path once, so opening a listed file again moves it to
    // the top instead of adding a copy; paths compare as absolute strings.
    FSoubory.removeAll(full);
    FSoubory.prepend(full);
    while (FSoubory.size() > Count)
        FSoubory.removeLast();
    ObnovMenu();
}

void TNedavneSoubory::Nacti(QSettings& settings)
{
    // A missing key gives an empty list; a longer stored list is cut to its first Count entries.
    FSoubory = settings.value(QStringLiteral("NedavneSoubory")).toStringList().mid(0, Count);
    ObnovMenu();
}

void TNedavneSoubory::Uloz(QSettings& settings) const
{
    settings.setValue(QStringLiteral("NedavneSoubory"), FSoubory);
}

void TNedavneSoubory::ObnovMenu()
{
    // clear drops the previous entries, so the numbers and connections are made afresh from the
    // current order.
    FMenu->clear();
    for (int i = 0; i < FSoubory.size(); ++i) {
        const QString path = FSoubory[i];
        // "&1 soubor.Kalkula (folder)": a digit to pick it with the keyboard.
        QAction* action = FMenu->addAction(QStringLiteral("&%1 %2   (%3)")
                                               .arg(i + 1)
                                               .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(
                                                                                    QFileInfo(path).absolutePath())));
        action->setData(path);
        connect(action, &QAction::triggered, this, [this, path] { Q_EMIT Vybran(path); });
    }
    // With no files the whole menu is disabled rather than shown empty.
    FMenu->setEnabled(!FSoubory.isEmpty());
}
