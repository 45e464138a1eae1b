#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;

/// The ten contact fields of a subject (eICO … eEmail), linked to the
/// subject's node-list index through its tag (-1: linked to nothing).
class TFrameKontakt final : public QWidget {
    Q_OBJECT

public:
    explicit TFrameKontakt(QWidget* parent = nullptr);

    /// The fields in the order of the attributes they show.
    const QList<QLineEdit*>& Fields() const { return FFields; }
    QLineEdit* Field(const QString& attribute) const;

    int Tag() const { return FTag; }

    /// Shows the values (not an edit) and links the frame.
    void Fill(const QStringList& values, int tag);
    /// Empties every field and unlinks the frame.
    void Clear();
    /// Read-only fields, or editable ones in the edit colour.
    void SetEditable(bool editable);
    bool Editable() const { return FEditable; }

Q_SIGNALS:
    /// The user changed a field and confirmed or left it (never a fill).
    void FieldEdited(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QLineEdit*> FFields;
    QStringList FValues; // as filled or last confirmed: what Escape goes back to
    int FTag = -1;
    bool FEditable = false;
};
