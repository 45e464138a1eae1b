#pragma once

#include "common/TDialogService.h"

#include <QList>
#include <QStringList>

/// Records every box instead of showing it and answers from a script;
/// installed for its lifetime.
class TRecordingDialogService final : public TDialogService {
public:
    struct TBox {
        QString Caption;
        QString Text;
        TIcon Icon;
        TButtons Buttons;
    };

    TRecordingDialogService() { FPrevious = SetInstance(this); }
    ~TRecordingDialogService() override { SetInstance(FPrevious); }

    TDialogResult MessageBox(const QString& caption, const QString& text, TIcon icon, TButtons buttons) override
    {
        Boxes.append({caption, text, icon, buttons});
        return Answers.isEmpty() ? TDialogResult::Ok : Answers.takeFirst();
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (const TBox& box : Boxes)
            texts << box.Text;
        return texts;
    }

    QList<TBox> Boxes;
    QList<TDialogResult> Answers;

private:
    TDialogService* FPrevious = nullptr;
};
