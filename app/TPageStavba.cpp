/*
 * Builds a tab widget with the basic-data page and three contact pages. The basic-data page adds
 * the "eMisto" field to the number, name and description, and each contact page is a group box
 * holding a TFrameKontakt. ContactPage creates each frame and stores it through the reference into
 * its member. The contractor page is made current and passed to Highlight.
 */
#include "app/TPageStavba.h"

#include "app/PageWidgets.h"
#include "app/TFrameKontakt.h"
#include "app/TPageRadek.h"

#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace PageWidgets;

TPageStavba::TPageStavba(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tabStavba"));
    auto* layout = new QVBoxLayout(this);
    FPgStavba = new QTabWidget(this);
    FPgStavba->setObjectName(QStringLiteral("pgStavba"));
    layout->addWidget(FPgStavba);
    FZakladni = new TPageRadek(QStringLiteral("tabZakladni"), {QStringLiteral("eMisto")});
    FPgStavba->addTab(FZakladni, QStringLiteral("Zakladní údaje"));
    FPgStavba->addTab(ContactPage(QStringLiteral("tabInvestor"), QStringLiteral(" Investor "), FFrameInvestor),
                      QStringLiteral("Investor"));
    FPgStavba->addTab(ContactPage(QStringLiteral("tabProjektant"), QStringLiteral(" Projektant "), FFrameProjektant),
                      QStringLiteral("Projektant"));
    FZhotovitel = ContactPage(QStringLiteral("tabZhotovitel"), QStringLiteral(" Zhotovitel "), FFrameZhotovitel);
    FPgStavba->addTab(FZhotovitel, QStringLiteral("Zhotovitel"));
    // Index 2 is the Projektant tab, by the order of the addTab calls.
    ShowTab(FPgStavba, 2, false);
    FPgStavba->setCurrentWidget(FZhotovitel);
    Highlight(FPgStavba, FZhotovitel);
}

QWidget* TPageStavba::ContactPage(const QString& name, const QString& title, TFrameKontakt*& frame)
{
    // Made without a parent; addTab gives it one.
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(title, page);
    auto* groupLayout = new QVBoxLayout(group);
    frame = new TFrameKontakt(group);
    // The name's first three letters are dropped, so "tabInvestor" gives "FrameKontaktInvestor".
    frame->setObjectName(QStringLiteral("FrameKontakt") + name.mid(3));
    groupLayout->addWidget(frame);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}
