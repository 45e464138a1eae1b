#pragma once

#include <QLocale>
#include <QValidator>

/// Takes a number as the user writes it in his locale, read as TCteniCisla
/// reads it: its group separator, a plain, no-break or thin space between
/// digit groups, "," or "." as the decimal separator, a sign and an exponent;
/// a tab never. Keystrokes that can never make a number
/// are refused; a text on its way to one ("-", "1e") is intermediate, so the
/// editor holding it does not close.
class TNumberValidator final : public QValidator {
    Q_OBJECT

public:
    explicit TNumberValidator(QObject* parent = nullptr, const QLocale& locale = QLocale::system());

    State validate(QString& input, int& position) const override;

    /// The number in the text: empty is 0; false when it is no number or
    /// no price (TRozsahCen: more digits than are kept, 10^15 or more).
    static bool Parse(const QString& text, const QLocale& locale, double* value);
    /// Why Parse refuses the text, in Czech ("není číslo", or the range's
    /// reason); empty when it takes it.
    static QString Duvod(const QString& text, const QLocale& locale);
    static QString NeniCislo();

private:
    /// The value and an empty text, or the reason.
    static QString Precti(const QString& text, const QLocale& locale, double* value);

    QLocale FLocale;
};
