#pragma once

#include <QString>

/// The passwords of the company's books (postgresql:// addresses) given in
/// this session, by book: kept in memory only, never written. The window's
/// price book and the column layouts ask through it, so that one answer
/// serves both and nobody is asked twice.
class THeslaKnih final {
public:
    THeslaKnih() = delete;

    /// The password given for the book this session; empty: none.
    static QString Heslo(const QString& kniha);
    /// Keeps a password that opened the book (an empty one is not kept).
    static void Zapamatuj(const QString& kniha, const QString& heslo);
    /// The book's password was refused: it goes.
    static void Zapomen(const QString& kniha);
    /// Every password goes (the tests start afresh).
    static void ZapomenVse();

    /// Asks the user through the dialog service (again, when the server
    /// refused the last); empty when cancelled.
    static QString ZeptejSe(const QString& kniha, bool odmitnuto);
};
