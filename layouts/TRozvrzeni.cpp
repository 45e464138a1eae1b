#include "layouts/TRozvrzeni.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
/// The document's format; a later one with more in it still reads.
constexpr int VerzeDokumentu = 1;
} // namespace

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
    w.writeAttribute(QStringLiteral("verze"), QString::number(VerzeDokumentu));
    w.writeAttribute(QStringLiteral("autoSirka"), AutoSirka ? QStringLiteral("1") : QStringLiteral("0"));
    for (const TSloupec& sloupec : Sloupce) {
        w.writeEmptyElement(QStringLiteral("sloupec"));
        w.writeAttribute(QStringLiteral("jmeno"), sloupec.Jmeno);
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
    return qCompress(xml);
}

std::optional<TRozvrzeni> TRozvrzeni::ZDokumentu(const QByteArray& dokument, QString* chyba)
{
    auto selhalo = [chyba](const QString& duvod) -> std::optional<TRozvrzeni> {
        if (chyba)
            *chyba = duvod;
        return std::nullopt;
    };
    // qUncompress reads a length of its own from the first bytes: fewer
    // than that are no document, and it would only warn of them.
    const QByteArray xml = dokument.size() > 4 ? qUncompress(dokument) : QByteArray();
    if (xml.isEmpty())
        return selhalo(QStringLiteral("rozvržení nelze rozbalit"));
    QXmlStreamReader r(xml);
    TRozvrzeni rozvrzeni;
    bool koren = false;
    while (r.readNextStartElement()) {
        if (!koren) {
            if (r.name() != u"rozvrzeni")
                return selhalo(QStringLiteral("dokument není rozvržení"));
            koren = true;
            rozvrzeni.AutoSirka = r.attributes().value(QLatin1String("autoSirka")) == u"1";
            continue;
        }
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == u"sloupec") {
            TSloupec sloupec;
            sloupec.Jmeno = a.value(QLatin1String("jmeno")).toString();
            sloupec.Viditelny = a.value(QLatin1String("viditelny")) != u"0";
            sloupec.Pozice = a.value(QLatin1String("pozice")).toInt();
            sloupec.Sirka = std::max(0, a.value(QLatin1String("sirka")).toInt());
            if (!sloupec.Jmeno.isEmpty() && !rozvrzeni.Sloupec(sloupec.Jmeno))
                rozvrzeni.Sloupce.append(sloupec);
        } else if (r.name() == u"razeni") {
            rozvrzeni.Razeni = a.value(QLatin1String("sloupec")).toString();
            rozvrzeni.Sestupne = a.value(QLatin1String("poradi")) == u"sestupne";
        }
        // What a later program added is passed over.
        r.skipCurrentElement();
    }
    if (r.hasError() || !koren)
        return selhalo(QStringLiteral("XML rozvržení je poškozené: %1").arg(r.errorString()));
    return rozvrzeni;
}
