#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;
class QTableView;
class QUndoStack;
class QVariant;
class TFrameKontakt;
class TKalkulaDokument;
class TRecordTableModel;

/// The writes the window's editors make: a typed unit price, trade name or
/// cost, a contact field, a pasted column. Each goes through the document's
/// write-back; a notice or an error of one is shown at once and ends it, the
/// editor that called is never unwound by an exception.
class TEditaceController final : public QObject {
    Q_OBJECT

public:
    /// lzeUpravovat: whether the document takes writes now; poZapisu: after a
    /// grid's value was written, with the grid's number (0 unit price, 1 trade
    /// name, 2 cost), so the window can move on as Enter asks.
    TEditaceController(TKalkulaDokument& dokument, QUndoStack* undo, QObject* parent,
                       std::function<bool()> lzeUpravovat, std::function<void(int)> poZapisu);

    /// Runs one write; false when nothing was written (no writes now, the
    /// record's element is gone, a notice).
    bool Zapis(const std::function<bool(TKalkulaDokument&)>& zapis, int mrizka = -1);

    // The editable places of the window; each does nothing before a file is open.
    void tvPolJCenaPropertiesEditValueChanged(int record, const QVariant& value);
    void tvPolObchNazevPropertiesEditValueChanged(int record, const QVariant& value);
    void tvVRNCenaPropertiesEditValueChanged(int record, const QVariant& value);
    /// A field of the contractor's frame; nothing when the frame is read-only
    /// (no contractor in the file).
    void FrameKontaktZhotovitelePropertiesEditValueChanged(const TFrameKontakt* frame, const QLineEdit* field);

    /// The clipboard's column pasted from the focused cell of the item grid
    /// down, as one step of undo: unit prices or trade names by the cell's
    /// column, nothing when a line is no price; lines past the last row are told.
    void VlozSloupec(const QTableView* mrizka, const TRecordTableModel* model, const QString& schranka);
    /// The same for any grid: the clipboard's column read as unit prices
    /// (cisla) or trade names and written into rows od, od + 1, … of a grid of
    /// radku rows through zapis (the row and the value; false stops), as one
    /// step of undo, with the same messages.
    void VlozSloupec(const QString& schranka, bool cisla, int od, int radku,
                     const std::function<bool(TKalkulaDokument&, int, const QVariant&)>& zapis);

private:
    TKalkulaDokument& FDokument;
    QUndoStack* FUndo;
    std::function<bool()> FLzeUpravovat;
    std::function<void(int)> FPoZapisu;
};
