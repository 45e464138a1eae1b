#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>

/// The price books of a test: fresh SQLite files in a folder of its own, or,
/// with KALKULA_PG_DIR set (the throwaway server CTest starts), the server's
/// database emptied, so that the same cases run against PostgreSQL.
class TKnihaTestu final {
public:
    TKnihaTestu()
        : FServer(qEnvironmentVariable("KALKULA_PG_DIR"))
    {
    }

    /// The server's socket folder; empty for SQLite.
    const QString& Server() const { return FServer; }
    /// The folder the SQLite books and other files of the test lie in, and a file there.
    QString Slozka() const { return FDir.path(); }
    QString Soubor(const QString& name) const { return FDir.filePath(name); }

    /// An empty book of the kind the run tests: what an earlier case left goes.
    QString Nova()
    {
        if (FServer.isEmpty())
            return Sqlite();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("vycisteni"));
            db.setHostName(FServer);
            db.setPort(5433);
            db.setUserName(QStringLiteral("kalkula"));
            db.setDatabaseName(QStringLiteral("kalkula"));
            if (!db.open())
                qFatal("the test server does not answer: %s", qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP TABLE IF EXISTS ceny, zdroje, nazvy, cenik_verze, rozvrzeni"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("vycisteni"));
        return QStringLiteral("postgresql://kalkula@localhost:5433/kalkula?host=%1").arg(FServer);
    }

    /// A new SQLite book, whatever the run tests (the other side of a copy).
    QString Sqlite() { return FDir.filePath(QStringLiteral("cenik%1.sqlite").arg(++FKnih)); }

private:
    QTemporaryDir FDir;
    QString FServer;
    int FKnih = 0;
};
