#pragma once

#include <QIcon>

/// The window's pictures, drawn here so that they stay sharp at 16 and 32
/// pixels: tree row kinds, item kinds, classification kinds, action glyphs.
class TImageLists final {
public:
    static constexpr int TreeCount = 12;
    static constexpr int PolCount = 4;
    static constexpr int ZatrideniCount = 5;
    static constexpr int MenuCount = 24;

    /// 0 construction, 1-4 objects (STA, PRO, OST, VON), 5 bill, 6-10 parts
    /// (HSV, PSV, MON, VN, ON), 11 other parts; a null icon out of range.
    static QIcon Tree(int index);
    /// Items: 0 P, 1 M, 2 J, 3 N.
    static QIcon Pol(int index);
    /// Classification: 0 C, 1 K, 2 P, 3 D, 4 O.
    static QIcon Zatrideni(int index);
    /// Action glyphs: 9 open, 10 save, 11 save as, 12 structure check, 13 help,
    /// 14 about, 15 undo, 16 redo, 17 pricing check, 18 search, 19 export,
    /// 20 import of prices, 21 print, 22 PDF, 23 pricing of items; the others
    /// are empty.
    static QIcon Menu(int index);
};
