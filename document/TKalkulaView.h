#pragma once

#include <QString>
#include <QStringList>

/// The three contact frames, by the subject's kind.
enum class TKontaktKind { Investor, Projektant, Zhotovitel };

/// What the document walk shows in the window: status panels, contact frames
/// and the two description memos. The main window implements it; tests record.
class TKalkulaView {
public:
    virtual ~TKalkulaView();

    /// Status panel 1..5.
    virtual void SetStatusPanel(int panel, const QString& text) = 0;
    /// Fills a contact frame: the values of KontaktFields() in that order, and
    /// links the frame to the subject's node-list index. Not an edit.
    virtual void FillKontakt(TKontaktKind kind, const QStringList& values, int nodeIndex) = 0;
    /// The item description memo.
    virtual void SetPolozkaPopis(const QString& text) = 0;
    /// The cost description memo.
    virtual void SetVRNPopis(const QString& text) = 0;

    /// The attributes a contact frame shows, in the order of its fields.
    static const QStringList& KontaktFields();
};
