#pragma once

#include <QByteArray>
#include <QString>

/// Writes a file whole or not at all. The bytes go into a temporary file
/// beside the target; every write, the flush to the disk and the close are
/// checked, and only then does the temporary file take the target's place.
/// Any failure removes the temporary file, leaves the target as it was and
/// throws EXmlError with the reason in Czech. The target keeps its
/// permissions; a symbolic link keeps pointing at the file it named.
class TAtomicFile final {
public:
    enum class TStage { Open, Write, Sync, Close, Rename };

    /// Creates the temporary file; throws when it cannot be created.
    explicit TAtomicFile(const QString& path);
    /// Removes the temporary file unless Commit succeeded.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    void Write(const char* data, size_t size);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), static_cast<size_t>(bytes.size())); }
    /// Writes what is buffered, flushes it to the disk and replaces the target
    /// (within a TSkupinaZapisu: hands the file to the group, which replaces it).
    void Commit();

    /// The path that is written: the target, or the file a link points at.
    QString Target() const { return FTarget; }
    /// Committed into a TSkupinaZapisu: the target is replaced only when the group is.
    bool Deferred() const { return FDeferred; }

    /// For tests: the stage fails with the error after `passes` successful
    /// calls of it (writes are counted per system call). One failure, then off.
    static void InjectFailure(TStage stage, int error, int passes = 0);

private:
    void Flush();
    void WriteAll(const char* data, size_t size);
    [[noreturn]] void Fail(int error);

    QString FTarget;
    QByteArray FTemporary;
    int FFd = -1;
    bool FCommitted = false;
    bool FDeferred = false;
    QByteArray FBuffer;
};
