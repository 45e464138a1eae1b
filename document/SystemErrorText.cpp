/*
 * Maps a C errno value to a short Czech sentence for the user. Common file-system and resource
 * errors get fixed texts, with several codes sharing one. Any other code falls back to the
 * system's strerror text, decoded from the local 8-bit encoding, with the number appended.
 */
#include "document/SystemErrorText.h"

#include <cerrno>
#include <cstring>

QString SystemErrorText(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("Na disku není dost místa");
    case EDQUOT:
        return QStringLiteral("Byla překročena disková kvóta");
    // Both permission codes share one text.
    case EACCES:
    case EPERM:
        return QStringLiteral("Přístup byl odepřen");
    case EROFS:
        return QStringLiteral("Disk je určen jen pro čtení");
    case ENOENT:
        return QStringLiteral("Soubor nebo složka neexistuje");
    case ENOTDIR:
        return QStringLiteral("Část cesty není složka");
    case EISDIR:
        return QStringLiteral("Cíl je složka, ne soubor");
    case EIO:
        return QStringLiteral("Chyba čtení nebo zápisu na disku");
    case EFBIG:
        return QStringLiteral("Soubor je pro tento disk příliš velký");
    case ENAMETOOLONG:
        return QStringLiteral("Název souboru je příliš dlouhý");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Je otevřeno příliš mnoho souborů");
    case ENOMEM:
        return QStringLiteral("Nedostatek paměti");
    // A busy file and a busy executable both read as a file held by another program.
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Soubor používá jiný program");
    case ELOOP:
        return QStringLiteral("Příliš mnoho symbolických odkazů v cestě");
    case EXDEV:
        return QStringLiteral("Soubor nelze přesunout na jiný disk");
    default:
        // The system's text, in the user's language where the system has it.
        return QStringLiteral("%1 (chyba %2)").arg(QString::fromLocal8Bit(std::strerror(error))).arg(error);
    }
}
