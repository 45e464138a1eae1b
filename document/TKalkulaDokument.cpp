/*
 * Holds a loaded Kalkula XML document and mirrors parts of it into record tables that the view
 * shows: the tree, the items of a part, the costs of a bill, classification entries and
 * quantities. The load walks the whole tree in tree mode; NactiDil, NactiNaklady, NactiPolozku and
 * NactiPopisNakladu walk single subtrees again in other read modes on demand. Records find their
 * elements through FNodeList indexes kept in their node field, and FPolLinksValid and
 * FVRNLinksValid mark when those indexes have gone stale. Each write goes through Zapis, which
 * records every attribute's text before and after in a TZmena; DokonciZapis then updates the
 * totals, marks the file changed and hands the change to OnZmena, and Obnov replays a change
 * forwards or back.
 */
#include "document/TKalkulaDokument.h"

#include "common/EUpozorneniAbort.h"
#include "common/Messages.h"
#include "document/EXmlError.h"
#include "document/NumberText.h"
#include "document/TRozsahCen.h"
#include "document/XmlNodeAccess.h"

#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using F = TFieldType;

/// The upper-case element name into a small buffer; false for non-elements
/// and for names longer than any the walk knows.
bool UpperNameInto(const pugi::xml_node& node, char (&out)[16])
{
    // Text, comments and other non-element nodes have no name to compare.
    if (node.type() != pugi::node_element)
        return false;
    const char* name = node.name();
    size_t i = 0;
    for (; name[i]; ++i) {
        // One byte stays for the terminator, so at most 15 characters fit.
        if (i + 1 >= sizeof out)
            return false;
        const char c = name[i];
        // Only ASCII letters are raised; other bytes, UTF-8 ones included, pass unchanged.
        out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    out[i] = '\0';
    return true;
}

bool Is(const char* upper, const char* name)
{
    return std::strcmp(upper, name) == 0;
}

} // namespace

TKalkulaDokument::TKalkulaDokument(TKalkulaView* view)
    : FView(view)
    , FTree(QStringLiteral("vtTree"),
            {{"KeyID", F::String, 20},
             {"ParentID", F::String, 20},
             {"ICO", F::Integer},
             {"Typ", F::String, 20},
             {"Cislo", F::String, 20},
             {"Nazev", F::String, 500},
             {"Popis", F::Memo},
             {"Node", F::Integer}})
    , FPol(QStringLiteral("vtPol"),
           {{"PoradoveCislo", F::Integer},
            {"UID", F::String, 30},
            {"Cislo", F::String, 30},
            {"Typ", F::String, 1},
            {"Nazev", F::String, 300},
            {"MJ", F::String, 300},
            {"Mnozstvi", F::Float},
            {"JHmotnost", F::Float},
            {"JDemontazniHmotnost", F::Float},
            {"SazbaDPH", F::Float},
            {"JCena", F::Float},
            {"Cena", F::Float},
            {"PolozkaZatrideniUID", F::String, 30},
            {"ObchNazev", F::String, 300},
            {"ObchNazevAN", F::Boolean},
            {"CenovaSoustava", F::String, 30},
            {"node", F::Integer}})
    , FVRN(QStringLiteral("vtVRN"),
           {{"UID", F::String, 30},
            {"Nazev", F::String, 300},
            {"SazbaDPH", F::Float},
            {"Cena", F::Float},
            {"Typ", F::String, 20},
            {"node", F::Integer}})
    , FZatrideni(QStringLiteral("vtZatrideni"),
                 {{"PolozkaZatrideniUID", F::String, 30},
                  {"ParentUID", F::String, 30},
                  {"Typ", F::String, 20},
                  {"Cislo", F::String, 30},
                  {"Nazev", F::String, 300},
                  {"Popis", F::Memo}})
    , FVV(QStringLiteral("vtVV"),
          {{"PoradoveCislo", F::Integer},
           {"Popis", F::String, 300},
           {"Vyraz", F::String, 300},
           {"Hodnota", F::Float},
           {"Typ", F::String, 20}})
{
    // Only classification entries whose UID (field 0) FiltrujZatrideni accepted are shown.
    FZatrideni.SetFilter([this](const TRecordTable& table, int row) {
        return FZatrideniAccepted.contains(table.Value(row, 0).toString());
    });
    // The records keep a name up to their field's size; an export writes it
    // whole, from the record's element, whose attribute the field is named after.
    for (TRecordTable* table : {&FTree, &FPol, &FVRN})
        table->SetWholeText([this, table](int row, int field) {
            // A stale link yields an empty text rather than the attribute of whatever element now
            // has that number.
            if ((table == &FPol && !FPolLinksValid) || (table == &FVRN && !FVRNLinksValid))
                return QString();
            const QVariant link = table->Value(row, table->NodeField());
            const pugi::xml_node element = link.isNull() ? pugi::xml_node() : FNodeList.At(link.toInt());
            // The field's name is the attribute's name, as in PrectiAtributy.
            return element ? GetAttributeText(element, table->Fields()[static_cast<size_t>(field)].Name.toUtf8().constData())
                           : QString();
        });
}

void TKalkulaDokument::OtevriSoubor(const QString& path)
{
    FFileName = path;
    if (FView)
        FView->SetStatusPanel(1, QFileInfo(path).fileName());
    // What shows the tables hears of the whole load once.
    TRecordTable::TReload tree(FTree), pol(FPol), vrn(FVRN), zatrideni(FZatrideni), vv(FVV);
    // The tables are emptied before the file is read, so a load that fails leaves none of the
    // previous file's rows.
    VymazData();
    FDocument.LoadFromFile(path);
    try {
        OverKoren(FDocument);
    } catch (const EXmlError&) {
        // A document with another root is not kept; the error goes on to the caller.
        FDocument.Clear();
        throw;
    }
    // The root is known to be Kalkula (or absent) before the walk.
    ProjdiStrom();
}

void TKalkulaDokument::PrejmenujSoubor(const QString& path)
{
    // Only the name changes; the document, its tables and its changed state stay.
    FFileName = path;
    if (FView)
        FView->SetStatusPanel(1, QFileInfo(path).fileName());
}

