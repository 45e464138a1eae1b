/*
 * Normalizes line breaks, splits the text into lines and keeps each line's first tab-separated
 * cell, either as text or as a parsed number.
 */
#include "app/TVlozeniSloupce.h"

#include "treelist/TNumberValidator.h"

#include <QStringList>

TVlozeniSloupce::TVysledek TVlozeniSloupce::Rozloz(const QString& text, bool cisla, const QLocale& locale)
{
    TVysledek vysledek;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Runs after the CRLF pass, so a lone CR also ends a line and a CRLF never counts as two
    // breaks.
    normalized.replace(u'\r', u'\n');
    QStringList lines = normalized.split(u'\n');
    // A spreadsheet ends its copy with a line break.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        const QString cell = lines[i].section(u'\t', 0, 0);
        if (!cisla) {
            vysledek.Hodnoty << cell;
            continue;
        }
        double value = 0;
        if (!TNumberValidator::Parse(cell, locale, &value)) {
            vysledek.ChybnyRadek = i + 1;
            vysledek.ChybnyText = cell;
            vysledek.ChybnyDuvod = TNumberValidator::Duvod(cell, locale);
            // On failure no values are returned, so a caller gets every line or none.
            vysledek.Hodnoty.clear();
            return vysledek;
        }
        vysledek.Hodnoty << value;
    }
    return vysledek;
}
