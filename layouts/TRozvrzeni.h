#pragma once

#include <QByteArray>
#include <QList>
#include <qnamespace.h>
#include <QString>
#include <optional>

/// The columns of one list as the user left them: each by its stable name
/// (the model's name of the column, never its index, so that a program with
/// other columns still finds them), shown or not, its place and width; the
/// sorted column and the automatic width. Kept as a compressed XML document
/// (qCompress: the inflated size in four bytes, then the zlib stream) of at
/// most NejvetsiDokument bytes inflated.
class TRozvrzeni final {
public:
    /// The header role a model answers with a column's stable name.
    static constexpr int JmenoSloupceRole = Qt::UserRole + 100;
    /// The most an inflated document may hold: a list of 80,000 columns
    /// takes some 6 MB; more is no layout but damage or a bomb, and is not
    /// inflated at all.
    static constexpr qsizetype NejvetsiDokument = 16 * 1024 * 1024;
    /// The version of the document this program writes.
    static constexpr int Verze = 1;

    struct TSloupec {
        QString Jmeno;
        bool Viditelny = true;
        /// The visual place, 0 first.
        int Pozice = 0;
        /// Pixels; 0: unknown (a hidden column has none), keep the design one.
        int Sirka = 0;

        friend bool operator==(const TSloupec&, const TSloupec&) = default;
    };

    QList<TSloupec> Sloupce;
    /// The sorted column's name; empty: none.
    QString Razeni;
    bool Sestupne = false;
    bool AutoSirka = false;
    /// Read from a document of a later version: used as far as it is
    /// understood, never written back over what the later program wrote.
    bool Novejsi = false;

    friend bool operator==(const TRozvrzeni&, const TRozvrzeni&) = default;

    /// The column of that name; nullptr when the layout has none. A linear
    /// search: whoever asks for every column builds a hash instead.
    const TSloupec* Sloupec(const QString& jmeno) const;

    /// The compressed XML document.
    QByteArray Dokument() const;
    /// None for a document that is damaged (compression or XML) or larger
    /// than NejvetsiDokument inflated: ignored whole; chyba says why.
    static std::optional<TRozvrzeni> ZDokumentu(const QByteArray& dokument, QString* chyba = nullptr);
};