void TKalkulaDokument::OverKoren(const TXmlDocument& document)
{
    // A document without a root element passes; ProjdiStrom deals with it.
    const pugi::xml_node root = document.DocumentElement();
    // In any letter case, as every element name of the file is read.
    if (root && !NameIs(root, "KALKULA"))
        throw EXmlError(QStringLiteral("Soubor není ve formátu Kalkula: jeho kořenový element je \"%1\", "
                                       "ne \"Kalkula\"")
                            .arg(QString::fromUtf8(root.name())));
}

void TKalkulaDokument::ZacniOtevirani(const QString& path)
{
    FFileName = path;
    if (FView)
        FView->SetStatusPanel(1, QFileInfo(path).fileName());
    // The two-step opening: the old data go before the caller reads the next file, which is handed
    // over in DokonciOtevirani.
    VymazData();
    FDocument.Clear(); // not kept while the next one is read
}

void TKalkulaDokument::DokonciOtevirani(TXmlDocument&& loaded)
{
    // Checked before the move, so a rejected document is never taken and the current one stays
    // empty.
    OverKoren(loaded);
    TRecordTable::TReload tree(FTree), pol(FPol), vrn(FVRN), zatrideni(FZatrideni), vv(FVV);
    FDocument = std::move(loaded);
    ProjdiStrom();
}

void TKalkulaDokument::ProjdiStrom()
{
    // In tree mode the walk fills tree rows, contacts and status panels; parts stop it, and items,
    // costs and classification are left for later reads.
    FReadMode = rmTree;
    const pugi::xml_node root = GetRootElement(FDocument, QStringLiteral("Kalkula"));
    // The root itself is processed too, so KALKULA sets the currency, version and source panels.
    PrectiUzel(root, QString());
    FTree.First();
}

TRekapitulace& TKalkulaDokument::Rekapitulace()
{
    // Built once per loaded file on first request; VymazData clears the flag for the next file.
    if (!FRekapitulaceSestavena && FDocument.DocumentElement()) {
        FRekapitulace.Sestav(FDocument.DocumentElement(), FTree, FNodeList);
        FRekapitulaceSestavena = true;
    }
    return FRekapitulace;
}

void TKalkulaDokument::VymazData()
{
    TRecordTable::TReload tree(FTree), pol(FPol), vrn(FVRN), zatrideni(FZatrideni), vv(FVV);
    // The counter restarts, so the keys of a new file begin again with O1, R2 and so on.
    FKeyCounter = 0;
    // Keys of an earlier file must not become parents in this one.
    FLastObjektKey.clear();
    FLastSoupisKey.clear();
    FLastDilKey.clear();
    VymazTabulku(FTree);
    VymazTabulku(FPol);
    VymazTabulku(FVRN);
    VymazTabulku(FZatrideni);
    VymazTabulku(FVV);
    FNodeList.Clear();
    // With every table empty, no link can be stale.
    FPolLinksValid = true;
    FVRNLinksValid = true;
    FZatrideniFilter.clear();
    FZatrideniAccepted.clear();
    FRekapitulace.Vymaz();
    FRekapitulaceSestavena = false;
    // A freshly cleared or loaded document counts as unchanged.
    NastavZmenu(false);
}

void TKalkulaDokument::VymazTabulku(TRecordTable& table)
{
    table.Clear();
}

pugi::xml_node TKalkulaDokument::ElementProZapis(TRecordTable& table, int record, const char* kind)
{
    const QVariant link = table.Value(record, table.NodeField());
    // A record without a node link raises a notice.
    if (link.isNull() || link.toInt() == -1)
        RaiseNotice(QStringLiteral("Nenalezen IDOMNode, hodnota nezapsána"));
    // Numbers of records read before the node list moved lead elsewhere now.
    if ((&table == &FPol && !FPolLinksValid) || (&table == &FVRN && !FVRNLinksValid))
        return {};
    const pugi::xml_node element = FNodeList.GetNode(link.toInt());
    // A record whose link went stale (the node list moved under it) must
    // not write into whatever element now has its number.
    return element && NameIs(element, kind) ? element : pugi::xml_node();
}

bool TKalkulaDokument::ZapisJCenu(int record, double unitPrice)
{
    // Only a changed value is written: leaving an editor as it was must not
    // rewrite "12.50" as "12.5" or recompute a stored price.
    if (FPol.Value(record, FPol.FieldIndex(u"JCena")).toDouble() == unitPrice)
        return true;
    // ElementProZapis also refuses a record whose element is no longer an item.
    pugi::xml_node item = ElementProZapis(FPol, record, "POLOZKA");
    if (!item)
        return false;
    TZmena zmena;
    // The price as the file will read it, so the record shows what a reopened file would.
    const double price = ZapisCeny(item, unitPrice, zmena);
    // The record is updated directly here, so DokonciZapis needs no ObnovZaznamy.
    FPol.SetValue(record, FPol.FieldIndex(u"JCena"), unitPrice);
    FPol.SetValue(record, FPol.FieldIndex(u"Cena"), price);
    DokonciZapis(zmena);
    return true;
}

// For an item known by its element, which may have no row in the shown part.
bool TKalkulaDokument::ZapisJCenuPolozky(pugi::xml_node item, double unitPrice)
{
    if (!NameIs(item, "POLOZKA"))
        return false;
    // An unreadable price counts as 0, so writing 0 to an item without JCena writes nothing.
    if (TextNaCislo(GetAttributeText(item, "JCena"), 0) == unitPrice)
        return true;
    TZmena zmena;
    ZapisCeny(item, unitPrice, zmena);
    // Updates the item's row only if its part is the one shown.
    ObnovZaznamy(item);
    DokonciZapis(zmena);
    return true;
}

int TKalkulaDokument::ZapisJCenyPolozek(const std::vector<std::pair<pugi::xml_node, double>>& ceny)
{
    std::vector<std::pair<pugi::xml_node, TCastka>> castky;
    castky.reserve(ceny.size());
    for (const auto& [item, unitPrice] : ceny) {
        // A price outside the range is named as a double would be written.
        if (const QString duvod = TRozsahCen::Duvod(unitPrice); !duvod.isEmpty())
            RaiseNotice(QStringLiteral("Cenu %1 položky %2 (%3) nelze zapsat: %4. Nic nebylo zapsáno.")
                            .arg(CisloNaText(unitPrice), GetAttributeText(item, "Cislo"), GetAttributeText(item, "Nazev"),
                                 duvod));
        // The double is checked against the range first, then carried on as an amount.
        castky.emplace_back(item, TCastka::ZCisla(unitPrice));
    }
    return ZapisJCenyPolozek(castky);
}

