#pragma once

#include "document/TRekapitulaceListener.h"
#include "versions/TPorovnani.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TEditaceController;
class TFrmPorovnani;
class TKalkulaDokument;
class TNavigace;
class TRecordTableModel;

/// The open file against another version of the bill: "Porovnat s jiným
/// souborem..." lists the differences and marks the items and costs in the
/// grids; "Převzít ceny z jiného souboru..." carries the other version's
/// prices over after a report, as one step of undo.
class TPorovnaniController final : public QObject, public TRekapitulaceListener {
    Q_OBJECT

public:
    TPorovnaniController(TKalkulaDokument& dokument, TEditaceController& editace, TNavigace& navigace,
                         std::function<bool()> lzeUpravovat, QWidget* okno);
    ~TPorovnaniController() override;

    /// Asks for the other (older) file and shows what differs.
    void Porovnej();
    /// Asks for the other (older) file and carries its prices over.
    void PrevezmiCeny();
    /// The differences shown, until another file opens.
    const std::vector<TPorovnani::TRozdil>& Rozdily() const { return FVysledek.Rozdily; }
    /// The list of differences; nullptr before the first comparison.
    TFrmPorovnani* Okno() const;
    /// Places the list when it first shows (beside the window, off its grid).
    std::function<void(QWidget*)> Umisti;
    /// Jumps to the difference's item or cost in the open file; false when
    /// it has none there (it was removed).
    bool Skoc(int rozdil);

    // TRekapitulaceListener
    void RekapitulaceSestavena(const TRekapitulace& rekapitulace) override;
    void SouctyZmeneny(const TRekapitulace&, int) override {}

private:
    /// The other file read; nullptr, after telling why, when it cannot be.
    std::unique_ptr<TKalkulaDokument> NactiJiny(const QString& coSeStane);
    /// The marks of an element of the open file for a grid's row.
    QVariant Znacka(int nodeIndex, int role) const;
    void NastavZnacky();
    void Vymaz();

    TKalkulaDokument& FDokument;
    TEditaceController& FEditace;
    TNavigace& FNavigace;
    std::function<bool()> FLzeUpravovat;
    QWidget* FHlavni; // the main window: the parent of what this shows
    QPointer<TFrmPorovnani> FOkno;
    std::unique_ptr<TKalkulaDokument> FStary;
    TPorovnani::TVysledek FVysledek;
    /// The differences of each element of the open file, by its DOM node.
    QHash<const void*, std::vector<int>> FZnacky;
};
