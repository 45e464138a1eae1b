#include "treelist/TNumberValidator.h"

#include "document/TCteniCisla.h"
#include "document/TRozsahCen.h"

TNumberValidator::TNumberValidator(QObject* parent, const QLocale& locale)
    : QValidator(parent)
    , FLocale(locale)
{
}

bool TNumberValidator::Parse(const QString& text, const QLocale& locale, double* value)
{
    return Precti(text, locale, value).isEmpty();
}

QString TNumberValidator::Duvod(const QString& text, const QLocale& locale)
{
    double value = 0;
    return Precti(text, locale, &value);
}

QString TNumberValidator::Precti(const QString& text, const QLocale& locale, double* value)
{
    // A tab in a pasted text parts two cells of a spreadsheet: two numbers
    // are no number. A cell of an imported sheet may hold one between digits.
    QString s;
    if (text.contains(u'\t') || !TCteniCisla::Ocisti(text, locale, &s))
        return NeniCislo();
    // An emptied cell is a price of 0.
    if (s.isEmpty()) {
        *value = 0;
        return {};
    }
    if (!TCteniCisla::PrectiCisty(s, value)) {
        // "1e400" is a number, past the range of prices.
        const QString mimo = TRozsahCen::Duvod(s);
        return mimo.isEmpty() ? NeniCislo() : mimo;
    }
    return TRozsahCen::Duvod(s);
}

QString TNumberValidator::NeniCislo()
{
    return QStringLiteral("není číslo");
}

QValidator::State TNumberValidator::validate(QString& input, int&) const
{
    QString s;
    if (input.contains(u'\t') || !TCteniCisla::Ocisti(input, FLocale, &s))
        return Invalid;
    double value = 0;
    // Out of the range of prices: still typed on (a digit less makes it a
    // price), but marked, and Enter keeps the editor open.
    return s.isEmpty() || (TCteniCisla::PrectiCisty(s, &value) && TRozsahCen::Duvod(s).isEmpty()) ? Acceptable
                                                                                                   : Intermediate;
}