int TKalkulaDokument::ZapisJCenyPolozek(const std::vector<std::pair<pugi::xml_node, TCastka>>& ceny)
{
    // Every price is checked before the first is written: a change is whole.
    struct TZapis {
        pugi::xml_node Item;
        QString UnitPrice;
        QString Price; // the exact product
    };
    std::vector<TZapis> zapsat;
    zapsat.reserve(ceny.size());
    for (const auto& [item, unitPrice] : ceny) {
        if (!NameIs(item, "POLOZKA"))
            continue;
        // An item already holding this exact amount in range is skipped; an empty or out-of-range
        // stored price is always rewritten.
        const char* current = item.attribute("JCena").value();
        bool currentMimo = false;
        if (*current && TCastka::ZTextu(current, std::strlen(current), nullptr, &currentMimo) == unitPrice
            && !currentMimo)
            continue;
        const QString unitText = unitPrice.PresnyText();
        // A price with more decimals than TCastka::Mist cannot be written exactly and is refused.
        QString reason = unitPrice.JePresna() ? TRozsahCen::Duvod(unitText)
                                              : QStringLiteral("cena má víc než %1 desetinných míst").arg(TCastka::Mist);
        const char* quantity = item.attribute("Mnozstvi").value();
        bool quantityMimo = false;
        const TCastka m = TCastka::ZTextu(quantity, std::strlen(quantity), nullptr, &quantityMimo);
        TCastka price;
        QString text;
        // The first reason found is the one reported: the price's own, then the quantity's
        // decimals, then the size of the product.
        if (reason.isEmpty() && !m.JePresna())
            reason = QStringLiteral("množství má více než %1 desetinných míst").arg(TCastka::Mist);
        else if (reason.isEmpty() && (quantityMimo || !TCastka::CenaPolozky(m, unitPrice, &price, &text)))
            reason = QStringLiteral("cena položky (množství × cena za jednotku) by byla 10^15 nebo víc, mimo rozsah "
                                    "součtů");
        if (!reason.isEmpty())
            RaiseNotice(QStringLiteral("Cenu %1 položky %2 (%3) nelze zapsat: %4. Nic nebylo zapsáno.")
                            .arg(unitText, GetAttributeText(item, "Cislo"), GetAttributeText(item, "Nazev"), reason));
        // The Price text is the exact product CenaPolozky gave, not a rounded double.
        zapsat.push_back({item, unitText, text});
    }
    // 0 when no node was an item or every item already had its price.
    if (zapsat.empty())
        return 0;
    TZmena zmena;
    zmena.reserve(static_cast<qsizetype>(zapsat.size()) * 2);
    for (const TZapis& z : zapsat) {
        Zapis(z.Item, "JCena", z.UnitPrice, zmena);
        Zapis(z.Item, "Cena", z.Price, zmena);
        ObnovZaznamy(z.Item);
    }
    DokonciZapis(zmena);
    // The count is of items written, each with two attributes.
    return static_cast<int>(zapsat.size());
}

