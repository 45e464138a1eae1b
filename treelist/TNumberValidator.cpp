#include "treelist/TNumberValidator.h"

#include "document/TCteniCisla.h"

TNumberValidator::TNumberValidator(QObject* parent, const QLocale& locale)
    : QValidator(parent)
    , FLocale(locale)
{
}

bool TNumberValidator::Parse(const QString& text, const QLocale& locale, double* value)
{
    // A tab in a pasted text parts two cells of a spreadsheet: two numbers
    // are no number. A cell of an imported sheet may hold one between digits.
    QString s;
    if (text.contains(u'\t') || !TCteniCisla::Ocisti(text, locale, &s))
        return false;
    // An emptied cell is a price of 0.
    if (s.isEmpty()) {
        *value = 0;
        return true;
    }
    return TCteniCisla::PrectiCisty(std::move(s), value);
}

QValidator::State TNumberValidator::validate(QString& input, int&) const
{
    QString s;
    if (input.contains(u'\t') || !TCteniCisla::Ocisti(input, FLocale, &s))
        return Invalid;
    double value = 0;
    return s.isEmpty() || TCteniCisla::PrectiCisty(std::move(s), &value) ? Acceptable : Intermediate;
}
