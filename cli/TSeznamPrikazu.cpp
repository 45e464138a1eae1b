/*
 * Holds the one table of commands and turns it into text: the usage block, the aligned list of
 * descriptions, and the help for a single command. The table is built on the first call and kept
 * for the rest of the program. Najdi searches the same table that the usage lists, so a command is
 * listed exactly when it can be found. The pointers and references handed out point into that
 * static vector and stay valid for the program's lifetime.
 */
#include "cli/TSeznamPrikazu.h"

#include <QStringList>

const std::vector<TSeznamPrikazu::TPrikaz>& TSeznamPrikazu::Prikazy()
{
    using enum TProgram;
    // A function-local static is initialised once, even with concurrent first callers, and is
    // never rebuilt. The order of entries here is the order of every listing. Descriptions are
    // UTF-8 with embedded line breaks, which Popisy and Napoveda indent, and Program says which
    // executable runs the command.
    static const std::vector<TPrikaz> prikazy {
        { "tree", "SOUBOR",
            "načte soubor formátu Kalkula jako prohlížeč a vypíše řádky navigačního stromu:\n"
            "KeyID, ParentID, ICO, Cislo, Nazev (oddělené tabulátorem)",
            Kalkula },
        { "items", "SOUBOR",
            "načte soubor, postupně otevře každý díl a vypíše jeho položky:\n"
            "KeyID dílu a pole položky (čísla s desetinnou tečkou, logické hodnoty 0/1)",
            Kalkula },
        { "check", "SOUBOR [--schema XSD]",
            "ověří soubor proti schématu (výchozí Kalkula.xsd vedle programu) a vypíše\n"
            "každou chybu jako SOUBOR:ŘÁDEK: důvod, u bezchybného souboru OK",
            Kalkula },
        { "totals", "SOUBOR",
            "rekapitulace: po hlavičce stavba, objekty, soupisy a díly v pořadí stromu:\n"
            "prvek (STAVBA, OBJEKT, SOUPIS, DIL), Cislo, Nazev, základ bez DPH, DPH, celkem\n"
            "s DPH (na dvě desetinná místa s tečkou), počet položek, neoceněných položek\n"
            "a položek bez povinného obchodního názvu",
            Kalkula },
        { "unpriced", "SOUBOR",
            "kontrola ocenění: po hlavičce každá položka bez jednotkové ceny nebo bez\n"
            "povinného obchodního názvu s objektem, soupisem a dílem a tím, co chybí\n"
            "(JCena, ObchNazev); návratový kód 0, když nic nechybí, jinak 1",
            Kalkula },
        { "handover", "SOUBOR [--schema XSD | --no-schema]",
            "kontrola před odevzdáním: po hlavičce jeden řádek na každý nález: kód, UID,\n"
            "objekt, soupis, díl, číslo a název položky, popis (oddělené tabulátorem); kódy\n"
            "BEZ_CENY, BEZ_OBCH_NAZVU, DESETINY (jednotková cena s více než dvěma desetinnými\n"
            "místy), CENA (cena položky není množství × jednotková cena, obojí zaokrouhleno\n"
            "na haléře), ZAPORNA (záporná jednotková cena nebo cena nákladu), SCHEMA (chyba\n"
            "kontroly struktury s řádkem; výchozí schéma Kalkula.xsd vedle programu);\n"
            "návratový kód 0 bez nálezu, jinak 1",
            Kalkula },
        { "markup", "SOUBOR --percent P [--soupis KLÍČ] -o VÝSTUP [--partial]",
            "přirážka (P záporné: sleva) v procentech na všechny oceněné položky stavby nebo\n"
            "soupisu: jednotková cena × (100 + P) / 100 zaokrouhlená na haléře, cena položky\n"
            "se přepočte přesně (množství × nová cena); položku, kterou by sleva zaokrouhlila\n"
            "na 0 nebo přes 0, ponechá a vypíše; vypíše počty (změněno, ponecháno, nelze\n"
            "zapsat) a cenu položek před a po a soubor uloží do VÝSTUP; když cenu některé\n"
            "položky nelze zapsat, vypíše ji s důvodem a nezapíše nic (kód 3), s --partial\n"
            "zapíše ostatní",
            Kalkula },
        { "pricebook", "learn SOUBOR | fill SOUBOR -o VÝSTUP [--overwrite] [--partial] | find TEXT  [--book CENÍK]",
            "vlastní ceník (SQLite v datové složce uživatele, jiný soubor nebo postgresql://\n"
            "URI s --book): learn uloží ceny oceněných položek, fill doplní neoceněným\n"
            "položkám (s --overwrite všem) poslední cenu podle čísla a MJ, jinak podle názvu\n"
            "a MJ, vypíše zprávu a uloží VÝSTUP (návratový kód 0, když je pak vše oceněno,\n"
            "jinak 1; cenu, kterou soubor nepřijme, vypíše a nezapíše nic, s --partial\n"
            "zapíše ostatní); find vypíše záznamy podle čísla nebo slov názvu",
            Kalkula },
        { "compare", "STARÝ NOVÝ",
            "porovná dvě verze soupisu: po hlavičce jeden řádek na každý rozdíl: druh\n"
            "(PRIDANA, ODEBRANA, MNOZSTVI, MJ, TEXT, CENA, NEJEDNOZNACNA), UID, objekt, soupis,\n"
            "díl, číslo položky, stará a nová hodnota a prvek (POLOZKA, nebo ON u nákladu);\n"
            "položky se párují podle UID, pak podle objektu, soupisu, dílu, čísla a MJ, pak\n"
            "podle názvu a MJ v témž dílu; návratový kód 0 bez rozdílu, jinak 1",
            Kalkula },
        { "carry", "STARÝ NOVÝ -o VÝSTUP [--partial]",
            "převezme ceny ze staré verze do nové: spárované položky dostanou jednotkovou\n"
            "cenu a obchodní název staré (množství zůstává, cena položky se přepočte, při\n"
            "změněné MJ se nepřebírá nic), spárované náklady cenu; vypíše zprávu a uloží\n"
            "VÝSTUP (návratový kód 0, když je pak každá položka nové verze oceněna, jinak 1);\n"
            "cenu, kterou nelze zapsat, vypíše s důvodem a nezapíše nic (kód 3), s --partial\n"
            "zapíše ostatní",
            Kalkula },
        { "export", "SOUBOR [--xlsx VÝSTUP.xlsx] [--csv VÝSTUP.csv] [--soupis KLÍČ]",
            "položky do sešitu XLSX (Krycí list, list Rekapitulace se vzorci a list Položky) nebo do\nCSV "
            "(UTF-8, středník, desetinná čárka); celá stavba, nebo jen soupis s klíčem KLÍČ\n"
            "(KeyID z výpisu tree)",
            Vymena },
        { "prices", "SOUBOR --from SEŠIT -o VÝSTUP [--partial]",
            "načte jednotkové ceny ze sešitu XLSX, ODS nebo CSV (řádky podle UID, bez něj\n"
            "podle objektu, soupisu, dílu a pořadového čísla), vypíše zprávu a soubor se\n"
            "změněnými cenami uloží do VÝSTUP; když se žádná cena nemění, VÝSTUP nezapíše;\n"
            "když některý řádek nelze použít, nezapíše nic, s --partial zapíše ostatní ceny",
            Vymena },
        { "pdf", "SOUBOR -o VÝSTUP.pdf [--soupis KLÍČ]",
            "tisk krycího listu, rekapitulace a položek celé stavby nebo soupisu do PDF (A4)", Vymena },
    };
    return prikazy;
}

