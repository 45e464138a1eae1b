#pragma once

#include "document/TTreeXMLNode.h"

#include <vector>

/// Maps the node numbers kept in records and contact frames to elements.
class TNodeList final {
public:
    /// Appends the element; returns its index.
    int AddNode(const pugi::xml_node& element);
    /// The element at the index; out of range, warns ("TNodeList.GetNode index
    /// mimo rozsah " and the index) and returns an empty node.
    pugi::xml_node GetNode(int index) const;
    /// The element at the index, or an empty node: without a warning.
    pugi::xml_node At(int index) const;
    /// Deletes, from the last entry to the first, every entry whose element's
    /// upper-case name equals the name; later entries move down. Returns how
    /// many were deleted.
    int DeleteByName(const char* upperName);
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }

private:
    std::vector<TTreeXMLNode> FItems;
};
