/*
 * Writes a TSesit as the record stream of TSesitProtokol and rebuilds one from it. Zapis sends
 * 'K', then all texts in 'T' batches, then for each sheet an 'L' followed by its cells in 'B'
 * batches, and finally 'E' with the totals. The reading side receives bytes through Pridej, which
 * frames records and hands each to Zaznam. Zaznam checks each record against what came before and
 * fills FCil. Konec must follow the last Pridej to confirm that 'E' arrived and no bytes are left
 * over. Every fault goes through Chyba, which throws.
 */
#include "exchange/TSesitProtokol.h"

#include "exchange/EVymena.h"

#include <QtEndian>
#include <cstring>

namespace
{

constexpr std::string_view Podpis = "KALKULA-SESIT";
// Row 4, column 4, kind 1, number 8, text 4 and formula 4 bytes make 25.
constexpr size_t VelikostBunky = 25;
/// No record is longer: texts come in batches of about 1 MiB, and one text
/// alone is at most a part of the workbook.
constexpr std::uint32_t MaxZaznamu = std::uint32_t(1) << 30;

void Pridej32(std::string& s, std::uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    s.append(b, 4);
}

void Pridej64(std::string& s, std::uint64_t v)
{
    char b[8];
    qToLittleEndian(v, b);
    s.append(b, 8);
}

std::uint32_t Cti32(const char* p)
{
    return qFromLittleEndian<std::uint32_t>(p);
}

std::uint64_t Cti64(const char* p)
{
    return qFromLittleEndian<std::uint64_t>(p);
}

// The header is the type byte followed by a little-endian u32 length.
bool Posli(std::FILE* out, char typ, const std::string& obsah)
{
    char hlavicka[5];
    hlavicka[0] = typ;
    qToLittleEndian(static_cast<std::uint32_t>(obsah.size()), hlavicka + 1);
    return std::fwrite(hlavicka, 1, 5, out) == 5 && std::fwrite(obsah.data(), 1, obsah.size(), out) == obsah.size();
}

} // namespace

bool TSesitProtokol::Zapis(const TSesit& sesit, std::FILE* out)
{
    std::string zaznam(Podpis);
    Pridej32(zaznam, Verze);
    zaznam += static_cast<char>(sesit.Format());
    if (!Posli(out, 'K', zaznam))
        return false;

    zaznam.clear();
    for (size_t i = 0; i < sesit.PocetTextu(); ++i) {
        const std::string_view text = sesit.TextCislo(i);
        // A text that cannot fit one record with its 4-byte length makes Zapis return false, the
        // same as a failed write.
        if (text.size() > MaxZaznamu - 4)
            return false;
        // A batch is sent before the next text would push it past 1 MiB. For example, with
        // 1,000,000 bytes batched and a 100,000-byte text next, 1,100,004 exceeds 1,048,576, so
        // the batch goes first. A text larger than 1 MiB travels alone, because the batch is empty
        // then.
        if (!zaznam.empty() && zaznam.size() + 4 + text.size() > (1u << 20)) {
            if (!Posli(out, 'T', zaznam))
                return false;
            zaznam.clear();
        }
        // Texts go out in index order, so the reader's numbering from 0 matches the indices stored
        // in the cells.
        Pridej32(zaznam, static_cast<std::uint32_t>(text.size()));
        zaznam.append(text);
    }
    if (!zaznam.empty() && !Posli(out, 'T', zaznam))
        return false;

    std::uint64_t bunek = 0;
    for (const TSesit::TList& list : sesit.Listy()) {
        // A sheet with no cells is sent as its 'L' alone.
        if (!Posli(out, 'L', list.Nazev.toStdString()))
            return false;
        zaznam.clear();
        for (const TSesit::TBunka& b : list.Bunky) {
            // The field order must match the offsets read back in Zaznam (0, 4, 8, 9, 17, 21).
            Pridej32(zaznam, static_cast<std::uint32_t>(b.Radek));
            Pridej32(zaznam, static_cast<std::uint32_t>(b.Sloupec));
            zaznam += static_cast<char>(b.Druh);
            std::uint64_t bity;
            // The double's bits are sent as an integer, so no text formatting or locale is
            // involved.
            std::memcpy(&bity, &b.Cislo, 8);
            Pridej64(zaznam, bity);
            Pridej32(zaznam, b.Text);
            Pridej32(zaznam, b.Vzorec);
            // A batch is sent at the first cell that brings it to 1 MiB or more, so it can exceed
            // that by up to 24 bytes.
            if (zaznam.size() >= (1u << 20)) {
                if (!Posli(out, 'B', zaznam))
                    return false;
                zaznam.clear();
            }
        }
        if (!zaznam.empty() && !Posli(out, 'B', zaznam))
            return false;
        bunek += list.Bunky.size();
    }
    zaznam.clear();
    Pridej64(zaznam, sesit.PocetTextu());
    Pridej64(zaznam, sesit.Listy().size());
    Pridej64(zaznam, bunek);
    // The flush makes the whole stream reach the reader. Without the final 'E', Konec fails.
    return Posli(out, 'E', zaznam) && std::fflush(out) == 0;
}

