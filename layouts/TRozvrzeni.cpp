/*
 * Turns a column layout into a qCompress document of XML and back. Reading first goes through
 * Rozbal, which checks the stated size against NejvetsiDokument before it allocates anything and
 * accepts only a stream that ends at exactly that size; only then is the XML parsed. The parser
 * requires a root rozvrzeni element, keeps the first column of each non-empty name and the last
 * razeni it meets, and passes over every other element.
 */
#include "layouts/TRozvrzeni.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <zlib.h>

namespace {

/// The XML of a qCompress document, inflated into no more than its stated
/// size, which is checked against the bound first: a few compressed bytes
/// must not claim gigabytes of memory. Empty with the reason otherwise.
QByteArray Rozbal(const QByteArray& dokument, QString& chyba)
{
    // The qCompress prefix takes four bytes, so a document of four or fewer bytes holds no zlib
    // stream.
    if (dokument.size() <= 4) {
        chyba = QStringLiteral("rozvržení nelze rozbalit");
        return {};
    }
    // The size the prefix states, big-endian: the bytes 00 00 01 00 state 256.
    const quint32 udano = qFromBigEndian<quint32>(dokument.constData());
    // This is checked before any allocation, so a prefix stating 4 GiB is refused at once,
    // whatever stream follows it.
    if (udano > static_cast<quint32>(TRozvrzeni::NejvetsiDokument)) {
        chyba = QStringLiteral("rozbalené rozvržení by mělo %1 bajtů, víc než %2").arg(udano).arg(TRozvrzeni::NejvetsiDokument);
        return {};
    }
    QByteArray xml(static_cast<qsizetype>(udano), Qt::Uninitialized);
    z_stream z{};
    // A stated size of zero returns before inflateInit runs, so that early return has no zlib
    // state to end.
    if (udano == 0 || inflateInit(&z) != Z_OK) {
        chyba = QStringLiteral("rozvržení nelze rozbalit");
        return {};
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dokument.constData() + 4));
    z.avail_in = static_cast<uInt>(dokument.size() - 4);
    z.next_out = reinterpret_cast<Bytef*>(xml.data());
    z.avail_out = udano;
    // One call into the stated room: a stream that would give more (a false
    // size) ends with a full buffer, not with the stream's end.
    const int vysledek = inflate(&z, Z_FINISH);
    // This must be read before inflateEnd frees the stream's state.
    const uLong rozbaleno = z.total_out;
    inflateEnd(&z);
    // Both conditions must hold, so a stream that ends early (a stated size too large) is refused
    // as well, and the returned buffer is never partly uninitialized.
    if (vysledek != Z_STREAM_END || rozbaleno != udano) {
        // Z_BUF_ERROR or Z_OK after Z_FINISH means the call stopped short of the stream's end and
        // is reported as more than stated; any other code, such as Z_DATA_ERROR, is reported as
        // damage.
        chyba = vysledek == Z_BUF_ERROR || vysledek == Z_OK
            ? QStringLiteral("rozbalené rozvržení je větší, než udává")
            : QStringLiteral("rozvržení nelze rozbalit");
        return {};
    }
    return xml;
}

} // namespace

// Returns the first column with that name, as a pointer into Sloupce that stays valid only while
// that list is not changed.
const TRozvrzeni::TSloupec* TRozvrzeni::Sloupec(const QString& jmeno) const
{
    for (const TSloupec& sloupec : Sloupce)
        if (sloupec.Jmeno == jmeno)
            return &sloupec;
    return nullptr;
}

