/*
 * Checks a bill's items and costs before it is handed back, and turns the findings into codes,
 * labels, places and lists for write-back. Zkontroluj walks the recapitulation's items and reads
 * JCena, Mnozstvi and Cena once each. It flags a missing price, a missing trade name, more than
 * two decimal places, a negative unit price and a stored price that is not quantity × unit price;
 * it then flags negative costs. PridejSchema appends the structure errors after those.
 * ZaokrouhleneCeny and NespravneCeny pick the items of the DESETINY and CENA findings for the
 * document's write calls.
 */
#include "pricing/TKontrolaOdevzdani.h"

#include "document/TCastka.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"

#include <QLocale>
#include <cctype>
#include <cstring>

namespace {

/// The descriptions are read by people: numbers the Czech way.
const QLocale& Cestina()
{
    // Built once, on the first call.
    static const QLocale cestina(QLocale::Czech, QLocale::CzechRepublic);
    return cestina;
}

/// An amount with all the places a unit price may have, at least two.
QString Penize(const TCastka& castka)
{
    return castka.LokalneCele(Cestina());
}

} // namespace

bool TKontrolaOdevzdani::VicNezHalere(const char* text)
{
    // As every money view reads the price (a decimal comma too): the amount
    // type when the price is in its range.
    bool mimo = false;
    const TCastka castka = TCastka::ZTextu(text, std::strlen(text), nullptr, &mimo);
    // Within range, the text has too many places when rounding to 0.01 changes it, or when the
    // amount could not hold it exactly.
    if (!mimo)
        return castka != castka.Zaokrouhleno(2) || !castka.JePresna();
    // The place of the last digit other than 0, moved by the exponent; read
    // once, without keeping the digits: every item's price is.
    const char* c = text;
    while (std::isspace(static_cast<unsigned char>(*c)))
        ++c;
    if (*c == '+' || *c == '-')
        ++c;
    // A digit's place: 1 for tenths, 2 for hundredths …, 0 for units, -1 for
    // tens; the integer digits' places are known once their count is.
    long long cele = 0, posledniCela = -1; // integer digits, index of the last other than 0
    long long misto = 0, posledniDesetinna = 0; // fraction digits, place of the last other than 0
    bool tecka = false;
    // At most one decimal separator, point or comma, is taken; a second one ends the digits.
    for (; std::isdigit(static_cast<unsigned char>(*c)) || ((*c == '.' || *c == ',') && !tecka); ++c) {
        if (*c == '.' || *c == ',') {
            tecka = true;
        } else if (!tecka) {
            if (*c != '0')
                posledniCela = cele;
            ++cele;
        } else {
            ++misto;
            if (*c != '0')
                posledniDesetinna = misto;
        }
    }
    // A text with no digit other than 0 cannot have one past the hundredths.
    if (posledniDesetinna == 0 && posledniCela < 0)
        return false; // zero, or no digits
    // The integer case counts from the units. "12300" has cele 5 and posledniCela 2, so posledni =
    // 2 − 4 = −2, the hundreds. "0.125" gives posledni 3.
    const long long posledni = posledniDesetinna > 0 ? posledniDesetinna : posledniCela - (cele - 1);
    long long exponent = 0;
    if (*c == 'e' || *c == 'E') {
        ++c;
        const bool zaporny = *c == '-';
        if (*c == '+' || *c == '-')
            ++c;
        // An "e" with no digits after it is not a plain number, so the result is false.
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            return false;
        for (; std::isdigit(static_cast<unsigned char>(*c)); ++c)
            exponent = std::min<long long>(exponent * 10 + (*c - '0'), 1'000'000'000);
        if (zaporny)
            exponent = -exponent;
    }
    while (std::isspace(static_cast<unsigned char>(*c)))
        ++c;
    // Trailing text makes it false. Worked: "1.25e-1" gives 2 − (−1) = 3 > 2, true. "12345e-4"
    // gives 0 + 4 = 4, true. "1.5e2" gives 1 − 2 = −1, false.
    return !*c && posledni - exponent > 2;
}

std::vector<TKontrolaOdevzdani::TNalez> TKontrolaOdevzdani::Zkontroluj(TKalkulaDokument& dokument)
{
    std::vector<TNalez> nalezy;
    const TRekapitulace& rekapitulace = dokument.Rekapitulace();
    auto pridej = [&](TKod kod, const TRekapitulace::TNalez& misto, bool naklad, const QString& popis) {
        // Radek stays 0: only schema findings carry a line.
        nalezy.push_back({kod, misto, naklad, 0, popis});
    };
    const std::vector<TRekapitulace::TNalez> polozky = rekapitulace.Polozky();
    // The recapitulation's count of shortcomings serves only as a capacity hint; the vector still
    // grows past it.
    nalezy.reserve(static_cast<size_t>(rekapitulace.PocetNedostatku()));
    for (const TRekapitulace::TNalez& polozka : polozky) {
        const pugi::xml_node prvek = polozka.Polozka;
        if (polozka.Neoceneno)
            pridej(TKod::BezCeny, polozka, false, QStringLiteral("Položka nemá jednotkovou cenu."));
        if (polozka.ChybiObchNazev)
            pridej(TKod::BezObchNazvu, polozka, false,
                   QStringLiteral("Položka vyžaduje obchodní název, ten není vyplněn."));
        // The three numbers in one pass over the attributes: every item of
        // the file is read.
        const char* texty[3] = {"", "", ""}; // JCena, Mnozstvi, Cena
        // A missing attribute leaves its text as "", which ZTextu then reads like any other text.
        for (pugi::xml_attribute a = prvek.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            // The first letter is compared before strcmp, so most other attributes cost one
            // character test.
            const int i = name[0] == 'J' && std::strcmp(name, "JCena") == 0 ? 0
                : name[0] == 'M' && std::strcmp(name, "Mnozstvi") == 0  ? 1
                : name[0] == 'C' && std::strcmp(name, "Cena") == 0      ? 2
                                                                        : -1;
            if (i >= 0)
                texty[i] = a.value();
        }
        bool jcenaMimo = false, mnozstviMimo = false, cenaMimo = false;
        const TCastka jcena = TCastka::ZTextu(texty[0], std::strlen(texty[0]), nullptr, &jcenaMimo);
        const TCastka mnozstvi = TCastka::ZTextu(texty[1], std::strlen(texty[1]), nullptr, &mnozstviMimo);
        const TCastka cena = TCastka::ZTextu(texty[2], std::strlen(texty[2]), nullptr, &cenaMimo);
        // The raw text is checked, not the parsed jcena, so digits beyond what TCastka keeps still
        // count.
        if (VicNezHalere(texty[0]))
            pridej(TKod::Desetiny, polozka, false,
                   QStringLiteral("Jednotková cena %1 má více než dvě desetinná místa.").arg(QString::fromUtf8(texty[0])));
        if (jcena < TCastka())
            pridej(TKod::Zaporna, polozka, false, QStringLiteral("Záporná jednotková cena %1.").arg(Penize(jcena)));
        TCastka soucin;
        // Both an unverifiable price and a wrong one get the CENA code, so NespravneCeny hands
        // both to the recompute. Worked: Mnozstvi 2 and JCena 10.25 give 20.50, so a stored Cena
        // of 20.49 is a finding.
        if (jcenaMimo || mnozstviMimo || cenaMimo || !TCastka::Krat(mnozstvi, jcena, &soucin))
            pridej(TKod::Cena, polozka, false,
                   QStringLiteral("Cenu položky nelze ověřit: cena, množství nebo jejich součin je 10^15 nebo víc."));
        else if (const TCastka naHalere = soucin.Zaokrouhleno(2); naHalere != cena.Zaokrouhleno(2))
            pridej(TKod::Cena, polozka, false,
                   QStringLiteral("Cena položky %1 není množství × jednotková cena = %2.")
                       .arg(cena.Zaokrouhleno(2).Lokalne(Cestina()), naHalere.Lokalne(Cestina())));
    }
    // Costs are checked only for a negative Cena, and their findings carry Naklad.
    for (const TRekapitulace::TNalez& naklad : rekapitulace.Naklady()) {
        const TCastka cena = GetAttributeAmount(naklad.Polozka, "Cena");
        if (cena < TCastka())
            pridej(TKod::Zaporna, naklad, true, QStringLiteral("Záporná cena nákladu %1.").arg(Penize(cena)));
    }
    return nalezy;
}

void TKontrolaOdevzdani::PridejSchema(std::vector<TNalez>& nalezy, const QList<TSchemaValidator::TError>& chyby)
{
    for (const TSchemaValidator::TError& chyba : chyby)
        nalezy.push_back({TKod::Schema, {}, false, chyba.Line, TSchemaValidator::Describe(chyba)});
}

QString TKontrolaOdevzdani::Kod(TKod kod)
{
    switch (kod) {
    case TKod::BezCeny:
        return QStringLiteral("BEZ_CENY");
    case TKod::BezObchNazvu:
        return QStringLiteral("BEZ_OBCH_NAZVU");
    case TKod::Desetiny:
        return QStringLiteral("DESETINY");
    case TKod::Cena:
        return QStringLiteral("CENA");
    case TKod::Zaporna:
        return QStringLiteral("ZAPORNA");
    case TKod::Schema:
        // Schema leaves the switch, so every path, including a value outside the enum, returns a
        // code.
        break;
    }
    return QStringLiteral("SCHEMA");
}

QString TKontrolaOdevzdani::Nazev(TKod kod)
{
    switch (kod) {
    case TKod::BezCeny:
        return QStringLiteral("Bez ceny");
    case TKod::BezObchNazvu:
        return QStringLiteral("Bez obch. názvu");
    case TKod::Desetiny:
        return QStringLiteral("Desetiny haléřů");
    case TKod::Cena:
        return QStringLiteral("Cena položky");
    case TKod::Zaporna:
        return QStringLiteral("Záporná cena");
    case TKod::Schema:
        break;
    }
    return QStringLiteral("Struktura");
}

QStringList TKontrolaOdevzdani::Misto(const TRekapitulace& rekapitulace, const TNalez& nalez)
{
    if (!nalez.Misto.Polozka)
        return {QString(), QString(), QString(), QString(), QString(), QString()};
    const int radek = nalez.Misto.Dil;
    const pugi::xml_node prvek = nalez.Misto.Polozka;
    // Predek gives the row of the enclosing object or bill, or a negative value when there is
    // none.
    const int objekt = rekapitulace.Predek(radek, TRekapitulace::TDruh::Objekt);
    const int soupis = rekapitulace.Predek(radek, TRekapitulace::TDruh::Soupis);
    return {GetAttributeText(prvek, "UID"), objekt >= 0 ? rekapitulace.Cislo(objekt) : QString(),
            soupis >= 0 ? rekapitulace.Cislo(soupis) : QString(), nalez.Naklad ? QString() : rekapitulace.Cislo(radek),
            GetAttributeText(prvek, "Cislo"), GetAttributeText(prvek, "Nazev")};
}

std::vector<std::pair<pugi::xml_node, double>> TKontrolaOdevzdani::ZaokrouhleneCeny(const std::vector<TNalez>& nalezy)
{
    std::vector<std::pair<pugi::xml_node, double>> ceny;
    for (const TNalez& nalez : nalezy) {
        if (nalez.Kod != TKod::Desetiny)
            continue;
        // Read to twelve places, as the totals read every amount.
        const TCastka jcena = GetAttributeAmount(nalez.Misto.Polozka, "JCena");
        // Rounded to 0.01, then handed on as a double: "12.345" becomes 12.35.
        ceny.emplace_back(nalez.Misto.Polozka, jcena.Zaokrouhleno(2).Cislo());
    }
    return ceny;
}

std::vector<pugi::xml_node> TKontrolaOdevzdani::NespravneCeny(const std::vector<TNalez>& nalezy)
{
    std::vector<pugi::xml_node> polozky;
    // This includes both unverifiable prices and wrong ones.
    for (const TNalez& nalez : nalezy)
        if (nalez.Kod == TKod::Cena)
            polozky.push_back(nalez.Misto.Polozka);
    return polozky;
}
