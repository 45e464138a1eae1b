#pragma once

#include <QString>

/// Where a price book is: an SQLite file (a path) or a company's PostgreSQL
/// database (a postgresql:// or postgres:// address). The one rule the
/// command line, the settings and the window read an address by: anything
/// else with "://", surrounding spaces, an unknown query parameter, a
/// host= that would replace the address's server, or a password is refused
/// with the reason in Czech (ECenik), and no text of it shows a password.
class TAdresaCeniku final {
public:
    /// Reads the text; a refused one throws ECenik.
    explicit TAdresaCeniku(const QString& text);

    /// The default book: cenik.sqlite in the user's data folder.
    static TAdresaCeniku Vychozi();

    /// The address as given.
    const QString& Text() const { return FText; }
    bool Server() const { return FServer; }
    /// The file of an SQLite book.
    const QString& Cesta() const { return FCesta; }
    /// The server (or the socket folder of host=), its port (0: libpq's),
    /// the login, the database and the sslmode (empty: libpq's).
    const QString& Hostitel() const { return FHostitel; }
    int Port() const { return FPort; }
    const QString& Uzivatel() const { return FUzivatel; }
    const QString& Databaze() const { return FDatabaze; }
    const QString& Sslmode() const { return FSslmode; }

    /// The address as the user may read it (a password never shows).
    QString Zobrazeni() const { return FText; }

    /// Any text as it may be shown in a message: a password after the
    /// user name, or as a parameter, masked.
    static QString BezHesla(const QString& text);
    /// The address's text contains a password, however it is written.
    static bool MaHeslo(const QString& text);
    /// How a company's address looks, for messages.
    static QString Tvar();

private:
    QString FText;
    bool FServer = false;
    QString FCesta;
    QString FHostitel;
    int FPort = 0;
    QString FUzivatel;
    QString FDatabaze;
    QString FSslmode;
};
