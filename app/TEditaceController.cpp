/*
 * Routes every edit of the window into the document through Zapis. Zapis checks FLzeUpravovat,
 * runs the write, hands any exception to the application's handler, and calls FPoZapisu with the
 * grid number only after a successful grid write. The three grid handlers pass grids 0, 1 and 2,
 * and the contact handler passes none. Pasting a column splits the clipboard with TVlozeniSloupce
 * and refuses the whole paste when a line is reported bad. It then writes the rows inside one undo
 * macro and warns about values that had no row left.
 */
#include "app/TEditaceController.h"

#include "app/TFrameKontakt.h"
#include "app/TVlozeniSloupce.h"
#include "common/Messages.h"
#include "common/TOnExceptionObj.h"
#include "document/TKalkulaDokument.h"
#include "treelist/TNumberValidator.h"
#include "treelist/TRecordTableModel.h"

#include <QLineEdit>
#include <QTableView>
#include <QUndoStack>
#include <algorithm>

TEditaceController::TEditaceController(TKalkulaDokument& dokument, QUndoStack* undo, QObject* parent,
                                       std::function<bool()> lzeUpravovat, std::function<void(int)> poZapisu)
    : QObject(parent)
    , FDokument(dokument)
    , FUndo(undo)
    , FLzeUpravovat(std::move(lzeUpravovat))
    , FPoZapisu(std::move(poZapisu))
{
}

bool TEditaceController::Zapis(const std::function<bool(TKalkulaDokument&)>& zapis, int mrizka)
{
    // Checked before the write runs, so when writes are off the document is not touched and the
    // caller gets false.
    if (!FLzeUpravovat())
        return false;
    try {
        // A write that returns false (for example, the record's element is gone) skips FPoZapisu,
        // so the window does not move on as if the value were stored.
        if (!zapis(FDokument))
            return false;
    } catch (...) {
        // Every exception stops here and is shown with the parent as owner, so the editor that
        // called never sees it.
        TOnExceptionObj::HandleAppException(parent(), std::current_exception());
        return false;
    }
    // The default mrizka of -1 marks writes that come from no grid (a contact field, a pasted
    // column), and these never trigger the after-write callback.
    if (mrizka >= 0 && FPoZapisu)
        FPoZapisu(mrizka);
    return true;
}

void TEditaceController::tvPolJCenaPropertiesEditValueChanged(int record, const QVariant& value)
{
    Zapis([&](TKalkulaDokument& d) { return d.ZapisJCenu(record, value.toDouble()); }, 0);
}

void TEditaceController::tvPolObchNazevPropertiesEditValueChanged(int record, const QVariant& value)
{
    Zapis([&](TKalkulaDokument& d) { return d.ZapisObchNazev(record, value.toString()); }, 1);
}

void TEditaceController::tvVRNCenaPropertiesEditValueChanged(int record, const QVariant& value)
{
    Zapis([&](TKalkulaDokument& d) { return d.ZapisCenuVRN(record, value.toDouble()); }, 2);
}

void TEditaceController::FrameKontaktZhotovitelePropertiesEditValueChanged(const TFrameKontakt* frame,
                                                                          const QLineEdit* field)
{
    if (!frame->Editable())
        return;
    // The frame names each field 'e' plus its attribute, so mid(1) recovers the attribute ("eICO"
    // gives "ICO"), and Tag() is the subject's node-list index.
    Zapis([&](TKalkulaDokument& d) { return d.ZapisKontakt(frame->Tag(), field->objectName().mid(1), field->text()); });
}

void TEditaceController::VlozSloupec(const QTableView* mrizka, const TRecordTableModel* model, const QString& schranka)
{
    if (!FLzeUpravovat())
        return;
    const QModelIndex current = mrizka->currentIndex();
    const int jcena = model->ColumnOf(QStringLiteral("tvPolJCena"));
    const int obchNazev = model->ColumnOf(QStringLiteral("tvPolObchNazev"));
    // A paste is taken only in the unit price or trade name column; with no current cell or any
    // other column it does nothing.
    if (!current.isValid() || (current.column() != jcena && current.column() != obchNazev))
        return;
    const bool cisla = current.column() == jcena;
    // The rows counted for the paste run from the current row to the model's rowCount, so a paste
    // starting on the last row fits one value.
    VlozSloupec(schranka, cisla, current.row(), model->rowCount(),
                // Down the rows as the grid shows them, sorted or not.
                [cisla, model](TKalkulaDokument& dokument, int row, const QVariant& hodnota) {
                    // The grid row is mapped to its record here, so a sorted view writes the
                    // values to the records in the order they are shown.
                    const int record = model->Zaznam(row);
                    return cisla ? dokument.ZapisJCenu(record, hodnota.toDouble())
                                 : dokument.ZapisObchNazev(record, hodnota.toString());
                });
}

void TEditaceController::VlozSloupec(const QString& schranka, bool cisla, int od, int radku,
                                     const std::function<bool(TKalkulaDokument&, int, const QVariant&)>& zapis)
{
    // With od below zero there is no starting row, so nothing is parsed or shown.
    if (!FLzeUpravovat() || od < 0)
        return;
    const TVlozeniSloupce::TVysledek sloupec = TVlozeniSloupce::Rozloz(schranka, cisla);
    // A positive ChybnyRadek means some line failed to parse, so no value is written at all, not
    // even the good lines before it.
    if (sloupec.ChybnyRadek > 0) {
        // A line that is not a number gets the short message; any other reason from the validator
        // is quoted after the text.
        if (sloupec.ChybnyDuvod == TNumberValidator::NeniCislo())
            ShowWarning(QStringLiteral("Řádek %1 vkládaného sloupce není číslo: \"%2\"\r\nNic nebylo vloženo.")
                            .arg(sloupec.ChybnyRadek)
                            .arg(sloupec.ChybnyText));
        else
            ShowWarning(QStringLiteral("Řádek %1 vkládaného sloupce nelze zapsat jako cenu: \"%2\" – %3.\r\n"
                                       "Nic nebylo vloženo.")
                            .arg(sloupec.ChybnyRadek)
                            .arg(sloupec.ChybnyText, sloupec.ChybnyDuvod));
        return;
    }
    // With 10 values, radku 25 and od 20, fits is min(10, 5) = 5, so five rows are written and
    // five are reported as not inserted. When od is at or past radku, fits is zero or less and the
    // loop writes nothing.
    const int fits = std::min(static_cast<int>(sloupec.Hodnoty.size()), radku - od);
    // One step of undo for the whole column.
    FUndo->beginMacro(QStringLiteral("Vložení sloupce"));
    // The lambda returns true even when a row write stops the loop, so a partial paste still
    // counts as written; the default grid of -1 skips FPoZapisu.
    Zapis([&](TKalkulaDokument& dokument) {
        for (int i = 0; i < fits; ++i)
            if (!zapis(dokument, od + i, sloupec.Hodnoty[i]))
                break;
        return true;
    });
    // The write's exceptions are caught inside Zapis, so this endMacro still closes the macro
    // opened above after a failed write.
    FUndo->endMacro();
    // Counts after a colon: Czech nouns take another form for 1, 2–4 and 5+.
    if (fits < sloupec.Hodnoty.size())
        ShowWarning(QStringLiteral("Vkládaný sloupec je delší než řádky od vybraného řádku dolů.\r\n"
                                   "Hodnot ve sloupci: %1, vloženo: %2, nevloženo: %3.")
                        .arg(sloupec.Hodnoty.size())
                        .arg(fits)
                        .arg(sloupec.Hodnoty.size() - fits));
}
