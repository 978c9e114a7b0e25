// The child side of startup_bench's first-show runs: once the main menu has painted, clicks its
// way to one screen as a child would and reports how long that screen took, from the click to
// the end of its first paint, in nanoseconds on stdout; then the program ends.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "forms/controls.h"

// One click of the way: on the window that painted last, the label with this caption, or with
// an empty caption the first picture (the main menu's Exam oval), pressed at its middle.
struct ClickStep {
    QString caption;
};

// The ways to the screens measured: Tests (whose settings say not to ask for a figure, see
// startup_driver.cpp), Options, the exam menu and the results screen.
inline std::vector<ClickStep> stepsTo(const std::string& screen) {
    if (screen == "tests") {
        return {{QStringLiteral("Tests")}};
    }
    if (screen == "options") {
        return {{QStringLiteral("Options")}};
    }
    if (screen == "exam-menu") {
        return {{QString()}};
    }
    if (screen == "results") {
        return {{QString()}, {QStringLiteral("Results")}};
    }
    return {};
}

class FirstShowWatch : public QObject {
  public:
    explicit FirstShowWatch(std::vector<ClickStep> steps) : steps_(std::move(steps)) {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || widget == nullptr || waiting_) {
            return false;
        }
        QWidget* window = widget->window();
        if (window != painted_ && dynamic_cast<Form*>(window) != nullptr) {
            painted_ = window;
            waiting_ = true;
            // Once this paint and its flush are over.
            QMetaObject::invokeMethod(
                this, [this] { next(); }, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    void next() {
        waiting_ = false;
        if (step_ == steps_.size()) {
            std::printf("%lld\n", static_cast<long long>(clicked_.nsecsElapsed()));
            std::fflush(stdout);
            QCoreApplication::exit(0);
            return;
        }
        QWidget* target = find(steps_[step_++]);
        if (target == nullptr) {
            std::fputs("no such control\n", stderr);
            QCoreApplication::exit(1);
            return;
        }
        clicked_.start();
        click(*target);
    }

    QWidget* find(const ClickStep& step) const {
        for (QWidget* child : painted_->findChildren<QWidget*>()) {
            if (auto* label = dynamic_cast<Label*>(child);
                label != nullptr && !step.caption.isEmpty() && label->caption() == step.caption) {
                return label;
            }
            if (dynamic_cast<Image*>(child) != nullptr && step.caption.isEmpty()) {
                return child;
            }
        }
        return nullptr;
    }

    static void click(QWidget& target) {
        const QPointF middle(target.width() / 2.0, target.height() / 2.0);
        const QPointF global = target.mapToGlobal(middle);
        QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QPointer<QWidget> alive(&target);
        QCoreApplication::sendEvent(&target, &press);
        if (alive) {
            QCoreApplication::sendEvent(&target, &release);
        }
    }

    std::vector<ClickStep> steps_;
    std::size_t step_ = 0;
    QPointer<QWidget> painted_;
    bool waiting_ = false;
    QElapsedTimer clicked_;
};
