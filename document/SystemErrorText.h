#pragma once

#include <QString>

/// The reason of a failed system call in Czech: the common ones in our own
/// words ("Na disku není dost místa"), the rest as the system's own text.
QString SystemErrorText(int error);
