/*
 * Checks a price by its decimal digits rather than its double value. Duvod(QStringView) finds the
 * highest and lowest significant place of a cleaned number text and tests them against 10^15,
 * DesetinnychMist places and PlatnychCislic digits. DuvodTextu counts the digits of a plain
 * decimal and sends only long ones to that check; any other text goes through TextNaCislo and the
 * double overload, which checks the text CisloNaText prints. CenaPolozky checks the unit price,
 * then the quantity and the product through TCastka; an empty reason means accepted.
 */
#include "document/TRozsahCen.h"

#include "document/NumberText.h"

#include <QLocale>
#include <cmath>

QString TRozsahCen::Duvod(QStringView cisty)
{
    // The digits of the mantissa, where its point stands, and the exponent.
    QString cislice;
    qsizetype cele = -1; // digits before the point
    int exponent = 0;
    qsizetype i = 0;
    if (i < cisty.size() && (cisty[i] == u'+' || cisty[i] == u'-'))
        ++i;
    for (; i < cisty.size(); ++i) {
        const QChar c = cisty[i];
        if (c.isDigit())
            cislice += c;
        else if ((c == u'.' || c == u',') && cele < 0)
            cele = cislice.size();
        else
            break;
    }
    // No point: every digit is a whole one, e.g. "15e3" gives cislice "15", cele 2.
    if (cele < 0)
        cele = cislice.size();
    if (i < cisty.size() && (cisty[i] == u'e' || cisty[i] == u'E')) {
        bool ok = false;
        // Everything after the e must read as one int, or the text is left to the number reader.
        const int e = cisty.mid(i + 1).toInt(&ok);
        if (!ok)
            return {}; // no number: the reader says so
        exponent = e;
    }
    // Significant digits run from the first to the last one that is not 0.
    qsizetype prvni = 0;
    while (prvni < cislice.size() && cislice[prvni] == u'0')
        ++prvni;
    // No digits, or only zeros.
    if (prvni == cislice.size())
        return {}; // zero
    qsizetype posledni = cislice.size() - 1;
    // Cannot run past the start: the check above proved a digit other than 0 exists.
    while (cislice[posledni] == u'0')
        --posledni;
    // The place of a digit: 10^(cele - 1 - index + exponent).
    const qint64 nejvyssi = static_cast<qint64>(cele) - 1 - prvni + exponent;
    const qint64 nejnizsi = static_cast<qint64>(cele) - 1 - posledni + exponent;
    if (nejvyssi >= 15)
        return QStringLiteral("cena musí být menší než 10^15 (1 000 000 000 000 000)");
    if (nejnizsi < -DesetinnychMist)
        return QStringLiteral("cena smí mít nejvýše %1 desetinných míst").arg(DesetinnychMist);
    if (posledni - prvni + 1 > PlatnychCislic)
        return QStringLiteral("cena smí mít nejvýše %1 platných číslic, další by se ztratily").arg(PlatnychCislic);
    return {};
}

QString TRozsahCen::DuvodTextu(const QString& text)
{
    // Only a minus is taken as a sign; a text starting with "+" goes to TextNaCislo.
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype zacatek = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    const qsizetype celych = i - zacatek;
    qsizetype desetinnych = 0;
    // A point counts only after a whole digit and before another character, so "12." is no plain
    // decimal.
    if (celych > 0 && i + 1 < text.size() && text[i] == u'.') {
        const qsizetype tecka = ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        desetinnych = i - tecka;
    }
    if (celych > 0 && i == text.size()) {
        // Fifteen digits, twelve places at most, fit the range whatever they are.
        if (celych + desetinnych > PlatnychCislic || desetinnych > DesetinnychMist)
            return Duvod(text);
        return {};
    }
    const double cislo = TextNaCislo(text, std::nan(""));
    if (std::isnan(cislo))
        return QStringLiteral("není to číslo");
    return Duvod(cislo);
}

QString TRozsahCen::Duvod(double cena)
{
    // NaN as well as infinity gets the range reason.
    if (!std::isfinite(cena))
        return QStringLiteral("cena musí být menší než 10^15 (1 000 000 000 000 000)");
    return Duvod(CisloNaText(cena));
}

bool TRozsahCen::CenaPolozky(double jcena, const char* mnozstvi, size_t delka, TCastka* cena, QString* duvod,
                             QString* text)
{
    QString proc = Duvod(jcena);
    if (proc.isEmpty()) {
        const TCastka j = TCastka::ZCisla(jcena);
        bool mnozstviMimo = false;
        const TCastka m = TCastka::ZTextu(mnozstvi, delka, nullptr, &mnozstviMimo);
        // The unit price passed; the quantity has too many places for an exact amount.
        if (!m.JePresna())
            proc = QStringLiteral("množství má více než %1 desetinných míst").arg(TCastka::Mist);
        else if (mnozstviMimo || !TCastka::CenaPolozky(m, j, cena, text))
            proc = QStringLiteral("cena položky (množství × cena za jednotku) by byla 10^15 nebo víc, mimo rozsah "
                                  "součtů");
    }
    if (proc.isEmpty())
        return true;
    // duvod may be null; the reason is then only the false result.
    if (duvod)
        *duvod = proc;
    return false;
}
