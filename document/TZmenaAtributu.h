#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <pugixml.hpp>

/// One attribute of an element as it was before a write-back and as it is
/// after it; an absent attribute is no value. What undo puts back, exactly.
struct TZmenaAtributu {
    pugi::xml_node Element;
    QByteArray Name;
    std::optional<QString> Pred;
    std::optional<QString> Po;
};

/// The attributes one write-back changed.
using TZmena = QList<TZmenaAtributu>;
