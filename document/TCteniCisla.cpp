#include "document/TCteniCisla.h"

#include "document/NumberText.h"

#include <cmath>
#include <limits>

namespace {

bool JeMezera(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009) || c == u'\t';
}

} // namespace

bool TCteniCisla::Precti(QStringView text, const QLocale& locale, double* value)
{
    QString s;
    return Ocisti(text, locale, &s) && PrectiCisty(std::move(s), value);
}

bool TCteniCisla::Ocisti(QStringView text, const QLocale& locale, QString* cisty)
{
    const QString group = locale.groupSeparator();
    const QString minus = locale.negativeSign();
    // A group separator that is no separator of decimals (an apostrophe, a
    // space of some kind) only groups digits.
    const bool groupOnly = group.size() == 1 && group[0] != u'.' && group[0] != u',';
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (JeMezera(c) || (groupOnly && c == group[0]))
            continue;
        if (minus.size() == 1 && c == minus[0])
            c = u'-';
        if (!(c.unicode() < 0x80 && (c.isDigit() || c == u'+' || c == u'-' || c == u'.' || c == u',' || c == u'e' || c == u'E')))
            return false;
        s += c;
    }
    // One exponent at most: "ee" can become no number, whatever is typed on.
    if (s.count(u'e', Qt::CaseInsensitive) > 1)
        return false;
    *cisty = std::move(s);
    return true;
}

bool TCteniCisla::PrectiCisty(QString s, double* value)
{
    if (s.isEmpty())
        return false;
    const qsizetype dots = s.count(u'.');
    const qsizetype commas = s.count(u',');
    if (dots > 0 && commas > 0) {
        const QChar decimal = s.lastIndexOf(u'.') > s.lastIndexOf(u',') ? u'.' : u',';
        if (s.count(decimal) > 1)
            return false;
        s.remove(decimal == u'.' ? u',' : u'.');
    } else if (dots > 1 || commas > 1) {
        s.remove(dots > 1 ? u'.' : u',');
    }
    const double parsed = TextNaCislo(s, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(parsed))
        return false;
    *value = parsed;
    return true;
}
