/*
 * Undo and redo both hand the stored change to the document's Obnov (true for undo), then call the
 * callback; FDone turns the redo run at push time into a no-op.
 */
#include "app/TZapisCommand.h"

#include "document/TKalkulaDokument.h"

TZapisCommand::TZapisCommand(TKalkulaDokument& dokument, TZmena zmena, std::function<void(const TZmena&)> applied)
    : QUndoCommand(QStringLiteral("Zápis hodnoty"))
    , FDokument(dokument)
    , FZmena(std::move(zmena))
    , FApplied(std::move(applied))
{
}

void TZapisCommand::undo()
{
    FDokument.Obnov(FZmena, true);
    // Cleared so that the next redo writes the change again.
    FDone = false;
    if (FApplied)
        FApplied(FZmena);
}

void TZapisCommand::redo()
{
    if (FDone)
        return; // pushed after the write-back made it
    FDokument.Obnov(FZmena, false);
    FDone = true;
    if (FApplied)
        FApplied(FZmena);
}
