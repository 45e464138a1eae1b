#include "app/TFrameKontakt.h"

#include "treelist/TEditColour.h"
#include "document/TKalkulaView.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TFrameKontakt::TFrameKontakt(QWidget* parent)
    : QWidget(parent)
{
    static const QStringList captions{"IČ:",  "DIČ:", "Název:", "Adresa:",  "PSČ:",
                                      "Místo:", "Stát:", "Kontakt:", "Telefon:", "Email:"};
    auto* layout = new QFormLayout(this);
    layout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const QStringList& attributes = TKalkulaView::KontaktFields();
    for (int i = 0; i < attributes.size(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(u'e' + attributes[i]);
        layout->addRow(captions[i], edit);
        FFields << edit;
        // Written when the user leaves the field or presses Enter, once per
        // change by the user (setText never marks a field modified): typing
        // and deleting a letter then leaves the file as it was.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, i] {
            if (!edit->isModified())
                return;
            edit->setModified(false);
            FValues[i] = edit->text();
            Q_EMIT FieldEdited(edit);
        });
        edit->installEventFilter(this);
    }
    FValues.resize(FFields.size());
    SetEditable(false);
}

bool TFrameKontakt::eventFilter(QObject* watched, QEvent* event)
{
    const qsizetype i = FFields.indexOf(static_cast<QLineEdit*>(watched));
    if (i < 0)
        return QWidget::eventFilter(watched, event);
    // Escape takes back what was typed since the field was filled or confirmed.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && FFields[i]->isModified()) {
        FFields[i]->setText(FValues[i]);
        FFields[i]->setModified(false);
        return true;
    }
    // With nothing typed since, undo and redo are the file's: the field would
    // take the keys for its own history and write that as a new change.
    if (event->type() == QEvent::ShortcutOverride && !FFields[i]->isModified()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QLineEdit* TFrameKontakt::Field(const QString& attribute) const
{
    const int i = TKalkulaView::KontaktFields().indexOf(attribute);
    return i < 0 ? nullptr : FFields[i];
}

void TFrameKontakt::Fill(const QStringList& values, int tag)
{
    for (int i = 0; i < FFields.size(); ++i) {
        FFields[i]->setText(values.value(i));
        FValues[i] = values.value(i);
    }
    FTag = tag;
}

void TFrameKontakt::Clear()
{
    for (QLineEdit* field : FFields)
        field->clear();
    FValues.fill(QString());
    FTag = -1;
}

void TFrameKontakt::SetEditable(bool editable)
{
    FEditable = editable;
    for (QLineEdit* field : FFields) {
        field->setReadOnly(!editable);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, editable ? TEditColour::Colour() : QPalette().color(QPalette::Window));
        field->setPalette(palette);
    }
}
