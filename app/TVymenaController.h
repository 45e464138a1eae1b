#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QUndoStack;
class QWidget;
class TKalkulaDokument;

/// Export, import of prices, print and PDF of the open file, as the window's
/// buttons run them: one choice of what to cover, one start for the file
/// dialogs, one way to tell where a file went or why it did not.
class TVymenaController final : public QObject {
    Q_OBJECT

public:
    /// okno: the parent of the dialogs; lzeUpravovat: whether the document
    /// takes writes now (the import asks).
    TVymenaController(TKalkulaDokument& dokument, QUndoStack* undo, QWidget* okno, std::function<bool()> lzeUpravovat);

    void Export();
    /// Reads a sheet, shows the report and writes what it confirms, as one
    /// step of undo.
    void ImportCen();
    void Tisk();
    void Pdf();

    /// What an export or a print covers: the tree row of the focused bill, -1
    /// for the whole construction (asked only when a bill is focused), -2 when
    /// the user cancelled.
    int ZvolRozsah(const QString& caption, const QString& text);
    /// The open file's name with another suffix, and the bill's number when
    /// one is chosen, in the folder the last export or PDF went to (else the
    /// file's own): where a file dialog for an export starts.
    QString NavrhCesty(int radek, const QString& suffix);

private:
    TKalkulaDokument& FDokument;
    QUndoStack* FUndo;
    QWidget* FOkno;
    std::function<bool()> FLzeUpravovat;
    QString FPosledniVystup;
};
