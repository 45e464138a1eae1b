/*
 * Gives the silent abort a fixed English what() text.
 */
#include "common/EAbort.h"

EAbort::EAbort()
    : std::runtime_error("Operation aborted")
{
}
