#pragma once

#include "document/TRekapitulaceListener.h"

#include <QWidget>

class QLabel;
class QTableWidget;
class TCastka;
class TKalkulaDokument;

/// "Rekapitulace": the totals of the focused tree row (construction, object,
/// bill or part): items, secondary and other costs, the base without VAT,
/// the VAT of each rate, the total with VAT and the counts; below them its
/// children with their totals. Follows every edit at once. Money in the
/// user's number format with the file's currency.
class TPageRekapitulace final : public QWidget, public TRekapitulaceListener {
    Q_OBJECT

public:
    explicit TPageRekapitulace(TKalkulaDokument& dokument, QWidget* parent = nullptr);
    ~TPageRekapitulace() override;

    /// Shows the row of the tree table (-1: nothing).
    void Zobraz(int radek);
    int Radek() const { return FRadek; }

    QLabel* Titulek() const { return FTitulek; }
    QTableWidget* Soucty() const { return FSoucty; }
    QTableWidget* Deti() const { return FDeti; }

    void RekapitulaceSestavena(const TRekapitulace& rekapitulace) override;
    void SouctyZmeneny(const TRekapitulace& rekapitulace, int radek) override;

private:
    void Vypln(const TRekapitulace& rekapitulace);
    QString Penize(const TCastka& castka) const;

    TKalkulaDokument& FDokument;
    int FRadek = -1;
    bool FObnovaCeka = false;
    QString FMena;
    QLabel* FTitulek = nullptr;
    QTableWidget* FSoucty = nullptr;
    QTableWidget* FDeti = nullptr;
};