TSesitProtokol::TSesitProtokol(TSesit& cil, const QString& jmeno)
    : FCil(cil)
    , FJmeno(jmeno)
{
}

void TSesitProtokol::Pridej(const char* data, size_t size)
{
    // Consumed bytes are dropped only once they make up at least half the buffer, which keeps the
    // cost of the erase spread out. The FPozice > 0 test skips the erase when nothing has been
    // consumed.
    if (FPozice > 0 && FPozice >= FBuffer.size() / 2) {
        FBuffer.erase(0, FPozice);
        FPozice = 0;
    }
    FBuffer.append(data, size);
    while (FBuffer.size() - FPozice >= 5) {
        const char* p = FBuffer.data() + FPozice;
        const std::uint32_t delka = Cti32(p + 1);
        // The length is checked as soon as the header is complete, so a corrupt length fails at
        // once instead of waiting for bytes that will never come.
        if (delka > MaxZaznamu)
            Chyba(QStringLiteral("záznam delší než %1 bajtů").arg(MaxZaznamu));
        // The body is incomplete: FPozice stays on the header, and the next Pridej retries the
        // record.
        if (FBuffer.size() - FPozice - 5 < delka)
            break;
        const char typ = p[0];
        FPozice += 5 + delka;
        // The view points into FBuffer and is valid only during this call, because the next Pridej
        // may erase or reallocate the buffer.
        Zaznam(typ, std::string_view(p + 5, delka));
    }
}

void TSesitProtokol::Konec()
{
    // The stream is short if 'E' never arrived or if a partial record is left.
    if (!FKonec || FPozice != FBuffer.size())
        Chyba(QStringLiteral("výstup skončil předčasně"));
}