// Writes prices taken over from another version: unit price, recomputed price and trade name of
// items, and the price of costs (ON elements).
int TKalkulaDokument::ZapisPrevzateCeny(const std::vector<std::tuple<pugi::xml_node, QString, QString>>& polozky,
                                        const std::vector<std::pair<pugi::xml_node, QString>>& naklady)
{
    // A plain decimal is written as the other version holds it: its digits
    // are the price (TRozsahCen keeps them within what a double carries).
    // cislic: its digits; those after the point, desetinnych.
    auto prosteCislo = [](const QString& text, qsizetype* cislic, qsizetype* desetinnych) {
        // An optional minus, digits, and optionally a point followed by digits: "-12.50" gives 4
        // digits, 2 after the point, true.
        qsizetype i = text.startsWith(u'-') ? 1 : 0;
        const qsizetype zacatek = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        const qsizetype celych = i - zacatek;
        *desetinnych = 0;
        // A point must have something after it: "12." and ".5" are not plain, nor is "1e3".
        if (celych > 0 && i + 1 < text.size() && text[i] == u'.') {
            const qsizetype tecka = ++i;
            while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
                ++i;
            *desetinnych = i - tecka;
        }
        *cislic = celych + *desetinnych;
        return celych > 0 && i == text.size();
    };
    auto odmitni = [](const pugi::xml_node& prvek, const QString& text, const QString& duvod) {
        // A cost is named by its UID, an item by its Cislo.
        const bool naklad = NameIs(prvek, "ON");
        RaiseNotice(QStringLiteral("Cenu %1 %2 %3 (%4) nelze zapsat: %5. Nic nebylo zapsáno.")
                        .arg(text, naklad ? QStringLiteral("nákladu") : QStringLiteral("položky"),
                             GetAttributeText(prvek, naklad ? "UID" : "Cislo"), GetAttributeText(prvek, "Nazev"),
                             duvod));
    };
    // The text to write and the amount it stands for; a plain decimal's
    // amount from its digits, the same a double of them would give.
    auto cena = [&](const pugi::xml_node& prvek, const QString& text, TCastka* castka) {
        // The one rule of what a carried price text may be (TRozsahCen).
        if (const QString duvod = TRozsahCen::DuvodTextu(text); !duvod.isEmpty())
            odmitni(prvek, text, duvod);
        qsizetype cislic = 0, desetinnych = 0;
        if (prosteCislo(text, &cislic, &desetinnych)) {
            const QByteArray ascii = text.toLatin1();
            *castka = TCastka::ZTextu(ascii.constData(), static_cast<size_t>(ascii.size()));
            return text;
        }
        // A text that is not a plain decimal, such as one with an exponent, goes through a double
        // and is written as CisloNaText gives it.
        const double cislo = TextNaCislo(text, std::nan(""));
        *castka = TCastka::ZCisla(cislo);
        return CisloNaText(cislo);
    };
    // An absent attribute or an out-of-range stored text never counts as the same, so it is always
    // written.
    auto stejne = [](const pugi::xml_attribute& a, const TCastka& castka) {
        if (!a)
            return false;
        bool mimo = false;
        const TCastka nyni = TCastka::ZTextu(a.value(), std::strlen(a.value()), nullptr, &mimo);
        return !mimo && nyni == castka;
    };
    struct TZapis {
        pugi::xml_node Prvek;
        QString JCena; // null: left
        QString Cena;
        QString ObchNazev;
        // The attributes as found (null: none yet), so that no write looks them up again.
        pugi::xml_attribute JCenaNyni, CenaNyni, ObchNazevNyni;
    };
    std::vector<TZapis> zapsat;
    zapsat.reserve(polozky.size() + naklady.size());
    // Every price is checked before the first is written: a change is whole.
    for (const auto& [item, jcenaText, obchNazev] : polozky) {
        if (!NameIs(item, "POLOZKA"))
            continue;
        TCastka jcena;
        TZapis z{item, cena(item, jcenaText, &jcena), {}, {}};
        // The four attributes in one pass: a bill has a hundred thousand items.
        pugi::xml_attribute mnozstviText, jcenaNyni, cenaNyni, obchNazevNyni;
        // One pass over the attributes; the first attribute of each name is kept, as attribute()
        // would find it.
        for (pugi::xml_attribute a = item.first_attribute(); a; a = a.next_attribute()) {
            const char* jmeno = a.name();
            // The first-letter test skips strcmp for most attributes.
            pugi::xml_attribute* cil = jmeno[0] == 'M' && std::strcmp(jmeno, "Mnozstvi") == 0 ? &mnozstviText
                : jmeno[0] == 'J' && std::strcmp(jmeno, "JCena") == 0                    ? &jcenaNyni
                : jmeno[0] == 'C' && std::strcmp(jmeno, "Cena") == 0                     ? &cenaNyni
                : jmeno[0] == 'O' && std::strcmp(jmeno, "ObchNazev") == 0                ? &obchNazevNyni
                                                                                         : nullptr;
            if (cil && !*cil)
                *cil = a;
        }
        bool mimo = false;
        const TCastka mnozstvi
            = TCastka::ZTextu(mnozstviText.value(), std::strlen(mnozstviText.value()), nullptr, &mimo);
        TCastka price;
        QString priceText;
        // Both checks run on the quantity as found in the item.
        if (!mnozstvi.JePresna())
            odmitni(item, jcenaText, QStringLiteral("množství má více než %1 desetinných míst").arg(TCastka::Mist));
        if (mimo || !TCastka::CenaPolozky(mnozstvi, jcena, &price, &priceText))
            odmitni(item, jcenaText,
                    QStringLiteral("cena položky (množství × cena za jednotku) by byla 10^15 nebo víc, mimo rozsah "
                                   "součtů"));
        // A null JCena marks it as left as it is.
        if (stejne(jcenaNyni, jcena))
            z.JCena = QString();
        // The price is rewritten when it differs or the product is not exact.
        if (!stejne(cenaNyni, price) || !price.JePresna())
            z.Cena = priceText;
        // A null trade name leaves the attribute untouched; an empty one counts equal to an absent
        // attribute.
        if (!obchNazev.isNull() && QString::fromUtf8(obchNazevNyni.value()) != obchNazev)
            z.ObchNazev = obchNazev;
        z.JCenaNyni = jcenaNyni;
        z.CenaNyni = cenaNyni;
        z.ObchNazevNyni = obchNazevNyni;
        // Only elements with something to change are written and counted.
        if (!z.JCena.isNull() || !z.Cena.isNull() || !z.ObchNazev.isNull())
            zapsat.push_back(std::move(z));
    }
    // Costs only carry a price; anything but an ON element is passed by.
    for (const auto& [cost, cenaText] : naklady) {
        if (!NameIs(cost, "ON"))
            continue;
        TCastka castka;
        // The cost's Cena attribute is looked up once and reused by the write.
        TZapis z{cost, {}, cena(cost, cenaText, &castka), {}, {}, cost.attribute("Cena"), {}};
        if (!stejne(z.CenaNyni, castka))
            zapsat.push_back(std::move(z));
    }
    if (zapsat.empty())
        return 0;
    TZmena zmena;
    // At most three attributes per element.
    zmena.reserve(static_cast<qsizetype>(3 * zapsat.size()));
    // One name each, shared by every change that writes it.
    const QByteArray jcenaJmeno("JCena"), cenaJmeno("Cena"), obchNazevJmeno("ObchNazev");
    for (const TZapis& z : zapsat) {
        if (!z.JCena.isNull())
            Zapis(z.Prvek, z.JCenaNyni, jcenaJmeno, z.JCena, zmena);
        if (!z.Cena.isNull())
            Zapis(z.Prvek, z.CenaNyni, cenaJmeno, z.Cena, zmena);
        if (!z.ObchNazev.isNull())
            Zapis(z.Prvek, z.ObchNazevNyni, obchNazevJmeno, z.ObchNazev, zmena);
        // The shown rows of each element follow its new texts.
        ObnovZaznamy(z.Prvek);
    }
    DokonciZapis(zmena);
    // The count is of elements changed, not of attributes.
    return static_cast<int>(zapsat.size());
}

// Recomputes Cena as Mnozstvi × JCena for the given items, all checked before any is written.
int TKalkulaDokument::PrepocitejCeny(const std::vector<pugi::xml_node>& polozky)
{
    std::vector<std::pair<pugi::xml_node, QString>> zapsat;
    for (const pugi::xml_node& item : polozky) {
        if (!NameIs(item, "POLOZKA"))
            continue;
        bool mimo = false, jMimo = false;
        const TCastka m = GetAttributeAmount(item, "Mnozstvi", &mimo);
        const TCastka j = GetAttributeAmount(item, "JCena", &jMimo);
        // Either factor out of range makes the product impossible.
        mimo = mimo || jMimo;
        TCastka price;
        QString text;
        if (mimo || !TCastka::CenaPolozky(m, j, &price, &text))
            RaiseNotice(QStringLiteral("Cenu položky %1 (%2) nelze přepočítat: cena položky (množství × cena za "
                                       "jednotku) by byla 10^15 nebo víc nebo by měla víc než %3 desetinných míst "
                                       "v činitelích. Nic nebylo zapsáno.")
                            .arg(GetAttributeText(item, "Cislo"), GetAttributeText(item, "Nazev"))
                            .arg(TCastka::Mist));
        bool stavajiciMimo = false;
        const TCastka current = GetAttributeAmount(item, "Cena", &stavajiciMimo);
        // Left as it is only when the stored price is present, in range, equal to the product and
        // the product is exact.
        if (!stavajiciMimo && *item.attribute("Cena").value() && current == price && price.JePresna())
            continue;
        zapsat.emplace_back(item, text);
    }
    if (zapsat.empty())
        return 0;
    TZmena zmena;
    for (const auto& [item, text] : zapsat) {
        // Only Cena is written; the unit price and quantity stay.
        Zapis(item, "Cena", text, zmena);
        ObnovZaznamy(item);
    }
    DokonciZapis(zmena);
    return static_cast<int>(zapsat.size());
}

