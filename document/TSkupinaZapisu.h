#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

/// Several files written all or none. While a group lives on a thread, every
/// TAtomicFile committed there leaves its complete, flushed temporary file
/// beside its target instead of replacing it; Potvrd then puts them all in
/// place. A group that ends unconfirmed (a later file failed, an exception)
/// removes the temporary files, and every target stays as it was.
class TSkupinaZapisu final
{
public:
    TSkupinaZapisu();
    ~TSkupinaZapisu();
    TSkupinaZapisu(const TSkupinaZapisu&) = delete;
    TSkupinaZapisu& operator=(const TSkupinaZapisu&) = delete;

    /// Replaces the targets by the files written. Throws EXmlError naming the
    /// target when a rename fails; the files not yet renamed are removed.
    void Potvrd();

    /// The group of this thread that takes the commits, or null.
    static TSkupinaZapisu* Aktivni();
    /// Called by TAtomicFile: the complete temporary file for the target.
    void Pridej(const QByteArray& docasny, const QString& cil);

private:
    struct TSoubor {
        QByteArray Docasny;
        QString Cil;
    };
    std::vector<TSoubor> FSoubory;
    TSkupinaZapisu* FPredchozi;
};
