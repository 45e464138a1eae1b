#include "treelist/TNumberValidator.h"

#include "document/NumberText.h"

#include <cmath>
#include <limits>

namespace {

bool IsSpace(QChar c, const QString& group)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009)
        || (group.size() == 1 && c == group[0] && group[0].isSpace());
}

/// The text without the spaces between digit groups, or a null string when
/// it holds a character no number has.
QString WithoutSpaces(const QString& text, const QLocale& locale)
{
    const QString group = locale.groupSeparator();
    const QString minus = locale.negativeSign();
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (IsSpace(c, group))
            continue;
        if (minus.size() == 1 && c == minus[0])
            c = u'-';
        if (!(c.isDigit() && c.unicode() < 0x80) && c != u'+' && c != u'-' && c != u'.' && c != u','
            && c != u'e' && c != u'E')
            return QString();
        out += c;
    }
    return out.isNull() ? QStringLiteral("") : out;
}

} // namespace

TNumberValidator::TNumberValidator(QObject* parent, const QLocale& locale)
    : QValidator(parent)
    , FLocale(locale)
{
}

bool TNumberValidator::Parse(const QString& text, const QLocale& locale, double* value)
{
    QString s = WithoutSpaces(text, locale);
    if (s.isNull())
        return false;
    if (s.isEmpty()) {
        *value = 0;
        return true;
    }
    // Both separators: the last one is the decimal one, the other groups
    // digits ("1.234,50", "1,234.5"). One of them several times: grouping.
    // Once: the decimal separator, whichever it is.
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

QValidator::State TNumberValidator::validate(QString& input, int&) const
{
    double value = 0;
    if (Parse(input, FLocale, &value))
        return Acceptable;
    return WithoutSpaces(input, FLocale).isNull() ? Invalid : Intermediate;
}
