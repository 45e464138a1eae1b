#pragma once

#include "treelist/TTreeListColumn.h"

#include <QDialog>
#include <QList>

class QLabel;
class QListWidget;
class QPushButton;

/// The field chooser: the hidden columns on the left (alphabetically), the
/// shown ones on the right in display order; the user moves entries between
/// the lists and reorders the right one.
class TfrmZobrazitPole final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmZobrazitPole(QWidget* parent = nullptr);

    /// Fills the lists: visible columns go to the right in the order of their
    /// places, the others to the left. The columns are not owned.
    void LoadColumns(QList<TTreeListColumn*> columns);
    /// Shows the right list's columns at places 0, 1, 2, ... in its order and
    /// hides the left list's columns.
    void ApplyColumns() const;

    bool CanMoveUp() const;
    bool CanMoveDown() const;
    /// False when nothing is selected; else whether the selection is one block.
    static bool IsSelectionContiguous(const QListWidget* listBox);

    QListWidget* LbOriginal() const { return FLbOriginal; }
    QListWidget* LbSelected() const { return FLbSelected; }
    QPushButton* BtnAdd() const { return FBtnAdd; }
    QPushButton* BtnRemove() const { return FBtnRemove; }
    QPushButton* BtnUp() const { return FBtnUp; }
    QPushButton* BtnDown() const { return FBtnDown; }
    QPushButton* BtnOK() const { return FBtnOK; }
    QPushButton* Button6() const { return FButton6; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* CreateListBox(const char* name, int left);
    QPushButton* CreateButton(const char* name, const QString& text, int left, int top);

    void FormShow();
    void btnAddClick();
    void btnRemoveClick();
    void btnUpClick();
    void btnDownClick();
    void lbOriginalClick();
    void lbSelectedClick();
    void lbOriginalEnter();
    void lbSelectedEnter();
    void lbOriginalKeyDown();
    void lbSelectedKeyDown();

    void MoveSelectedItems(QListWidget* source, QListWidget* target);
    /// Appends to the right list, inserts alphabetically into the left one;
    /// returns the new entry's row.
    int AddItem(QListWidget* listBox, const QString& text, TTreeListColumn* column);
    void UpdateOKButton();
    void UpdateUpDownButtons();
    void UpdateAddRemoveButtons();

    QLabel* FLabel1;
    QLabel* FLabel2;
    QListWidget* FLbOriginal;
    QListWidget* FLbSelected;
    QPushButton* FBtnAdd;
    QPushButton* FBtnRemove;
    QPushButton* FBtnUp;
    QPushButton* FBtnDown;
    QPushButton* FBtnOK;
    QPushButton* FButton6;
};

/// Lets the user choose which of the columns are visible and in which order;
/// applies the choice on OK, leaves the columns alone otherwise. The dialog is
/// run through the dialog service, so that a test can drive it.
void ShowFieldChooser(QList<TTreeListColumn*> columns);
