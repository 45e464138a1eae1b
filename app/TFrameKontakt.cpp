#include "app/TFrameKontakt.h"

#include "treelist/TEditColour.h"
#include "document/TKalkulaView.h"

#include <QFormLayout>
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
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            if (!edit->isModified())
                return;
            edit->setModified(false);
            Q_EMIT FieldEdited(edit);
        });
    }
    SetEditable(false);
}

QLineEdit* TFrameKontakt::Field(const QString& attribute) const
{
    const int i = TKalkulaView::KontaktFields().indexOf(attribute);
    return i < 0 ? nullptr : FFields[i];
}

void TFrameKontakt::Fill(const QStringList& values, int tag)
{
    for (int i = 0; i < FFields.size(); ++i)
        FFields[i]->setText(values.value(i));
    FTag = tag;
}

void TFrameKontakt::Clear()
{
    for (QLineEdit* field : FFields)
        field->clear();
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
