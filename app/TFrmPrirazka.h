#pragma once

#include "document/TRozsahyPolozek.h"
#include "pricing/TPrirazka.h"

#include <QDialog>
#include <QList>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class TEditaceController;
class TKalkulaDokument;

/// "Přirážka / sleva": a percent on the priced unit prices of the whole
/// construction, the focused bill or part, or the rows picked in the items
/// grid. What it would do (items, changed, unpriced, the items' price before
/// and after) is shown before anything is written; written, it is one step
/// of undo.
class TFrmPrirazka final : public QDialog {
    Q_OBJECT

public:
    /// radek: the focused tree row (-1: none); vybrane: the items grid's
    /// picked rows (offered when there are two or more).
    TFrmPrirazka(TKalkulaDokument& dokument, TEditaceController& editace, int radek,
                 std::vector<pugi::xml_node> vybrane, QWidget* parent = nullptr);

    QLineEdit* Procento() const { return FProcento; }
    QLabel* Zprava() const { return FZprava; }
    QPushButton* Zapsat() const { return FZapsat; }
    /// The scopes offered, in order: whole construction, bill, part, picked rows.
    QList<QString> Rozsahy() const;
    /// Picks a scope by its place in Rozsahy.
    void ZvolRozsah(int index);

private:
    /// Works the markup out again for the percent and scope shown.
    void Spocitej();
    void Zapis();

    TKalkulaDokument& FDokument;
    TEditaceController& FEditace;
    std::vector<TRozsahyPolozek::TRozsah> FRozsahy;
    QButtonGroup* FVolba = nullptr;
    QLineEdit* FProcento = nullptr;
    QLabel* FZprava = nullptr;
    QPushButton* FZapsat = nullptr;
    TPrirazka::TNavrh FNavrh;
    bool FNavrhPlati = false;
};
