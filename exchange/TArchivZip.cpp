/*
 * Reads a ZIP archive held in memory. The constructor finds the end record (or its ZIP64 form) and
 * walks the central directory once. It rejects several disks, encryption, methods other than
 * stored and deflate, sizes over the limits and implausible ratios, and keeps each entry as a
 * TCast in FCasti. Najdi finds a part by name, Data locates its bytes through the local header,
 * and Rozbal or RozbalCelou inflate them while holding them to the declared size. Prestavej writes
 * a new archive from the same parts, storing replacements uncompressed, and every fault throws
 * EVymena naming the workbook and, where known, the part.
 */
#include "exchange/TArchivZip.h"

#include "exchange/EVymena.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace
{

// Signatures of the end record, the ZIP64 locator, the ZIP64 end record, a central directory entry
// and a local header, as Cti reads them little-endian.
constexpr std::uint32_t PodpisKonce = 0x06054b50;
constexpr std::uint32_t PodpisLokatoru64 = 0x07064b50;
constexpr std::uint32_t PodpisKonce64 = 0x06064b50;
constexpr std::uint32_t PodpisAdresare = 0x02014b50;
constexpr std::uint32_t PodpisHlavicky = 0x04034b50;

/// Little-endian fields at an offset the caller has checked.
std::uint64_t Cti(std::string_view d, std::uint64_t pozice, int bajtu)
{
    std::uint64_t v = 0;
    // The highest byte is taken first and shifted down, so the bytes 0x34 0x12 read with bajtu 2
    // give 0x1234.
    for (int i = bajtu - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(d[pozice + static_cast<std::uint64_t>(i)]);
    return v;
}

bool Vejde(std::string_view d, std::uint64_t pozice, std::uint64_t delka)
{
    // The length is compared with what remains instead of adding pozice and delka, so a huge delka
    // taken from the file cannot wrap around and pass.
    return pozice <= d.size() && delka <= d.size() - pozice;
}

QString Velikost(std::uint64_t bajtu)
{
    // GiB only for whole multiples: 2147483648 gives "2 GiB", while 1500 gives "1500 bajtů".
    if (bajtu >= (std::uint64_t(1) << 30) && bajtu % (std::uint64_t(1) << 30) == 0)
        return QStringLiteral("%1 GiB").arg(bajtu >> 30);
    return QStringLiteral("%1 bajtů").arg(bajtu);
}

} // namespace

TArchivZip::TArchivZip(std::string_view data, const QString& jmeno)
    : FData(data)
    , FJmeno(jmeno)
{
    // The end record, searched from the back past a comment of up to 64 KiB.
    if (data.size() < 22)
        Chyba(QStringLiteral("archiv ZIP je neúplný"));
    // The fixed end record takes 22 bytes, and a comment of up to 0xFFFF bytes can follow it, so
    // nejdal is the lowest offset tried. A 100-byte file tries offsets 78 down to 0.
    std::uint64_t konec = data.size() - 22;
    const std::uint64_t nejdal = data.size() >= 22 + 0xFFFF ? data.size() - 22 - 0xFFFF : 0;
    while (Cti(data, konec, 4) != PodpisKonce) {
        if (konec == nejdal)
            Chyba(QStringLiteral("archiv ZIP nemá adresář obsahu, je neúplný nebo poškozený"));
        --konec;
    }
    // The parts on this disk and in all: a workbook is one disk, and a
    // reader may take either count, so both must be the one we check.
    std::uint64_t naDisku = Cti(data, konec + 8, 2);
    std::uint64_t pocet = Cti(data, konec + 10, 2);
    std::uint64_t velikost = Cti(data, konec + 12, 4);
    std::uint64_t zacatek = Cti(data, konec + 16, 4);
    // A nonzero number of this disk or of the disk holding the directory means a split archive.
    bool jinyDisk = Cti(data, konec + 4, 2) != 0 || Cti(data, konec + 6, 2) != 0;
    // A ZIP64 locator sits exactly 20 bytes before the end record. Its field at +8 gives the
    // offset of the 56-byte ZIP64 end record, whose 64-bit values then replace the shorter ones.
    if (konec >= 20 && Cti(data, konec - 20, 4) == PodpisLokatoru64) {
        const std::uint64_t konec64 = Cti(data, konec - 20 + 8, 8);
        if (!Vejde(data, konec64, 56) || Cti(data, konec64, 4) != PodpisKonce64)
            Chyba(QStringLiteral("záznam ZIP64 o konci archivu je poškozený"));
        jinyDisk = jinyDisk || Cti(data, konec64 + 16, 4) != 0 || Cti(data, konec64 + 20, 4) != 0;
        naDisku = Cti(data, konec64 + 24, 8);
        pocet = Cti(data, konec64 + 32, 8);
        velikost = Cti(data, konec64 + 40, 8);
        zacatek = Cti(data, konec64 + 48, 8);
    }
    // An archive with no parts is refused as well.
    if (jinyDisk || naDisku != pocet || pocet == 0)
        Chyba(QStringLiteral("adresář obsahu archivu ZIP je poškozený (počet částí %1, na tomto disku %2)")
                  .arg(pocet)
                  .arg(naDisku));
    // Each directory entry takes at least 46 bytes, so the count cannot exceed velikost / 46. A
    // 460-byte directory allows at most 10 parts, which also bounds the reserve below.
    if (!Vejde(data, zacatek, velikost) || pocet > velikost / 46)
        Chyba(QStringLiteral("adresář obsahu archivu ZIP sahá za konec souboru"));

    std::uint64_t celkem = 0;
    std::uint64_t p = zacatek;
    FCasti.reserve(static_cast<size_t>(pocet));
    for (std::uint64_t i = 0; i < pocet; ++i) {
        if (!Vejde(data, p, 46) || Cti(data, p, 4) != PodpisAdresare)
            Chyba(QStringLiteral("adresář obsahu archivu ZIP je poškozený"));
        const std::uint64_t priznaky = Cti(data, p + 8, 2);
        TCast cast;
        cast.Metoda = static_cast<std::uint16_t>(Cti(data, p + 10, 2));
        cast.Crc = static_cast<std::uint32_t>(Cti(data, p + 16, 4));
        cast.Komprimovano = Cti(data, p + 20, 4);
        cast.Rozbaleno = Cti(data, p + 24, 4);
        const std::uint64_t delkaJmena = Cti(data, p + 28, 2);
        const std::uint64_t delkaDoplnku = Cti(data, p + 30, 2);
        const std::uint64_t delkaKomentare = Cti(data, p + 32, 2);
        cast.Hlavicka = Cti(data, p + 42, 4);
        // The name, extra field and comment must all fit after the fixed 46 bytes.
        if (!Vejde(data, p + 46, delkaJmena + delkaDoplnku + delkaKomentare))
            Chyba(QStringLiteral("adresář obsahu archivu ZIP je poškozený"));
        cast.Nazev.assign(data.substr(p + 46, delkaJmena));
        // ZIP64: the sizes and the offset that do not fit in 32 bits follow in an extra field.
        std::uint64_t d = p + 46 + delkaJmena;
        const std::uint64_t konecDoplnku = d + delkaDoplnku;
        // Each extra field entry is a 2-byte id and a 2-byte length. An entry whose length runs
        // past the extra field ends the walk.
        while (d + 4 <= konecDoplnku) {
            const std::uint64_t id = Cti(data, d, 2);
            const std::uint64_t delka = Cti(data, d + 2, 2);
            if (d + 4 + delka > konecDoplnku)
                break;
            if (id == 0x0001) {
                std::uint64_t q = d + 4;
                // In this order, each 8-byte value is present only when its 32-bit field holds
                // 0xFFFFFFFF. When only the offset is so marked, the first 8 bytes are the offset.
                for (std::uint64_t* pole : { &cast.Rozbaleno, &cast.Komprimovano, &cast.Hlavicka }) {
                    if (*pole != 0xFFFFFFFFu)
                        continue;
                    if (q + 8 > d + 4 + delka)
                        ChybaCasti(cast, QStringLiteral("má poškozený záznam ZIP64"));
                    *pole = Cti(data, q, 8);
                    q += 8;
                }
            }
            d += 4 + delka;
        }
        // The next entry starts after this one's comment; after the loop, the distance walked must
        // equal velikost.
        p = konecDoplnku + delkaKomentare;

        // Bit 0 of the flags marks encryption.
        if (priznaky & 1)
            ChybaCasti(cast, QStringLiteral("je zašifrovaná"));
        // Only stored (0) and deflate (8) are read.
        if (cast.Metoda != 0 && cast.Metoda != 8)
            ChybaCasti(
                cast, QStringLiteral("je stlačena metodou %1, kterou tabulkové programy nepoužívají").arg(cast.Metoda));
        if (cast.Rozbaleno > LimitCasti)
            ChybaCasti(cast,
                QStringLiteral("by se rozbalila na %1, víc než limit %2")
                    .arg(Velikost(cast.Rozbaleno), Velikost(LimitCasti)));
        // The ratio is judged only above PomerOd bytes. A zero compressed size counts as 1, so the
        // division always has a divisor.
        if (cast.Rozbaleno > PomerOd && cast.Rozbaleno / std::max<std::uint64_t>(cast.Komprimovano, 1) > MaxPomer)
            ChybaCasti(cast,
                QStringLiteral("je stlačena v poměru 1:%1, jaký žádný skutečný sešit nemá (nejvýš 1:%2)")
                    .arg(cast.Rozbaleno / std::max<std::uint64_t>(cast.Komprimovano, 1))
                    .arg(MaxPomer));
        // A stored part's bytes are its content, so both sizes must agree.
        if (cast.Metoda == 0 && cast.Rozbaleno != cast.Komprimovano)
            ChybaCasti(cast, QStringLiteral("je uložena bez komprese, ale uvádí dvě různé velikosti"));
        // The declared sizes add up over all parts, and the first part that takes the sum past
        // LimitCelkem stops the reading.
        celkem += cast.Rozbaleno;
        if (celkem > LimitCelkem)
            Chyba(QStringLiteral("části archivu by se rozbalily na víc než limit %1").arg(Velikost(LimitCelkem)));
        FCasti.push_back(std::move(cast));
    }
    // The entries must fill the directory exactly, ending neither short of its end nor past it.
    if (p - zacatek != velikost)
        Chyba(QStringLiteral("adresář obsahu archivu ZIP je poškozený (jeho velikost nesouhlasí s částmi)"));
}

const TArchivZip::TCast* TArchivZip::Najdi(std::string_view nazev) const
{
    // Linear search by exact byte name. With duplicate names the first entry wins; nullptr when
    // there is none.
    for (const TCast& cast : FCasti)
        if (cast.Nazev == nazev)
            return &cast;
    return nullptr;
}

std::string_view TArchivZip::Data(const TCast& cast) const
{
    const std::uint64_t h = cast.Hlavicka;
    // The data start follows the local header. Its own name and extra lengths, at +26 and +28, may
    // differ from the directory's, so they are read here.
    if (!Vejde(FData, h, 30) || Cti(FData, h, 4) != PodpisHlavicky)
        ChybaCasti(cast, QStringLiteral("nemá platnou hlavičku"));
    const std::uint64_t zacatek = h + 30 + Cti(FData, h + 26, 2) + Cti(FData, h + 28, 2);
    if (!Vejde(FData, zacatek, cast.Komprimovano))
        ChybaCasti(cast, QStringLiteral("sahá za konec souboru"));
    // The view holds the bytes as stored, still compressed for method 8.
    return FData.substr(zacatek, cast.Komprimovano);
}

void TArchivZip::Rozbal(const TCast& cast, const std::function<void(std::string_view)>& kus) const
{
    const std::string_view vstup = Data(cast);
    if (cast.Metoda == 0) {
        // Stored parts are handed over in slices of 1 MiB.
        for (size_t i = 0; i < vstup.size(); i += 1 << 20)
            kus(vstup.substr(i, 1 << 20));
        return;
    }

    z_stream z;
    std::memset(&z, 0, sizeof z);
    // Negative window bits select raw deflate without a zlib header, the form ZIP stores.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        ChybaCasti(cast, QStringLiteral("nelze rozbalit"));
    // Ends the inflater on every exit, also when ChybaCasti throws.
    struct TKonec {
        z_stream& Z;
        ~TKonec() { inflateEnd(&Z); }
    } konec { z };
    std::vector<char> vystup(1 << 18);
    std::uint64_t predano = 0;
    std::uint64_t vzato = 0;
    int stav = Z_OK;
    while (stav != Z_STREAM_END) {
        // Input is fed in pieces of at most 1 GiB because avail_in is a uInt. A new piece is fed
        // only when the previous one is used up.
        if (z.avail_in == 0 && vzato < vstup.size()) {
            const std::uint64_t dalsi = std::min<std::uint64_t>(vstup.size() - vzato, 1u << 30);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(vstup.data() + vzato));
            z.avail_in = static_cast<uInt>(dalsi);
            vzato += dalsi;
        }
        z.next_out = reinterpret_cast<Bytef*>(vystup.data());
        z.avail_out = static_cast<uInt>(vystup.size());
        stav = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR with the current piece consumed but input still left is only a pause. With
        // no input left, it means the stream ends too early.
        if (stav != Z_OK && stav != Z_STREAM_END && !(stav == Z_BUF_ERROR && z.avail_in == 0 && vzato < vstup.size()))
            ChybaCasti(cast, stav == Z_BUF_ERROR ? QStringLiteral("je useknutá") : QStringLiteral("je poškozená"));
        // Bytes produced this round. The size check below runs before kus, so the callback never
        // receives more than Rozbaleno bytes in total.
        const std::uint64_t n = vystup.size() - z.avail_out;
        predano += n;
        // Stopped as soon as it lies: the declared size passed the limits already.
        if (predano > cast.Rozbaleno)
            ChybaCasti(
                cast, QStringLiteral("se rozbaluje na víc bajtů, než archiv uvádí (%1)").arg(Velikost(cast.Rozbaleno)));
        if (n > 0)
            kus(std::string_view(vystup.data(), n));
    }
    // A stream ending short of the declared size is refused too.
    if (predano != cast.Rozbaleno)
        ChybaCasti(cast,
            QStringLiteral("se rozbalila na %1, archiv uvádí %2").arg(Velikost(predano), Velikost(cast.Rozbaleno)));
}

