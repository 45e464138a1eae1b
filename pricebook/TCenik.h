#pragma once

#include <QDateTime>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <QHashFunctions>
#include <map>
#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

class QSqlQuery;

/// The contractor's price book: the prices he gave items, with where and
/// when, in a database of its own. A file path is an SQLite book (his own,
/// on his machine); a postgresql:// URI a company's book on a server. The
/// schema carries its version and is brought up to this program's; a newer
/// one is refused, never touched. Every statement is prepared, every value
/// bound. Failures throw ECenik with the reason in Czech.
class TCenik final {
public:
    /// One price as the book keeps it. JCena is the file's decimal text.
    struct TZaznam {
        /// The book's own number of the record (0 for one not yet stored).
        qint64 Id = 0;
        QString Cislo;
        QString MJ;
        QString Nazev;
        QString JCena;
        QString ObchNazev;
        QDateTime Datum;
        QString StavbaCislo;
        QString StavbaNazev;
        QString Soubor;
        QString Uzivatel;
        /// What makes a record the same as one learnt before: the file, the
        /// item and its price; learning a file again adds nothing twice.
        QString Klic;
    };

    /// The shortest text a name is searched to contain; a shorter one is
    /// its start.
    static constexpr int NejkratsiCast = 3;
    /// The book's schema version this program writes.
    static constexpr int Verze = 2;

    struct TVolby {
        /// A password for this session only (asked by the window);
        /// PostgreSQL's password file otherwise (an address never has one).
        QString Heslo;
        /// How long the open as a whole, and after it each statement,
        /// waits for another program that holds the book (a learn, a
        /// lock), on SQLite and PostgreSQL alike.
        int CekaniMs = 10000;
        /// A missing book is made (a learn); otherwise (find, fill) it is
        /// an error, and nothing is created.
        bool Zalozit = true;
        /// How long a server may take to answer the connection.
        int PripojeniS = 10;
    };

    /// Opens the book at the address (TAdresaCeniku: a refused one throws)
    /// and brings the schema up to date by its numbered steps; with
    /// TVolby::Zalozit a missing SQLite book and its folder are created.
    /// A newer book is refused before anything writes to it.
    explicit TCenik(const QString& uri);
    TCenik(const QString& uri, const TVolby& volby);
    ~TCenik();
    TCenik(const TCenik&) = delete;
    TCenik& operator=(const TCenik&) = delete;

    /// A name as the book compares names: folded (TRejstrik::Sloz: case,
    /// diacritics) and its spaces run together and trimmed.
    static std::string SlozenyNazev(const QString& nazev);

    /// The default book: kalkula/cenik.sqlite in the user's data folder,
    /// the same for the window and the commands (a book in the window's
    /// former folder is moved there).
    static QString VychoziCesta();

    /// Adds the records in one transaction, all or none; returns how many
    /// were new.
    int Pridej(const std::vector<TZaznam>& zaznamy);

    /// The latest price of each number and unit, and of each folded name and
    /// unit (TRejstrik::Sloz), for filling a bill: read once.
    struct TPosledni {
        /// A pair of texts' hash, for the maps of a hundred thousand keys.
        struct THash {
            size_t operator()(const std::pair<QString, QString>& k) const { return qHashMulti(0, k.first, k.second); }
            size_t operator()(const std::pair<std::string, QString>& k) const
            {
                return qHashMulti(0, QByteArrayView(k.first.data(), qsizetype(k.first.size())), k.second);
            }
        };
        std::unordered_map<std::pair<QString, QString>, TZaznam, THash> PodleCisla;
        std::unordered_map<std::pair<std::string, QString>, TZaznam, THash> PodleNazvu;
    };
    TPosledni Posledni() const;

    /// Records whose number starts with the text or whose folded name
    /// contains it (a text shorter than NejkratsiCast: starts with it),
    /// newest first, at most limit.
    std::vector<TZaznam> Hledej(const QString& text, int limit = 200) const;
    /// Every price the book has for the record's item (the same number and
    /// unit; without a number, the same folded name and unit), newest first.
    std::vector<TZaznam> Historie(const TZaznam& zaznam) const;
    /// Removes the records in one transaction; returns how many were there.
    int Smaz(const std::vector<qint64>& id);
    /// Every record, oldest first, one at a time (an export of the book).
    void Projdi(const std::function<void(const TZaznam&)>& zpracuj) const;
    /// How many records the book holds.
    qint64 Pocet() const;
    /// The book may only be read (an SQLite file the user may not write).
    bool JenCteni() const { return FJenCteni; }
    /// The name of the book's connection (QSqlDatabase::database), for
    /// tables of others kept in the same database with its options.
    const QString& Spojeni() const { return FSpojeni; }
    bool Postgres() const { return FPostgres; }

private:
    class TTransakce;
    void Priprav(bool zalozit);
    /// The file's version, read without writing; refuses a newer one.
    void OverSoubor(const QString& cesta, bool zalozit);
    static void ZkontrolujVerzi(int verze);
    /// What is left of the open's one wait.
    int Zbyva() const;
    /// How long a statement waits for a lock (and, while opening, runs).
    void Cekej(int ms, bool celyPrikaz = true) const;
    /// A writing transaction, waiting for another program's to end; a
    /// schema's also for another program's schema.
    void Zacni(const QString& co, bool schema = false) const;
    /// The tables of version 2, where every book starts.
    void VytvorVerzi2(QSqlQuery& q);
    /// Step 1 -> 2.
    void PovysZVerze1(QSqlQuery& q);
    static constexpr int ZamekSchematu = 0x4b434e4b; // the server's advisory lock of the schema
    std::vector<TZaznam> Vyber(const QString& podminka, const QVariantList& hodnoty, const QString& razeni,
                               int limit) const;
    QString FSpojeni; // the connection's name
    int FCekaniMs;
    QDeadlineTimer FLhuta; // the open's one wait
    bool FPostgres = false;
    bool FTrigramy = false; // SQLite's trigram index of the names is there
    bool FJenCteni = false; // an SQLite book in a place the user may not write
};
