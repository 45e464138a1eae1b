#pragma once

#include "document/TCastka.h"

#include <QString>
#include <pugixml.hpp>

class TXmlDocument;

/// The document element; only when the document has none, a new element of
/// that name appended to the document.
pugi::xml_node GetRootElement(TXmlDocument& document, const QString& name);

/// The attribute's value as an exact amount, as the totals read it
/// (TCastka::ZTextu: 0 when absent or no number, mimoRozsah for 10^15 or more).
TCastka GetAttributeAmount(const pugi::xml_node& element, const char* name, bool* mimoRozsah = nullptr);

/// True for a value that says nothing: empty, or only spaces (also tabs,
/// line ends and no-break spaces), as a required name that is not given.
bool JePrazdnyText(const char* text);

/// The value of the attribute with exactly that name; empty when absent.
QString GetAttributeText(const pugi::xml_node& element, const char* name);

/// Sets the attribute (adding it when absent), keeping the other attributes;
/// through the document, so that its save knows what changed. Throws
/// EXmlError for a character XML cannot hold.
void SetAttributeText(TXmlDocument& document, pugi::xml_node element, const char* name, const QString& text);

/// The value of the first child when it is text or CDATA; otherwise empty
/// (a comment before the text gives an empty description).
QString GetElementText(const pugi::xml_node& element);

/// True when the node is an element whose name, in upper case, is upperName
/// (element names are compared so; letters outside ASCII as written).
bool NameIs(const pugi::xml_node& node, const char* upperName);
