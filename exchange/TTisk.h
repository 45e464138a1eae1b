#pragma once

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class TKalkulaDokument;

/// The print of the construction, or of one tree row (a bill) and the rows
/// below it: first the cover sheet (TKryciList: construction, bill, client,
/// contractor, date, base and VAT per rate, totals, signatures), then from a
/// new page the recapitulation (the rows with base, VAT and total, and
/// the bases and VAT per rate), then each bill from a new page with its parts
/// and their items (quantity, unit price, price) and the totals of parts and
/// bills. Every page has the construction and the contractor in its header
/// and "Strana N z M" in its footer; numbers are written the Czech way. The
/// print preview and the PDF paint with the same code.
class TTisk final {
public:
    /// Paints onto the device (a QPrinter of a print preview, a QPdfWriter) in
    /// its page layout, from its current page on; returns the number of pages.
    /// Throws EVymena for a row that does not exist or a device that cannot be painted on.
    static int Vykresli(QPagedPaintDevice& zarizeni, TKalkulaDokument& dokument, int radek = -1);
    /// A PDF on A4 paper, written whole or not at all (EVymena with the reason).
    static void Pdf(const QString& path, TKalkulaDokument& dokument, int radek = -1);
    /// A4 upright with the margins of the PDF: a printer set so breaks its
    /// pages where the PDF does.
    static QPageLayout Stranka();
};
