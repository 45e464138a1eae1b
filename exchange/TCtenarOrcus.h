#pragma once

#include "exchange/TSesit.h"

#include <QByteArray>
#include <QString>

/// The adapter of liborcus for TSesit: an XLSX or ODS workbook read by the
/// library into TSesit's cells, after TArchivZip and TXmlHranice bounded its
/// parts, with what TObchvatyOrcus adds for the library's version and the
/// errors in Czech by TChybyOrcus.
class TCtenarOrcus final
{
public:
    static TSesit Nacti(const QByteArray& data, const QString& jmeno, bool vzorce);

private:
    class TTovarna;
    using TBunka = TSesit::TBunka;
    using TDruh = TSesit::TDruh;
    static constexpr std::int32_t MaxRadku = TSesit::MaxRadku;
    static constexpr std::int32_t MaxSloupcu = TSesit::MaxSloupcu;
    static constexpr std::uint64_t MaxBunek = TSesit::MaxBunek;
};