std::string TArchivZip::RozbalCelou(const TCast& cast) const
{
    std::string obsah;
    // The reserve uses the declared size, which the constructor has already held to LimitCasti.
    obsah.reserve(static_cast<size_t>(cast.Rozbaleno));
    Rozbal(cast, [&obsah](std::string_view kus) { obsah.append(kus); });
    return obsah;
}

std::string TArchivZip::Prestavej(const std::map<std::string, std::string>& nahrady) const
{
    // Writes v little-endian in bajtu bytes. Bytes past the eighth are zeros, so one call can
    // write a run of zero fields.
    const auto pridej = [](std::string& out, std::uint64_t v, int bajtu) {
        for (int i = 0; i < bajtu; ++i)
            out += static_cast<char>(i < 8 ? (v >> (8 * i)) & 0xFF : 0);
    };
    // What the end record can count and 32 bits can place; beyond, nothing
    // is rebuilt and the caller keeps the archive as it is.
    if (FCasti.size() >= 0xFFFF || FData.size() >= 0xF0000000u)
        return {};
    std::string archiv;
    archiv.reserve(FData.size() + 4096);
    std::string adresar;
    for (const TCast& cast : FCasti) {
        const auto nahrada = nahrady.find(cast.Nazev);
        std::string_view data;
        std::uint64_t metoda = cast.Metoda;
        std::uint64_t crc = cast.Crc;
        std::uint64_t rozbaleno = cast.Rozbaleno;
        // A replacement is stored uncompressed with a fresh CRC-32 and its length as both sizes.
        // Other parts keep their method, CRC and compressed bytes.
        if (nahrada != nahrady.end()) {
            data = nahrada->second;
            metoda = 0;
            crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
            rozbaleno = data.size();
        } else {
            data = Data(cast);
        }
        // Offset of this local header, later written into its directory entry.
        const std::uint64_t hlavicka = archiv.size();
        // Version 2.0; flags: names in UTF-8, nothing after the data.
        pridej(archiv, PodpisHlavicky, 4);
        pridej(archiv, 20, 2);
        pridej(archiv, 0x0800, 2);
        pridej(archiv, metoda, 2);
        pridej(archiv, 0, 4); // time and date
        pridej(archiv, crc, 4);
        pridej(archiv, data.size(), 4);
        pridej(archiv, rozbaleno, 4);
        pridej(archiv, cast.Nazev.size(), 2);
        // No extra field is written, so ZIP64 data of the source is not carried over.
        pridej(archiv, 0, 2);
        archiv += cast.Nazev;
        archiv.append(data);

        // Central entry: version made by and version needed, then the same fields as the local
        // header.
        pridej(adresar, PodpisAdresare, 4);
        pridej(adresar, 20, 2);
        pridej(adresar, 20, 2);
        pridej(adresar, 0x0800, 2);
        pridej(adresar, metoda, 2);
        pridej(adresar, 0, 4);
        pridej(adresar, crc, 4);
        pridej(adresar, data.size(), 4);
        pridej(adresar, rozbaleno, 4);
        pridej(adresar, cast.Nazev.size(), 2);
        pridej(adresar, 0, 2 + 2 + 2 + 2 + 4); // extra, comment, disk, attributes
        pridej(adresar, hlavicka, 4);
        adresar += cast.Nazev;
    }
    // Within 32 bits: the limits keep a workbook to 1 GiB.
    const std::uint64_t zacatek = archiv.size();
    archiv += adresar;
    // End record: disk numbers 0, the part count twice (this disk and in all), the directory size
    // and offset, and an empty comment.
    pridej(archiv, PodpisKonce, 4);
    pridej(archiv, 0, 4);
    pridej(archiv, FCasti.size(), 2);
    pridej(archiv, FCasti.size(), 2);
    pridej(archiv, adresar.size(), 4);
    pridej(archiv, zacatek, 4);
    pridej(archiv, 0, 2);
    return archiv;
}

void TArchivZip::Chyba(const QString& duvod) const
{
    // Every fault of the archive as a whole ends here, with the workbook's name and the reason.
    throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: %2; je to poškozený sešit, nebo jiný archiv ZIP, "
                                 "ne sešit XLSX ani ODS.")
                      .arg(FJmeno, duvod));
}

void TArchivZip::ChybaCasti(const TCast& cast, const QString& duvod) const
{
    // The part name is shown decoded from UTF-8.
    throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: část %2 %3.")
                      .arg(FJmeno, QString::fromUtf8(cast.Nazev.data(), qsizetype(cast.Nazev.size())), duvod));
}
