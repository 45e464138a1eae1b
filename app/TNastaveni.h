#pragma once

#include <memory>

class QSettings;

/// Where the window keeps what it remembers: its size and place, the
/// splitter, the columns and the files opened last. An INI file of the user
/// (QSettings::setPath moves it, as the tests do).
class TNastaveni final {
public:
    static std::unique_ptr<QSettings> Otevri();
};
