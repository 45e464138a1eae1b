#pragma once

#include <QObject>
#include <QStringList>

class QMenu;
class QSettings;

/// The files opened last, newest first, at most eight, kept in the settings;
/// shown as a menu whose entries ask to open their file.
class TNedavneSoubory final : public QObject {
    Q_OBJECT

public:
    static constexpr int Count = 8;

    explicit TNedavneSoubory(QObject* parent = nullptr);

    const QStringList& Soubory() const { return FSoubory; }
    /// Puts the file first (once) and writes the list to the settings.
    void Pridej(const QString& path);
    void Nacti(QSettings& settings);
    void Uloz(QSettings& settings) const;

    /// The menu of the list, kept up to date; owned by this object.
    QMenu* Menu() const { return FMenu; }

Q_SIGNALS:
    void Vybran(const QString& path);

private:
    void ObnovMenu();

    QStringList FSoubory;
    QMenu* FMenu = nullptr;
};
