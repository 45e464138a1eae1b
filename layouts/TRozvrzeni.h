#pragma once

#include <QByteArray>
#include <QList>
#include <qnamespace.h>
#include <QString>
#include <optional>

/// The columns of one list as the user left them: each by its stable name
/// (the model's name of the column, never its index, so that a program with
/// other columns still finds them), shown or not, its place and width; the
/// sorted column and the automatic width. Kept as a compressed XML document.
class TRozvrzeni final {
public:
    /// The header role a model answers with a column's stable name.
    static constexpr int JmenoSloupceRole = Qt::UserRole + 100;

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

    friend bool operator==(const TRozvrzeni&, const TRozvrzeni&) = default;

    /// The column of that name; nullptr when the layout has none.
    const TSloupec* Sloupec(const QString& jmeno) const;

    /// The compressed XML document.
    QByteArray Dokument() const;
    /// None for a document that is damaged (compression or XML); chyba says why.
    static std::optional<TRozvrzeni> ZDokumentu(const QByteArray& dokument, QString* chyba = nullptr);
};