double TKalkulaDokument::ZapisCeny(pugi::xml_node item, double unitPrice, TZmena& zmena)
{
    // The price is quantity × unit price exactly, from the quantity's text:
    // as a product of doubles, 1.5 × 849.15 is 1273.72499…, which a reopened
    // file and the totals round otherwise than the grid right after typing.
    const pugi::xml_attribute quantity = item.attribute("Mnozstvi");
    TCastka price;
    QString reason, text;
    // TRozsahCen checks the unit price and the product and gives the exact text to write.
    if (!TRozsahCen::CenaPolozky(unitPrice, quantity.value(), std::strlen(quantity.value()), &price, &reason, &text))
        RaiseNotice(QStringLiteral("Cenu %1 nelze zapsat: %2. Hodnota nebyla zapsána.")
                        .arg(CisloNaText(unitPrice), reason));
    ZapisCenyPolozky(item, unitPrice, text, zmena);
    return TextNaCislo(text, 0); // as the file will read it
}

void TKalkulaDokument::ZapisCenyPolozky(pugi::xml_node item, double unitPrice, const QString& price, TZmena& zmena)
{
    // The unit price as its double's text, the price as the exact product text.
    Zapis(item, "JCena", CisloNaText(unitPrice), zmena);
    Zapis(item, "Cena", price, zmena);
}

bool TKalkulaDokument::ZapisObchNazev(int record, const QString& text)
{
    // An absent attribute and an empty text are the same.
    if (FPol.Value(record, FPol.FieldIndex(u"ObchNazev")).toString() == text)
        return true;
    pugi::xml_node item = ElementProZapis(FPol, record, "POLOZKA");
    if (!item)
        return false;
    TZmena zmena;
    // Writing an empty text still sets the attribute.
    Zapis(item, "ObchNazev", text, zmena);
    FPol.SetValue(record, FPol.FieldIndex(u"ObchNazev"), text);
    DokonciZapis(zmena);
    return true;
}

bool TKalkulaDokument::ZapisObchNazevPolozky(pugi::xml_node item, const QString& text)
{
    if (!NameIs(item, "POLOZKA"))
        return false;
    if (GetAttributeText(item, "ObchNazev") == text)
        return true;
    TZmena zmena;
    Zapis(item, "ObchNazev", text, zmena);
    ObnovZaznamy(item);
    DokonciZapis(zmena);
    return true;
}

// Writes the price of a cost from the costs table, as ZapisJCenu does for items.
bool TKalkulaDokument::ZapisCenuVRN(int record, double price)
{
    if (FVRN.Value(record, FVRN.FieldIndex(u"Cena")).toDouble() == price)
        return true;
    pugi::xml_node cost = ElementProZapis(FVRN, record, "ON");
    if (!cost)
        return false;
    // The range is checked only once the record has its element.
    if (const QString reason = TRozsahCen::Duvod(price); !reason.isEmpty())
        RaiseNotice(QStringLiteral("Cenu %1 nelze zapsat: %2. Hodnota nebyla zapsána.")
                        .arg(CisloNaText(price), reason));
    TZmena zmena;
    Zapis(cost, "Cena", CisloNaText(price), zmena);
    FVRN.SetValue(record, FVRN.FieldIndex(u"Cena"), price);
    DokonciZapis(zmena);
    return true;
}

bool TKalkulaDokument::ZapisKontakt(int nodeIndex, const QString& attribute, const QString& text)
{
    // The index is the one PrectiKontakt handed to the view with the contact's values.
    pugi::xml_node subject = FNodeList.GetNode(nodeIndex);
    // Contact data belongs into a subject and nowhere else.
    if (!subject || !NameIs(subject, "SUBJEKT") || !TKalkulaView::KontaktFields().contains(attribute))
        return false;
    // Only the fields KontaktFields lists get here, each the name of a subject attribute.
    const QByteArray name = attribute.toUtf8();
    if (GetAttributeText(subject, name.constData()) == text)
        return true;
    TZmena zmena;
    Zapis(subject, name.constData(), text, zmena);
    DokonciZapis(zmena);
    return true;
}

void TKalkulaDokument::Zapis(pugi::xml_node element, const char* name, const QString& text, TZmena& zmena)
{
    // The attribute is looked up by name; a null one means the element has none yet.
    Zapis(element, element.attribute(name), QByteArray(name), text, zmena);
}

void TKalkulaDokument::Zapis(pugi::xml_node element, pugi::xml_attribute before, const QByteArray& name,
                             const QString& text, TZmena& zmena)
{
    std::optional<QString> pred;
    // No previous value is recorded for an absent attribute, so undoing removes it again.
    if (before)
        pred = QString::fromUtf8(before.value());
    // The previous text is read before this line, which changes the attribute it came from.
    FDocument.SetAttribute(element, before, name.constData(), text);
    zmena.append({element, name, pred, text});
}

void TKalkulaDokument::Obnov(const TZmena& zmena, bool zpet)
{
    for (const TZmenaAtributu& z : zmena) {
        // zpet replays the texts before the change (undo), otherwise those after it (redo).
        const std::optional<QString>& value = zpet ? z.Pred : z.Po;
        if (value)
            FDocument.SetAttribute(z.Element, z.Name.constData(), *value);
        else
            FDocument.RemoveAttribute(z.Element, z.Name.constData());
    }
    // Unlike a first write, a replay has not updated any record, so the rows are refreshed here.
    PoZmene(zmena, true);
}

void TKalkulaDokument::DokonciZapis(const TZmena& zmena)
{
    // The writers have already updated their records, so only the totals are told.
    PoZmene(zmena, false);
    if (OnZmena)
        OnZmena(zmena);
}

