/*
 * Helpers that read elements and attributes of a pugixml tree. Attributes are written only through
 * TXmlDocument, so the document's save learns what changed. Amounts are parsed by TCastka and
 * element names compared by TJmenoPrvku.
 */
#include "document/XmlNodeAccess.h"

#include "document/TJmenoPrvku.h"
#include "document/TXmlDocument.h"

#include <cstring>

pugi::xml_node GetRootElement(TXmlDocument& document, const QString& name)
{
    pugi::xml_node root = document.DocumentElement();
    if (!root)
        root = document.AppendDocumentElement(name.toUtf8().constData());
    return root;
}

QString GetAttributeText(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    return attribute ? QString::fromUtf8(attribute.value()) : QString();
}

void SetAttributeText(TXmlDocument& document, pugi::xml_node element, const char* name, const QString& text)
{
    document.SetAttribute(element, name, text);
}

QString GetElementText(const pugi::xml_node& element)
{
    const pugi::xml_node first = element.first_child();
    // Only the first child is looked at. An element with no children gets a null first child,
    // whose type is neither text nor CDATA.
    if (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)
        return QString::fromUtf8(first.value());
    return {};
}

bool NameIs(const pugi::xml_node& node, const char* upperName)
{
    // The type test comes first, so text, comment and other non-element nodes never match,
    // whatever their name.
    return node.type() == pugi::node_element && TJmenoPrvku::JeJmeno(node.name(), upperName);
}

TCastka GetAttributeAmount(const pugi::xml_node& element, const char* name, bool* mimoRozsah)
{
    // pugixml gives an empty string as the value of an absent attribute, so strlen always has a
    // string to measure.
    const char* text = element.attribute(name).value();
    return TCastka::ZTextu(text, std::strlen(text), nullptr, mimoRozsah);
}

bool JePrazdnyText(const char* text)
{
    for (const char* c = text; *c; ++c) {
        if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r')
            continue;
        // c[1] is read only after c[0] proved non-NUL, so it stays inside the string. "\xC2\xA0 "
        // is empty text, while a lone "\xC2" is not.
        if (c[0] == '\xC2' && c[1] == '\xA0') { // U+00A0 in UTF-8
            ++c;
            continue;
        }
        return false;
    }
    return true;
}
