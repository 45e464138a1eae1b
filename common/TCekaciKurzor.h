#pragma once

#include <QApplication>

/// The busy cursor for as long as it lives: work the user waits for on the
/// window's thread, however it leaves the scope (a return, an exception).
class TCekaciKurzor final {
public:
    TCekaciKurzor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCekaciKurzor() { QApplication::restoreOverrideCursor(); }
    TCekaciKurzor(const TCekaciKurzor&) = delete;
    TCekaciKurzor& operator=(const TCekaciKurzor&) = delete;
};
