#pragma once

#include <stdexcept>

/// The silent abort: abandons the current action and shows nothing.
class EAbort final : public std::runtime_error {
public:
    EAbort();
};
