#pragma once

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

/// Files and processes for the tests.
namespace TTestFiles {

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct TRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

/// Runs a program to its end; ExitCode -1 when it did not end normally.
inline TRun Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    TRun run;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        run.ExitCode = process.exitCode();
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

/// The canonical form of a file, whitespace-only text between tags aside
/// (the loader drops it, the writer indents).
inline QByteArray Canonical(const QString& path)
{
    const TRun run = Run(QStringLiteral("xmllint"), {QStringLiteral("--c14n"), path});
    if (run.ExitCode != 0)
        return "xmllint failed: " + run.Err.toUtf8();
    QString c14n = run.Out;
    c14n.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    return c14n.toUtf8();
}

} // namespace TTestFiles
