#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <chrono>
#include <functional>
#include <future>

/// Waits for work running on another thread while the window stays painted:
/// after about half a second a busy cursor and a progress indicator (bytes
/// read of all) show, where the caller has them. The user's input waits
/// meanwhile; what it does would act on a document that is not there yet.
class TCekani final {
public:
    TCekani(QProgressBar* bar, QLabel* label)
        : FBar(bar)
        , FLabel(label)
    {
    }

    template <typename T>
    T Cekej(std::future<T>& future, const QString& what, const std::function<qint64()>& done, qint64 total)
    {
        // Most files are read before anything would show.
        if (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            Ukazuj(future, what, done, total);
        return future.get();
    }

private:
    template <typename T>
    void Ukazuj(std::future<T>& future, const QString& what, const std::function<qint64()>& done, qint64 total)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        QEventLoop loop;
        QTimer timer;
        bool shown = false;
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            if (future.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                loop.quit();
                return;
            }
            if (!shown && elapsed.elapsed() >= 450) {
                shown = true;
                QApplication::setOverrideCursor(Qt::WaitCursor);
                if (FBar && FLabel) {
                    FLabel->setText(what);
                    FBar->setRange(0, 1000);
                    FLabel->show();
                    FBar->show();
                }
            }
            if (shown && FBar)
                FBar->setValue(total > 0 ? static_cast<int>(std::min<qint64>(done(), total) * 1000 / total) : 0);
        });
        timer.start(20);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (shown) {
            if (FBar && FLabel) {
                FBar->hide();
                FLabel->hide();
            }
            QApplication::restoreOverrideCursor();
        }
    }

    QProgressBar* FBar;
    QLabel* FLabel;
};
