#pragma once

#include "document/TRekapitulaceListener.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class TKalkulaDokument;
class TSeznamPolozek;

/// "Hledat": items of the whole construction by number (its beginning) or
/// by words of the name, trade name or description, whatever the letter case
/// and the diacritics. It stays open beside the window.
class TFrmHledat final : public QDialog, public TRekapitulaceListener {
    Q_OBJECT

public:
    TFrmHledat(TKalkulaDokument& dokument, QWidget* parent = nullptr);
    ~TFrmHledat() override;

    QLineEdit* Dotaz() const { return FDotaz; }
    TSeznamPolozek* Seznam() const { return FSeznam; }
    QLabel* Souhrn() const { return FSouhrn; }
    void Hledej();

    void RekapitulaceSestavena(const TRekapitulace& rekapitulace) override;
    void SouctyZmeneny(const TRekapitulace&, int) override {}

private:
    TKalkulaDokument& FDokument;
    QLineEdit* FDotaz = nullptr;
    TSeznamPolozek* FSeznam = nullptr;
    QLabel* FSouhrn = nullptr;
};
