#pragma once

#include "document/TRekapitulaceListener.h"

#include <QDialog>

class QLabel;
class TKalkulaDokument;
class TSeznamPolozek;

/// "Kontrola ocenění": every item of the construction without a unit price
/// or without a required trade name. It stays open beside the window and
/// follows the edits: a priced item leaves the list.
class TFrmKontrolaOceneni final : public QDialog, public TRekapitulaceListener {
    Q_OBJECT

public:
    TFrmKontrolaOceneni(TKalkulaDokument& dokument, QWidget* parent = nullptr);
    ~TFrmKontrolaOceneni() override;

    TSeznamPolozek* Seznam() const { return FSeznam; }
    QLabel* Souhrn() const { return FSouhrn; }
    /// Reads the list again (from the totals given: a notification must not
    /// make the document build them while it empties them).
    void Obnov(const TRekapitulace& rekapitulace);

    void RekapitulaceSestavena(const TRekapitulace& rekapitulace) override;
    void SouctyZmeneny(const TRekapitulace& rekapitulace, int radek) override;

private:
    TKalkulaDokument& FDokument;
    TSeznamPolozek* FSeznam = nullptr;
    QLabel* FSouhrn = nullptr;
    bool FObnovaCeka = false;
};
