/*
 * Keeps an index-addressed list of XML elements: AddNode hands out the index, GetNode and At read
 * it back, and DeleteByName drops entries by element name, shifting later entries down so that
 * indexes kept elsewhere may then lead to other elements.
 */
#include "document/TNodeList.h"

#include "common/Messages.h"
#include "document/XmlNodeAccess.h"

#include <algorithm>

int TNodeList::AddNode(const pugi::xml_node& element)
{
    FItems.push_back(TTreeXMLNode{element});
    // The new entry is always last, so its index is Count() - 1; the first element added gets 0.
    return Count() - 1;
}

pugi::xml_node TNodeList::GetNode(int index) const
{
    if (index < 0 || index >= Count()) {
        ShowWarning(QStringLiteral("TNodeList.GetNode index mimo rozsah %1").arg(index));
        return {};
    }
    return FItems[static_cast<size_t>(index)].Node;
}

pugi::xml_node TNodeList::At(int index) const
{
    return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)].Node : pugi::xml_node();
}

int TNodeList::DeleteByName(const char* upperName)
{
    // Removing all matches in one pass keeps the order that deleting them one
    // by one from the end would leave.
    const auto end = std::remove_if(FItems.begin(), FItems.end(),
                                    [upperName](const TTreeXMLNode& item) { return NameIs(item.Node, upperName); });
    const int deleted = static_cast<int>(FItems.end() - end);
    FItems.erase(end, FItems.end());
    return deleted;
}
