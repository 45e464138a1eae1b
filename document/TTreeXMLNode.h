#pragma once

#include <pugixml.hpp>

/// One entry of the node list: a reference to an element of the live document.
/// pugixml nodes stay valid until the document is reloaded, which also
/// empties the list.
struct TTreeXMLNode {
    pugi::xml_node Node;
};
