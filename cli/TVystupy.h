#pragma once

#include <QString>
#include <QStringList>
#include <functional>

/// The files a command writes. Before anything is written each output is
/// compared with the command's inputs: one that is an input (the same file by
/// its real path, through a link or as a second name of it) or that is named
/// twice is refused, so that a mistyped option never replaces the bill. The
/// writes then go in one TSkupinaZapisu: all are put in place, or none.
class TVystupy final
{
public:
    /// The inputs that must stay as they are and the outputs to write.
    TVystupy(const QStringList& vstupy, const QStringList& vystupy);

    /// Why the outputs may not be written, in Czech; empty when they may.
    QString Duvod() const { return FDuvod; }

    /// Runs the writes (each through TAtomicFile, as every writer of the
    /// project does) and puts their files in place when all succeeded; an
    /// exception leaves every target as it was and goes on to the caller.
    static void Zapis(const std::function<void()>& zapis);

    /// True when both paths name the same file, an existing one by its device
    /// and inode (links and second names too), a new one by its canonical
    /// folder and name.
    static bool Tentyz(const QString& a, const QString& b);

private:
    QString FDuvod;
};
