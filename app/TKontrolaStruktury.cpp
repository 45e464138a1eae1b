/*
 * Runs the structure check of a file against the schema on a thread of its own through std::async
 * and turns its result into message boxes. Spust starts the check and returns a future that the
 * caller waits on, reading progress through the atomic counter it passed in. Ukaz then reads the
 * finished TVysledek: it shows errors always and success only on request, and it can tell the
 * caller that the file was not even well-formed. The schema's path is the only state, and Spust
 * copies it into the task.
 */
#include "app/TKontrolaStruktury.h"

#include "common/TDialogService.h"

#include <QFileInfo>

TKontrolaStruktury::TKontrolaStruktury(QString schema)
    : FSchema(std::move(schema))
{
}

bool TKontrolaStruktury::MaSchema() const
{
    // Only checks that the path exists; whether it is a readable schema shows up later as a
    // validator failure.
    return QFileInfo::exists(FSchema);
}

QString TKontrolaStruktury::ChybiSchema()
{
    return QStringLiteral("Nenalezen soubor \"Kalkula.xsd\" popisující formát \"Kalkula\"");
}

std::future<TKontrolaStruktury::TVysledek> TKontrolaStruktury::Spust(const QString& path,
                                                                     std::atomic<qint64>* checked) const
{
    // path and the schema are copied into the task, so changing the schema with SetSchema does not
    // affect a check already running. The checked counter is only a pointer, so it must outlive
    // the future. std::launch::async forces a new thread, and the returned future's destructor
    // waits for the task to finish.
    return std::async(std::launch::async, [path, schema = FSchema, checked] {
        TVysledek vysledek;
        vysledek.Vysledek = TSchemaValidator::Validate(path, schema, &vysledek.Chyby, &vysledek.Selhani, checked);
        return vysledek;
    });
}

bool TKontrolaStruktury::Ukaz(const TVysledek& vysledek, bool interactive, bool* neniXml)
{
    using TIcon = TDialogService::TIcon;
    using TButtons = TDialogService::TButtons;
    // Cleared first, so every branch leaves a defined answer, including the valid and failed ones.
    if (neniXml)
        *neniXml = false;
    switch (vysledek.Vysledek) {
    case TSchemaValidator::TResult::Valid:
        if (interactive)
            TDialogService::Instance().MessageBox(QStringLiteral("Formát Kalkula OK"),
                                                  QStringLiteral("Soubor Kalkula je bez chyb."), TIcon::Information,
                                                  TButtons::Ok);
        return true;
    case TSchemaValidator::TResult::Invalid:
        // Only the first error is reported and shown, so this relies on an Invalid result carrying
        // at least one error.
        if (neniXml)
            *neniXml = vysledek.Chyby.first().NotWellFormed;
        TDialogService::Instance().MessageBox(QStringLiteral("Chyba ve formátu Kalkula"),
                                              TSchemaValidator::Describe(vysledek.Chyby.first()), TIcon::Stop,
                                              TButtons::Ok);
        return false;
    case TSchemaValidator::TResult::ValidatorFailed:
        // Falls out of the switch to the installation box, which also catches any result value not
        // listed here.
        break;
    }
    TDialogService::Instance().MessageBox(QStringLiteral("Chyba instalace"),
                                          QStringLiteral("Není nainstalováno MSXML2 v 4.0.\n") + vysledek.Selhani,
                                          TIcon::Stop, TButtons::Ok);
    return false;
}
