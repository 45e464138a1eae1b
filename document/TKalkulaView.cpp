/*
 * Holds the view interface's out-of-line destructor and the fixed list of contact attribute names,
 * built once on first call and shared by every caller.
 */
#include "document/TKalkulaView.h"

TKalkulaView::~TKalkulaView() = default;

const QStringList& TKalkulaView::KontaktFields()
{
    static const QStringList fields{
        QStringLiteral("ICO"),   QStringLiteral("DIC"),  QStringLiteral("Nazev"),   QStringLiteral("Adresa"),
        QStringLiteral("PSC"),   QStringLiteral("Misto"), QStringLiteral("Stat"),   QStringLiteral("Kontakt"),
        QStringLiteral("Telefon"), QStringLiteral("Email"),
    };
    return fields;
}
