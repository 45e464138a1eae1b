#pragma once

#include "document/TZmenaAtributu.h"

#include <QUndoCommand>
#include <functional>

class TKalkulaDokument;

/// One write-back as a step of undo: the attributes it changed, put back
/// exactly as they were (an absent one comes back absent) and written again.
class TZapisCommand final : public QUndoCommand {
public:
    /// The change has been made already: the first redo, when the command is
    /// pushed, does nothing. applied runs after every undo and redo.
    TZapisCommand(TKalkulaDokument& dokument, TZmena zmena, std::function<void(const TZmena&)> applied);

    void undo() override;
    void redo() override;

private:
    TKalkulaDokument& FDokument;
    TZmena FZmena;
    std::function<void(const TZmena&)> FApplied;
    bool FDone = true;
};
