#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

/// What a grid or a tree list shows, written to a file: the visible columns
/// with their captions, the rows in the view's order, each cell as shown.
/// Rows come one at a time from the caller and go out at once, so that a
/// view of any size costs the memory of a row and the file's buffers.
/// Files are written whole or not at all: a failure throws EVymena with the
/// reason in Czech and leaves the target as it was. The sheet and the page
/// are titled by the name given (the list and its part). A text an office
/// suite would read as a number ("030001000") stays a text in every
/// format: a formula giving the text in CSV and the tab-separated texts, a
/// string cell in XLSX, a text format in HTML; a number cell of the HTML
/// carries its plain value in data-value beside the shown text.
class TExportZobrazeni final {
public:
    enum class TFormat { Xlsx, Html, Text, Csv, Utf16, Utf8 };

    struct TBunka {
        QString Text;  ///< as the view shows it
        QString Cislo; ///< the number as an exact decimal ("-1234.5"); empty for a text
    };

    struct TRadek {
        QList<TBunka> Bunky; ///< one per column
        int Uroven = 0;      ///< a tree's level, 0 at the top
    };

    /// Gives the next row; false when there is none left.
    using TDalsiRadek = std::function<bool(TRadek& radek)>;

    /// The captions and, for a tree, a first column "Úroveň" with each row's
    /// level (1 at the top) and the first column indented by it.
    TExportZobrazeni(QString nazev, QStringList sloupce, bool strom);

    /// The filter of the save dialog, one entry a format in TFormat's order.
    static QString Filtr();
    /// The format a file name's suffix asks for; a name of no known suffix
    /// is tab-separated UTF-8 text.
    static TFormat FormatSouboru(const QString& path);
    /// The name as a sheet may be named: no []:*?/\, no apostrophe at
    /// either end, at most 31 characters; "Zobrazení" for nothing left.
    static QString NazevListu(const QString& nazev);

    void Zapis(const QString& path, TFormat format, const TDalsiRadek& dalsi) const;

    /// The rows as a copy takes them: tab-separated text and an HTML table.
    QString Text(const QList<TRadek>& radky) const;
    QByteArray Html(const QList<TRadek>& radky) const;

private:
    class TVystup;

    void ZapisXlsx(const QString& path, const TDalsiRadek& dalsi) const;
    void ZapisText(const QString& path, TFormat format, const TDalsiRadek& dalsi) const;
    QStringList Hlavicky() const;
    /// oznacit: a text that looks like a number gets the text marker.
    QStringList Texty(const TRadek& radek, bool odsadit, bool oznacit) const;
    void HtmlZacatek(QByteArray& out) const;
    void HtmlRadek(QByteArray& out, const TRadek& radek) const;

    QString FNazev;
    QStringList FSloupce;
    bool FStrom;
};
