#pragma once

#include "pricebook/TCenikDokumentu.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

/// What filling from the price book would do, before anything is written:
/// each item with how it matched (by number, by name, not found), its price
/// and the book's with where it came from; "Přepsat i oceněné" lets the
/// book's prices replace the items' own.
class TFrmDoplneniCen final : public QDialog {
    Q_OBJECT

public:
    /// navrhni: the proposal for "also the priced ones" or not.
    TFrmDoplneniCen(std::function<TCenikDokumentu::TDoplneni(bool)> navrhni, QWidget* parent = nullptr);

    const TCenikDokumentu::TDoplneni& Doplneni() const { return FDoplneni; }
    QTableWidget* Tabulka() const { return FTabulka; }
    QLabel* Souhrn() const { return FSouhrn; }
    QCheckBox* Prepsat() const { return FPrepsat; }
    QPushButton* Zapsat() const { return FZapsat; }

private:
    void Zobraz();

    std::function<TCenikDokumentu::TDoplneni(bool)> FNavrhni;
    TCenikDokumentu::TDoplneni FDoplneni;
    QTableWidget* FTabulka = nullptr;
    QLabel* FSouhrn = nullptr;
    QCheckBox* FPrepsat = nullptr;
    QPushButton* FZapsat = nullptr;
};
