/*
 * Reads a workbook by running the helper program on it and turns the outcome into a TSesit or an
 * EVymena with a Czech message. Program picks the helper from the shared settings, then beside the
 * application, then the build tree; Nacti checks the path, copies the settings, starts the child
 * with its address space capped unless built with AddressSanitizer, and feeds the child's standard
 * output chunk by chunk into a TSesitProtokol while keeping a capped amount of its standard error.
 * When the child ends, a crash, the error code, the memory code or any other nonzero code each
 * becomes its own message, and only exit code 0 returns the sheet.
 */
#include "exchange/TPodprocesSesitu.h"

#include "exchange/EVymena.h"
#include "exchange/TSesit.h"
#include "exchange/TSesitProtokol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace
{

/// The child's standard error is kept up to this much: a message, not a flood.
constexpr qsizetype MaxChyboveZpravy = 64 * 1024;

// sigabbrev_np gives the name without the SIG prefix, so signal 11 becomes "11, SIGSEGV"; for a
// number it does not know it returns null and only the number is shown.
QString Signal(int cislo)
{
    const char* jmeno = sigabbrev_np(cislo);
    return jmeno ? QStringLiteral("%1, SIG%2").arg(cislo).arg(QString::fromLatin1(jmeno)) : QString::number(cislo);
}

} // namespace

TPodprocesSesitu::TNastaveni& TPodprocesSesitu::Nastaveni()
{
    // One instance for the whole process, built on first use; a test that writes to it changes
    // every later Nacti.
    static TNastaveni nastaveni;
    return nastaveni;
}

QString TPodprocesSesitu::Program()
{
    if (!Nastaveni().Program.isEmpty())
        return Nastaveni().Program;
    // The copy beside the application is taken only when a QCoreApplication exists and the file
    // there is executable.
    const QString vedle = QCoreApplication::applicationDirPath() + QStringLiteral("/kalkula-vymena");
    if (QCoreApplication::instance() && QFileInfo(vedle).isExecutable())
        return vedle;
#ifdef KALKULA_VYMENA_BUILD_PATH
    const QString sestaveny = QStringLiteral(KALKULA_VYMENA_BUILD_PATH);
    if (QFileInfo(sestaveny).isExecutable())
        return sestaveny;
#endif
    // Empty means no helper was found; Nacti turns that into an EVymena before starting anything.
    return {};
}

TSesit TPodprocesSesitu::Nacti(const QString& path, bool vzorce)
{
    const QString jmeno = QFileInfo(path).fileName();
    // What the child would say anyway, said without starting it.
    if (!QFileInfo::exists(path))
        throw EVymena(QStringLiteral("Sešit %1 neexistuje.").arg(path));
    if (QFileInfo(path).isDir())
        throw EVymena(QStringLiteral("%1 je složka, ne sešit.").arg(path));
    const QString program = Program();
    if (program.isEmpty())
        throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: chybí pomocný program kalkula-vymena, který sešity čte "
                                     "(hledán ve složce %2).")
                          .arg(jmeno, QCoreApplication::applicationDirPath()));
    // Copied once, so the memory cap, the deadline and the messages that quote them stay
    // consistent even if the shared settings change during the read.
    const TNastaveni nastaveni = Nastaveni();

    QProcess proces;
    proces.setProgram(program);
    QStringList argumenty { QStringLiteral("sesit"), QFileInfo(path).absoluteFilePath() };
    if (vzorce)
        argumenty << QStringLiteral("--vzorce");
    proces.setArguments(argumenty);
#if !KALKULA_ASAN
    const rlim_t pamet = static_cast<rlim_t>(nastaveni.Pamet);
    // The modifier runs in the child before the helper is executed, so the cap binds only the
    // child; soft and hard limits are both set to Pamet, so the child cannot raise it again.
    proces.setChildProcessModifier([pamet] {
        const struct rlimit limit = { pamet, pamet };
        setrlimit(RLIMIT_AS, &limit);
    });
#endif
    proces.start(QIODevice::ReadOnly);
    if (!proces.waitForStarted())
        throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: pomocný program %2 nelze spustit (%3).")
                          .arg(jmeno, program, proces.errorString()));

    TSesit sesit;
    TSesitProtokol protokol(sesit, jmeno);
    QByteArray chyby;
    // The deadline counts from the moment the child has started, not from the call.
    const QDeadlineTimer termin(std::chrono::seconds(nastaveni.Cas));
    auto ukonci = [&proces] {
        proces.kill();
        proces.waitForFinished(-1);
    };
    try {
        // Waiting happens only when nothing is buffered, so output the child wrote before it ended
        // is still read out before the loop stops on NotRunning.
        for (;;) {
            if (proces.bytesAvailable() == 0) {
                if (proces.state() == QProcess::NotRunning)
                    break;
                if (termin.hasExpired()) {
                    ukonci();
                    throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: čtení sešitu trvalo déle než %2 s "
                                                 "a bylo přerušeno.")
                                      .arg(jmeno)
                                      .arg(nastaveni.Cas));
                }
                // Waits at most one second so the deadline is checked at least that often; with
                // 400 ms left it waits 400 ms.
                proces.waitForReadyRead(static_cast<int>(std::min<qint64>(termin.remainingTime(), 1000)));
            }
            // Up to 1 MiB per pass goes to the protocol reader; an EVymena thrown by Pridej or by
            // the timeout leaves through the catch below.
            const QByteArray kus = proces.read(1 << 20);
            protokol.Pridej(kus.constData(), static_cast<size_t>(kus.size()));
            const QByteArray chyba = proces.readAllStandardError();
            // Standard error is read on every pass, but only the first 64 KiB is kept: with 60 KiB
            // kept, a further 10 KiB adds just 4 KiB.
            if (chyby.size() < MaxChyboveZpravy)
                chyby += chyba.left(MaxChyboveZpravy - chyby.size());
        }
    } catch (const EVymena&) {
        // The child is killed and reaped before the exception goes on, so no helper outlives a
        // failed read.
        if (proces.state() != QProcess::NotRunning)
            ukonci();
        throw;
    }
    proces.waitForFinished(-1);
    // QByteArray::left with a negative length returns the whole array, so qMax holds the cap when
    // the buffer is already full.
    chyby += proces.readAllStandardError().left(qMax<qsizetype>(0, MaxChyboveZpravy - chyby.size()));

    if (proces.exitStatus() == QProcess::CrashExit) {
        throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: čtení sešitu skončilo chybou (pád programu, signál %2). "
                                     "Sešit je nejspíš poškozený; otevřete jej v tabulkovém programu a uložte znovu.")
                          .arg(jmeno, Signal(proces.exitCode())));
    }
    switch (proces.exitCode()) {
    case 0:
        // Konec runs only after the child ended with code 0 and all its output has been passed to
        // the protocol reader.
        protokol.Konec();
        return sesit;
    // The child's own message is passed on verbatim; when its standard error was empty, the case
    // falls through to the generic message with the exit code.
    case KodChyby: {
        const QString zprava = QString::fromUtf8(chyby).trimmed();
        if (!zprava.isEmpty())
            throw EVymena(zprava);
        break;
    }
    case KodPameti:
        // Pamet >> 20 gives MiB: the default 4 GiB shows as 4096.
        throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: čtení sešitu překročilo limit paměti %2 MiB.")
                          .arg(jmeno)
                          .arg(nastaveni.Pamet >> 20));
    default:
        break;
    }
    throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: čtení sešitu skončilo chybou (návratový kód %2).")
                      .arg(jmeno)
                      .arg(proces.exitCode()));
}
