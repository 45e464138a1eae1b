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
    // A separator that groups digits groups them as people write them: one to
    // three digits, then threes. "121234,5050,5", a price typed into the
    // middle of another, is no number, not 12,123,450,505.
    const auto seskupeno = [&s](QChar skupina, qsizetype konec) {
        qsizetype zacatek = !s.isEmpty() && (s[0] == u'-' || s[0] == u'+') ? 1 : 0;
        const QStringView cela = QStringView(s).mid(zacatek, konec - zacatek);
        const QList<QStringView> skupiny = cela.split(skupina);
        for (qsizetype i = 0; i < skupiny.size(); ++i)
            if (i == 0 ? skupiny[i].size() < 1 || skupiny[i].size() > 3 : skupiny[i].size() != 3)
                return false;
        return true;
    };
    const qsizetype exponent = s.indexOf(u'e', 0, Qt::CaseInsensitive);
    const qsizetype konecCisel = exponent < 0 ? s.size() : exponent;
    if (dots > 0 && commas > 0) {
        const QChar decimal = s.lastIndexOf(u'.') > s.lastIndexOf(u',') ? u'.' : u',';
        if (s.count(decimal) > 1 || !seskupeno(decimal == u'.' ? u',' : u'.', s.lastIndexOf(decimal)))
            return false;
        s.remove(decimal == u'.' ? u',' : u'.');
    } else if (dots > 1 || commas > 1) {
        if (!seskupeno(dots > 1 ? u'.' : u',', konecCisel))
            return false;
        s.remove(dots > 1 ? u'.' : u',');
    }
    const double parsed = TextNaCislo(s, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(parsed))
        return false;
    *value = parsed;
    return true;
}
