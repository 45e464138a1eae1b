/*
 * Stands in for the window's view: each call of the walk is kept in a public member for the test
 * to read afterwards. Panel texts are kept by panel number, contacts in call order, and each
 * description as last set.
 */
#pragma once

#include "document/TKalkulaView.h"

#include <QList>
#include <QMap>

/// Records what the walk shows in the window.
class TRecordingView final : public TKalkulaView {
public:
    struct TKontakt {
        TKontaktKind Kind;
        QStringList Values;
        int NodeIndex;
    };

    void SetStatusPanel(int panel, const QString& text) override { Panels[panel] = text; }
    void FillKontakt(TKontaktKind kind, const QStringList& values, int nodeIndex) override
    {
        Kontakty.append({kind, values, nodeIndex});
    }
    void SetPolozkaPopis(const QString& text) override { PolozkaPopis = text; }
    void SetVRNPopis(const QString& text) override { VRNPopis = text; }

    QMap<int, QString> Panels;
    QList<TKontakt> Kontakty;
    QString PolozkaPopis;
    QString VRNPopis;
};