void TSesitProtokol::Zaznam(char typ, std::string_view obsah)
{
    if (FKonec)
        Chyba(QStringLiteral("data za koncem výstupu"));
    if (!FHlavicka) {
        // The first record must be 'K' of exactly the signature, a u32 version and a format byte.
        if (typ != 'K' || obsah.size() != Podpis.size() + 5 || obsah.substr(0, Podpis.size()) != Podpis)
            Chyba(QStringLiteral("výstup nezačíná svým záhlavím"));
        const std::uint32_t verze = Cti32(obsah.data() + Podpis.size());
        if (verze != Verze)
            Chyba(QStringLiteral("verze výstupu %1, čtenář zná verzi %2").arg(verze).arg(Verze));
        const auto format = static_cast<std::uint8_t>(obsah[Podpis.size() + 4]);
        if (format > static_cast<std::uint8_t>(TSesit::TFormat::Csv))
            Chyba(QStringLiteral("neznámý formát sešitu %1").arg(format));
        FCil.FFormat = static_cast<TSesit::TFormat>(format);
        FHlavicka = true;
        return;
    }
    switch (typ) {
    case 'T':
        for (size_t i = 0; i < obsah.size();) {
            if (obsah.size() - i < 4)
                Chyba(QStringLiteral("useknutý text"));
            const std::uint32_t delka = Cti32(obsah.data() + i);
            if (obsah.size() - i - 4 < delka)
                Chyba(QStringLiteral("useknutý text"));
            // Texts must all come before the first sheet, because cell indices are checked against
            // the texts received so far.
            if (!FCil.FListy.empty())
                Chyba(QStringLiteral("text za buňkami"));
            FCil.PridejText(obsah.substr(i + 4, delka));
            i += 4 + delka;
        }
        break;
    case 'L':
        // The name is read as UTF-8, which is what toStdString gives in Zapis.
        FCil.FListy.push_back({ QString::fromUtf8(obsah.data(), static_cast<qsizetype>(obsah.size())), {} });
        break;
    case 'B': {
        if (FCil.FListy.empty())
            Chyba(QStringLiteral("buňky před prvním listem"));
        if (obsah.size() % VelikostBunky != 0)
            Chyba(QStringLiteral("useknutá buňka"));
        std::vector<TSesit::TBunka>& bunky = FCil.FListy.back().Bunky;
        // Each check below uses the number of texts received so far.
        const size_t textu = FCil.PocetTextu();
        for (size_t i = 0; i < obsah.size(); i += VelikostBunky) {
            const char* p = obsah.data() + i;
            TSesit::TBunka b;
            b.Radek = static_cast<std::int32_t>(Cti32(p));
            b.Sloupec = static_cast<std::int32_t>(Cti32(p + 4));
            const auto druh = static_cast<std::uint8_t>(p[8]);
            const std::uint64_t bity = Cti64(p + 9);
            std::memcpy(&b.Cislo, &bity, 8);
            b.Text = Cti32(p + 17);
            b.Vzorec = Cti32(p + 21);
            // The kind is checked before it is cast to the enum.
            if (druh > static_cast<std::uint8_t>(TSesit::TDruh::VzorecBezHodnoty))
                Chyba(QStringLiteral("neznámý druh buňky %1").arg(druh));
            b.Druh = static_cast<TSesit::TDruh>(druh);
            // A u32 above INT32_MAX arrives here as a negative int32 and fails this check.
            if (b.Radek < 0 || b.Radek >= TSesit::MaxRadku || b.Sloupec < 0 || b.Sloupec >= TSesit::MaxSloupcu)
                Chyba(QStringLiteral("buňka mimo list"));
            // Order is checked against the previous cell of the same sheet, even across batches.
            // Equal positions pass.
            if (!bunky.empty()
                && (bunky.back().Radek > b.Radek
                    || (bunky.back().Radek == b.Radek && bunky.back().Sloupec > b.Sloupec)))
                Chyba(QStringLiteral("buňky mimo pořadí"));
            // Text must be a valid index, while Vzorec is an index plus one. With 3 texts, Text
            // may be 0 to 2 and Vzorec 0 to 3.
            if ((b.Druh == TSesit::TDruh::Text && b.Text >= textu) || b.Vzorec > textu)
                Chyba(QStringLiteral("odkaz na neexistující text"));
            // FBunek counts the cells of all sheets together. The 'E' check uses the same count.
            if (++FBunek > TSesit::MaxBunek)
                Chyba(QStringLiteral("příliš mnoho buněk"));
            bunky.push_back(b);
        }
        break;
    }
    case 'E': {
        // 'E' carries three u64 counts: texts, sheets and cells.
        if (obsah.size() != 24)
            Chyba(QStringLiteral("poškozený závěr"));
        if (Cti64(obsah.data()) != FCil.PocetTextu() || Cti64(obsah.data() + 8) != FCil.FListy.size()
            || Cti64(obsah.data() + 16) != FBunek)
            Chyba(QStringLiteral("počty v závěru nesouhlasí s obsahem"));
        FKonec = true;
        break;
    }
    default:
        Chyba(QStringLiteral("neznámý záznam"));
    }
}

// [[noreturn]] lets callers test and call Chyba without an else branch.
void TSesitProtokol::Chyba(const QString& duvod) const
{
    throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: výstup čtení sešitu je poškozený (%2).").arg(FJmeno, duvod));
}