void TKalkulaDokument::PoZmene(const TZmena& zmena, bool zaznamy)
{
    pugi::xml_node last;
    for (const TZmenaAtributu& z : zmena) {
        // Changes of one element in a row are handled once: JCena and Cena of one item lead to one
        // update.
        if (z.Element == last)
            continue;
        last = z.Element;
        FRekapitulace.PrvekZmenen(z.Element);
        if (zaznamy)
            ObnovZaznamy(z.Element);
    }
    NastavZmenu(true);
}

void TKalkulaDokument::ObnovZaznamy(const pugi::xml_node& element)
{
    // Only records whose links are good: after the node list moved, a number
    // may name this element while the record shows another one.
    auto follow = [&](TRecordTable& table, bool linksValid, TRadkyPrvku& radky,
                      std::initializer_list<const char*> fields) {
        if (!linksValid)
            return;
        // The element-to-row map is rebuilt only when the table's generation has changed since it
        // was built.
        if (radky.Generation != table.Generation()) {
            radky.Radky.clear();
            for (int row = 0; row < table.RecordCount(); ++row) {
                const QVariant link = table.Value(row, table.NodeField());
                // If two rows link to one element, the later row is the one kept.
                if (!link.isNull())
                    radky.Radky.insert(FNodeList.At(link.toInt()).internal_object(), row);
            }
            radky.Generation = table.Generation();
        }
        // -1 when the element has no shown row, such as an item of a part not shown.
        const int row = radky.Radky.value(element.internal_object(), -1);
        if (row >= 0) {
            for (const char* field : fields) {
                const int index = table.FieldIndex(QString::fromLatin1(field));
                const QString text = GetAttributeText(element, field);
                // Float fields take the attribute's number, with 0 for an unreadable text; other
                // fields take the text.
                if (table.Fields()[static_cast<size_t>(index)].Type == TFieldType::Float)
                    table.SetValue(row, index, TextNaCislo(text, 0));
                else
                    table.SetValue(row, index, text);
            }
        }
    };
    if (NameIs(element, "POLOZKA"))
        follow(FPol, FPolLinksValid, FPolRadky, {"JCena", "Cena", "ObchNazev"});
    else if (NameIs(element, "ON"))
        follow(FVRN, FVRNLinksValid, FVRNRadky, {"Cena"});
}

void TKalkulaDokument::NastavZmenu(bool modified)
{
    FModified = modified;
    // Status panel 5 shows whether the file has unsaved changes.
    if (FView)
        FView->SetStatusPanel(5, modified ? QStringLiteral("Změna") : QString());
}

void TKalkulaDokument::PrectiUzel(const pugi::xml_node& element, const QString& parentUid)
{
    Projdi(element, parentUid, true);
}

void TKalkulaDokument::PrectiPotomky(const pugi::xml_node& element, const QString& parentUid)
{
    Projdi(element, parentUid, false);
}

// Walks depth first with its own stack rather than recursion, so the depth of the file does not
// deepen the call stack. Each frame holds the next sibling to visit and the UID its children
// inherit.
void TKalkulaDokument::Projdi(const pugi::xml_node& element, const QString& parentUid, bool includeSelf)
{
    struct TFrame {
        pugi::xml_node Next;
        QString Uid;
    };
    std::vector<TFrame> stack;
    if (includeSelf) {
        QString childUid = parentUid;
        // An element refused itself has none of its children walked.
        if (!ZpracujUzel(element, parentUid, childUid))
            return;
        stack.push_back({element.first_child(), childUid});
    } else {
        stack.push_back({element.first_child(), parentUid});
    }
    while (!stack.empty()) {
        TFrame& frame = stack.back();
        if (!frame.Next) {
            stack.pop_back();
            continue;
        }
        const pugi::xml_node node = frame.Next;
        // The frame moves on before the node is handled, so the walk continues with the sibling
        // after this node's children.
        frame.Next = node.next_sibling();
        const QString uid = frame.Uid; // frame moves when the stack grows
        QString childUid = uid;
        // ZpracujUzel decides whether the children are walked.
        if (ZpracujUzel(node, uid, childUid) && node.first_child())
            stack.push_back({node.first_child(), childUid});
    }
}