const TSeznamPrikazu::TPrikaz* TSeznamPrikazu::Najdi(const QString& jmeno)
{
    // Searches linearly for an exact, case-sensitive match of the name. The first match wins, and
    // an unknown or empty name returns nullptr.
    for (const TPrikaz& prikaz : Prikazy())
        if (jmeno == QLatin1String(prikaz.Jmeno))
            return &prikaz;
    return nullptr;
}

QString TSeznamPrikazu::Pouziti(const TProgram* jen)
{
    QString text;
    for (const TPrikaz& prikaz : Prikazy()) {
        // With jen set, commands of the other program are skipped; with null, every command is
        // listed.
        if (jen && prikaz.Program != *jen)
            continue;
        // Only the first listed line gets the label; every later line is indented by eight spaces.
        // If jen matches no command, the text is only the closing line.
        text += text.isEmpty() ? QStringLiteral("Použití: ") : QStringLiteral("        ");
        text += PouzitiPrikazu(prikaz);
    }
    // A filtered list ends by pointing to kalkula --help for the full set. The full list adds a
    // line for the help and version forms.
    text += jen ? QStringLiteral("(kalkula --help vypíše vše)\n")
                : QStringLiteral("        kalkula --help [PŘÍKAZ] | --version\n");
    return text;
}

QString TSeznamPrikazu::Popisy()
{
    // The name, then the text from the eighth column; a longer name one space before it.
    QString text;
    for (const TPrikaz& prikaz : Prikazy()) {
        const QString jmeno = QLatin1String(prikaz.Jmeno);
        // Splitting on the line break always yields at least one element, even for an empty
        // description, so first() below always has something to return.
        const QStringList radky = QString::fromUtf8(prikaz.Popis).split(u'\n');
        // The padding is 7 minus the name length, clamped to at least 1. For example, tree (4)
        // gets 3 spaces, so its text starts in the eighth column, while pricebook (9) gives 7 - 9
        // = -2, which is clamped to a single space.
        text += jmeno + QString(std::max<qsizetype>(1, 7 - jmeno.size()), u' ') + radky.first() + u'\n';
        // Continuation lines always get seven spaces. They line up with the first line only when
        // the name is six characters or shorter.
        for (qsizetype i = 1; i < radky.size(); ++i)
            text += QString(7, u' ') + radky[i] + u'\n';
    }
    return text;
}

QString TSeznamPrikazu::PouzitiPrikazu(const TPrikaz& prikaz)
{
    // For example, tree gives "kalkula tree SOUBOR\n". The ASCII name is read as Latin-1, while
    // the arguments, which contain Czech letters, are decoded from UTF-8.
    return QStringLiteral("kalkula %1 %2\n").arg(QLatin1String(prikaz.Jmeno), QString::fromUtf8(prikaz.Pouziti));
}

QString TSeznamPrikazu::Napoveda(const TPrikaz& prikaz)
{
    QString popis = QString::fromUtf8(prikaz.Popis);
    // Two spaces after every break give each continuation line the same two-space indent that is
    // placed before the first description line below.
    popis.replace(u'\n', QStringLiteral("\n  "));
    // The result is the usage line, a blank line, the indented description and a final line break.
    return QStringLiteral("Použití: ") + PouzitiPrikazu(prikaz) + QStringLiteral("\n  ") + popis + u'\n';
}