QByteArray TRozvrzeni::Dokument() const
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("rozvrzeni"));
    w.writeAttribute(QStringLiteral("verze"), QString::number(Verze));
    w.writeAttribute(QStringLiteral("autoSirka"), AutoSirka ? QStringLiteral("1") : QStringLiteral("0"));
    for (const TSloupec& sloupec : Sloupce) {
        w.writeEmptyElement(QStringLiteral("sloupec"));
        w.writeAttribute(QStringLiteral("jmeno"), sloupec.Jmeno);
        // The reader treats anything but "0", including a missing attribute, as shown.
        w.writeAttribute(QStringLiteral("viditelny"), sloupec.Viditelny ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("pozice"), QString::number(sloupec.Pozice));
        w.writeAttribute(QStringLiteral("sirka"), QString::number(sloupec.Sirka));
    }
    if (!Razeni.isEmpty()) {
        w.writeEmptyElement(QStringLiteral("razeni"));
        w.writeAttribute(QStringLiteral("sloupec"), Razeni);
        w.writeAttribute(QStringLiteral("poradi"), Sestupne ? QStringLiteral("sestupne") : QStringLiteral("vzestupne"));
    }
    w.writeEndElement();
    w.writeEndDocument();
    // qCompress puts the inflated size in front of the stream, which is what Rozbal checks on
    // reading.
    return qCompress(xml);
}

std::optional<TRozvrzeni> TRozvrzeni::ZDokumentu(const QByteArray& dokument, QString* chyba)
{
    auto selhalo = [chyba](const QString& duvod) -> std::optional<TRozvrzeni> {
        if (chyba)
            *chyba = duvod;
        return std::nullopt;
    };
    QString duvod;
    const QByteArray xml = Rozbal(dokument, duvod);
    // Rozbal refuses a stated size of zero and requires exactly that many bytes, so an empty
    // result here can only mean failure.
    if (xml.isEmpty())
        return selhalo(duvod);
    QXmlStreamReader r(xml);
    TRozvrzeni rozvrzeni;
    bool koren = false;
    QSet<QString> jmena;
    // The first call reaches the root, and each later call reaches the root's next child because
    // every child is skipped whole; the loop ends at the root's end or at an error.
    while (r.readNextStartElement()) {
        if (!koren) {
            if (r.name() != u"rozvrzeni")
                return selhalo(QStringLiteral("dokument není rozvržení"));
            koren = true;
            rozvrzeni.AutoSirka = r.attributes().value(QLatin1String("autoSirka")) == u"1";
            // A missing or non-numeric version reads as 0 and does not mark the document as newer;
            // verze="2" does.
            rozvrzeni.Novejsi = r.attributes().value(QLatin1String("verze")).toInt() > Verze;
            continue;
        }
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == u"sloupec") {
            TSloupec sloupec;
            sloupec.Jmeno = a.value(QLatin1String("jmeno")).toString();
            sloupec.Viditelny = a.value(QLatin1String("viditelny")) != u"0";
            // Kept as read, so positions may repeat, leave gaps or be negative.
            sloupec.Pozice = a.value(QLatin1String("pozice")).toInt();
            // Negative and unreadable widths both become 0, meaning unknown: sirka="-5" gives 0.
            sloupec.Sirka = std::max(0, a.value(QLatin1String("sirka")).toInt());
            // The first of a name counts; a set, not a search, for a list of any width.
            if (!sloupec.Jmeno.isEmpty() && !jmena.contains(sloupec.Jmeno)) {
                jmena.insert(sloupec.Jmeno);
                rozvrzeni.Sloupce.append(sloupec);
            }
        } else if (r.name() == u"razeni") {
            // A later razeni overwrites an earlier one, and the name need not match any kept
            // column.
            rozvrzeni.Razeni = a.value(QLatin1String("sloupec")).toString();
            rozvrzeni.Sestupne = a.value(QLatin1String("poradi")) == u"sestupne";
        }
        // What a later program added is passed over.
        r.skipCurrentElement();
    }
    // Fails on an XML error, and also on a document with no element at all; in that second case
    // errorString may be empty.
    if (r.hasError() || !koren)
        return selhalo(QStringLiteral("XML rozvržení je poškozené: %1").arg(r.errorString()));
    return rozvrzeni;
}
