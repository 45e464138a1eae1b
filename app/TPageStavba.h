#pragma once

#include <QWidget>

class QTabWidget;
class TFrameKontakt;
class TPageRadek;

/// The construction's page: its basic data and, on inner pages, the client,
/// the designer and the contractor, whose fields are the ones the user edits.
class TPageStavba final : public QWidget {
    Q_OBJECT

public:
    explicit TPageStavba(QWidget* parent = nullptr);

    QTabWidget* Pages() const { return FPgStavba; }
    TPageRadek* Zakladni() const { return FZakladni; }
    TFrameKontakt* FrameInvestor() const { return FFrameInvestor; }
    TFrameKontakt* FrameProjektant() const { return FFrameProjektant; }
    TFrameKontakt* FrameZhotovitel() const { return FFrameZhotovitel; }
    QWidget* PageZhotovitel() const { return FZhotovitel; }

private:
    QWidget* ContactPage(const QString& name, const QString& title, TFrameKontakt*& frame);

    QTabWidget* FPgStavba = nullptr;
    TPageRadek* FZakladni = nullptr;
    TFrameKontakt* FFrameInvestor = nullptr;
    TFrameKontakt* FFrameProjektant = nullptr;
    TFrameKontakt* FFrameZhotovitel = nullptr;
    QWidget* FZhotovitel = nullptr;
};
