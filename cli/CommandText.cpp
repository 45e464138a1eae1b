/*
 * Replaces tab, carriage return and newline characters with spaces, one for one.
 */
#include "cli/CommandText.h"

QString Cell(const QString& text)
{
    QString cell = text;
    for (QChar& c : cell)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return cell;
}