// Handles one node for the current read mode and tells whether to walk its children; childUid
// becomes the UID that nested classification entries get as their parent.
bool TKalkulaDokument::ZpracujUzel(const pugi::xml_node& element, const QString& parentUid, QString& childUid)
{
    char n[16];
    if (!UpperNameInto(element, n))
        return true; // text and unknown names: only the children step
    const bool tree = FReadMode & rmTree;

    // The upper levels are read by the load only: a focus walk that meets
    // them (a file nesting bills in bills) must not add tree rows again.
    if (Is(n, "KALKULA")) {
        if (tree && FView) {
            FView->SetStatusPanel(2, QStringLiteral("Měna: ") + GetAttributeText(element, "Mena"));
            FView->SetStatusPanel(3, QStringLiteral("Verze: ") + GetAttributeText(element, "Verze"));
            FView->SetStatusPanel(4, QStringLiteral("Zdroj: ") + GetAttributeText(element, "Zdroj"));
        }
        return true;
    }
    if (Is(n, "STAVBA")) {
        // The building's row has the fixed key STAVBA and no parent; every object row hangs under
        // it.
        if (tree)
            PrectiUzelStromu(QStringLiteral("STAVBA"), QString(), element, "SPOPIS", 0);
        return true;
    }
    if (Is(n, "SUBJEKT")) {
        if (tree) {
            const QString typ = GetAttributeText(element, "Typ");
            // Any type other than the two named is taken for the contractor.
            PrectiKontakt(element, typ == u"PROJEKTANT"   ? TKontaktKind::Projektant
                                       : typ == u"OBJEDNATEL" ? TKontaktKind::Investor
                                                              : TKontaktKind::Zhotovitel);
        }
        return true;
    }
    if (Is(n, "OBJEKT")) {
        if (tree) {
            const QString typ = GetAttributeText(element, "Typ");
            // The image follows the object's type; an unknown type gets the same image as STA.
            const int image = typ == u"STA" ? 1 : typ == u"PRO" ? 2 : typ == u"OST" ? 3 : typ == u"VON" ? 4 : 1;
            ++FKeyCounter;
            // One counter for all levels keeps keys unique: the first object O1, its bill R2, its
            // part D3. A bill is attached to the object read last, which relies on the file's
            // order.
            FLastObjektKey = QStringLiteral("O%1").arg(FKeyCounter);
            PrectiUzelStromu(FLastObjektKey, QStringLiteral("STAVBA"), element, "OPOPIS", image);
        }
        return true;
    }
    if (Is(n, "SOUPIS")) {
        if (tree) {
            ++FKeyCounter;
            FLastSoupisKey = QStringLiteral("R%1").arg(FKeyCounter);
            PrectiUzelStromu(FLastSoupisKey, FLastObjektKey, element, "RPOPIS", 5);
        }
        return true;
    }
    if (Is(n, "DIL")) {
        if (tree) {
            const QString typ = GetAttributeText(element, "Typ");
            const int image = typ == u"HSV" ? 6
                : typ == u"PSV"             ? 7
                : typ == u"MON"             ? 8
                : typ == u"VN"              ? 9
                : typ == u"ON"              ? 10
                                            : 11;
            ++FKeyCounter;
            FLastDilKey = QStringLiteral("D%1").arg(FKeyCounter);
            PrectiUzelStromu(FLastDilKey, FLastSoupisKey, element, "DPOPIS", image);
        }
        return false; // never below a part in any mode
    }
    if (Is(n, "POLOZKA")) {
        // Items are read only when a part is read; in other modes their children are passed by
        // too.
        if (!(FReadMode & rmItems))
            return false;
        PrectiPolozku(element);
        return true;
    }
    if (Is(n, "PPOPIS")) {
        // Each item description met sets the view's text, so the last one read is shown.
        if (FView)
            FView->SetPolozkaPopis(GetElementText(element));
        return true;
    }
    if (Is(n, "VYMERA")) {
        // Quantities are read only for the item asked for.
        if (!(FReadMode & rmQuantities))
            return false;
        PrectiVVPolozky(element);
        return true;
    }
    if (Is(n, "ZATRIDENI")) {
        if (!(FReadMode & rmClassification))
            return false;
        // The entry's own UID becomes the parent of entries nested inside it.
        childUid = PrectiZatrideni(element, parentUid);
        return true;
    }
    if (Is(n, "ZPOPIS")) {
        // Belongs to the entry read last; a stray one outside a classification
        // read has no entry to describe.
        if ((FReadMode & rmClassification) && FZatrideni.RecNo() >= 0)
            FZatrideni.SetValue(QStringView(u"Popis"), GetElementText(element));
        return true;
    }
    if (Is(n, "ON")) {
        // Costs are read only when a bill's costs are asked for.
        if (!(FReadMode & rmCosts))
            return false;
        PrectiVRN(element);
        return true;
    }
    if (Is(n, "ONPOPIS")) {
        if (FView)
            FView->SetVRNPopis(GetElementText(element));
        return true;
    }
    // Any other element is stepped into.
    return true;
}

void TKalkulaDokument::PrectiUzelStromu(const QString& key, const QString& parentKey, const pugi::xml_node& element,
                                        const char* descriptionName, int image)
{
    FTree.Append();
    // By index: 0 key, 1 parent key, 2 image, 4 number, 5 name, 6 description, 7 node link; field
    // 3 stays empty.
    FTree.SetValue(0, key);
    FTree.SetValue(1, parentKey);
    FTree.SetValue(4, GetAttributeText(element, "Cislo"));
    FTree.SetValue(5, GetAttributeText(element, "Nazev"));
    FTree.SetValue(2, image);
    // Only the first description element of the node is taken.
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (NameIs(child, descriptionName)) {
            FTree.SetValue(6, GetElementText(child));
            break;
        }
    }
    // The element joins the node list and the row keeps its index.
    FTree.SetValue(7, FNodeList.AddNode(element));
}

void TKalkulaDokument::PrectiAtributy(const QString& callerName, TRecordTable& table, int nodeIndex,
                                      const pugi::xml_node& element)
{
    table.Append();
    const auto& fields = table.Fields();
    // The element's attributes matched to fields in one pass: a part of ten
    // thousand items is read on every click.
    constexpr size_t MaxFields = 32;
    // The check holds only in debug builds; every table here has fewer than 32 fields.
    Q_ASSERT(fields.size() <= MaxFields);
    const char* values[MaxFields] = {};
    size_t place = 0;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute(), ++place) {
        const char* name = a.name();
        const int field = table.FieldIndexUtf8(name, std::strlen(name), place);
        // The first attribute of a name wins; names of no field give -1 and are passed by.
        if (field >= 0 && !values[field])
            values[field] = a.value();
    }
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        // The node field takes the index handed in, not an attribute.
        if (i == table.NodeField()) {
            table.SetValue(i, nodeIndex);
            continue;
        }
        // A missing attribute reads as an empty text, so a Float field gets 0 and a text field
        // nothing.
        const char* text = values[i] ? values[i] : "";
        const size_t length = std::strlen(text);
        const TFieldDef& field = fields[static_cast<size_t>(i)];
        switch (field.Type) {
        case TFieldType::Float:
            table.SetValue(i, TextNaCislo(text, length, 0));
            break;
        case TFieldType::Boolean:
            table.SetValue(i, TextNaBool(text, length));
            break;
        case TFieldType::String:
        case TFieldType::Memo:
            table.SetText(i, QString::fromUtf8(text, static_cast<qsizetype>(length)));
            break;
        case TFieldType::Integer: {
            int value = 0;
            if (TextNaCeleCislo(text, length, &value))
                table.SetValue(i, value);
            else // the field stays empty, the record is still posted
                ShowWarning(QStringLiteral("Chyba v ") + callerName + QStringLiteral("\r\n")
                            + QStringLiteral("Zpracování atributu ") + field.Name + QStringLiteral("\r\n")
                            + QStringLiteral("Invalid value for field '%1'").arg(field.Name));
            break;
        }
        }
    }
}

void TKalkulaDokument::PrectiPolozku(const pugi::xml_node& element)
{
    // Items keep a link to their element, for writes and for their quantities.
    PrectiAtributy(QStringLiteral("TFrmMain.PrectiPolozku"), FPol, FNodeList.AddNode(element), element);
}

