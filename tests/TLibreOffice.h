#pragma once

#include "TTestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>

/// LibreOffice without its interface, converting files with a profile of its
/// own in a folder the caller gives (a running user profile, or another test
/// at the same time, would lock or change it). The profile has Calc
/// recalculate every formula of a workbook it opens: a converted workbook
/// then holds what its formulas give, never the values cached by the program
/// that wrote it, which could hide a wrong formula.
class TLibreOffice final {
public:
    explicit TLibreOffice(const QString& folder)
        : FFolder(folder)
    {
    }

    /// Converts the files into outdir as format ("xlsx", "csv", "ods", or with
    /// the filter and its options after a colon, "csv:Text - txt - csv
    /// (StarCalc):44,34,76,1"), in one start of the program; empty when every
    /// file was written, else why not.
    /// infilter: how the files are read (for a CSV its separator and options,
    /// "CSV:59,34,76,…"); empty: as the program guesses.
    QString Preved(const QStringList& files, const QString& format, const QString& outdir,
                   const QString& infilter = QString()) const
    {
        // OOXMLRecalcMode / ODFRecalcMode 0: recalculate always on load.
        const QByteArray settings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";
        const QString profile = FFolder + QStringLiteral("/profil");
        if (!QDir().mkpath(profile + QStringLiteral("/user"))
            || !TTestFiles::WriteFile(profile + QStringLiteral("/user/registrymodifications.xcu"), settings))
            return QStringLiteral("cannot write the profile in ") + profile;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), FFolder + QStringLiteral("/domov"));
        QProcess soffice;
        soffice.setProcessEnvironment(environment);
        soffice.start(QStringLiteral("soffice"),
                      QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                                  QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                                  QStringLiteral("--outdir"), outdir}
                          + (infilter.isEmpty() ? QStringList() : QStringList{QStringLiteral("--infilter=") + infilter})
                          + files);
        if (!soffice.waitForStarted())
            return QStringLiteral("soffice is not installed (scripts/setup.sh installs it)");
        if (!soffice.waitForFinished(180000) || soffice.exitStatus() != QProcess::NormalExit || soffice.exitCode() != 0)
            return QStringLiteral("soffice failed: ") + QString::fromUtf8(soffice.readAllStandardError());
        for (const QString& file : files) {
            const QString converted = outdir + u'/' + QFileInfo(file).completeBaseName() + u'.' + format.section(u':', 0, 0);
            // A CSV of a sheet chosen by its number is named "<file>-<sheet>.csv".
            const QStringList listy = QDir(outdir).entryList(
                {QFileInfo(file).completeBaseName() + QStringLiteral("-*.") + format.section(u':', 0, 0)}, QDir::Files);
            if (!QFileInfo::exists(converted) && listy.isEmpty())
                return QStringLiteral("soffice wrote no %1: %2").arg(converted, QString::fromUtf8(soffice.readAllStandardError()));
        }
        return {};
    }

private:
    QString FFolder;
};
