#pragma once

#include "document/TRekapitulace.h"

#include <QTableView>
#include <vector>

/// Items found in the construction (by the completeness check or a search):
/// object, bill, part, number, name and what is missing, one row each, shown
/// through a model, so that a list of every item of a large file costs only
/// the rows on screen. An activated row asks to jump to its item.
class TSeznamPolozek final : public QTableView {
    Q_OBJECT

public:
    explicit TSeznamPolozek(QWidget* parent = nullptr);

    void Zobraz(const TRekapitulace& rekapitulace, std::vector<TRekapitulace::TNalez> nalezy);
    const std::vector<TRekapitulace::TNalez>& Nalezy() const;
    /// The text of a cell, as shown.
    QString Text(int row, int column) const;

Q_SIGNALS:
    void Skok(const TRekapitulace::TNalez& nalez);
};
