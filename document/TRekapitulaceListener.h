#pragma once

class TRekapitulace;

/// Hears of the changes of the totals, so that the pages, the completeness
/// list and the search results follow an edit without a new walk.
class TRekapitulaceListener {
public:
    virtual ~TRekapitulaceListener() = default;
    /// Built anew for an opened file, or emptied: every row may differ.
    virtual void RekapitulaceSestavena(const TRekapitulace& rekapitulace) = 0;
    /// An item's or a cost's figures changed: the row it belongs to and every
    /// ancestor of that row show other totals; an item may have entered or
    /// left the completeness list.
    virtual void SouctyZmeneny(const TRekapitulace& rekapitulace, int radek) = 0;
};
