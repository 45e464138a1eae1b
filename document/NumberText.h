#pragma once

#include <QString>

/// Numbers in Kalkula attributes: "." (or ",") as the decimal separator, no
/// thousands separators, never dependent on the C library's locale.

/// Parses a number text; the default when the text is not a number.
double TextNaCislo(const QString& text, double defaultValue);
/// The same for UTF-8 bytes, as attribute values come from the document.
double TextNaCislo(const char* text, size_t length, double defaultValue);

/// Writes a number rounded to 15 significant digits with "." as the decimal
/// separator; outside [0.0001, 1e15) in the exponent form "1.5E20", "1E-5".
QString CisloNaText(double value);

/// The boolean rule of the file: "A", "1" or "TRUE" in any letter case.
bool TextNaBool(const QString& text);
bool TextNaBool(const char* text, size_t length);

/// A whole 32-bit number (spaces around it allowed); false when the text is none.
bool TextNaCeleCislo(const char* text, size_t length, int* value);