void TKalkulaDokument::PrectiVVPolozky(const pugi::xml_node& element)
{
    // Quantities keep no link.
    PrectiAtributy(QStringLiteral("TFrmMain.PrectiVVPolozky"), FVV, -1, element);
}

QString TKalkulaDokument::PrectiZatrideni(const pugi::xml_node& element, const QString& parentUid)
{
    PrectiAtributy(QStringLiteral("TFrmMain.PrectiZatrideni"), FZatrideni, -1, element);
    // Nested entries take their parent from the nesting; top-level ones keep their ParentUID
    // attribute.
    if (!parentUid.isEmpty())
        FZatrideni.SetValue(1, parentUid);
    // The UID of the entry just appended, passed to the entries inside it.
    return FZatrideni.Value(0).toString();
}

void TKalkulaDokument::PrectiVRN(const pugi::xml_node& element)
{
    PrectiAtributy(QStringLiteral("TFrmMain.PrectiVRN"), FVRN, FNodeList.AddNode(element), element);
}

void TKalkulaDokument::PrectiKontakt(const pugi::xml_node& element, TKontaktKind kind)
{
    QStringList values;
    for (const QString& field : TKalkulaView::KontaktFields())
        values << GetAttributeText(element, field.toUtf8().constData());
    // The index goes to the view so that ZapisKontakt can find this subject again.
    const int index = FNodeList.AddNode(element);
    if (FView)
        FView->FillKontakt(kind, values, index);
}

void TKalkulaDokument::NactiNaklady(const pugi::xml_node& bill)
{
    // Costs of the bill focused before leave the list, so that it does not
    // grow on every click; entries of the load come first and keep their indexes.
    // The entries after the costs move down: the items read before now have
    // numbers of other elements, until their part is read again.
    if (FNodeList.DeleteByName("ON") > 0)
        FPolLinksValid = false;
    TRecordTable::TReload reload(FVRN);
    VymazTabulku(FVRN);
    FReadMode = rmCosts;
    try {
        // Only children of the bill are walked: parts stop the walk, so costs are read outside the
        // parts.
        PrectiPotomky(bill, QString());
    } catch (...) {
        FVRN.First();
        throw;
    }
    FVRN.First();
    FVRNLinksValid = true;
}

void TKalkulaDokument::NactiDil(const pugi::xml_node& part)
{
    // Removing the items shifts later entries, so the cost records' links go stale.
    if (FNodeList.DeleteByName("POLOZKA") > 0)
        FVRNLinksValid = false;
    TRecordTable::TReload pol(FPol), vv(FVV), zatrideni(FZatrideni);
    VymazTabulku(FPol);
    VymazTabulku(FVV);
    VymazTabulku(FZatrideni);
    FZatrideniFilter.clear();
    FZatrideniAccepted.clear();
    try {
        // Classification is read from the part's parent, so entries beside the parts are found;
        // parts and items stop this walk.
        FReadMode = rmClassification;
        PrectiPotomky(part.parent(), QString());
        FReadMode = rmItems;
        // Only direct item children are counted, to size the table once.
        int items = 0;
        for (pugi::xml_node child = part.first_child(); child; child = child.next_sibling())
            items += NameIs(child, "POLOZKA") ? 1 : 0;
        FPol.Reserve(items);
        // Items and what lies under them are read in item mode; quantities are still left for
        // NactiPolozku.
        PrectiPotomky(part, QString());
    } catch (...) {
        FPol.First();
        throw;
    }
    FPol.First();
    FPolLinksValid = true;
}

pugi::xml_node TKalkulaDokument::ElementRecordu(TRecordTable& table)
{
    // The link of the table's current record; -1 means a record without an element.
    const QVariant link = table.Value(table.NodeField());
    if (link.isNull() || link.toInt() == -1)
        return {};
    return FNodeList.GetNode(link.toInt());
}

void TKalkulaDokument::NactiPolozku()
{
    TRecordTable::TReload vv(FVV), zatrideni(FZatrideni);
    if (FView)
        FView->SetPolozkaPopis(QString());
    // Cleared first so that an item without quantities shows none of the previous item's.
    VymazTabulku(FVV);
    // No current item: the quantities stay empty and the classification filter is left as it was.
    if (FPol.RecNo() < 0)
        return;
    if (const pugi::xml_node item = ElementRecordu(FPol)) {
        FReadMode = rmQuantities;
        // Reads the item's quantities and its description.
        PrectiPotomky(item, QString());
        FVV.First();
    }
    // Filters by the item's classification UID even when its element could not be found.
    FiltrujZatrideni(FPol.Value(QStringView(u"PolozkaZatrideniUID")).toString());
}

void TKalkulaDokument::NactiPopisNakladu()
{
    if (FView)
        FView->SetVRNPopis(QString());
    // With no current cost the description stays empty.
    if (FVRN.RecNo() < 0)
        return;
    if (const pugi::xml_node cost = ElementRecordu(FVRN)) {
        FReadMode = rmCosts;
        // Reads the cost's description.
        PrectiPotomky(cost, QString());
    }
}

void TKalkulaDokument::FiltrujZatrideni(const QString& uid)
{
    TRecordTable::TReload reload(FZatrideni);
    // The filter is off while the entries are counted and read, and the sets are rebuilt from
    // nothing.
    FZatrideni.SetFiltered(false);
    FZatrideniFilter.clear();
    FZatrideniAccepted.clear();
    if (!uid.isEmpty()) {
        // Each entry by its UID once (the first of a name, as a search from
        // the top would find it), then up the chain: linear in the entries and
        // the chain, however long or looped the chain.
        QHash<QString, int> rows;
        rows.reserve(FZatrideni.RecordCount());
        for (int row = FZatrideni.RecordCount() - 1; row >= 0; --row)
            rows[FZatrideni.Value(row, 0).toString()] = row;
        QString s = uid;
        while (!s.isEmpty()) {
            const auto found = rows.constFind(s);
            if (found == rows.constEnd())
                break;
            FZatrideniFilter << s;
            FZatrideniAccepted.insert(s);
            const QString parent = FZatrideni.Value(found.value(), 1).toString();
            // A self-parent or a loop ends the chain: for A→B→A the walk stops on meeting A again.
            if (parent == s || FZatrideniAccepted.contains(parent))
                break;
            s = parent;
        }
    }
    // With an empty UID the accepted set is empty and no entry passes the filter.
    FZatrideni.SetFiltered(true);
}
